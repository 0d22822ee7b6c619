// What the game sees of drawing: cameras, renderers, visibility. (Grown by the rendering
// work; the engine updates visibility once per frame after the animation pass.)
#pragma once

namespace hl {

class Scene;

class RenderWorld {
 public:
  void UpdateVisibility(Scene& scene) {}
};

}  // namespace hl
