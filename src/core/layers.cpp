#include "core/layers.h"

#include "platform/engine.h"
#include "platform/templates/templates.h"

namespace hl {

void DeclareGameLayers(Engine& engine, TemplateLibrary* templates) {
  LayerNames& names = engine.scene.layers;
  int zone = names.Declare("Zone");
  int ring = names.Declare("Ring");
  if (templates) {
    templates->layers.Declare("Zone");
    templates->layers.Declare("Ring");
  }
  int player = names.NameToLayer("Player");
  int animal = names.NameToLayer("Animal");
  engine.physics.IgnoreLayerCollision(player, zone);
  for (int other = 0; other < 32; ++other)
    if (other != animal) engine.physics.IgnoreLayerCollision(ring, other);
}

}  // namespace hl
