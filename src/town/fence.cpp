#include "town/fence.h"

#include <cmath>

#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace hl {

void Fence::Reflect(Fields<Fence>& f) {
  f("points", &Fence::points)("postSpacing", &Fence::postSpacing)("height", &Fence::height)(
      "closed", &Fence::closed)("postColor", &Fence::postColor)("railColor", &Fence::railColor)(
      "postMesh", &Fence::postMesh, AssetKind::Mesh)("railMesh", &Fence::railMesh, AssetKind::Mesh);
}

std::vector<Vec3> Fence::Corners() const {
  std::vector<Vec3> c;
  c.reserve(points.size() + 1);
  for (Vec3 p : points) c.push_back({p.x, 0, p.z});
  if (closed && c.size() > 2) c.push_back(c.front());
  return c;
}

namespace {
// Even division of a segment: as few gaps as keep each one within the spacing.
int Gaps(float length, float spacing) {
  if (spacing <= 0) return 1;
  return std::max(1, static_cast<int>(std::ceil(length / spacing - 1e-4f)));
}
}  // namespace

std::vector<Vec3> Fence::PostPositions() const {
  std::vector<Vec3> corners = Corners();
  std::vector<Vec3> posts;
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    Vec3 a = corners[i], b = corners[i + 1];
    int n = Gaps((b - a).Length(), postSpacing);
    // Each segment lays its own start; the next segment starts on this one's end.
    for (int k = 0; k < n; ++k) posts.push_back(Vec3::Lerp(a, b, static_cast<float>(k) / n));
  }
  if (!corners.empty() && !(closed && corners.size() > 2)) posts.push_back(corners.back());
  return posts;
}

void Fence::Awake() {
  if (transform()->Find("Built")) return;  // a clone: the pieces came with it
  Scene& scene = gameObject()->scene();
  Build(scene.CreateObject("Built", transform())->transform());
}

void Fence::Build(Transform* root) {
  Scene& scene = gameObject()->scene();
  root->SetLocalPosition({});
  auto piece = [&](const char* name, Transform* parent, Vec3 at, Vec3 size, const std::string& mesh,
                   Color color) {
    GameObject* g = scene.CreateObject(name, parent);
    g->transform()->SetLocalPosition(at);
    g->transform()->SetLocalScale(size);
    auto* r = g->AddComponent<MeshRenderer>(mesh);
    r->SetColor(color);
  };
  // Cylinders are two units tall; every other primitive one.
  float postScaleY = postMesh == "Cylinder" || postMesh == "Capsule" ? 0.5f : 1.0f;
  for (Vec3 p : PostPositions())
    piece("Post", root, p + Vec3{0, height * 0.5f, 0},
          {kPostWidth, height * postScaleY, kPostWidth}, postMesh, postColor);

  std::vector<Vec3> corners = Corners();
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    Vec3 a = corners[i], b = corners[i + 1], d = b - a;
    float length = d.Length();
    if (length < 1e-4f) continue;
    // The segment's own space: z runs from a to b, so rails and collider are boxes in it.
    GameObject* seg = scene.CreateObject("Segment", root);
    seg->transform()->SetLocalPosition((a + b) * 0.5f);
    seg->transform()->SetLocalEulerAngles({0, std::atan2(d.x, d.z) * kRad2Deg, 0});
    for (float h : {0.4f, 0.8f})
      piece("Rail", seg->transform(), {0, height * h, 0}, {kRailThickness, kRailThickness, length},
            railMesh, railColor);
    auto* box = seg->AddComponent<BoxCollider>();
    box->center = {0, height * 0.5f, 0};
    box->size = {kColliderThickness, height, length + kColliderThickness};
  }
}

}  // namespace hl
