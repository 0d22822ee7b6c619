// Primitive builders. Faces are emitted with a hint of which way is out, and each face
// is wound so its geometric normal agrees with the hint; that keeps every primitive's
// winding right without hand-ordering corners.
#include "platform/render/mesh.h"

#include <cmath>

#include "platform/log.h"

namespace hl {
namespace {

class Builder {
 public:
  explicit Builder(std::string name) { mesh_.name = std::move(name); }

  // A flat polygon of 3 or 4 corners whose outside lies towards `out`.
  void Face(std::initializer_list<Vec3> corners, Vec3 out) {
    const Vec3* c = corners.begin();
    size_t n = corners.size();
    Vec3 normal;
    for (size_t i = 1; i + 1 < n; ++i) normal += Vec3::Cross(c[i] - c[0], c[i + 1] - c[0]);
    if (normal.SqrLength() < 1e-14f) return;  // a sliver at a pole
    bool flip = Vec3::Dot(normal, out) < 0;
    normal = (flip ? -normal : normal).Normalized();
    uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
    for (size_t i = 0; i < n; ++i) mesh_.vertices.push_back({c[i], normal});
    for (uint32_t i = 1; i + 1 < n; ++i) {
      uint32_t a = base, b = base + i, d = base + i + 1;
      if (flip) std::swap(b, d);
      // Drop the degenerate half of a quad that collapsed into a triangle.
      if (Vec3::Cross(mesh_.vertices[b].position - mesh_.vertices[a].position,
                      mesh_.vertices[d].position - mesh_.vertices[a].position)
              .SqrLength() < 1e-14f)
        continue;
      mesh_.indices.insert(mesh_.indices.end(), {a, b, d});
    }
  }

  Mesh Done() {
    mesh_.ComputeBounds();
    return std::move(mesh_);
  }

 private:
  Mesh mesh_;
};

Vec3 Ring(float radius, float angle, float y) {
  return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

// The surface of revolution through `profile` (radius, height) pairs from bottom to
// top, closed by flat caps where a profile end has a radius. `axisOut` picks the point
// on the axis that faces look away from: their own height (caps, cylinders) or a
// fixed centre (spheres).
Mesh Revolve(std::string name, const std::vector<Vec2>& profile, int segments,
             const std::vector<float>& centres) {
  Builder b(std::move(name));
  float step = 2.0f * kPi / static_cast<float>(segments);
  for (int s = 0; s < segments; ++s) {
    float a0 = step * static_cast<float>(s), a1 = a0 + step;
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
      Vec2 lo = profile[i], hi = profile[i + 1];
      Vec3 p0 = Ring(lo.x, a0, lo.y), p1 = Ring(lo.x, a1, lo.y);
      Vec3 p2 = Ring(hi.x, a1, hi.y), p3 = Ring(hi.x, a0, hi.y);
      Vec3 mid = (p0 + p1 + p2 + p3) * 0.25f;
      b.Face({p0, p1, p2, p3}, mid - Vec3{0, centres[i], 0});
    }
  }
  if (profile.front().x > 0) {
    float y = profile.front().y, r = profile.front().x;
    for (int s = 0; s < segments; ++s) {
      float a0 = step * static_cast<float>(s);
      b.Face({Vec3{0, y, 0}, Ring(r, a0, y), Ring(r, a0 + step, y)}, Vec3::Down());
    }
  }
  if (profile.back().x > 0) {
    float y = profile.back().y, r = profile.back().x;
    for (int s = 0; s < segments; ++s) {
      float a0 = step * static_cast<float>(s);
      b.Face({Vec3{0, y, 0}, Ring(r, a0, y), Ring(r, a0 + step, y)}, Vec3::Up());
    }
  }
  return b.Done();
}

}  // namespace

void Mesh::ComputeBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = {};
    return;
  }
  boundsMin = boundsMax = vertices[0].position;
  for (const MeshVertex& v : vertices) {
    boundsMin = Vec3::Min(boundsMin, v.position);
    boundsMax = Vec3::Max(boundsMax, v.position);
  }
}

