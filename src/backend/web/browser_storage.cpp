// The C++ side of the save's browser storage; the copying itself is storage.js's.
#include "backend/web/browser_storage.h"

#include <emscripten.h>

namespace hl {

void SyncBrowserStorage() {
  EM_ASM({ Module['hayloftStorage'].sync(); });
}

}  // namespace hl
