# Run after the page is linked (cmake -P): puts the manifest and the icons beside the page
# and writes the service worker with a version that is a digest of every file it keeps, so
# that any change to the game makes browsers fetch the new files.
# In: WEB_SOURCE (src/backend/web), WEB_DIR (the build folder holding index.html).
foreach(file manifest.webmanifest icon-192.png icon-512.png)
  configure_file(${WEB_SOURCE}/${file} ${WEB_DIR}/${file} COPYONLY)
endforeach()
set(digests "")
foreach(file index.html index.js index.wasm index.data manifest.webmanifest icon-192.png icon-512.png)
  file(SHA256 ${WEB_DIR}/${file} digest)
  string(APPEND digests "${digest}")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 HAYLOFT_WEB_VERSION)
configure_file(${WEB_SOURCE}/sw.js.in ${WEB_DIR}/sw.js @ONLY)
