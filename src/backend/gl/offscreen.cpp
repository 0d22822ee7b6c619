// The hidden-window context.
#include "backend/gl/offscreen.h"

#define GLFW_INCLUDE_NONE
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

#include "backend/gl/pin_libraries.h"

namespace hl {

bool OffscreenContext::Open(std::string& error) {
  if (!glfwInit()) {
    const char* why = nullptr;
    glfwGetError(&why);
    error = std::string("no display available (") + (why ? why : "unknown") + ")";
    return false;
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* w = glfwCreateWindow(64, 64, "hayloft", nullptr, nullptr);
  if (!w) {
    const char* why = nullptr;
    glfwGetError(&why);
    error = std::string("cannot make an OpenGL ES 3 context (") + (why ? why : "unknown") + ")";
    // The destructor does nothing while window_ is null, so this path has to undo glfwInit itself.
    glfwTerminate();
    return false;
  }
  glfwMakeContextCurrent(w);
  // Acts on the current context, so it must follow glfwMakeContextCurrent.
  glfwSwapInterval(0);
  // Has to run after the context has brought in the driver's libraries and before the destructor's
  // glfwTerminate can unload them.
  PinLoadedLibraries();
  window_ = w;
  return true;
}

void OffscreenContext::Finish() { glFinish(); }

OffscreenContext::~OffscreenContext() {
  if (!window_) return;
  glfwDestroyWindow(static_cast<GLFWwindow*>(window_));
  glfwTerminate();
}

}  // namespace hl
