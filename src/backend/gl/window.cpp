// The GLFW window and the desktop run loop. One loop turn:
//   1. poll window events (input goes through the callbacks to the engine's Input);
//   2. in the background (unfocused or minimised): the game is paused; wait for events,
//      advance nothing;
//   3. hand this turn's input to the engine, run one frame;
//   4. draw it offscreen, show it, and wait out the target frame rate if vsync did not.
#include "backend/gl/window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "backend/focus_pause.h"
#include "backend/gl/gl_renderer.h"
#include "backend/gl/pin_libraries.h"
#include "backend/gl/png.h"
#include "platform/engine.h"

namespace hl {
namespace {

std::string lastGlfwError;

void OnGlfwError(int code, const char* description) {
  lastGlfwError = description ? description : "unknown error";
  (void)code;
}

Input& InputOf(GLFWwindow* w) { return *static_cast<Input*>(glfwGetWindowUserPointer(w)); }

// Window coordinates (top-left origin, screen units) to framebuffer pixels from the
// bottom-left, which is what the engine's screen space is.
Vec2 ToPixels(GLFWwindow* w, double x, double y) {
  int ww = 0, wh = 0, fw = 0, fh = 0;
  glfwGetWindowSize(w, &ww, &wh);
  glfwGetFramebufferSize(w, &fw, &fh);
  float sx = ww > 0 ? static_cast<float>(fw) / static_cast<float>(ww) : 1;
  float sy = wh > 0 ? static_cast<float>(fh) / static_cast<float>(wh) : 1;
  return {static_cast<float>(x) * sx, static_cast<float>(fh) - static_cast<float>(y) * sy};
}

KeyCode KeyFromGlfw(int key) {
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - GLFW_KEY_A));
  if (key == GLFW_KEY_SPACE) return KeyCode::Space;
  if (key == GLFW_KEY_ESCAPE) return KeyCode::Escape;
  return KeyCode::None;
}

void OnCursor(GLFWwindow* w, double x, double y) { InputOf(w).OnMouseMove(ToPixels(w, x, y)); }

void OnButton(GLFWwindow* w, int button, int action, int mods) {
  (void)mods;
  MouseButton b;
  switch (button) {
    case GLFW_MOUSE_BUTTON_LEFT:
      b = MouseButton::Left;
      break;
    case GLFW_MOUSE_BUTTON_RIGHT:
      b = MouseButton::Right;
      break;
    case GLFW_MOUSE_BUTTON_MIDDLE:
      b = MouseButton::Middle;
      break;
    default:
      return;
  }
  // Where the press happened, even if no move was reported before it.
  double x = 0, y = 0;
  glfwGetCursorPos(w, &x, &y);
  InputOf(w).OnMouseMove(ToPixels(w, x, y));
  InputOf(w).OnMouseButton(b, action != GLFW_RELEASE);
}

void OnKey(GLFWwindow* w, int key, int scancode, int action, int mods) {
  (void)scancode;
  (void)mods;
  KeyCode k = KeyFromGlfw(key);
  if (action == GLFW_REPEAT || k == KeyCode::None) return;
  InputOf(w).OnKey(k, action == GLFW_PRESS);
}

void OnFocus(GLFWwindow* w, int focused) {
  if (!focused) InputOf(w).OnFocusLost();
}

}  // namespace

bool DisplayNamed(std::string& why) {
#if defined(__linux__)
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) {
    why = "no display available (DISPLAY is not set)";
    return false;
  }
#endif
  (void)why;
  return true;
}

