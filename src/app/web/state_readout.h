// The game's side of the page's readout (backend/web/page_readout.h): its line of state,
// and the one test action, addMoney(n): money arriving through the money display, as a
// coin's.
#pragma once

// The line's fields: player ([x, y, z], or null before the level is built), money and
// level (as the game reads them from the save), frames (run so far), time (seconds of
// play); the page adds saves and firstFrameMs.

namespace hl {

void InstallStateReadout();

}  // namespace hl
