// The desktop window: a GLFW window with an OpenGL ES 3 context, and the run loop that
// feeds it input, advances the engine and shows each frame. Portrait 540 x 960 by
// default, resizable (cameras follow the new aspect), sized for the monitor's scale,
// vsync on, paused while the window is in the background, closed by its close button.
#pragma once

#include <string>

namespace hl {

class Engine;

struct WindowOptions {
  int width = 540, height = 960;  // window size in screen units (scaled on high-DPI)
  std::string title = "Hayloft";
  bool visible = true;  // false: an unseen window, for screenshots and benchmarks
  bool vsync = true;
  int msaaSamples = 4;
  long frames = -1;        // stop after this many frames; -1 runs until closed
  float seconds = -1;      // stop after this much game time; -1 runs until closed
  bool fixedStep = false;  // 1/60 s per frame whatever the clock says (repeatable)
  bool pauseWhenUnfocused = true;
  std::string screenshot;  // after the last frame, write it here as a PNG
};

enum class WindowResult { Closed, Finished, NoDisplay, Failed };

// A quick look for a display to open a window on, before anything else starts; false
// with `why` set when there is plainly none. RunWindow still reports a display that
// is named but cannot be reached.
bool DisplayNamed(std::string& why);

// Runs until the window closes or the frame or time limit is reached. On NoDisplay or
// Failed, `error` says why in one line.
WindowResult RunWindow(Engine& engine, const WindowOptions& options, std::string& error);

}  // namespace hl