WindowResult RunWindow(Engine& engine, const WindowOptions& options, std::string& error) {
  glfwSetErrorCallback(OnGlfwError);
  if (!glfwInit()) {
    error = "no display available (" + lastGlfwError + ")";
    return WindowResult::NoDisplay;
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_SAMPLES, 0);  // the renderer multisamples its own target
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
  GLFWwindow* window =
      glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (!window) {
    error = "cannot open an OpenGL ES 3 window (" + lastGlfwError + ")";
    glfwTerminate();
    return WindowResult::NoDisplay;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(options.vsync && !options.fixedStep ? 1 : 0);
  PinLoadedLibraries();

  // Input arrives through these between frames; the engine's Input queues it until the
  // frame begins.
  glfwSetWindowUserPointer(window, &engine.input);
  glfwSetCursorPosCallback(window, OnCursor);
  glfwSetMouseButtonCallback(window, OnButton);
  glfwSetKeyCallback(window, OnKey);
  glfwSetWindowFocusCallback(window, OnFocus);

  WindowResult result = WindowResult::Closed;
  {
    GlRenderer renderer;
    if (!renderer.Init(error, options.msaaSamples)) {
      glfwDestroyWindow(window);
      glfwTerminate();
      return WindowResult::Failed;
    }
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    int refreshRate = mode && mode->refreshRate > 0 ? mode->refreshRate : 60;
    using SteadyClock = std::chrono::steady_clock;
    auto last = SteadyClock::now();
    long frames = 0;
    std::vector<uint8_t> pixels;
    // Unattended runs (a frame or time limit) keep going in the background.
    bool pauses =
        options.pauseWhenUnfocused && options.visible && options.frames < 0 && options.seconds < 0;
    FocusPause away(engine);
    while (true) {
      glfwPollEvents();
      if (glfwWindowShouldClose(window)) break;
      int fw = 0, fh = 0;
      glfwGetFramebufferSize(window, &fw, &fh);
      bool focused = glfwGetWindowAttrib(window, GLFW_FOCUSED) != 0;
      if (pauses) {
        away.SetFocused(focused);
        away.SetHidden(fw == 0 || fh == 0);
      }
      if ((pauses && !focused) || fw == 0 || fh == 0) {
        // In the background (or minimised) the game stands still; the time spent there
        // is not handed to the next frame.
        glfwWaitEventsTimeout(0.25);
        last = SteadyClock::now();
        continue;
      }
      auto now = SteadyClock::now();
      float dt =
          options.fixedStep ? 1.0f / 60.0f : std::chrono::duration<float>(now - last).count();
      last = now;

      engine.render.SetScreenSize(fw, fh);
      engine.input.SetScreenSize(fw, fh);
      engine.Frame(dt);
      renderer.Render(engine, fw, fh);
      ++frames;

      bool done = (options.frames >= 0 && frames >= options.frames) ||
                  (options.seconds >= 0 && engine.clock.unscaledTime() >= options.seconds);
      if (done && !options.screenshot.empty()) {
        int w = 0, h = 0;
        renderer.ReadPixels(pixels, w, h);
        if (!WritePng(options.screenshot, w, h, pixels)) {
          error = "cannot write " + options.screenshot;
          result = WindowResult::Failed;
          break;
        }
      }
      renderer.Present();
      // The quality ladder judges the frame's work, not the wait for the display: it
      // must see room under a vsync that holds every frame to the refresh. (The GPU's
      // own time shows where the driver makes us wait for it here.)
      // A screenshot is of a known moment at full quality, however slowly it is drawn.
      if (!options.fixedStep)
        engine.render.quality.Feed(std::chrono::duration<float>(SteadyClock::now() - now).count());
      glfwSwapBuffers(window);
      if (done) {
        result = WindowResult::Finished;
        break;
      }

      // Vsync paces the display; a target below its refresh rate (or no vsync) is held
      // by waiting out the rest of the frame.
      int target = engine.clock.targetFrameRate;
      if (target > 0 && !options.fixedStep && (!options.vsync || target < refreshRate)) {
        auto next = now + std::chrono::duration_cast<SteadyClock::duration>(
                              std::chrono::duration<double>(1.0 / target));
        if (SteadyClock::now() < next) std::this_thread::sleep_until(next);
      }
    }
  }
  glfwDestroyWindow(window);
  glfwTerminate();
  return result;
}

}  // namespace hl
