/*
 * Four times a second Update calls Read, which weighs the city's next building against what the
 * player can afford and settles on the build mark or the hint. ShowHint and HideHint store that
 * choice, and between readings Update only moves the world arrow from it.
 */
#include "town/guide.h"

#include <cmath>

#include "building/building.h"
#include "building/pay_pad.h"
#include "platform/engine.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "town/city.h"
#include "town/tutorial.h"

namespace hl {
namespace {
constexpr double kReadEvery = 0.25;  // seconds; the piles and herds change no faster than that
constexpr float kBounce = 0.35f, kBounceSpeed = 5;
}  // namespace

void Guide::Reflect(Fields<Guide>& f) {
  f("hint", &Guide::hint)("arrow", &Guide::arrow)("height", &Guide::height);
}

Guide* Guide::active() { return active_.get(); }

void Guide::Awake() {
  active_ = this;
  HideHint();
}

void Guide::OnDestroy() {
  // A newer guide may have taken the place already; it must not be cleared by the older one going.
  if (active_.get() == this) active_ = nullptr;
}

void Guide::HideHint() {
  if (Mark* m = hint.get(); m && m->enabled()) m->Hide();
  if (Transform* a = arrow.get(); a && a->gameObject()->activeSelf())
    a->gameObject()->SetActive(false);
  // Both go together: a step left with a target but no live reference would make Update read again
  // every frame.
  shown_ = {};
  shownTarget_ = nullptr;
}

void Guide::ShowHint(const Step& step) {
  if (Mark* m = hint.get(); m && (!m->enabled() || m->target.get() != step.target))
    m->Show(step.target);
  if (Transform* a = arrow.get(); a && !a->gameObject()->activeSelf())
    a->gameObject()->SetActive(true);
  shown_ = step;
  shownTarget_ = step.target;
}

void Guide::Read() {
  auto* city = dynamic_cast<City*>(Level::active());
  if (city != city_.get()) {
    city_ = city;
    // The reading is bound to one city, so a level change needs a new one.
    reading_ = city ? std::make_unique<FarmReading>(*city) : nullptr;
    if (reading_) reading_->useRewards = false;
  }
  Hud* hud = Hud::active();
  Mark* build = hud ? hud->build.get() : nullptr;
  Tutorial* tutorial = city ? city->tutorial.get() : nullptr;
  Building* next = city ? city->pointed() : nullptr;
  // The build mark is left as it is here, since the tutorial may be using it.
  if (!reading_ || (tutorial && !tutorial->isComplete()) || !next || next->level() > 0) {
    HideHint();
    return;
  }
  Transform* pad = next->payPad.get() ? next->payPad->transform() : nullptr;
  Step step;
  if (!FarmReading::Affordable(*next)) step = reading_->Earning();
  if (step.kind == StepKind::None || !step.target) {
    // Paid for, or nothing to do but wait: the build arrow, as the city set it.
    HideHint();
    if (build && pad && (!build->enabled() || build->target.get() != pad)) build->Show(pad);
    return;
  }
  if (build && build->enabled()) build->Hide();
  ShowHint(step);
}

void Guide::Update() {
  double now = CurrentEngine().clock.time();
  // A target destroyed between readings forces one at once; the starting -1 does the same on the
  // first frame.
  if (read_ < 0 || now - read_ >= kReadEvery || (shown_.target && !shownTarget_.get())) {
    read_ = now;
    Read();
  }
  Transform* a = arrow.get();
  Transform* t = shownTarget_.get();
  if (!a || !t) return;
  // An animal to catch walks on, so its live position is followed; other steps keep the spot read.
  Vec3 p = shown_.kind == StepKind::Catch ? t->position() : shown_.where;
  // The absolute sine hops between 0 and 0.35, landing about every 0.63 seconds (pi / 5).
  float bounce = kBounce * std::fabs(std::sin(static_cast<float>(now) * kBounceSpeed));
  a->SetPosition({p.x, height + bounce, p.z});
}

}  // namespace hl