Mesh MakeCube() {
  Builder b("Cube");
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      Vec3 n;
      n[axis] = sign;
      Vec3 u, v;
      u[(axis + 1) % 3] = h;
      v[(axis + 2) % 3] = h;
      Vec3 c = n * h;
      b.Face({c - u - v, c + u - v, c + u + v, c - u + v}, n);
    }
  }
  return b.Done();
}

Mesh MakeSphere(int segments, int rings) {
  std::vector<Vec2> profile;
  for (int i = 0; i <= rings; ++i) {
    float t = kPi * static_cast<float>(i) / static_cast<float>(rings);  // 0 at the bottom
    profile.push_back({0.5f * std::sin(t), -0.5f * std::cos(t)});
  }
  profile.front().x = profile.back().x = 0;
  return Revolve("Sphere", profile, segments, std::vector<float>(profile.size(), 0.0f));
}

Mesh MakeCylinder(int segments) {
  std::vector<Vec2> profile{{0.5f, -1}, {0.5f, 1}};
  return Revolve("Cylinder", profile, segments, {0.0f});
}

Mesh MakeCone(int segments) {
  std::vector<Vec2> profile{{0.5f, -0.5f}, {0, 0.5f}};
  return Revolve("Cone", profile, segments, {-0.5f});
}

Mesh MakeCapsule(int segments, int capRings) {
  // Two half-spheres of radius 0.5 centred at y = +-0.5, joined by a cylinder.
  std::vector<Vec2> profile;
  std::vector<float> centres;
  for (int i = 0; i <= capRings; ++i) {
    float t = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(capRings);
    profile.push_back({0.5f * std::sin(t), -0.5f - 0.5f * std::cos(t)});
    centres.push_back(-0.5f);
  }
  for (int i = 0; i <= capRings; ++i) {
    float t = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(capRings);
    profile.push_back({0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)});
    centres.push_back(0.5f);
  }
  profile.front().x = profile.back().x = 0;
  // The segment between the caps is the cylinder; its faces look away from the axis
  // at their own height, which the midpoint of -0.5 and 0.5 gives well enough.
  centres[static_cast<size_t>(capRings)] = 0;
  return Revolve("Capsule", profile, segments, centres);
}

Mesh MakePlane() {
  Builder b("Plane");
  const float h = 5;
  b.Face({Vec3{-h, 0, -h}, Vec3{h, 0, -h}, Vec3{h, 0, h}, Vec3{-h, 0, h}}, Vec3::Up());
  return b.Done();
}

Mesh MakeQuad() {
  Builder b("Quad");
  const float h = 0.5f;
  b.Face({Vec3{-h, -h, 0}, Vec3{h, -h, 0}, Vec3{h, h, 0}, Vec3{-h, h, 0}}, Vec3::Back());
  return b.Done();
}

MeshLibrary& MeshLibrary::Get() {
  static MeshLibrary library;
  return library;
}

MeshLibrary::MeshLibrary() {
  for (Mesh (*make)() : {MakeCube, MakePlane, MakeQuad}) Add(make());
  Add(MakeSphere());
  Add(MakeCylinder());
  Add(MakeCone());
  Add(MakeCapsule());
}

int MeshLibrary::Find(std::string_view name) const {
  for (size_t i = 0; i < meshes_.size(); ++i)
    if (meshes_[i].name == name) return static_cast<int>(i);
  return -1;
}

int MeshLibrary::Add(Mesh mesh) {
  if (mesh.boundsMin == Vec3{} && mesh.boundsMax == Vec3{}) mesh.ComputeBounds();
  int id = Find(mesh.name);
  if (id >= 0) {
    meshes_[static_cast<size_t>(id)] = std::move(mesh);
    ++versions_[static_cast<size_t>(id)];
    return id;
  }
  meshes_.push_back(std::move(mesh));
  versions_.push_back(1);
  return static_cast<int>(meshes_.size() - 1);
}

}  // namespace hl
