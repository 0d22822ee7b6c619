// Renderers, the sun and world labels: registration with the render world for the
// components' lifetime, per-renderer colour, and world bounds for visibility.
// Each component keeps the render world it registered with, so teardown reaches the
// right one even while another engine is current.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/engine.h"
#include "platform/render/render.h"

namespace hl {

namespace {
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
}  // namespace

Bounds Bounds::Transformed(const Mat4& m) const {
  // MultiplyPoint and the sums of absolute values, a column (four rows) at a time: each
  // row's sum is made in the same order as one at a time, so the box is the same.
  Float4 col[4];
  std::memcpy(col, m.m, sizeof col);
  Float4 p = col[0] * center.x + col[1] * center.y + col[2] * center.z + col[3];
  const Int4 magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
  Float4 e = reinterpret_cast<Float4>(reinterpret_cast<Int4>(col[0]) & magnitude) * extents.x +
             reinterpret_cast<Float4>(reinterpret_cast<Int4>(col[1]) & magnitude) * extents.y +
             reinterpret_cast<Float4>(reinterpret_cast<Int4>(col[2]) & magnitude) * extents.z;
  float w = p[3];
  Vec3 c = w != 0 && w != 1 ? Vec3{p[0] / w, p[1] / w, p[2] / w} : Vec3{p[0], p[1], p[2]};
  return {c, {e[0], e[1], e[2]}};
}

// ---- Renderer ----

// Components made with no engine (the template registry's samples) draw nowhere.
RenderWorld* CurrentRenderWorld() { return HasEngine() ? &CurrentEngine().render : nullptr; }

Renderer::Renderer() : world_(CurrentRenderWorld()) {
  static const auto fallback = std::make_shared<Material>();
  material_ = world_ ? world_->defaultMaterial() : fallback;
  if (!world_) return;
  world_->Add(world_->renderers_, this, index_);
  world_->watched_.emplace_back();
}

Renderer::~Renderer() {
  if (!world_ || index_ < 0) return;
  // The last entry moves into this one's place, as Remove moves the last renderer.
  auto& watched = world_->watched_;
  watched[static_cast<size_t>(index_)] = watched.back();
  watched.pop_back();
  world_->Remove(world_->renderers_, index_);
}

void Renderer::OnEnable() {
  if (world_) world_->watched_[static_cast<size_t>(index_)].running = true;
}

void Renderer::OnDisable() {
  if (world_) world_->watched_[static_cast<size_t>(index_)].running = false;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (m || world_) material_ = m ? std::move(m) : world_->defaultMaterial();
  ownsMaterial_ = false;
}

Material& Renderer::material() {
  if (!ownsMaterial_) {
    material_ = std::make_shared<Material>(*material_);
    material_->name += " (Instance)";
    ownsMaterial_ = true;
  }
  return *material_;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
  block_ = block;
  blockColor_ = block_.HasColor("_Color") ? block_.GetColor("_Color") : Color{1, 1, 1, -1};
}

void Renderer::SetColor(Color c) {
  block_.Clear();
  block_.SetColor("_Color", c);
  blockColor_ = c;
}

// ---- MeshRenderer, MeshFilter ----

void Renderer::SetBoxFollowsMesh(bool on) {
  if (world_) world_->watched_[static_cast<size_t>(index_)].isMesh = on;
}

void Renderer::WatchMesh(int mesh) {
  if (!world_) return;
  RenderWorld::Watched& w = world_->watched_[static_cast<size_t>(index_)];
  w.mesh = mesh;
  w.worldVersion = 0;
}

MeshRenderer::MeshRenderer() { SetBoxFollowsMesh(true); }

void MeshRenderer::SetMesh(std::string_view name) {
  meshName_ = name;
  mesh_ = MeshLibrary::Get().Find(name);
  WatchMesh(mesh_);
  if (mesh_ < 0 && !name.empty())
    CurrentLog().Warning("MeshRenderer: no mesh named '" + std::string(name) + "'");
}

void MeshRenderer::Awake() {
  if (mesh_ < 0 && !meshName_.empty()) SetMesh(std::string(meshName_));
}

// Flattened: asked for every renderer, every frame.
[[gnu::flatten]] Bounds MeshRenderer::bounds() const {
  if (mesh_ < 0) return {transform()->position(), {}};
  const Transform* t = transform();
  const Mat4& world = t->localToWorldMatrix();
  const MeshLibrary& library = MeshLibrary::Get();
  uint64_t meshVersion = library.version(mesh_);
  // A transform's first matrix is version 1, so a fresh cache never matches.
  if (boundsVersion_ == t->worldVersion() && boundsMesh_ == mesh_ &&
      boundsMeshVersion_ == meshVersion)
    return bounds_;
  const Mesh& m = library.mesh(mesh_);
  bounds_ = Bounds::FromMinMax(m.boundsMin, m.boundsMax).Transformed(world);
  boundsVersion_ = t->worldVersion();
  boundsMesh_ = mesh_;
  boundsMeshVersion_ = meshVersion;
  return bounds_;
}

void MeshFilter::SetMesh(std::string_view name) {
  meshName_ = name;
  if (auto* r = GetComponent<MeshRenderer>()) r->SetMesh(name);
}

const std::string& MeshFilter::meshName() const {
  auto* r = GetComponent<MeshRenderer>();
  return r ? r->meshName() : meshName_;
}

void MeshFilter::Awake() {
  if (!meshName_.empty()) SetMesh(std::string(meshName_));
}

// ---- SpriteRenderer ----

void SpriteRenderer::SetSprite(std::string_view name) {
  spriteName_ = name;
  // The interface draws the pictures registered with it when first asked for (the item
  // icons), so a sign in the world finds them as an image on screen does.
  sprite = HasEngine() ? CurrentEngine().ui.SpriteId(name) : -1;
  if (sprite < 0)
    CurrentLog().Warning("SpriteRenderer: no sprite named '" + std::string(name) + "'");
}

void SpriteRenderer::Awake() {
  if (sprite < 0 && !spriteName_.empty()) SetSprite(std::string(spriteName_));
}

Bounds SpriteRenderer::bounds() const {
  const Mat4& m = transform()->localToWorldMatrix();
  if (!billboard) return Bounds{{}, {size.x * 0.5f, size.y * 0.5f, 0}}.Transformed(m);
  // Facing the camera it may turn any way: a cube around its largest extent.
  Vec3 s = transform()->lossyScale();
  float r = 0.5f * std::max(size.x * std::fabs(s.x), size.y * std::fabs(s.y));
  return {transform()->position(), {r, r, r}};
}

// ---- Light ----

Light::Light() : world_(CurrentRenderWorld()) {
  if (world_) world_->Add(world_->lights_, this, index_);
}
Light::~Light() {
  if (world_) world_->Remove(world_->lights_, index_);
}

// ---- TextLabel ----

TextLabel::TextLabel() : world_(CurrentRenderWorld()) {
  if (world_) world_->Add(world_->labels_, this, index_);
}
TextLabel::~TextLabel() {
  if (world_) world_->Remove(world_->labels_, index_);
}

const TextLayout& TextLabel::layout() {
  TextStyle now = style();
  if (!laidOutOnce_ || laidOut_ != text || !(laidOutStyle_ == now)) {
    Font::Default().Layout(text, now, {0, 0, 0, 0}, layout_);
    laidOut_ = text;
    laidOutStyle_ = now;
    laidOutOnce_ = true;
  }
  return layout_;
}

}  // namespace hl
