// The page's state readout for tests: window.hayloft.state() returns a fresh plain
// object, and reading it changes nothing. Opened with "?test", the page also offers
// window.hayloftTest.addMoney(n): money arriving through the money display, as a coin's.
#pragma once

// The readout's fields: player ([x, y, z], or null before the level is built), money and
// level (as the game reads them from the save), frames (run so far), time (seconds of
// play), saves (copies of the save the browser has stored), firstFrameMs (when the first
// frame was shown, in ms since navigation began; null before).

namespace hl {

void InstallStateReadout();

}  // namespace hl
