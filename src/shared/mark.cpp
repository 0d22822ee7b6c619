// The marker's frame: project the target, hide while it is inside the inner rectangle,
// else place the arrow where the line from the centre to the target leaves the rectangle.
#include "shared/mark.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/render/render.h"

namespace hl {
namespace {
constexpr float kPulseScale = 1.25f;
constexpr float kPulseTime = 0.25f;
}  // namespace

void Mark::Reflect(Fields<Mark>& f) {
  f("canvas", &Mark::canvas)("arrow", &Mark::arrow)("target", &Mark::target)("padding",
                                                                             &Mark::padding);
}

void Mark::Awake() {
  Measure();
  if (Transform* a = arrow.get()) angles_ = a->localEulerAngles();
  Hide();
}

void Mark::Measure() {
  const RenderWorld& r = CurrentEngine().render;
  float w = static_cast<float>(r.screenWidth()), h = static_cast<float>(r.screenHeight());
  center_ = {w * 0.5f, h * 0.5f, 0};
  // The margins are authored for the 1080 x 1920 reference screen and scale with the
  // interface, so the arrow keeps its place on a smaller phone or window. Margins wider
  // than half the screen leave the centre itself as the rectangle.
  float k = Canvas::ScaleFactorFor(w, h);
  float px = std::min(padding.x * k, w * 0.5f), py = std::min(padding.y * k, h * 0.5f);
  rect_ = {px, py, w - 2 * px, h - 2 * py};
}

void Mark::SetCanvas(bool on) {
  if (Canvas* c = canvas.get()) c->SetEnabled(on);
}

void Mark::Show(Transform* t) {
  SetEnabled(true);
  target = t;
  // The city shows its marker again whenever it re-evaluates its lists: keep the pulse
  // that runs rather than jolting it back to the start.
  if (pulse_.IsAlive()) return;
  pulse_ = Own(tween::Scale(transform(), kPulseScale, kPulseTime))
               .SetEase(Ease::InOutSine)
               .SetLoops(-1, LoopType::Yoyo);
}

void Mark::Hide() {
  SetEnabled(false);
  SetCanvas(false);
  tween::Kill(transform());
  pulse_.Reset();
  transform()->SetLocalScale(Vec3::One());
}

Vec3 Mark::Project(const Camera& cam, Vec3 world) const {
  Vec3 p = cam.WorldToScreenPoint(world);
  if (p.z >= 0) return p;
  // Behind a perspective camera the projection comes out mirrored through the centre.
  if (!cam.orthographic) p = {2 * center_.x - p.x, 2 * center_.y - p.y, p.z};
  // Never seen from behind, so never inside: push it out along its line, or, straight
  // behind, below the screen, where turning round would bring it into view.
  Vec3 d = p - center_;
  if (std::fabs(d.x) < 1e-3f && std::fabs(d.y) < 1e-3f) d = {0, -1, 0};
  float reach = std::max(rect_.width, rect_.height) + 1;
  float scale = reach / std::sqrt(d.x * d.x + d.y * d.y);
  if (scale > 1) p = {center_.x + d.x * scale, center_.y + d.y * scale, p.z};
  return p;
}

void Mark::Update() {
  Transform* t = target.get();
  Camera* cam = CurrentEngine().render.mainCamera();
  if (!t || t->gameObject()->isDestroyed()) {
    Hide();
    return;
  }
  if (!cam) return;
  // A hidden target (a pay zone gone with its purchase) is nothing to walk to: no arrow
  // until it shows again.
  if (!t->gameObject()->activeInHierarchy()) {
    SetCanvas(false);
    return;
  }
  Measure();
  point_ = Project(*cam, t->position());
  if (rect_.Contains({point_.x, point_.y})) {
    SetCanvas(false);
    return;
  }
  SetCanvas(true);

  // The arrow points up at 0 and turns counter-clockwise for positive angles.
  float dx = point_.x - center_.x, dy = point_.y - center_.y;
  angles_.z = (dx * dx + dy * dy < 1e-12f) ? 0.0f : -std::atan2(dx, dy) * kRad2Deg;

  // Where the line from the centre leaves the rectangle: the nearer of the two sides it
  // crosses. The clamp afterwards only irons out rounding.
  float s = 1;
  if (dx > 0) s = std::min(s, (rect_.x + rect_.width - center_.x) / dx);
  if (dx < 0) s = std::min(s, (rect_.x - center_.x) / dx);
  if (dy > 0) s = std::min(s, (rect_.y + rect_.height - center_.y) / dy);
  if (dy < 0) s = std::min(s, (rect_.y - center_.y) / dy);
  Vec2 edge{std::clamp(center_.x + dx * s, rect_.x, rect_.x + rect_.width),
            std::clamp(center_.y + dy * s, rect_.y, rect_.y + rect_.height)};

  if (Transform* a = arrow.get()) a->SetLocalEulerAngles(angles_);
  Canvas* c = canvas.get();
  Vec2 local = c ? c->ScreenToCanvas(edge) : Vec2{edge.x - center_.x, edge.y - center_.y};
  Vec3 p = transform()->localPosition();
  transform()->SetLocalPosition({local.x, local.y, p.z});
}

}  // namespace hl
