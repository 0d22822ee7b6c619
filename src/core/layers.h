// The game's physics layers and which of them touch: the player's body sits on "Player",
// animals on "Animal". Stack zones sit on "Zone", which the player's solid body passes
// through (only its trigger trades); the catch ring sits on "Ring", which touches animals
// only, so walking past a counter never counts twice. A pen's fence sits on "Pen", which
// stops animals (grazing on "Animal", caught on "Default") and nothing else: the farmer
// steps over it and the animals come in by the gate. Customers walk on "Walker", which
// meets the farmer and the animals and nothing else.
#pragma once

namespace hl {

class Engine;
class TemplateLibrary;

void DeclareGameLayers(Engine& engine, TemplateLibrary* templates);

}  // namespace hl
