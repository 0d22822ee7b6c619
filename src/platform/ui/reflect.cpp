// Authored fields of the interface, sound and animation components, as level files name
// them.
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/engine.h"
#include "platform/reflect.h"
#include "platform/ui/ui.h"

namespace hl {

void Canvas::Reflect(Fields<Canvas>& f) { f("sortOrder", &Canvas::sortOrder); }

void RectTransform::Reflect(Fields<RectTransform>& f) {
  f("anchorMin", &RectTransform::anchorMin)("anchorMax", &RectTransform::anchorMax)(
      "pivot", &RectTransform::pivot)("sizeDelta", &RectTransform::sizeDelta);
}

void CanvasGroup::Reflect(Fields<CanvasGroup>& f) {
  f("alpha", &CanvasGroup::alpha)("interactable", &CanvasGroup::interactable);
}

void Graphic::Reflect(Fields<Graphic>& f) {
  f("color", &Graphic::color)("raycastTarget", &Graphic::raycastTarget);
}

void Image::Reflect(Fields<Image>& f) {
  f.Inherit<Graphic>();
  f("sprite", &Image::spriteName, AssetKind::Sprite)("preserveAspect", &Image::preserveAspect)(
      "sliceBorder", &Image::sliceBorder);
}

void Image::Awake() {
  Graphic::Awake();
  if (!spriteName.empty() && !SetSprite(spriteName))
    CurrentLog().Warning("Image " + name() + ": no sprite named " + spriteName);
}

void Label::Reflect(Fields<Label>& f) {
  f.Inherit<Graphic>();
  f("text", &Label::text)("size", &Label::size)("align", &Label::align)(
      "valign", &Label::valign)("lineSpacing", &Label::lineSpacing)("autoSize", &Label::autoSize)(
      "minSize", &Label::minSize)("wrap", &Label::wrap);
}

void Selectable::Reflect(Fields<Selectable>& f) {
  f("interactable", &Selectable::interactable)("targetGraphic", &Selectable::targetGraphic)(
      "normalColor", &Selectable::normalColor);
}

void Button::Reflect(Fields<Button>& f) { f.Inherit<Selectable>(); }

void Slider::Reflect(Fields<Slider>& f) {
  f.Inherit<Selectable>();
  f("minValue", &Slider::minValue)("maxValue", &Slider::maxValue)(
      "wholeNumbers", &Slider::wholeNumbers)("fillRect", &Slider::fillRect)(
      "handleRect", &Slider::handleRect);
}

void AudioSource::Reflect(Fields<AudioSource>& f) {
  f("clip", &AudioSource::clip, AssetKind::Sound)("volume", &AudioSource::volume);
}

void Animator::Reflect(Fields<Animator>& f) { f("speed", &Animator::speed); }

void HumanoidBody::Reflect(Fields<HumanoidBody>& f) {
  f("skin", &HumanoidBody::skin)("shirt", &HumanoidBody::shirt)("pants", &HumanoidBody::pants)(
      "hat", &HumanoidBody::hat)("hasHat", &HumanoidBody::hasHat);
}

}  // namespace hl
