#include "building/building.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "building/pay_pad.h"
#include "core/data.h"
#include "platform/math.h"
#include "platform/render/render.h"
#include "platform/tween/tween.h"
#include "services/config.h"

namespace hl {
namespace {

constexpr int kMaxInt = std::numeric_limits<int>::max();

// At least one entry (the first cost), none negative.
constexpr Range kCosts = [] {
  Range r = Range::NonNegative();
  r.nonEmpty = true;
  return r;
}();

// The factors a run has before the remote ones arrive, for a level played without the
// configuration object (tests, tools).
float DefaultFactor(FactorType f) {
  switch (f) {
    case FactorType::Factor1:
      return 1.0f;
    case FactorType::Factor2:
      return 1.5f;
    case FactorType::Factor3:
      return 2.0f;
    default:
      return 1.0f;
  }
}

}  // namespace

void Building::Reflect(Fields<Building>& f) {
  f("model", &Building::model)("payPad", &Building::payPad)("input", &Building::input)(
      "output", &Building::output)("costs", &Building::costs, kCosts)("factorType",
                                                                      &Building::factorType);
}

int Building::level() const { return Data::Get(name(), 0, 0, kMaxInt); }
void Building::SetLevel(int value) { Data::Set(name(), value); }

void Building::Awake() {
  if (level() != 0) {
    UpdateCost();  // only hides the pay zone: the building stays as the scene placed it
    return;
  }
  gameObject()->SetActive(false);
  if (Transform* m = model.get()) m->gameObject()->SetActive(false);
  SetParts(false, false);
  if (Config* c = Config::active()) {
    c->onLoad.Add(this, &Building::ConfigLoaded);
    listening_ = true;
  }
}

void Building::OnDestroy() {
  // The configuration outlives every city: leave its list as we found it.
  if (!listening_) return;
  if (Config* c = Config::active()) c->onLoad.Remove(this, &Building::ConfigLoaded);
  listening_ = false;
}

void Building::ConfigLoaded() {
  // Once: a cost the player has started paying must not move under them again.
  if (Config* c = Config::active()) c->onLoad.Remove(this, &Building::ConfigLoaded);
  listening_ = false;
  UpdateCost();
}

float Building::factor() const {
  if (factorType == FactorType::NoFactor) return 1.0f;
  if (Config* c = Config::active()) return c->GetFactor(factorType);
  return DefaultFactor(factorType);
}

void Building::UpdateCost() {
  PayPad* zone = payPad.get();
  if (zone) zone->gameObject()->SetActive(false);
  int current = level();
  if (current > 0 || !zone) return;
  int base = current < maxLevel() ? costs[static_cast<size_t>(current)] : 0;
  // Single precision, halves to the even neighbour: 25 x 1.5 = 37.5 asks 38, 23 x 1.5 =
  // 34.5 asks 34. Clamped below the largest float that still fits an int.
  float cost = RoundToEven(static_cast<float>(base) * factor());
  cost = std::clamp(cost, 0.0f, 2147483520.0f);
  zone->SetCost(static_cast<int>(cost));
  zone->gameObject()->SetActive(true);
}

void Building::Upgrade(float delay) {
  SetLevel(level() + 1);
  UpdateCost();
  Transform* m = model.get();
  if (level() == 1) {
    if (m) m->gameObject()->SetActive(true);
    SetParts(true, true);
    onBuilt.Invoke(this, delay);
  }
  if (m) {
    // From the rest scale, so that a raise during a punch does not leave it swollen.
    tween::Kill(m, true);
    tween::PunchScale(m, {0.25f, 0.25f, 0.25f}, 0.25f, 10, 1);
  }
}

void Building::ForceUpgrade() {
  SetLevel(level() + 1);
  gameObject()->SetActive(true);
  if (PayPad* zone = payPad.get()) zone->gameObject()->SetActive(false);
  if (Transform* m = model.get()) m->gameObject()->SetActive(true);
  SetParts(true, false);
}

void Building::Show() {
  if (gameObject()->activeSelf()) return;
  UpdateCost();
  gameObject()->SetActive(true);
}

void Building::Restart() {
  SetLevel(0);
  gameObject()->SetActive(false);
  if (Transform* m = model.get()) m->gameObject()->SetActive(false);
  SetParts(false, false);
}

void Building::SetParts(bool on, bool pop) {
  Transform* m = model.get();
  if (!m) return;
  PayPad* zone = payPad.get();
  Transform* pad = zone ? zone->transform() : nullptr;
  Transform* self = transform();
  for (int i = 0, n = self->childCount(); i < n; ++i) {
    Transform* part = self->GetChild(i);
    if (part == m || part == pad) continue;
    part->gameObject()->SetActive(on);
    if (!on || !pop) continue;
    // From its rest scale, so a second pop during the first does not leave it shrunk.
    tween::Kill(part, true);
    Vec3 rest = part->localScale();
    part->SetLocalScale(Vec3::Zero());
    tween::Scale(part, rest, 0.35f).SetEase(Ease::OutBack);
  }
}

void Building::SetColor(Renderer* renderer, Color color) {
  // Per renderer: the shared material is never copied.
  if (renderer) renderer->SetColor(color);
}

}  // namespace hl
