/*
 * Runs the settings panel over values that live in Data, not in this object: a handler stores the
 * new value, then updates the marks and the engine from what is stored. Awake applies the stored
 * shadow and quality at load. The component's enabled flag doubles as permission to press: it is
 * off while the panel is closed, opening, closing or waiting for a rating, and the handlers return
 * early on it. Show and Hide share one tween, so reopening replaces a closing motion.
 */
#include "ui/settings.h"

#include "core/data.h"
#include "core/localization.h"
#include "platform/engine.h"
#include "player/camera_rig.h"
#include "player/joystick.h"
#include "services/analytics.h"
#include "shared/feedback.h"

namespace hl {
namespace {

void Click() {
  if (Feedback* e = Feedback::active()) e->Click();
}

void Mark(Image* mark, bool on) {
  if (mark) mark->gameObject()->SetActive(on);
}

}  // namespace

void Settings::Reflect(Fields<Settings>& f) {
  f("canvas", &Settings::canvas)("panel", &Settings::panel)("vibroOn", &Settings::vibroOn)(
      "soundOn", &Settings::soundOn)("shadowOn", &Settings::shadowOn)(
      "zoomSlider", &Settings::zoomSlider)("closeButton", &Settings::closeButton)(
      "vibroButton", &Settings::vibroButton)("soundButton", &Settings::soundButton)(
      "shadowButton", &Settings::shadowButton)("rateButton", &Settings::rateButton)(
      "qualityButton", &Settings::qualityButton)("qualityLabel", &Settings::qualityLabel)(
      "reviewTimeout", &Settings::reviewTimeout, Range::Positive());
}

Settings* Settings::active() { return FindInstance(active_); }

bool Settings::sound() { return Data::Get("Sound", true); }
void Settings::SetSound(bool on) { Data::Set("Sound", on); }
bool Settings::vibro() { return Data::Get("Vibro", true); }
void Settings::SetVibro(bool on) { Data::Set("Vibro", on); }
bool Settings::shadow() { return Data::Get("Shadow", true); }
void Settings::SetShadow(bool on) { Data::Set("Shadow", on); }
// The cheat menu reads the same key at its start to pick its camera size.
int Settings::zoom() { return Data::Get("Zoom", 1); }
void Settings::SetZoom(int step) { Data::Set("Zoom", step); }
QualityMode Settings::quality() {
  // A stored value out of range (an older or a damaged save) reads as Auto.
  int v = Data::Get("Quality", 0);
  return v == 1 ? QualityMode::High : v == 2 ? QualityMode::Low : QualityMode::Auto;
}
void Settings::SetQuality(QualityMode mode) { Data::Set("Quality", static_cast<int>(mode)); }

void Settings::Awake() {
  if (Canvas* c = canvas.get()) c->SetEnabled(false);
  ShowMarks();
  // Places the handle without reporting a move, so loading is not taken for a change by the
  // player.
  if (Slider* s = zoomSlider.get()) s->SetValueWithoutNotify(static_cast<float>(zoom()));
  ApplyShadow();
  ApplyQuality();
  Bind(true);
  // Closed: nothing to press until it is shown.
  SetEnabled(false);
}

void Settings::OnDestroy() { Bind(false); }

// One routine both adds and removes, so the two sets of handlers cannot drift apart.
void Settings::Bind(bool on) {
  auto bind = [this, on](Button* b, void (Settings::*handler)()) {
    if (!b) return;
    if (on)
      b->onClick.Add(this, handler);
    else
      b->onClick.Remove(this, handler);
  };
  bind(closeButton.get(), &Settings::Hide);
  bind(vibroButton.get(), &Settings::ToggleVibro);
  bind(soundButton.get(), &Settings::ToggleSound);
  bind(shadowButton.get(), &Settings::ToggleShadow);
  bind(rateButton.get(), &Settings::Rate);
  bind(qualityButton.get(), &Settings::NextQuality);
  if (Slider* s = zoomSlider.get()) {
    if (on)
      s->onValueChanged.Add(this, &Settings::ZoomMoved);
    else
      s->onValueChanged.Remove(this, &Settings::ZoomMoved);
  }
}

void Settings::ShowMarks() {
  Mark(vibroOn.get(), vibro());
  Mark(soundOn.get(), sound());
  Mark(shadowOn.get(), shadow());
  if (Label* l = qualityLabel.get())
    l->SetText(L10n::T(kQualityModeNames[static_cast<size_t>(quality())]));
}

void Settings::ApplyShadow() { CurrentEngine().render.shadows = shadow(); }
void Settings::ApplyQuality() { CurrentEngine().render.quality.SetMode(quality()); }

bool Settings::isOpen() const {
  // Still true during the closing motion, since the canvas goes off when that ends; the timed
  // rating prompt waits until then.
  Canvas* c = canvas.get();
  return c && c->enabled();
}

void Settings::Show() {
  // A panel on its way out may be reopened; one already open or opening is left alone.
  if (isOpen() && !closing_) return;
  if (Joystick* j = Joystick::active()) j->HideStick(0);
  if (Canvas* c = canvas.get()) c->SetEnabled(true);
  SetEnabled(false);
  closing_ = false;
  // A closing tween must not reach its end now, or its callback would hide the canvas just shown.
  scale_.Kill();
  Transform* p = panel.get();
  if (!p) {
    SetEnabled(true);
    return;
  }
  p->SetLocalScale(Vec3::Zero());
  // Real time, as every menu's motion: the panel opens the same over a paused game.
  scale_ =
      tween::Scale(p, 1.0f, kScaleTime).SetEase(Ease::OutBack).SetUnscaled().OnComplete([this] {
        SetEnabled(true);
      });
}

void Settings::Hide() {
  // Close is taken while a rating request runs: the request is dropped, not waited for.
  if (!enabled() && !isReviewing()) return;
  // Cancelling drops the callback that would switch the buttons back on while the panel shrinks.
  review_.Cancel();
  Click();
  SetEnabled(false);
  closing_ = true;
  // Shared by the animated close and the one without a panel, so the stick comes back either way.
  auto closed = [this] {
    closing_ = false;
    if (Joystick* j = Joystick::active()) j->ShowStick(0);
    if (Canvas* c = canvas.get()) c->SetEnabled(false);
  };
  scale_.Kill();
  Transform* p = panel.get();
  if (!p) {
    closed();
    return;
  }
  scale_ = tween::Scale(p, 0.0f, kScaleTime).SetEase(Ease::InBack).SetUnscaled().OnComplete(closed);
}

// The click follows the change: none after sound went off, no tick after vibration did.
void Settings::ToggleVibro() {
  if (!enabled()) return;
  SetVibro(!vibro());
  Mark(vibroOn.get(), vibro());
  Click();
  Analytics::Event("Settings", "Vibro", vibro() ? 1.0f : 0.0f);
}

void Settings::ToggleSound() {
  if (!enabled()) return;
  SetSound(!sound());
  Mark(soundOn.get(), sound());
  Click();
  Analytics::Event("Settings", "Sound", sound() ? 1.0f : 0.0f);
}

void Settings::ToggleShadow() {
  if (!enabled()) return;
  Click();
  SetShadow(!shadow());
  Mark(shadowOn.get(), shadow());
  ApplyShadow();
  Analytics::Event("Settings", "Shadow", shadow() ? 1.0f : 0.0f);
}

void Settings::NextQuality() {
  if (!enabled()) return;
  Click();
  // Goes round the three modes: value 2 gives (2 + 1) % 3 = 0.
  SetQuality(static_cast<QualityMode>((static_cast<int>(quality()) + 1) % 3));
  ShowMarks();
  ApplyQuality();
  Analytics::Event("Settings", "Quality", static_cast<float>(quality()));
}

void Settings::ChangeZoom() {
  if (!enabled()) return;
  Slider* s = zoomSlider.get();
  if (!s) return;
  // A value of 1.4 is step 1 and 1.6 is step 2; a half goes to the even step, so 2.5 is 2.
  int step = RoundToEvenInt(s->value());
  // A drag moves the value every frame; only a new step is a change the player hears.
  if (step == zoom()) return;
  Click();
  // UpdateZoom is given only a duration, so the step is stored before the call.
  SetZoom(step);
  if (CameraRig* rig = CameraRig::active()) rig->UpdateZoom(kZoomTime);
  Analytics::Event("Settings", "Zoom", static_cast<float>(step));
}

void Settings::Rate() {
  if (!enabled()) return;
  Click();
  // Off until the request ends, so a second press cannot start another. A failed or timed-out
  // request calls back too and switches the buttons on again.
  SetEnabled(false);
  review_.Start(
      this, [this] { SetEnabled(true); }, reviewTimeout);
}

}  // namespace hl
