/*
 * Gives the game's layers their numbers in the scene, looks them up again by name, then turns off
 * collisions between the pairs that must not touch.
 */
#include "core/layers.h"

#include <string_view>

#include "platform/engine.h"
#include "platform/templates/templates.h"

namespace hl {

void DeclareGameLayers(Engine& engine, TemplateLibrary* templates) {
  // Declared in this order, so they take layers 2 to 7 in every run.
  static constexpr std::string_view kNames[] = {"Player", "Animal", "Zone",
                                                "Ring",   "Pen",    "Walker"};
  LayerNames& names = engine.scene.layers;
  for (std::string_view name : kNames) {
    names.Declare(name);
    // Without a template library only the scene learns the names.
    if (templates) templates->layers.Declare(name);
  }
  int player = names.NameToLayer("Player");
  int animal = names.NameToLayer("Animal");
  int zone = names.NameToLayer("Zone");
  int ring = names.NameToLayer("Ring");
  int pen = names.NameToLayer("Pen");
  int caught = names.NameToLayer("Default");
  int walker = names.NameToLayer("Walker");
  engine.physics.IgnoreLayerCollision(player, zone);
  // Each layer also meets its own number here, so two rings, two fences or two customers pass
  // through each other.
  for (int other = 0; other < 32; ++other) {
    if (other != animal) engine.physics.IgnoreLayerCollision(ring, other);
    if (other != animal) engine.physics.IgnoreLayerCollision(pen, other);
    if (other != animal && other != caught && other != player)
      engine.physics.IgnoreLayerCollision(walker, other);
  }
}

}  // namespace hl
