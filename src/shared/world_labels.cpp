#include "shared/world_labels.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace hl {
namespace {

// A box moved by a lift of `by` along the world's up, seen along the camera's axes.
ScreenBox Lifted(ScreenBox b, float by, Vec3 right, Vec3 up) {
  float dx = by * right.y, dy = by * up.y;
  return {b.left + dx, b.bottom + dy, b.right + dx, b.top + dy};
}

}  // namespace

ScreenBox LabelSpacer::BoxAt(const Camera& cam, TextLabel& label, Vec3 at) {
  Quat r = cam.transform()->rotation();
  Vec3 right = r * Vec3::Right(), up = r * Vec3::Up();
  const Rect& b = label.layout().bounds;
  Vec3 s = label.transform()->lossyScale();
  // The outline rims the glyphs by its share of the size.
  float rim = label.outline * label.size;
  float x = Vec3::Dot(at, right), y = Vec3::Dot(at, up);
  return {x + (b.x - rim) * s.x, y + (b.y - rim) * s.y, x + (b.x + b.width + rim) * s.x,
          y + (b.y + b.height + rim) * s.y};
}

float LabelSpacer::ReadableSize(const Camera& cam, const Entry& e) const {
  Rect px = cam.pixelRect();
  // Measured with its parent's scale, not its own: a punch of the label still shows.
  Transform* parent = e.label->transform()->parent();
  float scale = parent ? std::fabs(parent->lossyScale().y) : 1;
  if (!cam.orthographic || px.height <= 0 || scale < 1e-4f) return 0;
  float perUnit = px.height / (2 * std::max(cam.orthographicSize, 1e-3f));
  float line = minDigitPixels * (px.width / kReferenceWidth) / kDigitShare;
  return line / (perUnit * scale);
}

void LabelSpacer::Place(const Camera& cam, const std::vector<Vec3>& figure, float halfWidth,
                        TextLabel* first, float dt) {
  Quat r = cam.transform()->rotation();
  Vec3 right = r * Vec3::Right(), up = r * Vec3::Up();

  for (Entry& e : entries_) e.seen = false;
  for (TextLabel* l : CurrentEngine().render.labels()) {
    if (!l->isActiveAndEnabled() || l->text.empty() || !l->faceCamera) continue;
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [l](const Entry& e) { return e.label.get() == l; });
    if (it == entries_.end()) {
      Entry e;
      e.label = l;
      e.home = e.placed = l->transform()->localPosition();
      e.homeSize = e.placedSize = l->size;
      entries_.push_back(e);
      it = entries_.end() - 1;
    }
    it->seen = true;
  }
  // A label no longer drawn goes back to its owner's place, and is forgotten.
  auto gone = std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) {
    TextLabel* l = e.label.get();
    if (l && !e.seen) {
      l->transform()->SetLocalPosition(e.home);
      l->size = e.homeSize;
    }
    return !l || !e.seen;
  });
  entries_.erase(gone, entries_.end());

  order_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    Transform* t = e.label->transform();
    // Moved since it was placed: its owner put it somewhere new.
    if (t->localPosition() != e.placed) e.home = t->localPosition();
    if (e.label->size != e.placedSize) e.homeSize = e.label->size;
    e.label->size = e.placedSize = std::max(e.homeSize, ReadableSize(cam, e));
    Transform* parent = t->parent();
    e.homeWorld = parent ? parent->TransformPoint(e.home) : e.home;
    Vec3 v = cam.WorldToViewportPoint(e.homeWorld);
    e.inView = v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
    e.homeBox = BoxAt(cam, *e.label, e.homeWorld);
    order_.push_back(i);
  }
  // Labels level on the screen keep the order they came in, so they never trade places
  // from one frame to the next; the index breaks the tie, as stable_sort's buffer would
  // cost an allocation every frame.
  std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
    bool fa = entries_[a].label.get() == first, fb = entries_[b].label.get() == first;
    if (fa != fb) return fa;
    float ba = entries_[a].homeBox.bottom, bb = entries_[b].homeBox.bottom;
    if (ba < bb) return true;
    if (bb < ba) return false;
    return a < b;
  });

  placed_.clear();
  if (!figure.empty()) {
    ScreenBox f{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (Vec3 p : figure) {
      float x = Vec3::Dot(p, right), y = Vec3::Dot(p, up);
      f = {std::min(f.left, x - halfWidth), std::min(f.bottom, y), std::max(f.right, x + halfWidth),
           std::max(f.top, y)};
    }
    placed_.push_back(f);
  }
  // Looking straight down, a lift would not move a label on the screen at all.
  const bool canLift = up.y > 0.05f;
  const float ease = easeTime > 0 ? 1 - std::exp(-dt / easeTime) : 1;
  for (size_t i : order_) {
    Entry& e = entries_[i];
    float target = 0;
    if (e.inView && canLift) {
      // Lifted over one box it may land on another: round again until it meets none.
      for (size_t pass = 0; pass <= placed_.size(); ++pass) {
        bool moved = false;
        for (const ScreenBox& o : placed_) {
          ScreenBox b = Lifted(e.homeBox, target, right, up);
          if (!b.Meets(o)) continue;
          target += (o.top + gap - b.bottom) / up.y;
          moved = true;
        }
        if (!moved) break;
      }
      placed_.push_back(Lifted(e.homeBox, target, right, up));
    }
    e.lift += (target - e.lift) * ease;
    if (std::fabs(target - e.lift) < 1e-3f) e.lift = target;
    Transform* t = e.label->transform();
    t->SetPosition(e.homeWorld + Vec3{0, e.lift, 0});
    e.placed = t->localPosition();
  }
}

}  // namespace hl
