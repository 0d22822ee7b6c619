// Rich text: the game's one font (DejaVu Sans Bold, rasterised with stb_truetype as a
// distance field so one atlas serves every size) and the layout that world labels and
// the screen interface share. Measuring needs only the font's metrics, so it works
// headless; laying out also bakes the glyphs it meets into the atlas the renderer draws.
//
// Markup: "\n" or <br> breaks a line; <color=#rrggbb[aa]>..</color>; <size=N> (pixels) or
// <size=N%>..</size>; <sprite=N> draws inline sprite N (0 is the coin) in a square box
// one `size` wide (kInlineSpriteAdvance). <b>, <i>, <u> are accepted and ignored (the
// font is already bold). Anything else between angle brackets is drawn as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/enum_names.h"
#include "platform/math.h"

namespace hl {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };
inline constexpr std::string_view kTextAlignNames[] = {"Left", "Center", "Right"};
inline constexpr std::string_view kTextVAlignNames[] = {"Top", "Middle", "Bottom"};
constexpr EnumTable EnumNames(TextAlign) { return {"TextAlign", kTextAlignNames}; }
constexpr EnumTable EnumNames(TextVAlign) { return {"TextVAlign", kTextVAlignNames}; }

struct TextStyle {
  float size = 36;  // pixels (or world units for labels): one line's height
  Color color = Color::White();
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  float lineSpacing = 1;  // multiple of the natural line advance
  float wrapWidth = 0;    // wrap at spaces past this width; 0 breaks only where asked
  // A dark rim around every glyph, as a fraction of `size` (0: none). It is drawn from the
  // same distance field, cut further out, so it costs one more quad per glyph and stays
  // smooth at any size; the distance field holds up to kMaxOutline.
  float outline = 0;
  Color outlineColor{0.12f, 0.1f, 0.14f, 0.9f};
  constexpr bool operator==(const TextStyle&) const = default;
};

inline constexpr float kMaxOutline = 0.09f;

// Advance of an inline sprite, as a multiple of the text size. The sprite is drawn in a
// square of that side centred on the line, so labels can budget for it exactly.
inline constexpr float kInlineSpriteAdvance = 1.0f;

// One quad of laid-out text, in the layout's space (y up). Glyph quads carry their
// rectangle in the font atlas as normalised coordinates; inline sprite quads carry the
// sprite's number from the markup and uv (0, 0, 1, 1). A glyph is cut where its distance
// field reads `edge`: 0.5 on the glyph's outline, lower for the rim drawn beneath it.
// With an outline, every glyph's rim comes before the first glyph, so no rim covers a
// neighbouring letter.
struct TextQuad {
  Rect rect;
  Rect uv;
  Color color;
  int inlineSprite = -1;  // -1 for a glyph
  float edge = 0.5f;
};

struct TextLayout {
  std::vector<TextQuad> quads;
  Rect bounds;  // the lines' box after alignment
  int lineCount = 0;
  void Clear() {
    quads.clear();
    bounds = {};
    lineCount = 0;
  }
};

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The game font, loaded on first use. Without a font file it still measures (with
  // rough fixed advances) and lays out empty glyphs, after one warning in the log.
  static Font& Default();

  // Loads a TrueType file; false (and the font stays as it was) when it cannot.
  bool Load(const char* path);
  bool loaded() const;
  // Counts the fonts this has held (1 for the first, the stand-in too) and changes with
  // every Load that succeeds, so a kept layout knows it was made with another font.
  uint64_t loads() const { return loads_; }

  // Width and height of the laid-out lines, without baking anything.
  Vec2 Measure(std::string_view richText, const TextStyle& style);
  // Lays the text out in `box` (origin bottom-left, y up) by the style's alignment: a
  // zero-sized box aligns around its corner point. Reuses `out`'s storage.
  void Layout(std::string_view richText, const TextStyle& style, Rect box, TextLayout& out);

  // The distance-field atlas, one byte per texel, row 0 at v = 0. `atlasVersion` changes
  // whenever new glyphs were baked, so the renderer knows to upload again.
  int atlasSize() const;
  const uint8_t* atlasPixels() const;
  uint64_t atlasVersion() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  uint64_t loads_ = 1;
};

// Shorthands on the default font for the interface's label widths and auto-fit.
// Width in pixels of the widest line of `richText` at `size`.
float MeasureText(std::string_view richText, float size);
Vec2 MeasureText(std::string_view richText, const TextStyle& style);
// The largest size in [minSize, style.size] at which the text fits `box` (width, height).
float FitTextSize(std::string_view richText, const TextStyle& style, Vec2 box, float minSize = 1);

}  // namespace hl
