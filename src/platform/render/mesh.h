// Procedural meshes and the library that names them. Every primitive is built for flat
// shading: each face has its own vertices carrying the face's normal. Sizes follow the
// usual primitive conventions, centred on the origin: "Cube" 1 on a side, "Sphere"
// diameter 1, "Cylinder" and "Capsule" diameter 1 and height 2, "Cone" diameter 1 and
// height 1, "Plane" 10 x 10 facing +y, "Quad" 1 x 1 facing -z. CPU data only.
//
// Shapes for models built of parts, also in the library (all centred on the origin):
//   "BevelBox"      1 on a side, its edges chamfered 0.1 deep (one slanted face per edge)
//   "RoundBox"      1 on a side, edges and corners rounded with radius 0.2 (4 facets a
//                   quarter turn): pebbles, cushions, hay bales, rounded roofs
//   "BevelCylinder" diameter 1, height 1, the rims rounded with radius 0.1 (pads,
//                   tables, coins, tree trunks, wheels when turned)
//   "RoundedCone"   diameter 1, height 1, the tip and the base's rim rounded (tree
//                   crowns, hats, horns, spikes)
//   "Dome"          half a sphere, diameter 1, its flat face at y = 0 (tops, caps)
//   "Torus"         a ring lying in the x-z plane, outer diameter 1, tube radius 0.12
//   "TorusThin"     the same with tube radius 0.05 (fill rings, hoops)
//   "TorusFat"      the same with tube radius 0.2 (tyres, donuts)
// Curved shapes have a coarse variant (about half the sides, named "Sphere.Coarse" and
// so on), which the renderer draws for parts that cover few pixels and for shadows.
// Extrusions: an outline in the x-y plane, 1 deep along z (z from -0.5 to 0.5):
//   "Prism"         a gable roof: triangle with base 1 at y = -0.5, apex at (0, 0.5);
//                   the ridge runs along z
//   "Wedge"         a lean-to roof or ramp: right triangle, the high side at x = -0.5
//   "House"         a barn's body in one piece: 1 wide, walls to y = 0.1, gable to 0.5
//   "Arrow"         a thick arrow pointing +y (tip at 0.5, tail at -0.5, 1 wide)
//   "Star"          a five-pointed star, outer radius 0.5, pointing +y
//   "HexPrism"      a hexagon, flat sides at x = +-0.433, corners at y = +-0.5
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

// Builders the named shapes come from; game code may register its own variants with
// MeshLibrary::Add under a name of its own.
// A box of `size` whose edges are chamfered `bevel` deep.
Mesh MakeBevelBox(std::string name, Vec3 size, float bevel);
// A box of `size` whose edges and corners are rounded with `radius`, `facets` flat faces
// to each quarter turn of a rounded edge (at least 2, even).
Mesh MakeRoundBox(std::string name, Vec3 size, float radius, int facets);
// A surface of revolution about y through `profile` (radius, height) points from bottom
// to top; its outside lies to the larger radius. Ends with a radius are capped flat.
Mesh MakeLathe(std::string name, const std::vector<Vec2>& profile, int segments);
// A ring in the x-z plane: `major` from the axis to the tube's centre, tube radius `minor`.
Mesh MakeTorus(std::string name, float major, float minor, int segments = 24, int sides = 8);
// A simple polygon (either winding, concave allowed) in the x-y plane, extruded `depth`
// along z, centred on z = 0.
Mesh MakeExtrusion(std::string name, const std::vector<Vec2>& outline, float depth = 1);

// Process-wide named meshes: the primitives, plus any the game adds. Ids are stable for
// the life of the process, so renderers keep an id rather than a name.
class MeshLibrary {
 public:
  // Inline: renderers ask for it for every box, every frame.
  static MeshLibrary& Get() {
    static MeshLibrary library;
    return library;
  }
  int Find(std::string_view name) const;  // -1 when unknown
  // Adds or replaces a mesh; returns its id. `version(id)` changes on replace.
  int Add(Mesh mesh);
  const Mesh& mesh(int id) const { return meshes_[static_cast<size_t>(id)]; }
  uint64_t version(int id) const { return versions_[static_cast<size_t>(id)]; }
  // Changes whenever any mesh is replaced: a cache of many meshes' boxes checks it once.
  uint64_t changes() const { return changes_; }
  int count() const { return static_cast<int>(meshes_.size()); }

  // A mesh's coarser variant with the same bounds, or -1 when it has none.
  int coarse(int id) const { return coarse_[static_cast<size_t>(id)]; }
  void SetCoarse(int id, int coarseId) { coarse_[static_cast<size_t>(id)] = coarseId; }
  // The mesh to draw for `id` when it spans `pixels` on screen: its coarse variant
  // below kCoarseBelowPixels, where the finer facets would not be seen anyway.
  static constexpr float kCoarseBelowPixels = 40;
  int ForSize(int id, float pixels) const {
    int c = coarse(id);
    return c >= 0 && pixels < kCoarseBelowPixels ? c : id;
  }

 private:
  MeshLibrary();
  // Adds `mesh` under `name`.Coarse as the coarse variant of the mesh called `name`.
  void AddCoarse(const char* name, Mesh mesh);
  std::vector<Mesh> meshes_;
  std::vector<uint64_t> versions_;
  std::vector<int> coarse_;
  uint64_t changes_ = 0;
};

}  // namespace hl
