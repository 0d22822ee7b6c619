#include "platform/physics/geometry.h"

#include <cmath>
#include <limits>

namespace hl::physics {
namespace {

// A contact whose normal is steeper than this (about 84 degrees from the ground) is a
// floor or a ceiling: a body that cannot change height has nothing to do about it.
constexpr float kMinGround = 0.1f;

float Ground(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

Vec3 ToLocal(const WorldShape& box, Vec3 p) {
  Vec3 d = p - box.center;
  return {Vec3::Dot(d, box.axis[0]), Vec3::Dot(d, box.axis[1]), Vec3::Dot(d, box.axis[2])};
}

Vec3 ToWorldDirection(const WorldShape& box, Vec3 local) {
  return box.axis[0] * local.x + box.axis[1] * local.y + box.axis[2] * local.z;
}

bool InsideBox(Vec3 local, Vec3 half) {
  return std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y &&
         std::fabs(local.z) <= half.z;
}

Vec3 ClampToBox(Vec3 local, Vec3 half) {
  return {Clamp(local.x, -half.x, half.x), Clamp(local.y, -half.y, half.y),
          Clamp(local.z, -half.z, half.z)};
}

float ProjectedRadius(const WorldShape& box, Vec3 axis) {
  return box.half.x * std::fabs(Vec3::Dot(box.axis[0], axis)) +
         box.half.y * std::fabs(Vec3::Dot(box.axis[1], axis)) +
         box.half.z * std::fabs(Vec3::Dot(box.axis[2], axis));
}

// Turns a push of `depth` along the 3D `normal` into the ground-plane move that clears
// the same plane: moving s along the horizontal part h clears s * |h|.
bool ToGround(Vec3 normal, float depth, Separation& out) {
  float g = Ground(normal);
  if (g < kMinGround || depth <= 0) return false;
  out.direction = Vec3{normal.x, 0, normal.z} / g;
  out.distance = depth / g;
  return true;
}

// The face by which the segment p -> c (box-local) first enters the box, if it does and
// p starts outside. Slab clipping: the axis whose slab is entered last is the face.
bool EntryFace(Vec3 p, Vec3 c, Vec3 half, int& axis, float& sign) {
  float t0 = 0, t1 = 1;
  int enter = -1;
  for (int i = 0; i < 3; ++i) {
    float d = c[i] - p[i];
    if (std::fabs(d) < 1e-9f) {
      if (std::fabs(p[i]) > half[i]) return false;
      continue;
    }
    float ta = (-half[i] - p[i]) / d, tb = (half[i] - p[i]) / d;
    if (ta > tb) std::swap(ta, tb);
    if (ta > t0) {
      t0 = ta;
      enter = i;
    }
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  if (enter < 0) return false;
  axis = enter;
  sign = p[enter] > 0 ? 1.0f : -1.0f;
  return true;
}

// Pushes a sphere out of a box; the normal points from the box towards the sphere.
bool SphereOutOfBox(const WorldShape& box, Vec3 prevBox, const WorldShape& sphere, Vec3 prevSphere,
                    Separation& out) {
  const Vec3 h = box.half;
  const float r = sphere.radius;
  Vec3 c = ToLocal(box, sphere.center);
  // The sphere's path as the box saw it (a moving kinematic box carries its frame along).
  Vec3 p = ToLocal(box, prevSphere + (box.center - prevBox));
  // Beyond one face by the radius or more, now and at the start, and not moved absurdly far
  // for its size: no contact, and the path cannot have entered. The bounds are what the
  // slab test and the distance below would conclude in floats too, so the answer is
  // theirs, found without their divisions.
  if (r >= 1e-6f) {
    for (int i = 0; i < 3; ++i) {
      const bool above = c[i] - h[i] >= r && p[i] - h[i] >= r;
      const bool below = c[i] + h[i] <= -r && p[i] + h[i] <= -r;
      if ((above || below) && std::fabs(c[i] - p[i]) <= 1e5f * r) return false;
    }
  }
  bool inside = InsideBox(c, h);

  int axis = 0;
  float sign = 1;
  if (!InsideBox(p, h) && EntryFace(p, c, h, axis, sign) && Ground(box.axis[axis]) >= kMinGround) {
    // The centre reached the box during this step: back out through the face it came in
    // by, however deep it went, so nothing fast passes through a thin wall.
    return ToGround(box.axis[axis] * sign, h[axis] + r - sign * c[axis], out);
  }
  if (!inside) {
    Vec3 d = c - ClampToBox(c, h);
    float d2 = d.SqrLength();
    if (d2 >= r * r) return false;
    float dist = std::sqrt(d2);
    return ToGround(ToWorldDirection(box, d / dist), r - dist, out);
  }
  // Inside since before this step: leave by the face that needs the least ground travel.
  float best = std::numeric_limits<float>::infinity();
  bool found = false;
  Separation s;
  for (int i = 0; i < 3; ++i) {
    float g = Ground(box.axis[i]);
    if (g < kMinGround) continue;
    for (float side : {1.0f, -1.0f}) {
      float depth = h[i] + r - side * c[i];
      if (depth / g < best && ToGround(box.axis[i] * side, depth, s)) {
        best = depth / g;
        out = s;
        found = true;
      }
    }
  }
  return found;
}

// Separating-axis test over the 15 axes of two boxes. With `sep`, also finds the axis
// along which the boxes part with the least ground travel.
bool BoxBox(const WorldShape& a, const WorldShape& b, Separation* sep) {
  const Vec3 t = b.center - a.center;
  float best = std::numeric_limits<float>::infinity();
  bool found = false;
  auto test = [&](Vec3 axis) {
    float len2 = axis.SqrLength();
    if (len2 < 1e-8f) return true;  // parallel edges: the face axes already cover it
    axis = axis / std::sqrt(len2);
    float dist = Vec3::Dot(t, axis);
    float overlap = ProjectedRadius(a, axis) + ProjectedRadius(b, axis) - std::fabs(dist);
    if (overlap <= 0) return false;
    if (sep) {
      float g = Ground(axis);
      if (g >= kMinGround && overlap / g < best) {
        best = overlap / g;
        Vec3 dir = Vec3{axis.x, 0, axis.z} / g;
        sep->direction = dist >= 0 ? dir : -dir;
        sep->distance = best;
        found = true;
      }
    }
    return true;
  };
  for (int i = 0; i < 3; ++i)
    if (!test(a.axis[i]) || !test(b.axis[i])) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!test(Vec3::Cross(a.axis[i], b.axis[j]))) return false;
  return sep ? found : true;
}

}  // namespace

Aabb BoundsOf(const WorldShape& s) {
  Vec3 e;
  if (s.kind == ShapeKind::Sphere) {
    e = {s.radius, s.radius, s.radius};
  } else {
    for (int j = 0; j < 3; ++j)
      e[j] = std::fabs(s.axis[0][j]) * s.half.x + std::fabs(s.axis[1][j]) * s.half.y +
             std::fabs(s.axis[2][j]) * s.half.z;
  }
  return {s.center - e, s.center + e};
}

bool Contains(const WorldShape& s, Vec3 point) {
  if (s.kind == ShapeKind::Sphere) return (point - s.center).SqrLength() <= s.radius * s.radius;
  return InsideBox(ToLocal(s, point), s.half);
}

bool Overlap(const WorldShape& a, const WorldShape& b) {
  if (a.kind == ShapeKind::Sphere && b.kind == ShapeKind::Sphere) {
    float r = a.radius + b.radius;
    return (b.center - a.center).SqrLength() < r * r;
  }
  if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Box) return BoxBox(a, b, nullptr);
  const WorldShape& box = a.kind == ShapeKind::Box ? a : b;
  const WorldShape& sphere = a.kind == ShapeKind::Box ? b : a;
  Vec3 c = ToLocal(box, sphere.center);
  if (InsideBox(c, box.half)) return true;
  return (c - ClampToBox(c, box.half)).SqrLength() < sphere.radius * sphere.radius;
}

bool SeparateSpheres(Vec3 a, float radiusA, Vec3 prevA, Vec3 b, float radiusB, Vec3 prevB,
                     Separation& out) {
  {
    // Exact for spheres at different heights: part them until their 3D distance is r.
    Vec3 d = b - a;
    float r = radiusA + radiusB;
    if (d.y * d.y >= r * r) return false;
    float reach = std::sqrt(r * r - d.y * d.y);
    float g2 = d.x * d.x + d.z * d.z;
    if (g2 >= reach * reach) return false;
    float g = std::sqrt(g2);
    if (g > 1e-6f) {
      out.direction = Vec3{d.x, 0, d.z} / g;
    } else {
      // Same spot: part them the way they came, or along +x when that says nothing.
      Vec3 back = prevB - prevA;
      float bg = Ground(back);
      out.direction = bg > 1e-6f ? Vec3{back.x, 0, back.z} / bg : Vec3::Right();
    }
    out.distance = reach - g;
    return true;
  }
}

bool Separate(const WorldShape& a, Vec3 prevA, const WorldShape& b, Vec3 prevB, Separation& out) {
  if (a.kind == ShapeKind::Sphere && b.kind == ShapeKind::Sphere)
    return SeparateSpheres(a.center, a.radius, prevA, b.center, b.radius, prevB, out);
  if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Box) return BoxBox(a, b, &out);
  if (a.kind == ShapeKind::Box) return SphereOutOfBox(a, prevA, b, prevB, out);
  if (!SphereOutOfBox(b, prevB, a, prevA, out)) return false;
  out.direction = -out.direction;  // the normal pointed from the box (b) towards a
  return true;
}

}  // namespace hl::physics
