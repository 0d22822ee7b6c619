// Keeps the player in sight: whatever stands between the camera and him (a house, a
// tree, a bale) is screened away in a dither while it hides him, and comes back when
// he walks on. What fades is the whole solid thing hit: the nearest object with a solid
// collider above the part in the way, and all its parts. Things without one (people
// walking by, items, flowers) and moving bodies (animals) never fade, nor does anything
// of the player's own.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/render/render.h"
#include "platform/scene.h"

namespace hl {

class OccluderFade {
 public:
  float fade = 0.5f;       // the share screened away from a thing in the way
  float easeTime = 0.08f;  // fading covers most of its way in about this long

  OccluderFade() = default;
  OccluderFade(const OccluderFade&) = delete;
  OccluderFade& operator=(const OccluderFade&) = delete;
  // Whatever it faded and outlives it (a level's object when the player goes) is whole.
  ~OccluderFade();

  // `points`: where the player is seen (his middle, his head, his pile's top); `self`:
  // his own tree, never faded.
  void Update(const Camera& cam, const std::vector<Vec3>& points, const Transform* self, float dt);

 private:
  struct Faded {
    Ref<Renderer> renderer;
    bool inWay = false;
  };
  GameObject* SolidOf(Renderer& part);  // null for a part of nothing solid
  std::vector<Faded> faded_;
  std::vector<GameObject*> inWay_;
  // Kept between frames, so that a steady frame allocates nothing.
  std::vector<Collider*> colliders_;
  std::vector<MeshRenderer*> parts_;
};

}  // namespace hl
