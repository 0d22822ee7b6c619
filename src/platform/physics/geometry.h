// Collision geometry in world space: spheres and oriented boxes, their bounds, overlap
// tests (for triggers and queries) and the ground-plane push that parts two solids.
// The world is top-down and dynamic bodies never change height, so pushes are always
// horizontal; a contact met from straight above or below has no push. Pure functions
// on plain values: nothing here allocates or reads the scene.
#pragma once

#include "platform/math.h"

namespace hl::physics {

enum class ShapeKind : uint8_t { Sphere, Box };

struct WorldShape {
  ShapeKind kind = ShapeKind::Sphere;
  Vec3 center;
  float radius = 0;  // sphere
  // Box: unit axes and the half extents along them (scale already applied).
  Vec3 axis[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
  Vec3 half;

  static WorldShape Sphere(Vec3 c, float r) {
    WorldShape s;
    s.center = c;
    s.radius = r;
    return s;
  }
  static WorldShape Box(Vec3 c, Vec3 halfExtents, Quat rotation = Quat::Identity()) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = c;
    s.half = halfExtents;
    s.axis[0] = rotation * Vec3::Right();
    s.axis[1] = rotation * Vec3::Up();
    s.axis[2] = rotation * Vec3::Forward();
    return s;
  }
};

struct Aabb {
  Vec3 min, max;
  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
           min.z <= o.max.z && o.min.z <= max.z;
  }
  Aabb Union(const Aabb& o) const { return {Vec3::Min(min, o.min), Vec3::Max(max, o.max)}; }
  Aabb Grown(float margin) const {
    Vec3 m{margin, margin, margin};
    return {min - m, max + m};
  }
};

Aabb BoundsOf(const WorldShape& s);

// Closed: a point on the surface is inside.
bool Contains(const WorldShape& s, Vec3 point);
// Open: shapes that only touch do not overlap.
bool Overlap(const WorldShape& a, const WorldShape& b);

// How to part two solids along the ground: move b by direction * distance away from a
// (or a by the opposite, or share it). `direction` is a horizontal unit vector.
struct Separation {
  Vec3 direction;
  float distance = 0;
};

// False when the shapes do not overlap or touch only from above or below. `prevA` and
// `prevB` are the centres at the start of the step: a sphere whose centre went into or
// through a box during the step is sent back out of the face it came in by, which is
// what keeps a fast small sphere from passing through a thin wall.
bool Separate(const WorldShape& a, Vec3 prevA, const WorldShape& b, Vec3 prevB, Separation& out);
// Separate for two spheres, given by centre and radius.
bool SeparateSpheres(Vec3 a, float radiusA, Vec3 prevA, Vec3 b, float radiusB, Vec3 prevB,
                     Separation& out);

}  // namespace hl::physics
