// What the autoplay bot is doing this frame, as the pacing report counts it: walking to a
// task, waiting at one (a factory making, a till filling), trading (paying, collecting,
// handing over), or idle (nothing useful to do anywhere: the stretch a level must avoid).
#pragma once

namespace hl {

enum class BotActivity { Walking, Waiting, Trading, Idle };

}  // namespace hl
