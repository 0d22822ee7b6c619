/*
 * Reflects isLine alone and finds the active level through one shared reference.
 */
#include "core/level.h"

#include "platform/engine.h"

namespace hl {

void Level::Reflect(Fields<Level>& f) { f("isLine", &Level::isLine); }

Level* Level::active() { return FindInstance(active_); }

}  // namespace hl
