// Authored fields of the interface components, as level files name them.
#include "platform/reflect.h"

#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace hl {

void Canvas::Reflect(Fields<Canvas>& f) { f("sortOrder", &Canvas::sortOrder); }

// Position is not among these fields because it isn't stored apart: anchoredPosition() is worked
// out from the transform's local position minus the anchor reference.
void RectTransform::Reflect(Fields<RectTransform>& f) {
  f("anchorMin", &RectTransform::anchorMin)("anchorMax", &RectTransform::anchorMax)(
      "pivot", &RectTransform::pivot)("sizeDelta", &RectTransform::sizeDelta);
}

void CanvasGroup::Reflect(Fields<CanvasGroup>& f) {
  f("alpha", &CanvasGroup::alpha)("interactable", &CanvasGroup::interactable);
}

// tint_ stays out: it is run-time state that Selectable::UpdateTint overwrites and drawnColor()
// multiplies into color.
void Graphic::Reflect(Fields<Graphic>& f) {
  f("color", &Graphic::color)("raycastTarget", &Graphic::raycastTarget);
}

void Image::Reflect(Fields<Image>& f) {
  f.Inherit<Graphic>();
  // The "sprite" key fills the name, not the numeric id that is also called sprite; Awake turns
  // one into the other.
  f("sprite", &Image::spriteName, AssetKind::Sprite)("preserveAspect", &Image::preserveAspect)(
      "sliceBorder", &Image::sliceBorder);
}

// An empty name leaves the id alone. So does an unknown one, since SetSprite returns before
// assigning, and the image carries on after the warning.
void Image::Awake() {
  Graphic::Awake();
  if (!spriteName.empty() && !SetSprite(spriteName))
    CurrentLog().Warning("Image " + name() + ": no sprite named " + spriteName);
}

// minSize matters only with autoSize, and drawnSize() caps it at size: size 30 with minSize 40
// fits with a minimum of 30.
void Label::Reflect(Fields<Label>& f) {
  f.Inherit<Graphic>();
  f("text", &Label::text)("size", &Label::size, Range::Positive())("align", &Label::align)(
      "valign", &Label::valign)("lineSpacing", &Label::lineSpacing, Range::Positive())(
      "autoSize", &Label::autoSize)("minSize", &Label::minSize, Range::Positive())(
      "wrap", &Label::wrap)("outline", &Label::outline)("outlineColor", &Label::outlineColor);
}

// targetGraphic may be left unset: Awake then takes the Graphic on the same object.
void Selectable::Reflect(Fields<Selectable>& f) {
  f("interactable", &Selectable::interactable)("targetGraphic", &Selectable::targetGraphic)(
      "normalColor", &Selectable::normalColor);
}

// pressScale multiplies the rest scale: 0.9 on a scale of 2 shrinks to 1.8. Both times run
// unscaled.
void Button::Reflect(Fields<Button>& f) {
  f.Inherit<Selectable>();
  f("pressScale", &Button::pressScale)("pressTime", &Button::pressTime)("releaseTime",
                                                                        &Button::releaseTime);
}

// The value itself has no field. Awake passes value_ through Set, so with bounds 2 and 5 a value
// of 0 becomes 2, without calling onValueChanged.
void Slider::Reflect(Fields<Slider>& f) {
  f.Inherit<Selectable>();
  f("minValue", &Slider::minValue)("maxValue", &Slider::maxValue)(
      "wholeNumbers", &Slider::wholeNumbers)("fillRect", &Slider::fillRect)("handleRect",
                                                                            &Slider::handleRect);
}

// Graphic and Selectable have no entry of their own; their fields arrive through Inherit in the
// types built on them.
void RegisterUIComponents(ComponentRegistry& registry) {
  registry.Add<Canvas>("Canvas");
  registry.Add<RectTransform>("RectTransform");
  registry.Add<CanvasGroup>("CanvasGroup");
  registry.Add<Image>("Image");
  registry.Add<Label>("Label");
  registry.Add<Button>("Button");
  registry.Add<Slider>("Slider");
}

}  // namespace hl
