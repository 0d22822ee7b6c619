// The scene the app shows until the game's own levels take over: a patch of farm
// ground with a few coloured primitives, the sun and its shadows, a puff of smoke that
// keeps coming back, and a world label with the coin in it.
#pragma once

#include <string>

namespace hl {

class Engine;

// `assetsRoot` is the folder holding showcase.json and its prefabs.
void BuildShowcase(Engine& engine, const std::string& assetsRoot);

}  // namespace hl
