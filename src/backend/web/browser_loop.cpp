// The browser run loop: the page's events feed the engine's Input between turns, and the
// browser calls one turn before each repaint (its phases are listed at Turn, below).
#include "backend/web/browser_loop.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "backend/focus_pause.h"
#include "backend/gl/gl_renderer.h"
#include "platform/engine.h"

namespace hl {
namespace {

constexpr const char* kCanvas = "#canvas";
// Phones report ratios of 3 and more; past 2 a flat-shaded scene gains little sharpness
// for the fill rate it costs.
constexpr double kMaxPixelRatio = 2;
// A tab that stalled without being hidden must not hand the game seconds at once.
constexpr float kLongestFrame = 0.25f;
constexpr float kFirstFrame = 1.0f / 60.0f;
constexpr int kMsaaSamples = 4;

struct Page {
  explicit Page(Engine& e) : engine(e), away(e) {}
  Engine& engine;
  FocusPause away;  // the game stands still while the page is hidden or unfocused
  GLFWwindow* window = nullptr;
  GlRenderer renderer;
  int width = 0, height = 0;  // canvas pixels
  double cssWidth = 1, cssHeight = 1;
  double lastMs = 0;
  bool clockStopped = true;  // the next turn starts the clock afresh
  bool audioRunning = false;
  long frames = 0;
};

// The page's one loop; it lives as long as the page.
Page* page = nullptr;

std::string lastGlfwError;
void OnGlfwError(int, const char* description) {
  lastGlfwError = description ? description : "unknown error";
}

// CSS pixels from the canvas's top-left to canvas pixels from its bottom-left, the
// engine's screen space.
Vec2 ToPixels(const Page& p, long x, long y) {
  double sx = p.width / p.cssWidth, sy = p.height / p.cssHeight;
  return {static_cast<float>(static_cast<double>(x) * sx),
          static_cast<float>(p.height - static_cast<double>(y) * sy)};
}

void FollowLayout(Page& p) {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  if (cssWidth < 1 || cssHeight < 1) return;  // not laid out (yet): keep the last size
  double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
  int width = static_cast<int>(std::lround(cssWidth * ratio));
  int height = static_cast<int>(std::lround(cssHeight * ratio));
  p.cssWidth = cssWidth;
  p.cssHeight = cssHeight;
  if (width == p.width && height == p.height) return;
  emscripten_set_canvas_element_size(kCanvas, width, height);
  p.width = width;
  p.height = height;
}

// Browsers keep sound suspended until the player acts on the page, and only some events
// count: the end of a touch, a click, a key. Emscripten's OpenAL tries once, on the first
// touchstart, which some browsers refuse; so every input event tries until it runs.
// clang-format off
EM_JS(int, ResumeSound, (), {
  if (typeof AL == 'undefined' || !AL.contexts) return 1;
  var running = 1;
  for (var id in AL.contexts) {
    var context = AL.contexts[id];
    if (context && context.audioCtx && context.audioCtx.state != 'running') {
      context.audioCtx.resume();
      running = 0;
    }
  }
  return running;
});
// clang-format on

void WakeSound(Page& p) {
  if (!p.audioRunning) p.audioRunning = ResumeSound() != 0;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
  Page& p = *static_cast<Page*>(data);
  Input::TouchEvent kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? Input::TouchEvent::Down
                           : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Input::TouchEvent::Move
                           : type == EMSCRIPTEN_EVENT_TOUCHEND  ? Input::TouchEvent::Up
                                                                : Input::TouchEvent::Cancel;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    p.engine.input.OnTouch(static_cast<int>(t.identifier), kind, ToPixels(p, t.targetX, t.targetY));
  }
  WakeSound(p);
  // Handled: no scrolling or zooming, and no mouse events made up from the touch, which
  // would press a second pointer.
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
  Page& p = *static_cast<Page*>(data);
  // Releases are heard on the whole window, so a drag let go off the canvas ends; their
  // positions are the window's, so only the canvas's events move the pointer.
  if (type != EMSCRIPTEN_EVENT_MOUSEUP)
    p.engine.input.OnMouseMove(ToPixels(p, e->targetX, e->targetY));
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  MouseButton button = e->button == 1   ? MouseButton::Middle
                       : e->button == 2 ? MouseButton::Right
                                        : MouseButton::Left;
  p.engine.input.OnMouseButton(button, type == EMSCRIPTEN_EVENT_MOUSEDOWN);
  WakeSound(p);
  return EM_FALSE;
}

// The keys the desktop reads, by physical position (the same keys on every layout).
KeyCode KeyFromCode(const char* code) {
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0)
    return KeyFromChar(code[3]);
  if (std::strcmp(code, "Space") == 0) return KeyCode::Space;
  if (std::strcmp(code, "Escape") == 0) return KeyCode::Escape;
  return KeyCode::None;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
  Page& p = *static_cast<Page*>(data);
  KeyCode key = KeyFromCode(e->code);
  // With a modifier a key belongs to the browser (reload, find, …).
  if (key == KeyCode::None || e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
  if (!e->repeat) p.engine.input.OnKey(key, type == EMSCRIPTEN_EVENT_KEYDOWN);
  WakeSound(p);
  return EM_FALSE;
}

// A page that is shown but not focused (another window in front) still gets repaints:
// the game is paused, so its frames draw a game that stands still.
EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* data) {
  static_cast<Page*>(data)->away.SetFocused(type == EMSCRIPTEN_EVENT_FOCUS);
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
  Page& p = *static_cast<Page*>(data);
  // Hidden pages may still get a repaint now and then (or every frame, in some
  // browsers): the pause, not the browser, keeps the game still; the time spent hidden
  // is not handed to the next frame either.
  p.away.SetHidden(e->hidden != 0);
  p.clockStopped = true;
  return EM_FALSE;
}

