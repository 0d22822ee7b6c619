// Selectables, buttons and sliders: state tint, click on release inside, and the
// slider's value rules (clamped, whole numbers rounded half to even, silent setting).
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace hl {

// ---- Selectable ----

void Selectable::Awake() {
  rectTransform();
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnDisable() {
  // A control switched off mid-press lets the press go without acting on it.
  pressed_ = false;
  UpdateTint();
}

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  for (const Transform* t = transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>();
        g && g->isActiveAndEnabled() && !g->interactable)
      return false;
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
  }
  return true;
}

void Selectable::UpdateTint() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  if (!IsInteractable())
    g->tint_ = disabledColor;
  else if (pressed_ && pointerInside_)
    g->tint_ = pressedColor;
  else
    g->tint_ = normalColor;
}

// ---- Button ----

void Button::Awake() {
  Selectable::Awake();
  restScale_ = transform()->localScale();
}

void Button::OnDisable() {
  Selectable::OnDisable();
  press_.Kill();
  transform()->SetLocalScale(restScale_);
}

void Button::ScaleTo(Vec3 scale, float duration, Ease ease) {
  press_.Kill();
  // A value tween with the button as its target, not a transform tween: it dies with the
  // button, and killing the transform's tweens (a punch elsewhere) leaves it alone.
  Transform* t = transform();
  press_ = tween::To([t] { return t->localScale(); }, [t](Vec3 v) { t->SetLocalScale(v); }, scale,
                     duration, this)
               .SetEase(ease)
               // A paused game's buttons (an advertisement's close) still answer the thumb.
               .SetUnscaled();
}

void Button::OnPointerDown(Vec2 screen) {
  if (!IsInteractable()) return;
  // At rest, the scale now is the one to come back to (a button may have popped in since).
  if (!press_.IsAlive()) restScale_ = transform()->localScale();
  ScaleTo(restScale_ * pressScale, pressTime, Ease::OutQuad);
}

void Button::OnPointerUp(Vec2 screen, bool inside) {
  ScaleTo(restScale_, releaseTime, Ease::OutBack);
  if (inside && IsInteractable()) onClick();
}

// ---- Slider ----

void Slider::Awake() {
  Selectable::Awake();
  Set(value_, false);
}

float Slider::normalizedValue() const {
  return maxValue == minValue ? 0.0f : InverseLerp(minValue, maxValue, value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = Clamp(v, lo, hi);
  if (wholeNumbers) v = RoundToEven(v);
  bool changed = v != value_;
  value_ = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged(value_);
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  // Each keeps its offset from its anchors now, not at the next layout pass: a value set
  // before the first pass (a stored one, at creation) would otherwise leave it behind.
  auto follow = [](RectTransform* r, float minX, float maxX) {
    Vec2 offset = r->anchoredPosition();
    r->anchorMin = {minX, r->anchorMin.y};
    r->anchorMax = {maxX, r->anchorMax.y};
    r->SetAnchoredPosition(offset);
  };
  if (RectTransform* f = fillRect.get()) follow(f, 0, t);
  if (RectTransform* h = handleRect.get()) follow(h, t, t);
}

void Slider::OnDrag(Vec2 screen) {
  if (!IsInteractable()) return;
  Vec2 local;
  if (!rectTransform()->ScreenToLocal(screen, local)) return;
  Rect r = rectTransform()->rect();
  if (r.width <= 0) return;
  float t = Clamp01((local.x - r.x) / r.width);
  SetValue(LerpUnclamped(minValue, maxValue, t));
}

}  // namespace hl
