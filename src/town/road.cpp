#include "town/road.h"

#include "platform/render/render.h"

namespace hl {

void Road::Reflect(Fields<Road>& f) {
  // A segment needs a point to travel to and an orientation for it; the middle point of
  // each list is where a braking traveller stops.
  f("model", &Road::model)("length", &Road::length, Range::Positive())("mode", &Road::mode)(
      "path", &Road::path, Range::NonEmpty())("turn", &Road::turn, Range::NonEmpty())("next",
                                                                                      &Road::next);
}

void RoadPath::Reflect(Fields<RoadPath>& f) {
  f("isLoop", &RoadPath::isLoop)("roads", &RoadPath::roads)("arrows", &RoadPath::arrows);
}

}  // namespace hl
