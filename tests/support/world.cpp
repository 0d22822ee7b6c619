/*
 * Sets up an engine for tests whose log is captured instead of printed, and steps it by whole
 * frames.
 */
#include "support/world.h"

#include <cmath>

namespace hl::test {
namespace {
EngineOptions Options(uint32_t seed, bool developmentBuild) {
  EngineOptions o;
  o.seed = seed;
  o.developmentBuild = developmentBuild;
  return o;
}
}  // namespace

World::World(uint32_t seed, bool developmentBuild) : engine(Options(seed, developmentBuild)) {
  engine.log.echo = false;
  engine.log.capture = true;
}

void World::Advance(float seconds) {
  // Rounds to the nearest frame: 0.1 s runs 6, 0.005 s none.
  int frames = static_cast<int>(std::lround(seconds / kFrame));
  for (int i = 0; i < frames; ++i) Frame();
}

}  // namespace hl::test
