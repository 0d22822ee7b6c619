// What the engine holds for the game by name, given at start-up before any level loads:
// the physics layers, the item icons and the sounds. The game's library
// (game/library.h) calls this once per engine.
#pragma once

namespace hl {

class Engine;
class TemplateLibrary;

// With `templates`, it also learns the layer, sound and mesh names so level files are
// checked against them.
void RegisterGameNames(Engine& engine, TemplateLibrary* templates);

}  // namespace hl
