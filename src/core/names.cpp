#include "core/names.h"

#include "core/item_icons.h"
#include "core/layers.h"
#include "core/sounds.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/templates/templates.h"

namespace hl {

void RegisterGameNames(Engine& engine, TemplateLibrary* templates) {
  DeclareGameLayers(engine, templates);
  RegisterItemIcons(engine.ui);
  RegisterGameSounds(engine.audio);
  if (!templates) return;
  for (std::string_view s : sounds::kAll) templates->assets.Add(AssetKind::Sound, s);
  // Level files and prefabs name meshes too: a misspelt one is refused, not drawn as nothing.
  DeclareMeshAssets(templates->assets);
}

}  // namespace hl
