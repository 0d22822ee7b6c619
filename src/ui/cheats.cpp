#include "ui/cheats.h"

#include <algorithm>
#include <string>

#include "building/building.h"
#include "core/data.h"
#include "core/debug_commands.h"
#include "core/level.h"
#include "core/wallet.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/render/render.h"
#include "player/camera_rig.h"
#include "player/player.h"
#include "services/ad.h"
#include "services/config.h"
#include "shared/feedback.h"
#include "shared/hud.h"
#include "town/city.h"
#include "town/tutorial.h"

namespace hl {
namespace {

constexpr int kMinSize = 1, kMaxSize = 50;

void Click() {
  if (Feedback* e = Feedback::active()) e->Click();
}

City* CurrentCity() { return dynamic_cast<City*>(Level::active()); }

void SetActive(Transform* t, bool on) {
  if (t) t->gameObject()->SetActive(on);
}

// The shortcuts pass over the tutorial: its steps would point at buildings that stand.
// The tutorial's own end (its marker goes, its step is stored as done); the caller then
// lets the city point the build marker.
void CompleteTutorial(City* city) {
  if (Tutorial* t = city->tutorial.get()) t->ForceComplete();
}

// The next building of `list`, built as if paid for, when the list is open.
void BuildNext(City* city, IndexType list) {
  const std::vector<Ref<Building>>& buildings = city->List(list);
  int at = city->Index(list);
  if (at >= static_cast<int>(buildings.size())) return;
  if (Building* b = buildings[static_cast<size_t>(at)].get()) {
    b->Show();
    b->Upgrade(0);
  }
}

}  // namespace

void Cheats::Reflect(Fields<Cheats>& f) {
  f("menu", &Cheats::menu)("fps", &Cheats::fps)("creative", &Cheats::creative)("ads", &Cheats::ads)(
      "group", &Cheats::group)("spot", &Cheats::spot)("confirm", &Cheats::confirm)(
      "keep", &Cheats::keep)("maxCounter", &Cheats::maxCounter, Range::Positive())(
      "zoomSize", &Cheats::zoomSize, Range::Positive());
}

Cheats* Cheats::active() { return FindInstance(active_); }

bool Cheats::isOpen() const {
  Transform* m = menu.get();
  return m && m->gameObject()->activeSelf();
}

bool Cheats::isAsking() const {
  Transform* c = confirm.get();
  return isOpen() && c && c->gameObject()->activeSelf();
}

void Cheats::Start() {
  counter_ = 0;
  ShowCreative();
  if (Label* l = ads.get()) l->SetText(Data::ad() ? "Ad on" : "Ad off");
  SetActive(menu.get(), false);
  SetActive(confirm.get(), false);
  if (Label* l = fps.get()) l->gameObject()->SetActive(false);
  if (CameraRig* view = CameraRig::active(); view && !view->zooms.empty()) {
    int step = std::clamp(Data::Get("Zoom", 1), 0, static_cast<int>(view->zooms.size()) - 1);
    zoomSize = view->zooms[static_cast<size_t>(step)];
  }
  if (Label* l = group.get()) l->SetText("A/B test\ngroup " + std::to_string(Config::group()));
  if (Button* b = spot.get()) b->onClick.Add(this, &Cheats::Show);
  if (Button* b = keep.get()) b->onClick.Add(this, &Cheats::KeepProgress);
}

void Cheats::OnDestroy() {
  if (Button* b = spot.get()) b->onClick.Remove(this, &Cheats::Show);
  if (Button* b = keep.get()) b->onClick.Remove(this, &Cheats::KeepProgress);
}

void Cheats::Update() {
  Label* l = fps.get();
  if (!l || !l->gameObject()->activeSelf()) return;
  // Real time: an advertisement stops game time, and a frame of no time has no rate.
  float frame = CurrentEngine().clock.unscaledDeltaTime();
  if (frame > 0) l->SetText(std::to_string(RoundToEvenInt(1.0f / frame)));
}

void Cheats::Show() {
  ++counter_;
  if (!CurrentEngine().developmentBuild() && counter_ != maxCounter) return;
  SetActive(menu.get(), true);
  // Found once, the spot opens the menu at every press for the rest of the run.
  maxCounter = 1;
  counter_ = 0;
}

void Cheats::Hide() {
  Click();
  SetActive(confirm.get(), false);
  SetActive(menu.get(), false);
}

void Cheats::Toggle() {
  if (isOpen()) {
    Hide();
    return;
  }
  Click();
  SetActive(menu.get(), true);
}

void Cheats::Fps() {
  Click();
  if (Label* l = fps.get()) {
    bool on = !l->gameObject()->activeSelf();
    if (on) l->SetText("");
    l->gameObject()->SetActive(on);
  }
}

void Cheats::Money(int count) {
  Click();
  // A lump: the counter and the player's pile are set to the new sum, quietly.
  Wallet::Add(count, MoneyChange::Lump, {MoneySource::Cheat});
}

void Cheats::AskReset() {
  Click();
  SetActive(menu.get(), true);
  SetActive(confirm.get(), true);
}

void Cheats::KeepProgress() {
  Click();
  SetActive(confirm.get(), false);
}

void Cheats::ShowStored() {
  SetActive(confirm.get(), false);
  ShowCreative();
  if (Label* l = ads.get()) l->SetText(Data::ad() ? "Ads on" : "Ads off");
  if (Label* l = group.get()) l->SetText("A/B test\ngroup " + std::to_string(Config::group()));
}

void Cheats::ShowCreative() {
  bool on = Data::creative();
  if (Hud* h = Hud::active())
    if (Canvas* c = h->canvas.get()) c->SetEnabled(!on);
  if (Label* l = creative.get()) l->SetText(on ? "Creative on" : "Creative off");
}

void Cheats::Creative() {
  Click();
  Data::SetCreative(!Data::creative());
  ShowCreative();
  if (CameraRig* view = CameraRig::active()) view->UpdateZoom(0.5f);
}

void Cheats::Ads() {
  Click();
  Data::SetAd(!Data::ad());
  if (Label* l = ads.get()) l->SetText(Data::ad() ? "Ads on" : "Ads off");
}

void Cheats::Group() {
  Click();
  // The factors of the new group are read at the next start.
  Config::SetGroup((Config::group() + 1) % 2);
  if (Label* l = group.get())
    l->SetText("A/B test\ngroup " + std::to_string(Config::group()) + "\nneed restart");
}

void Cheats::Rewarded() {
  Click();
  if (Ad* ad = Ad::active())
    ad->ShowRewarded("CheckRV", [] {
      if (Cheats* c = Cheats::active()) c->Hide();
    });
}

void Cheats::Interstitial() {
  Click();
  if (Ad* ad = Ad::active()) ad->ShowInterstitial("CheckInt");
}

void Cheats::Unlock() {
  Click();
  City* city = CurrentCity();
  if (!city) return;
  CompleteTutorial(city);
  city->ForceUnlock();
}

void Cheats::NextBuilding() {
  Click();
  City* city = CurrentCity();
  if (!city) return;
  CompleteTutorial(city);
  BuildNext(city, IndexType::marked);
  // A side list counts as open only when the main chain had passed its threshold before
  // this step: `marked` is read again after each building.
  const IndexType sides[] = {IndexType::zone1, IndexType::zone2, IndexType::zone3};
  const int thresholds[] = {city->zone1Min, city->zone2Min, city->zone3Min};
  for (size_t i = 0; i < 3; ++i)
    if (thresholds[i] < city->marked()) BuildNext(city, sides[i]);
}

void Cheats::ApplySize() {
  CameraRig* view = CameraRig::active();
  if (Camera* c = view ? view->cam.get() : nullptr)
    c->orthographicSize = static_cast<float>(zoomSize);
}

void Cheats::SizeMinus() {
  Click();
  if (zoomSize > kMinSize) --zoomSize;
  ApplySize();
}

void Cheats::SizePlus() {
  Click();
  if (zoomSize < kMaxSize) ++zoomSize;
  ApplySize();
}

void Cheats::PrevSkin() {
  Click();
  if (Player* p = Player::active()) p->NextSkin(-1);
}

void Cheats::NextSkin() {
  Click();
  if (Player* p = Player::active()) p->NextSkin(1);
}

// ---- CommandButton ----

void CommandButton::Reflect(Fields<CommandButton>& f) { f("command", &CommandButton::command); }

void CommandButton::Awake() {
  if (auto* b = GetComponent<Button>()) b->onClick.Add(this, &CommandButton::Clicked);
}

void CommandButton::OnDestroy() {
  if (auto* b = GetComponent<Button>()) b->onClick.Remove(this, &CommandButton::Clicked);
}

void CommandButton::Clicked() {
  const DebugCommands* table = DebugCommands::current();
  if (!table || !table->Run(command))
    CurrentLog().Warning(name() + ": no debug command \"" + command + "\"");
}

}  // namespace hl
