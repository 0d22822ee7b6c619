// The farm's ground: one lawn and a few flat shapes on it (paths, yards, fields, water),
// drawn together as a single plane in one draw. The lawn's light and dark patches are
// computed where it is drawn; the shapes are baked into the ground map (a texture over
// the area they cover) when one of them changes, so a level paves its farm with a
// handful of objects instead of hundreds.
//
// In a level file:
//   {"name": "Ground", "components": {"Ground": {
//       "color": "#7ccf5b",          the grass
//       "size": [300, 300],          the lawn's extent (x, z), centred on the object
//       "patchSize": 7,              across one light or dark patch, world units
//       "patchAmount": 0.06}}}       patches lighten or darken the grass this much
//   {"name": "Yard", "position": [0, 0, 12], "rotation": [0, 30, 0],
//    "components": {"GroundShape": {"kind": "Yard", "form": "Rect", "size": [10, 8],
//                                   "cornerRadius": 2, "softness": 0.4}}}
//   {"name": "Lane", "components": {"GroundShape": {"kind": "Path", "form": "Line",
//                                   "points": [[0, 0], [0, 12], [6, 18]], "width": 2.5}}}
//   {"name": "Pond", "position": [-12, 0, 20],
//    "components": {"GroundShape": {"kind": "Water", "form": "Circle", "size": [7, 5]}}}
//   {"name": "Plot", "components": {"GroundShape": {"kind": "Field", "form": "Polygon",
//                                   "points": [[0, 0], [8, 0], [9, 6], [-1, 5]]}}}
// GroundShape fields:
//   kind         Path, Yard, Field (tilled rows along the shape's x), Water (a light
//                shore fading to deeper water), Grass (a darker lawn)
//   form         Rect (`size`, `cornerRadius`), Circle (an ellipse `size` across),
//                Polygon (`points`, corners in order), Line (`points` along its middle,
//                `width` wide, round ends and joints)
//   points       [x, z] pairs in the object's own plane
//   color        overrides the kind's colour ("#rrggbb")
//   softness     width of the blend into what lies below, world units (default 0.25)
//   order        higher draws over lower; equal orders stack Grass, Field, Yard, Path,
//                Water from the bottom
// Shapes follow their object's position and turn about y; scale is ignored. Changing a
// shape's fields from code is picked up on the next frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/enum_names.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace hl {

class RenderWorld;
template <class T>
class Fields;

enum class GroundKind { Grass, Field, Yard, Path, Water };
inline constexpr std::string_view kGroundKindNames[] = {"Grass", "Field", "Yard", "Path", "Water"};
constexpr EnumTable EnumNames(GroundKind) { return {"GroundKind", kGroundKindNames}; }

enum class GroundForm { Rect, Circle, Polygon, Line };
inline constexpr std::string_view kGroundFormNames[] = {"Rect", "Circle", "Polygon", "Line"};
constexpr EnumTable EnumNames(GroundForm) { return {"GroundForm", kGroundFormNames}; }

// The colour a kind of ground has unless its shape says otherwise.
Color GroundKindColor(GroundKind kind);

class GroundShape : public Behaviour {
 public:
  GroundShape();
  ~GroundShape() override;

  GroundKind kind = GroundKind::Path;
  GroundForm form = GroundForm::Rect;
  Vec2 size{4, 4};
  float cornerRadius = 0;
  std::vector<Vec2> points;
  float width = 2;
  Color color{0, 0, 0, 0};  // alpha 0: the kind's colour
  float softness = 0.25f;
  int order = 0;

  // Signed distance from the shape's outline in its own plane (negative inside).
  float Distance(Vec2 local) const;
  // The shape's box in its own plane, without the soft edge.
  void LocalBounds(Vec2& lo, Vec2& hi) const;
  Color drawnColor() const { return color.a > 0 ? color : GroundKindColor(kind); }

  static void Reflect(Fields<GroundShape>& f);

 private:
  friend class RenderWorld;
  RenderWorld* world_;
  int index_ = -1;
};

// The shapes baked into one texture over the ground (x to the right, z up the rows),
// premultiplied RGBA: rgb is the shapes' colour times their cover, a the cover.
struct GroundMap {
  Vec2 origin;              // world x, z of texel (0, 0)'s corner
  float texelsPerUnit = 8;  // lowered when a big area would pass the size limit
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  uint64_t version = 0;  // changes with every bake

  // The shapes' colour at a world point (x, z) as straight colour with the cover in a;
  // transparent outside the map.
  Color At(Vec2 xz) const;
};

// The lawn's colour at a world point (x, z): `grass` lightened or darkened by value noise
// of `patchSize` by at most `amount`. The GL shader computes the same function.
Color LawnColor(Color grass, float patchSize, float amount, Vec2 xz);

}  // namespace hl
