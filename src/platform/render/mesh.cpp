// Primitive builders. Faces are emitted with a hint of which way is out, and each face
// is wound so its geometric normal agrees with the hint; that keeps every primitive's
// winding right without hand-ordering corners.
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace hl {
namespace {

class Builder {
 public:
  explicit Builder(std::string name) { mesh_.name = std::move(name); }

  // A flat convex polygon whose outside lies towards `out`.
  void Face(std::initializer_list<Vec3> corners, Vec3 out) {
    Face(corners.begin(), corners.size(), out);
  }
  void Face(const Vec3* c, size_t n, Vec3 out) {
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

float Cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

float SignedArea(const std::vector<Vec2>& poly) {
  float a = 0;
  for (size_t i = 0; i < poly.size(); ++i) a += Cross2(poly[i], poly[(i + 1) % poly.size()]);
  return a * 0.5f;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Cross2(b - a, p - a) >= 0 && Cross2(c - b, p - b) >= 0 && Cross2(a - c, p - c) >= 0;
}

// Ear clipping of a simple counter-clockwise polygon: index triples into `poly`.
std::vector<int> Triangulate(const std::vector<Vec2>& poly) {
  std::vector<int> left(poly.size()), out;
  for (size_t i = 0; i < poly.size(); ++i) left[i] = static_cast<int>(i);
  size_t guard = 0;
  while (left.size() > 3 && guard++ < poly.size() * poly.size()) {
    bool clipped = false;
    for (size_t i = 0; i < left.size(); ++i) {
      int ia = left[(i + left.size() - 1) % left.size()], ib = left[i],
          ic = left[(i + 1) % left.size()];
      Vec2 a = poly[static_cast<size_t>(ia)], b = poly[static_cast<size_t>(ib)],
           c = poly[static_cast<size_t>(ic)];
      if (Cross2(b - a, c - b) <= 1e-9f) continue;  // a reflex corner is no ear
      bool empty = true;
      for (int j : left)
        if (j != ia && j != ib && j != ic && InTriangle(poly[static_cast<size_t>(j)], a, b, c)) {
          empty = false;
          break;
        }
      if (!empty) continue;
      out.insert(out.end(), {ia, ib, ic});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not simple: give up on the rest rather than loop
  }
  if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
  return out;
}

// Where the rounded band of a box face lies: offsets along one face axis from the flat
// part's edge, for `half` the arc's facets on this face (the neighbour face has the rest).
std::vector<float> RoundSteps(float inner, float radius, int half) {
  std::vector<float> u;
  for (int i = half; i >= 1; --i)
    u.push_back(-inner - radius * std::tan(0.25f * kPi * static_cast<float>(i) / half));
  u.push_back(-inner);
  u.push_back(inner);
  for (int i = 1; i <= half; ++i)
    u.push_back(inner + radius * std::tan(0.25f * kPi * static_cast<float>(i) / half));
  return u;
}

}  // namespace

Mesh MakeBevelBox(std::string name, Vec3 size, float bevel) {
  Builder b(std::move(name));
  Vec3 h = size * 0.5f;
  bevel = std::min({bevel, h.x, h.y, h.z});
  Vec3 in = h - Vec3{bevel, bevel, bevel};
  for (int a = 0; a < 3; ++a) {
    int u = (a + 1) % 3, v = (a + 2) % 3;
    for (float s : {-1.0f, 1.0f}) {
      // The face, inset by the bevel on every side.
      Vec3 c[4];
      const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
      for (int i = 0; i < 4; ++i) {
        c[i][a] = s * h[a];
        c[i][u] = su[i] * in[u];
        c[i][v] = sv[i] * in[v];
      }
      Vec3 n;
      n[a] = s;
      b.Face(c, 4, n);
      // The slanted strip along the edge shared with the face towards +-u.
      for (float t : {-1.0f, 1.0f}) {
        Vec3 e[4];
        for (int i = 0; i < 4; ++i) {
          bool outer = i >= 2;
          e[i][a] = s * (outer ? in[a] : h[a]);
          e[i][u] = t * (outer ? h[u] : in[u]);
          e[i][v] = (i == 0 || i == 3 ? -1.0f : 1.0f) * in[v];
        }
        Vec3 out = n;
        out[u] = t;
        b.Face(e, 4, out);
      }
    }
  }
  // The corners' triangles.
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) {
        Vec3 s{sx, sy, sz};
        b.Face({Vec3{sx * h.x, sy * in.y, sz * in.z}, Vec3{sx * in.x, sy * h.y, sz * in.z},
                Vec3{sx * in.x, sy * in.y, sz * h.z}},
               s);
      }
  return b.Done();
}

Mesh MakeRoundBox(std::string name, Vec3 size, float radius, int facets) {
  Builder b(std::move(name));
  Vec3 h = size * 0.5f;
  radius = std::min({radius, h.x, h.y, h.z});
  Vec3 in = h - Vec3{radius, radius, radius};
  int half = std::max(1, facets / 2);
  // Each face is a grid on the box's surface; every grid point is pushed onto the
  // rounded surface around the inner box.
  auto place = [&](Vec3 p) {
    Vec3 c{Clamp(p.x, -in.x, in.x), Clamp(p.y, -in.y, in.y), Clamp(p.z, -in.z, in.z)};
    Vec3 d = p - c;
    return d.SqrLength() > 0 ? c + d.Normalized() * radius : p;
  };
  for (int a = 0; a < 3; ++a) {
    int u = (a + 1) % 3, v = (a + 2) % 3;
    std::vector<float> us = RoundSteps(in[u], radius, half), vs = RoundSteps(in[v], radius, half);
    for (float s : {-1.0f, 1.0f}) {
      auto at = [&](size_t i, size_t j) {
        Vec3 p;
        p[a] = s * h[a];
        p[u] = us[i];
        p[v] = vs[j];
        return place(p);
      };
      for (size_t i = 0; i + 1 < us.size(); ++i)
        for (size_t j = 0; j + 1 < vs.size(); ++j) {
          Vec3 c[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
          Vec3 mid = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
          Vec3 inner{Clamp(mid.x, -in.x, in.x), Clamp(mid.y, -in.y, in.y),
                     Clamp(mid.z, -in.z, in.z)};
          Vec3 out = mid - inner;
          if (out.SqrLength() < 1e-12f) out[a] = s;
          b.Face(c, 4, out);
        }
    }
  }
  return b.Done();
}

Mesh MakeLathe(std::string name, const std::vector<Vec2>& profile, int segments) {
  Builder b(std::move(name));
  float step = 2.0f * kPi / static_cast<float>(segments);
  for (int s = 0; s < segments; ++s) {
    float a0 = step * static_cast<float>(s), a1 = a0 + step, am = a0 + step * 0.5f;
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
      Vec2 lo = profile[i], hi = profile[i + 1];
      // Going up the profile, the outside is to the right (larger radius).
      Vec2 n{hi.y - lo.y, lo.x - hi.x};
      Vec3 out{std::cos(am) * n.x, n.y, std::sin(am) * n.x};
      b.Face(
          {Ring(lo.x, a0, lo.y), Ring(lo.x, a1, lo.y), Ring(hi.x, a1, hi.y), Ring(hi.x, a0, hi.y)},
          out);
    }
  }
  for (bool top : {false, true}) {
    Vec2 end = top ? profile.back() : profile.front();
    if (end.x <= 0) continue;
    for (int s = 0; s < segments; ++s) {
      float a0 = step * static_cast<float>(s);
      b.Face({Vec3{0, end.y, 0}, Ring(end.x, a0, end.y), Ring(end.x, a0 + step, end.y)},
             top ? Vec3::Up() : Vec3::Down());
    }
  }
  return b.Done();
}

Mesh MakeTorus(std::string name, float major, float minor, int segments, int sides) {
  Builder b(std::move(name));
  auto at = [&](int s, int t) {
    float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    float c = 2.0f * kPi * static_cast<float>(t) / static_cast<float>(sides);
    return Ring(major + minor * std::cos(c), a, minor * std::sin(c));
  };
  for (int s = 0; s < segments; ++s)
    for (int t = 0; t < sides; ++t) {
      Vec3 c[4] = {at(s, t), at(s + 1, t), at(s + 1, t + 1), at(s, t + 1)};
      Vec3 mid = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
      // Away from the tube's centre line.
      Vec3 flat{mid.x, 0, mid.z};
      Vec3 centre = flat.SqrLength() > 0 ? flat.Normalized() * major : Vec3{};
      b.Face(c, 4, mid - centre);
    }
  return b.Done();
}

Mesh MakeExtrusion(std::string name, const std::vector<Vec2>& outline, float depth) {
  Builder b(std::move(name));
  std::vector<Vec2> poly = outline;
  if (SignedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
  float hz = depth * 0.5f;
  for (size_t i = 0; i < poly.size(); ++i) {
    Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
    // Counter-clockwise, the outside of an edge is to its right.
    Vec3 out{q.y - p.y, p.x - q.x, 0};
    b.Face({Vec3{p.x, p.y, -hz}, Vec3{q.x, q.y, -hz}, Vec3{q.x, q.y, hz}, Vec3{p.x, p.y, hz}}, out);
  }
  std::vector<int> tris = Triangulate(poly);
  for (size_t t = 0; t + 2 < tris.size(); t += 3)
    for (float z : {-hz, hz}) {
      Vec2 a = poly[static_cast<size_t>(tris[t])], c = poly[static_cast<size_t>(tris[t + 1])],
           d = poly[static_cast<size_t>(tris[t + 2])];
      b.Face({Vec3{a.x, a.y, z}, Vec3{c.x, c.y, z}, Vec3{d.x, d.y, z}}, Vec3{0, 0, z});
    }
  return b.Done();
}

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

MeshLibrary::MeshLibrary() {
  for (Mesh (*make)() : {MakeCube, MakePlane, MakeQuad}) Add(make());
  Add(MakeSphere());
  Add(MakeCylinder());
  Add(MakeCone());
  Add(MakeCapsule());
  AddCoarse("Sphere", MakeSphere(12, 6));
  AddCoarse("Cylinder", MakeCylinder(12));
  AddCoarse("Cone", MakeCone(12));
  AddCoarse("Capsule", MakeCapsule(12, 2));

  Add(MakeBevelBox("BevelBox", {1, 1, 1}, 0.1f));
  Add(MakeRoundBox("RoundBox", {1, 1, 1}, 0.2f, 4));
  AddCoarse("RoundBox", MakeRoundBox("", {1, 1, 1}, 0.2f, 2));
  {
    // Rims rounded in three steps each.
    std::vector<Vec2> p{{0, -0.5f}};
    for (int i = 0; i <= 3; ++i) {
      float t = 0.5f * kPi * static_cast<float>(i) / 3;
      p.push_back({0.4f + 0.1f * std::sin(t), -0.4f - 0.1f * std::cos(t)});
    }
    for (int i = 0; i <= 3; ++i) {
      float t = 0.5f * kPi * static_cast<float>(i) / 3;
      p.push_back({0.4f + 0.1f * std::cos(t), 0.4f + 0.1f * std::sin(t)});
    }
    p.push_back({0, 0.5f});
    Add(MakeLathe("BevelCylinder", p, 20));
    AddCoarse("BevelCylinder", MakeLathe("", p, 12));
  }
  {
    // A cone whose tip is a small sphere's cap and whose base rim is rounded.
    const float tipR = 0.12f, rimR = 0.06f;
    std::vector<Vec2> p{{0, -0.5f}};
    for (int i = 0; i <= 2; ++i) {
      float t = 0.5f * kPi * static_cast<float>(i) / 2;
      p.push_back({0.5f - rimR + rimR * std::sin(t), -0.5f + rimR - rimR * std::cos(t)});
    }
    // The side leaves the rim and meets the tip's sphere where it is tangent to it.
    float slope = std::atan2(0.5f, 1.0f);  // the side's lean from the vertical
    for (int i = 0; i <= 3; ++i) {
      float t = slope + (0.5f * kPi - slope) * static_cast<float>(i) / 3;
      p.push_back({tipR * std::cos(t), 0.5f - tipR + tipR * std::sin(t)});
    }
    p.back().x = 0;
    Add(MakeLathe("RoundedCone", p, 16));
    AddCoarse("RoundedCone", MakeLathe("", p, 8));
  }
  {
    std::vector<Vec2> p;
    for (int i = 0; i <= 5; ++i) {
      float t = 0.5f * kPi * static_cast<float>(i) / 5;
      p.push_back({0.5f * std::cos(t), 0.5f * std::sin(t)});
    }
    p.back().x = 0;
    Add(MakeLathe("Dome", p, 16));
    p.erase(p.begin() + 1);
    p.erase(p.begin() + 2);
    AddCoarse("Dome", MakeLathe("", p, 12));
  }
  Add(MakeTorus("Torus", 0.38f, 0.12f));
  Add(MakeTorus("TorusThin", 0.45f, 0.05f, 32, 8));
  Add(MakeTorus("TorusFat", 0.3f, 0.2f, 20, 12));
  AddCoarse("Torus", MakeTorus("", 0.38f, 0.12f, 12, 8));
  AddCoarse("TorusThin", MakeTorus("", 0.45f, 0.05f, 16, 4));
  AddCoarse("TorusFat", MakeTorus("", 0.3f, 0.2f, 12, 8));
  Add(MakeExtrusion("Prism", {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}}));
  Add(MakeExtrusion("Wedge", {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}}));
  Add(MakeExtrusion("House",
                    {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.1f}, {0, 0.5f}, {-0.5f, 0.1f}}));
  Add(MakeExtrusion("Arrow", {{-0.18f, -0.5f},
                              {0.18f, -0.5f},
                              {0.18f, 0},
                              {0.5f, 0},
                              {0, 0.5f},
                              {-0.5f, 0},
                              {-0.18f, 0}}));
  {
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
      float a = 0.5f * kPi + kPi * static_cast<float>(i) / 5;
      float r = i % 2 ? 0.2f : 0.5f;
      star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    Add(MakeExtrusion("Star", star));
    std::vector<Vec2> hex;
    for (int i = 0; i < 6; ++i) {
      float a = 0.5f * kPi + kPi * static_cast<float>(i) / 3;
      hex.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
    }
    Add(MakeExtrusion("HexPrism", hex));
  }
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
    ++changes_;
    return id;
  }
  meshes_.push_back(std::move(mesh));
  versions_.push_back(1);
  coarse_.push_back(-1);
  return static_cast<int>(meshes_.size() - 1);
}

void MeshLibrary::AddCoarse(const char* name, Mesh mesh) {
  mesh.name = std::string(name) + ".Coarse";
  int coarseId = Add(std::move(mesh));
  SetCoarse(Find(name), coarseId);
}

}  // namespace hl
