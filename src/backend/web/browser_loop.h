// The web build's run loop: the page's canvas with a WebGL2 context, the page's touch,
// mouse, key, focus and visibility events fed to the engine's Input, and one frame
// function the browser calls before each repaint. The canvas fills the page's layout
// box at the device pixel ratio; the page (shell.html) decides the box.
#pragma once

#include <string>
#include <string_view>

namespace hl {

class Engine;

// Hands the engine to the browser. On success it does not return: the browser runs the
// loop from then on, and `engine` (left on main's stack, which Emscripten keeps) must
// live as long as the page. False, with `error` set, when there is no WebGL2 context.
bool RunInBrowser(Engine& engine, std::string& error);

// Puts a message over the page in place of the game (the game could not start).
void ShowPageMessage(std::string_view text);

}  // namespace hl
