// Dressing scattered over a band round the farm, so the land beyond the fence reads as
// countryside instead of an empty lawn: `count` copies of the listed prefabs at seeded
// spots between two rectangles centred on the object (half extents `inner` and `outer`,
// x and z), no two closer than `spacing` and none inside a `clear` circle (x, z and the
// radius in y: the view out of a gate), each turned and sized a little differently. They
// stand out of the player's reach, so their colliders are switched off. Built as children
// when it wakes; a clone that already carries them keeps its copies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Scatter : public Behaviour {
 public:
  std::vector<std::string> prefabs;
  Vec2 inner{20, 20};
  Vec2 outer{40, 40};
  int count = 40;
  int seed = 1;
  float spacing = 3;
  float minScale = 0.85f, maxScale = 1.25f;
  std::vector<Vec3> clear;

  static void Reflect(Fields<Scatter>& f);

  struct Spot {
    Vec3 position;  // in the object's own space, on the ground
    float turn;     // degrees about the vertical
    float scale;
    int prefab;     // index into `prefabs`
  };
  // Where the copies stand: the same spots for the same fields, fewer than `count` only
  // when the band has no room left at `spacing`.
  std::vector<Spot> Spots() const;

 protected:
  void Awake() override;
};

}  // namespace hl
