// Roads that travellers follow. A Road is one segment: a short polyline in its own space
// with a traveller's orientation at each point, a travel length, the segment after it
// and its kind (plain, pick-up In, drop-off Out). A RoadPath is the set of segments of
// one route, a closed loop unless said otherwise. Queueing travellers mark the segment
// they are on as occupied.
#pragma once

#include <vector>

#include "core/types.h"
#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class MeshRenderer;

class Road : public Behaviour {
 public:
  Ref<MeshRenderer> model;  // the visible lane; the logic does not use it
  float length = 5;         // every tween on this segment lasts length / the traveller's speed
  Mode mode = Mode::None;
  std::vector<Vec3> path;  // local points in travel order
  std::vector<Vec3> turn;  // local Euler angles of a traveller at the point of the same index
  Ref<Road> next;
  bool isOccupied = false;

  static void Reflect(Fields<Road>& f);
};

class RoadPath : public Behaviour {
 public:
  bool isLoop = true;
  std::vector<Ref<Road>> roads;
  std::vector<Ref<MeshRenderer>> arrows;  // decoration

  static void Reflect(Fields<RoadPath>& f);
};

}  // namespace hl
