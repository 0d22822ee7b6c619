#include "game/game.h"

#include "core/data.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/templates/templates.h"
#include "player/joystick.h"
#include "player/player.h"
#include "rewards/reward_menu.h"
#include "shared/hud.h"
#include "town/city.h"
#include "ui/cheats.h"
#include "ui/settings.h"

namespace hl {
namespace {

Tween FadeCover(Image* cover, float alpha, float duration) {
  return tween::Alpha([cover] { return cover->color; }, [cover](Color c) { cover->color = c; },
                      alpha, duration, cover);
}

}  // namespace

void Game::Reflect(Fields<Game>& f) {
  f("hud", &Game::hud)("load", &Game::load)("cityPrefabs", &Game::cityPrefabs, AssetKind::Level,
                                            Range::NonEmpty())("rewards", &Game::rewards)(
      "cheats", &Game::cheats)("settings", &Game::settings);
}

void Game::DeclareLevels(TemplateLibrary& templates) { templates.RequireRoot<City>("levels/"); }

Game* Game::active() { return FindInstance(active_); }

Player* Game::player() const {
  City* c = city.get();
  return c ? c->player.get() : nullptr;
}

void Game::Awake() {
  CurrentEngine().clock.targetFrameRate = 60;
  if (Image* cover = load.get()) cover->SetAlpha(1);
  if (Hud* h = hud.get()) h->onSettings.Add(this, &Game::Settings);
  Load();
}

void Game::Settings() {
  if (hl::Settings* s = settings.get()) s->Show();
}

void Game::ClampLevel() {
  int n = static_cast<int>(cityPrefabs.size());
  if (Data::level() < 0) Data::SetLevel(0);
  // With no templates there is nothing to clamp to: the stored level waits for a build
  // that has levels again.
  if (n > 0 && Data::level() >= n) Data::SetLevel(n - 1);
}

void Game::Load(bool throughGate) {
  // Kept until the city it is for is built, whatever loads come in between.
  if (throughGate) throughGate_ = true;
  ClampLevel();
  loading_.Kill();
  Image* cover = load.get();
  if (!cover) {
    // No cover to hide behind: swap at once.
    SwapCity();
    BuildCity();
    Reveal();
    return;
  }
  loading_ = Own(FadeCover(cover, 1, 0.5f)).OnComplete([this] { SwapCity(); });
}

void Game::LoadAfter(std::function<void()> betweenLevels) {
  betweenLevels_ = std::move(betweenLevels);
  Load();
}

void Game::SwapCity() {
  if (City* old = city.get()) old->Destroy();
  city.Reset();
  Image* cover = load.get();
  if (!cover) return;
  // Destroy completed every running tween, so the fade out is made only now.
  loading_ = Own(FadeCover(cover, 0, 0.5f))
                 .SetDelay(0.25f)
                 .OnStart([this] { BuildCity(); })
                 .OnComplete([this] { Reveal(); });
}

void Game::BuildCity() {
  // The old city's objects went at the end of the frame it was destroyed in.
  if (betweenLevels_) std::exchange(betweenLevels_, nullptr)();
  int level = Data::level();
  if (level < 0 || level >= static_cast<int>(cityPrefabs.size()) || !HasTemplates()) return;
  const Template* t = CurrentTemplates().Load(cityPrefabs[static_cast<size_t>(level)]);
  if (!t) return;  // the faults are in the log; the cover still lifts
  GameObject* root = Instantiate(*t);
  city = root->GetComponent<City>();
  if (!city) {
    // Only a library that was never told what a level is lets one through: without its
    // City it would never be destroyed by the next load.
    CurrentLog().Error(t->path() + ": no City on the root object; the level is not loaded");
    root->scene().Destroy(root);
    return;
  }
  if (throughGate_) city->Arrive();
  throughGate_ = false;
  city->onLeave.Add(this, &Game::LeaveThroughGate);
  if (Player* p = player()) p->SetEnabled(false);
}

void Game::Reveal() {
  if (Joystick* c = Joystick::active()) c->ShowStick(0.5f);
  if (Player* p = player()) p->SetEnabled(true);
}

}  // namespace hl
