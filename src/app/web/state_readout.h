// The page's state readout for tests: window.hayloft.state() returns a fresh plain object
// {player: [x, y, z] or null, money, level, frames, saves, firstFrameMs}: the player's
// position, the stored money and level as the game reads them, the frames run, the copies
// of the save the browser has stored, and when the first frame was shown (ms since the
// page's navigation began). Reading it changes nothing.
#pragma once

namespace hl {

void InstallStateReadout();

}  // namespace hl
