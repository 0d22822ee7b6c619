// The game's physics layers and which of them touch: the player's body sits on "Player",
// animals on "Animal". Stack zones sit on "Zone", which the player's solid body passes
// through (only its trigger trades); the catch ring sits on "Ring", which touches animals
// only, so walking past a counter never counts twice. A pen's fence sits on "Pen", which
// stops grazing animals ("Animal") and nothing else: the farmer steps over it, and a caught
// animal (on "Default") follows its ring over it, since a line led round a pen that stands
// by a wall or the level's edge could not reach the gate. Customers walk on "Walker", which
// meets the farmer and the animals and nothing else.
#pragma once

namespace hl {

class Engine;
class TemplateLibrary;

void DeclareGameLayers(Engine& engine, TemplateLibrary* templates);

}  // namespace hl
