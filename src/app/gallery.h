// `hayloft --gallery`: every model of the kit (assets/prefabs/kit/) on one picture, in
// rows by kind with its name under it, for reviewing how the models read.
#pragma once

#include <string>

namespace hl {

class Engine;

// The kit's groups in the order the gallery shows them: the folders under prefabs/kit/.
// "parts" holds pieces the models share and is not shown on its own.
inline constexpr const char* kGalleryGroups[] = {"buildings", "animals", "people", "vehicles",
                                                 "zones"};

// Lays the kit out under a camera (framed for a picture `aspect` wide per unit of height),
// a sun and a lawn; returns the number of models shown, or -1 when a prefab has faults
// (logged).
int BuildGallery(Engine& engine, const std::string& assetsRoot, float aspect);

}  // namespace hl