void Listen(Page& p) {
  emscripten_set_touchstart_callback(kCanvas, &p, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, &p, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, &p, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, &p, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, &p, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(kCanvas, &p, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &p, EM_TRUE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &p, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &p, EM_TRUE, OnKey);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &p, EM_TRUE, OnFocus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &p, EM_TRUE, OnFocus);
  emscripten_set_visibilitychange_callback(&p, EM_TRUE, OnVisibility);
}

// clang-format off
EM_JS(void, TellPageFirstFrame, (), {
  if (Module['hayloftFirstFrame']) Module['hayloftFirstFrame']();
});
// clang-format on

// One turn, in order:
//   1. the canvas follows its layout box: CSS size times the device pixel ratio;
//   2. the time since the last turn (none is handed over after the page was hidden);
//   3. one engine frame, drawn offscreen and shown on the canvas;
//   4. after the first turn, the page is told (it takes the loading bar away).
void Turn(void* data) {
  Page& p = *static_cast<Page*>(data);
  FollowLayout(p);
  if (p.width == 0 || p.height == 0) return;  // a canvas not laid out yet shows nothing
  double now = emscripten_get_now();
  float dt = p.clockStopped
                 ? kFirstFrame
                 : std::min(static_cast<float>((now - p.lastMs) / 1000.0), kLongestFrame);
  p.lastMs = now;
  p.clockStopped = false;

  p.engine.render.SetScreenSize(p.width, p.height);
  p.engine.input.SetScreenSize(p.width, p.height);
  p.engine.Frame(dt);
  p.renderer.Render(p.engine, p.width, p.height);
  p.renderer.Present();
  // The frame's work, as on the desktop: the wait for the next animation frame is left out.
  p.engine.render.quality.Feed(static_cast<float>((emscripten_get_now() - now) / 1000.0));
  if (++p.frames == 1) TellPageFirstFrame();
}

// clang-format off
EM_JS(void, ShowMessageOnPage, (const char* text), {
  var message = UTF8ToString(text);
  if (Module['hayloftMessage']) Module['hayloftMessage'](message);
  else console.error(message);
});
// clang-format on

}  // namespace

bool RunInBrowser(Engine& engine, std::string& error) {
  glfwSetErrorCallback(OnGlfwError);
  if (!glfwInit()) {
    error = "cannot start GLFW (" + lastGlfwError + ")";
    return false;
  }
  page = new Page(engine);
  FollowLayout(*page);
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_SAMPLES, 0);  // the renderer multisamples its own target
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_ALPHA_BITS, 0);  // an opaque canvas: the page is not blended in
  page->window = glfwCreateWindow(std::max(page->width, 1), std::max(page->height, 1), "Hayloft",
                                  nullptr, nullptr);
  if (!page->window) {
    error = "this browser gives the page no WebGL 2 context";
    return false;
  }
  glfwMakeContextCurrent(page->window);
  if (!page->renderer.Init(error, kMsaaSamples)) return false;
  Listen(*page);
  // 0: at the browser's repaint rate. True: main's frame is kept, never returned to.
  emscripten_set_main_loop_arg(Turn, page, 0, EM_TRUE);
  return true;
}

void ShowPageMessage(std::string_view text) { ShowMessageOnPage(std::string(text).c_str()); }

}  // namespace hl

// Called by the page (storage.js) when it is hidden or closed: whatever the save holds in
// memory is written now, and so reaches the browser's storage.
extern "C" EMSCRIPTEN_KEEPALIVE void hayloft_flush_save() {
  if (hl::page) hl::page->engine.prefs().Save();
}
