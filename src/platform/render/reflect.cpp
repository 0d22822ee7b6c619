// What level files may set on the drawing components. Names are the fields' own; mesh
// and sprite names are checked against what the renderer knows.
#include "platform/reflect.h"

#include "platform/render/render.h"

namespace hl {

void DeclareMeshAssets(AssetNames& names) {
  const MeshLibrary& lib = MeshLibrary::Get();
  for (int id = 0; id < lib.count(); ++id) names.Add(AssetKind::Mesh, lib.mesh(id).name);
}

void Camera::Reflect(Fields<Camera>& f) {
  f("orthographic", &Camera::orthographic)("orthographicSize", &Camera::orthographicSize,
                                           Range::Positive())("fieldOfView", &Camera::fieldOfView,
                                                              Range::Positive().AtMost(179))(
      "nearClipPlane", &Camera::nearClipPlane, Range::Positive())(
      "farClipPlane", &Camera::farClipPlane, Range::Positive())("rect", &Camera::rect)(
      "depth", &Camera::depth)("backgroundColor", &Camera::backgroundColor)("clearColor",
                                                                            &Camera::clearColor);
  // A far plane at or before the near one leaves nothing to draw.
  f.Below("nearClipPlane", "farClipPlane");
}

void Renderer::Reflect(Fields<Renderer>& f) {
  // "color" is the per-renderer colour, as a property block would set it.
  f("color", &Renderer::blockColor_)("castShadows", &Renderer::castShadows)(
      "receiveShadows", &Renderer::receiveShadows);
}

void MeshRenderer::Reflect(Fields<MeshRenderer>& f) {
  f.Inherit<Renderer>();
  f("mesh", &MeshRenderer::meshName_, AssetKind::Mesh);
}

void SkinnedMeshRenderer::Reflect(Fields<SkinnedMeshRenderer>& f) { f.Inherit<MeshRenderer>(); }

void MeshFilter::Reflect(Fields<MeshFilter>& f) {
  f("mesh", &MeshFilter::meshName_, AssetKind::Mesh);
}

void SpriteRenderer::Reflect(Fields<SpriteRenderer>& f) {
  f.Inherit<Renderer>();
  f("sprite", &SpriteRenderer::spriteName_, AssetKind::Sprite)("tint", &SpriteRenderer::tint)(
      "size", &SpriteRenderer::size, Range::Positive())("billboard", &SpriteRenderer::billboard);
}

void Light::Reflect(Fields<Light>& f) {
  f("color", &Light::color)("intensity", &Light::intensity)("shadows", &Light::shadows)(
      "shadowStrength", &Light::shadowStrength);
}

void ParticleSystem::Reflect(Fields<ParticleSystem>& f) {
  f("preset", &ParticleSystem::preset_)("looping", &ParticleSystem::authoredLooping_)(
      "playOnAwake", &ParticleSystem::playOnAwake);
}

void TextLabel::Reflect(Fields<TextLabel>& f) {
  f("text", &TextLabel::text)("size", &TextLabel::size, Range::Positive())(
      "color", &TextLabel::color)("align", &TextLabel::align)("valign", &TextLabel::valign)(
      "lineSpacing", &TextLabel::lineSpacing, Range::Positive())(
      "faceCamera", &TextLabel::faceCamera)("outline", &TextLabel::outline)(
      "outlineColor", &TextLabel::outlineColor);
}

void Ground::Reflect(Fields<Ground>& f) {
  // "color" (the grass) and the shadow switches come from Renderer.
  f.Inherit<Renderer>();
  f("size", &Ground::size, Range::Positive())("patchSize", &Ground::patchSize, Range::Positive())(
      "patchAmount", &Ground::patchAmount);
}

void GroundShape::Reflect(Fields<GroundShape>& f) {
  f("kind", &GroundShape::kind)("form", &GroundShape::form)(
      "size", &GroundShape::size, Range::Positive())("cornerRadius", &GroundShape::cornerRadius,
                                                     Range::NonNegative())(
      "points", &GroundShape::points)("width", &GroundShape::width, Range::Positive())(
      "color", &GroundShape::color)("softness", &GroundShape::softness, Range::NonNegative())(
      "order", &GroundShape::order);
}

void RegisterRenderComponents(ComponentRegistry& registry) {
  // Transform is not registered: every object has one, set by "position", "rotation" and
  // "scale".
  registry.Add<Camera>("Camera");
  registry.Add<MeshRenderer>("MeshRenderer");
  registry.Add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  registry.Add<MeshFilter>("MeshFilter");
  registry.Add<SpriteRenderer>("SpriteRenderer");
  registry.Add<Light>("Light");
  registry.Add<ParticleSystem>("ParticleSystem");
  registry.Add<TextLabel>("TextLabel");
  registry.Add<Ground>("Ground");
  registry.Add<GroundShape>("GroundShape");
}

}  // namespace hl
