/*
 * Steps the engine through a fixed number of equal frames, letting a callback end the run early.
 */
#include "backend/headless.h"

#include <cmath>

#include "platform/engine.h"

namespace hl {

void RunHeadless(Engine& engine, float seconds, const std::function<bool(Engine&)>& afterFrame) {
  // The float 1/60 is slightly too large, so 1 s gives just under 60; truncating would lose a
  // frame.
  long frames = std::lround(static_cast<double>(seconds) / kHeadlessFrame);
  for (long i = 0; i < frames; ++i) {
    engine.Frame(kHeadlessFrame);
    if (afterFrame && !afterFrame(engine)) break;
  }
}

}  // namespace hl
