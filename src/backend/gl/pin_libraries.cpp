// Pinning: promote every loaded shared object to "never unload" (RTLD_NODELETE), which
// dlopen allows for libraries already loaded (RTLD_NOLOAD) without loading anything.
#include "backend/gl/pin_libraries.h"

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace hl {

void PinLoadedLibraries() {
#if defined(__linux__)
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0])
          dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

}  // namespace hl
