// Keeps the shared libraries the GL driver loaded in memory until the process ends.
#pragma once

namespace hl {

// Call once the GL context exists. Mesa and the X client libraries keep some memory for
// the life of the process; when glfwTerminate unloads them, what they kept can no
// longer be traced to them, and the leak checker reports it as ours. Pinned, they stay
// loaded (as they would until exit anyway) and the sanitizer build's suppressions for
// them apply.
void PinLoadedLibraries();

}  // namespace hl
