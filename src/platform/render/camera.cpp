// Cameras: projection and the conversions between world, viewport and screen pixels.
// Screen depth is the distance along the camera's forward axis, as the interface's
// markers expect; the camera's own scale never matters.
#include <cmath>

#include "platform/engine.h"
#include "platform/render/render.h"

namespace hl {

Camera::Camera() : world_(HasEngine() ? &CurrentEngine().render : nullptr) {
  // Joins the cameras of whichever engine is current at construction; index_ goes to Add here and
  // to Remove in the destructor. Without an engine world_ stays null and both calls are skipped.
  if (world_) world_->Add(world_->cameras_, this, index_);
}
Camera::~Camera() {
  if (world_) world_->Remove(world_->cameras_, index_);
}

Camera* Camera::main() { return HasEngine() ? CurrentEngine().render.mainCamera() : nullptr; }

// Scales the normalised rect to pixels: x 0.5 and width 0.5 on a 1080 wide screen start at 540 and
// span 540. A camera with no render world assumes 1080 by 1920.
Rect Camera::pixelRect() const {
  float w = world_ ? static_cast<float>(world_->screenWidth()) : 1080.0f;
  float h = world_ ? static_cast<float>(world_->screenHeight()) : 1920.0f;
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
  Rect p = pixelRect();
  return p.height > 0 ? p.width / p.height : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
  return Mat4::View(transform()->position(), transform()->rotation());
}

Mat4 Camera::projectionMatrix() const {
  return orthographic ? Mat4::Orthographic(orthographicSize, aspect(), nearClipPlane, farClipPlane)
                      : Mat4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

// Maps clip -1..1 to 0..1 across the viewport, but returns view-space z as depth, which
// ScreenToWorldPoint needs to undo the conversion.
Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec3 view = worldToCameraMatrix().MultiplyPoint(world);
  float w = 0;
  Vec3 clip = projectionMatrix().MultiplyHomogeneous(view, w);
  // Keeps the division finite for a point level with a perspective camera.
  if (std::fabs(w) < 1e-12f) w = 1e-12f;
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 v = WorldToViewportPoint(world);
  Rect p = pixelRect();
  return {p.x + v.x * p.width, p.y + v.y * p.height, v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Rect p = pixelRect();
  float nx = p.width > 0 ? (screen.x - p.x) / p.width * 2 - 1 : 0;
  float ny = p.height > 0 ? (screen.y - p.y) / p.height * 2 - 1 : 0;
  // Half the view's height at that depth: a 60 degree field of view at depth 10 gives 10 *
  // tan(30°), about 5.77.
  float halfH =
      orthographic ? orthographicSize : screen.z * std::tan(fieldOfView * kDeg2Rad * 0.5f);
  Vec3 view{nx * halfH * aspect(), ny * halfH, screen.z};
  return transform()->position() + transform()->rotation() * view;
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  Vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  if (orthographic) return {nearPoint, transform()->forward()};
  // A second point one unit deeper gives the direction. Away from the screen's centre the two lie
  // more than one unit apart, hence the normalising.
  Vec3 farPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1});
  return {nearPoint, (farPoint - nearPoint).Normalized()};
}

}  // namespace hl
