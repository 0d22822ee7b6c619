// A fence laid along a polyline: posts at an even spacing on each segment (a post on
// every corner), two rails between them, and one solid box collider per segment, so a
// level writes a fence as its corner points instead of every post. The pieces are built
// as children when the fence wakes; a clone that already carries them keeps its copies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Fence : public Behaviour {
  static constexpr Color Rgb(uint32_t hex) {
    return {static_cast<float>((hex >> 16) & 0xff) / 255.0f,
            static_cast<float>((hex >> 8) & 0xff) / 255.0f,
            static_cast<float>(hex & 0xff) / 255.0f};
  }

 public:
  // Corners in the fence's own space; y is ignored (a fence stands on the ground).
  std::vector<Vec3> points;
  float postSpacing = 2.5f;  // the longest gap between posts; segments are divided evenly
  float height = 1.2f;
  bool closed = false;  // the last point joins the first
  Color postColor = Rgb(0xf2ead8);
  Color railColor = Rgb(0xc98c4e);
  std::string postMesh = "Cube";
  std::string railMesh = "Cube";

  // Posts and rails stay thick enough not to flicker at phone size.
  static constexpr float kPostWidth = 0.3f;
  static constexpr float kRailThickness = 0.18f;
  static constexpr float kColliderThickness = 0.4f;

  static void Reflect(Fields<Fence>& f);

  // The corners walked in order, the first one again at the end when closed.
  std::vector<Vec3> Corners() const;
  // Where the posts stand, in the fence's own space.
  std::vector<Vec3> PostPositions() const;

 protected:
  void Awake() override;

 private:
  void Build(Transform* root);
};

}  // namespace hl
