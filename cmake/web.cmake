# The web build's pieces (Emscripten only): the system's header-only libraries made
# visible to the cross compiler, the browser backend library, and the page itself:
# index.html from our shell, index.js, index.wasm and index.data (assets and the font).
# scripts/web.sh configures a build folder with this; see `make web`.

# Fewer hands build the page than the desktop game, and a warning in its log goes by
# unread: here one stops the build.
add_compile_options(-Werror)

# Emscripten searches only its own sysroot, and putting the host's include folder on
# the path would mix the host's C library headers in. So the header-only libraries the
# code uses are linked, one folder each, into a folder of their own.
set(HAYLOFT_SYSTEM_HEADERS ${CMAKE_BINARY_DIR}/system-headers)
foreach(probe IN ITEMS nlohmann/json.hpp stb/stb_truetype.h)
  get_filename_component(folder ${probe} DIRECTORY)
  find_path(HAYLOFT_HEADERS_${folder} ${probe} PATHS /usr/include /usr/local/include
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(MAKE_DIRECTORY ${HAYLOFT_SYSTEM_HEADERS})
  file(CREATE_LINK ${HAYLOFT_HEADERS_${folder}}/${folder} ${HAYLOFT_SYSTEM_HEADERS}/${folder}
       SYMBOLIC)
endforeach()
include_directories(SYSTEM ${HAYLOFT_SYSTEM_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)

# The font goes into the bundle where the text code looks first, so that code needs no
# web case.
set(HAYLOFT_FONT_IN_BUNDLE /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
find_file(HAYLOFT_WEB_FONT DejaVuSans-Bold.ttf
          PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF /usr/share/fonts/dejavu
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# The bundle carries the font cut down to the scripts the game's texts use (Latin with its
# accents, Cyrillic, the punctuation, arrows and symbols): a quarter of the whole font.
find_program(HAYLOFT_FONT_SUBSET pyftsubset NO_CMAKE_FIND_ROOT_PATH)
set(HAYLOFT_WEB_FONT_PACKED ${CMAKE_BINARY_DIR}/font/DejaVuSans-Bold.ttf)
if(HAYLOFT_FONT_SUBSET)
  add_custom_command(OUTPUT ${HAYLOFT_WEB_FONT_PACKED}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font
    COMMAND ${HAYLOFT_FONT_SUBSET} ${HAYLOFT_WEB_FONT}
            --unicodes=U+0020-007E,U+00A0-017F,U+0400-04FF,U+2000-206F,U+20AC,U+2190-21FF,U+2600-27BF
            --layout-features=kern --legacy-kern --output-file=${HAYLOFT_WEB_FONT_PACKED}
    DEPENDS ${HAYLOFT_WEB_FONT}
    COMMENT "Cutting the font down for the web bundle")
else()
  message(STATUS "pyftsubset (Debian: fonttools) is missing: the web bundle carries the whole font")
  add_custom_command(OUTPUT ${HAYLOFT_WEB_FONT_PACKED}
    COMMAND ${CMAKE_COMMAND} -E copy ${HAYLOFT_WEB_FONT} ${HAYLOFT_WEB_FONT_PACKED}
    DEPENDS ${HAYLOFT_WEB_FONT})
endif()

# The browser backend: the run loop on the page's canvas and the save's browser storage.
function(hayloft_web_backend)
  hayloft_sources(WEB_SRC src/backend/web)
  add_library(hayloft_web STATIC ${WEB_SRC})
  target_link_libraries(hayloft_web PUBLIC hayloft_gl hayloft_backend hayloft_engine)
  # The template loader reports bad data by catching the JSON library's exceptions;
  # catching costs speed in every function that can unwind, so only the loader pays.
  file(GLOB loader CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/templates/*.cpp
       ${CMAKE_SOURCE_DIR}/src/platform/reflect.cpp ${CMAKE_SOURCE_DIR}/src/platform/*/reflect.cpp)
  set_source_files_properties(${loader} PROPERTIES COMPILE_OPTIONS -sDISABLE_EXCEPTION_CATCHING=0)
endfunction()

# The assets as the bundle carries them: a copy with the JSON files minified. Emscripten
# runs on Python, so the interpreter that makes the copy is there wherever the page builds.
find_program(HAYLOFT_PYTHON NAMES python3 python NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# Turns the app target into the page: build/web/index.html and its companions.
function(hayloft_web_page target)
  set(web ${CMAKE_SOURCE_DIR}/src/backend/web)
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set(packed ${CMAKE_BINARY_DIR}/packed-assets)
  set(stamp ${CMAKE_BINARY_DIR}/packed-assets.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${HAYLOFT_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/pack_assets.py ${CMAKE_SOURCE_DIR}/assets
            ${packed}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${assets} ${CMAKE_SOURCE_DIR}/cmake/pack_assets.py ${HAYLOFT_WEB_FONT_PACKED}
    COMMENT "Packing the assets for the web bundle")
  add_custom_target(${target}_assets DEPENDS ${stamp})
  add_dependencies(${target} ${target}_assets)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .html
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               ${web}/shell.html ${web}/sw.js.in ${web}/manifest.webmanifest
               ${web}/icon-192.png ${web}/icon-512.png ${web}/storage.js ${stamp} ${HAYLOFT_WEB_FONT_PACKED})
  target_link_libraries(${target} PRIVATE hayloft_web)
  target_link_options(${target} PRIVATE
    "SHELL:--shell-file ${web}/shell.html"
    "SHELL:--pre-js ${web}/storage.js"
    "SHELL:--preload-file ${packed}@/assets"
    "SHELL:--preload-file ${HAYLOFT_WEB_FONT_PACKED}@${HAYLOFT_FONT_IN_BUNDLE}"
    # The bundle is LZ4-compressed; files are unpacked as they are read.
    -sLZ4=1
    -lidbfs.js
    -sFORCE_FILESYSTEM=1
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sENVIRONMENT=web
    -sDISABLE_EXCEPTION_CATCHING=0
    # Debian's emscripten has no HTML minifier; the page is small anyway.
    -sMINIFY_HTML=0)
  # Installable and playable offline: the manifest, its icons and the service worker.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DWEB_SOURCE=${web} -DWEB_DIR=${CMAKE_BINARY_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/web_offline.cmake
    VERBATIM)
endfunction()
