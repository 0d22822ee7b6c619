// An OpenGL ES 3 context without a window on screen (a hidden GLFW window), for
// benchmarks and tools that render to the GL renderer's own target only.
#pragma once

#include <string>

namespace hl {

class OffscreenContext {
 public:
  OffscreenContext() = default;
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  // Makes the context current; false with `error` set when there is no display or GL.
  bool Open(std::string& error);
  // Waits until the GPU has finished everything asked of it (for honest timings).
  void Finish();

 private:
  void* window_ = nullptr;
};

}  // namespace hl
