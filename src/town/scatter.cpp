/*
 * Picks random spots in a rectangular band by rejection and stands copies of prefabs on them.
 * Spots does the choosing from the fields alone, with a generator seeded anew at each call. Awake
 * builds the copies under a child named "Built", and finding that child is what stops a second
 * build.
 */
#include "town/scatter.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/templates/templates.h"

namespace hl {
namespace {

constexpr int kTriesPerSpot = 30;  // darts thrown before the band counts as full

}  // namespace

void Scatter::Reflect(Fields<Scatter>& f) {
  f("prefabs", &Scatter::prefabs, AssetKind::Prefab)("inner", &Scatter::inner)(
      "outer", &Scatter::outer)("count", &Scatter::count, Range::NonNegative())(
      "seed", &Scatter::seed)("spacing", &Scatter::spacing, Range::NonNegative())(
      "minScale", &Scatter::minScale, Range::Positive())("maxScale", &Scatter::maxScale,
                                                          Range::Positive())("clear",
                                                                             &Scatter::clear);
}

std::vector<Scatter::Spot> Scatter::Spots() const {
  std::vector<Spot> spots;
  // The band needs width on both axes; without it, or without prefabs, nothing is placed.
  if (prefabs.empty() || outer.x <= inner.x || outer.y <= inner.y) return spots;
  Random random(static_cast<uint32_t>(seed));
  // The band as four strips (north and south full width, east and west between them),
  // each picked by its area, so the copies spread evenly round it.
  struct Strip {
    float x0, x1, z0, z1;
  };
  const Strip strips[] = {{-outer.x, outer.x, inner.y, outer.y},
                          {-outer.x, outer.x, -outer.y, -inner.y},
                          {inner.x, outer.x, -inner.y, inner.y},
                          {-outer.x, -inner.x, -inner.y, inner.y}};
  float areas[4], total = 0;
  for (int i = 0; i < 4; ++i) {
    areas[i] = (strips[i].x1 - strips[i].x0) * (strips[i].z1 - strips[i].z0);
    total += areas[i];
  }
  const float minGap = spacing * spacing;
  for (int n = 0, tries = 0; n < count && tries < count * kTriesPerSpot; ++tries) {
    // With half extents 20 and 40 the strips cover 1600, 1600, 800 and 800. A pick of 3500 loses
    // 1600 twice, and the 300 left falls in the third strip. The s < 3 limit keeps a rounding
    // leftover inside the array.
    float pick = random.Range(0.0f, total);
    int s = 0;
    while (s < 3 && pick > areas[s]) pick -= areas[s++];
    const Strip& st = strips[s];
    Vec3 at{random.Range(st.x0, st.x1), 0, random.Range(st.z0, st.z1)};
    // Drawn before the tests below, so a rejected dart has used these values too; moving the draws
    // would change the layout a seed gives.
    float turn = random.Range(0.0f, 360.0f);
    float scale = random.Range(minScale, std::max(minScale, maxScale));
    int kind = random.Range(0, static_cast<int>(prefabs.size()));
    bool free = std::none_of(clear.begin(), clear.end(), [&](Vec3 c) {
      float dx = at.x - c.x, dz = at.z - c.z;
      return dx * dx + dz * dz < c.y * c.y;
    });
    free = free && std::none_of(spots.begin(), spots.end(), [&](const Spot& o) {
             float dx = at.x - o.position.x, dz = at.z - o.position.z;
             return dx * dx + dz * dz < minGap;
           });
    if (!free) continue;
    spots.push_back({at, turn, scale, kind});
    ++n;
  }
  return spots;
}

void Scatter::Awake() {
  if (transform()->Find("Built")) return;  // a clone: the copies came with it
  Transform* root = gameObject()->scene().CreateObject("Built", transform())->transform();
  std::vector<const Template*> sources;
  // Holds one entry per listed prefab, null ones included, so that a spot's index still fits; a
  // null is skipped below.
  sources.reserve(prefabs.size());
  for (const std::string& name : prefabs) sources.push_back(CurrentTemplates().LoadPrefab(name));
  std::vector<Collider*> bodies;
  for (const Spot& s : Spots()) {
    const Template* t = sources[static_cast<size_t>(s.prefab)];
    if (!t) continue;
    GameObject* g = Instantiate(*t, root);
    Transform* tr = g->transform();
    tr->SetLocalPosition(s.position);
    tr->SetLocalEulerAngles({0, s.turn, 0});
    // Multiplies the prefab's own scale instead of replacing it.
    tr->SetLocalScale(tr->localScale() * s.scale);
    bodies.clear();
    g->GetComponentsInChildren(bodies, true);
    for (Collider* c : bodies) c->SetEnabled(false);
  }
}

}  // namespace hl
