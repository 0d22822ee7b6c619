// Procedural meshes and the library that names them. Every primitive is built for flat
// shading: each face has its own vertices carrying the face's normal. Sizes follow the
// usual primitive conventions, centred on the origin: "Cube" 1 on a side, "Sphere"
// diameter 1, "Cylinder" and "Capsule" diameter 1 and height 2, "Cone" diameter 1 and
// height 1, "Plane" 10 x 10 facing +y, "Quad" 1 x 1 facing -z. CPU data only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace hl {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct Mesh {
  std::string name;
  std::vector<MeshVertex> vertices;
  // Triangles; seen from outside, their corners run clockwise (left-handed space).
  std::vector<uint32_t> indices;
  Vec3 boundsMin, boundsMax;

  void ComputeBounds();
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// The primitives.
Mesh MakeCube();
Mesh MakeSphere(int segments = 16, int rings = 10);
Mesh MakeCylinder(int segments = 16);
Mesh MakeCone(int segments = 16);
Mesh MakeCapsule(int segments = 16, int capRings = 4);
Mesh MakePlane();
Mesh MakeQuad();

// Process-wide named meshes: the primitives, plus any the game adds. Ids are stable for
// the life of the process, so renderers keep an id rather than a name.
class MeshLibrary {
 public:
  static MeshLibrary& Get();
  int Find(std::string_view name) const;  // -1 when unknown
  // Adds or replaces a mesh; returns its id. `version(id)` changes on replace.
  int Add(Mesh mesh);
  const Mesh& mesh(int id) const { return meshes_[static_cast<size_t>(id)]; }
  uint64_t version(int id) const { return versions_[static_cast<size_t>(id)]; }
  int count() const { return static_cast<int>(meshes_.size()); }

 private:
  MeshLibrary();
  std::vector<Mesh> meshes_;
  std::vector<uint64_t> versions_;
};

}  // namespace hl
