// Images and labels: sprite choice, drawn colour, and label measuring and auto-fit.
// Auto-fit searches sizes, so its answer is kept until the text, size or box changes.
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace hl {

Color Graphic::drawnColor() const {
  Color c{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
  for (const Transform* t = transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled())
      c.a *= g->alpha;
    if (auto* cv = t->gameObject()->GetComponent<Canvas>(); cv && cv->isRootCanvas()) break;
  }
  return c;
}

void Image::SetSprite(BuiltinSprite s) { sprite = CurrentEngine().ui.SpriteId(s); }

bool Image::SetSprite(std::string_view registeredName) {
  int id = CurrentEngine().ui.SpriteId(registeredName);
  if (id < 0) return false;
  sprite = id;
  return true;
}

float Label::preferredWidth() const { return MeasureText(text, size); }

float Label::drawnSize() const {
  if (!autoSize) return size;
  Vec2 box = rectTransform()->size();
  if (fittedFor_ != size || !(fittedBox_ == box) || fittedText_ != text) {
    TextStyle style;
    style.size = size;
    style.lineSpacing = lineSpacing;
    if (wrap) style.wrapWidth = box.x;
    fitted_ = FitTextSize(text, style, box, std::min(minSize, size));
    fittedFor_ = size;
    fittedBox_ = box;
    fittedText_.assign(text);  // keeps its storage: no allocation once warmed up
  }
  return fitted_;
}

const TextLayout& Label::LayoutIn(Rect box, const TextStyle& style) {
  Font& font = Font::Default();
  if (laidOutFont_ != font.loads() || !(laidOutBox_ == box) || !(laidOutStyle_ == style) ||
      laidOutText_ != text) {
    font.Layout(text, style, box, laidOut_);
    laidOutText_.assign(text);  // keeps its storage: no allocation once warmed up
    laidOutStyle_ = style;
    laidOutBox_ = box;
    laidOutFont_ = font.loads();
    ++layoutCount_;
  }
  return laidOut_;
}

}  // namespace hl
