// Font loading, glyph baking and rich-text layout. Layout runs in three steps: the
// markup becomes a list of items (glyphs, sprites, breaks) with their size and colour;
// the items are cut into lines (explicit breaks, then wrapping at spaces); the lines are
// placed by the alignment. Scratch lists are kept, so a steady frame allocates nothing.
#include "platform/render/text.h"

// Private to this file: the rest of the program knows only Font.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/log.h"

namespace hl {
namespace {

// Glyphs are baked once at this pixel height and scaled; the distance field keeps their
// edges sharp from small interface text up to a few times this size.
constexpr float kBakeHeight = 48;
constexpr int kSdfPadding = 5;
constexpr int kAtlasSize = 2048;

// The font file, in order of preference: HAYLOFT_FONT, then where distributions put
// DejaVu Sans Bold.
constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans-Bold.ttf",
    "/usr/local/share/fonts/DejaVuSans-Bold.ttf",
};

uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = byte(i++);
  if (c < 0x80) return c;
  int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
  if (extra == 0) return 0xfffd;
  uint32_t cp = c & (0x3fu >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (byte(i) & 0xc0) != 0x80) return 0xfffd;
    cp = (cp << 6) | (byte(i++) & 0x3fu);
  }
  return cp;
}

bool ParseNumber(std::string_view text, float& out) {
  std::string tmp(text);
  char* end = nullptr;
  out = std::strtof(tmp.c_str(), &end);
  return end != tmp.c_str() && *end == '\0';
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Rims beneath the glyphs: a copy of each glyph quad, cut further out in the field.
void AddOutlines(const TextStyle& style, TextLayout& out) {
  // The field falls by 128 / kSdfPadding per bake pixel away from the glyph's edge.
  float bakePixels = std::min(style.outline, kMaxOutline) * kBakeHeight;
  float edge = 0.5f - bakePixels * (128.0f / kSdfPadding) / 255.0f;
  auto& q = out.quads;
  size_t first = q.size(), glyphs = 0;
  for (size_t i = 0; i < q.size(); ++i)
    if (q[i].inlineSprite < 0) {
      first = std::min(first, i);
      ++glyphs;
    }
  if (glyphs == 0) return;
  size_t n = q.size();
  q.resize(n + glyphs);
  std::move_backward(q.begin() + static_cast<std::ptrdiff_t>(first),
                     q.begin() + static_cast<std::ptrdiff_t>(n), q.end());
  size_t at = first;
  for (size_t i = first + glyphs; i < q.size(); ++i) {
    if (q[i].inlineSprite >= 0) continue;
    TextQuad rim = q[i];
    rim.color = {style.outlineColor.r, style.outlineColor.g, style.outlineColor.b,
                 style.outlineColor.a * q[i].color.a};
    rim.edge = edge;
    q[at++] = rim;
  }
}

}  // namespace

struct Font::Impl {
  struct Glyph {
    float advance = 0;  // font units
    bool baked = false;
    int width = 0, height = 0, xoff = 0, yoff = 0;  // bake pixels
    int atlasX = 0, atlasY = 0;
  };
  enum class Kind : uint8_t { Glyph, Sprite, Break, Space };
  struct Item {
    Kind kind;
    uint32_t codepoint;
    float size;
    Color color;
    float advance;  // pixels at `size`, kerning included
  };
  struct Line {
    size_t begin, end;  // items
    float width, size;  // widest, largest size in it
  };

  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool ok = false;
  float unitsToPixels = 0;                     // font units per pixel of line height, inverted
  float ascent = 0, descent = 0, lineGap = 0;  // font units
  std::unordered_map<uint32_t, Glyph> glyphs;

  std::vector<uint8_t> atlas;
  uint64_t atlasVersion = 1;
  int shelfX = 1, shelfY = 1, shelfHeight = 0;
  bool atlasFull = false;

  std::vector<Item> items;
  std::vector<Line> lines;

  float Scale(float size) const { return ok ? size * unitsToPixels : 0; }

  Glyph& Get(uint32_t cp) {
    auto it = glyphs.find(cp);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    if (ok) {
      int adv = 0, lsb = 0;
      stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
      g.advance = static_cast<float>(adv);
    }
    return glyphs.emplace(cp, g).first->second;
  }

  void Bake(uint32_t cp, Glyph& g) {
    g.baked = true;
    if (!ok || atlasFull) return;
    int w = 0, h = 0, xo = 0, yo = 0;
    unsigned char* sdf =
        stbtt_GetCodepointSDF(&info, Scale(kBakeHeight), static_cast<int>(cp), kSdfPadding, 128,
                              128.0f / kSdfPadding, &w, &h, &xo, &yo);
    if (!sdf) return;  // nothing to draw (a space)
    if (atlas.empty()) atlas.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    if (shelfX + w + 1 > kAtlasSize) {
      shelfX = 1;
      shelfY += shelfHeight + 1;
      shelfHeight = 0;
    }
    if (shelfY + h + 1 > kAtlasSize) {
      atlasFull = true;
      CurrentLog().Warning("Font: glyph atlas is full; further new glyphs are not drawn");
      stbtt_FreeSDF(sdf, nullptr);
      return;
    }
    // Row 0 of the bitmap is the glyph's top; it goes to the lower atlas row, and the
    // quad's top edge samples it.
    for (int y = 0; y < h; ++y)
      std::memcpy(
          &atlas[static_cast<size_t>(shelfY + y) * kAtlasSize + static_cast<size_t>(shelfX)],
          sdf + static_cast<size_t>(y) * static_cast<size_t>(w), static_cast<size_t>(w));
    stbtt_FreeSDF(sdf, nullptr);
    g.width = w;
    g.height = h;
    g.xoff = xo;
    g.yoff = yo;
    g.atlasX = shelfX;
    g.atlasY = shelfY;
    shelfX += w + 1;
    shelfHeight = std::max(shelfHeight, h);
    ++atlasVersion;
  }

  // Markup to items. Unknown tags fall through as plain characters.
  void Parse(std::string_view text, const TextStyle& style) {
    items.clear();
    Color colors[8];
    float sizes[8];
    int colorDepth = 0, sizeDepth = 0;
    colors[0] = style.color;
    sizes[0] = style.size;
    uint32_t prev = 0;
    size_t i = 0;
    while (i < text.size()) {
      float size = sizes[sizeDepth];
      Color color = colors[colorDepth];
      if (text[i] == '<') {
        size_t close = text.find('>', i + 1);
        if (close != std::string_view::npos) {
          std::string_view tag = text.substr(i + 1, close - i - 1);
          bool known = true;
          float n = 0;
          if (tag == "br") {
            items.push_back({Kind::Break, 0, size, color, 0});
            prev = 0;
          } else if (tag.starts_with("color=")) {
            Color c;
            std::string hex(Unquote(tag.substr(6)));
            if (Color::FromHex(hex.c_str(), c) && colorDepth < 7)
              colors[++colorDepth] = c;
            else
              known = false;
          } else if (tag == "/color") {
            if (colorDepth > 0) --colorDepth;
          } else if (tag.starts_with("size=")) {
            std::string_view v = Unquote(tag.substr(5));
            bool percent = v.ends_with('%');
            if (percent) v.remove_suffix(1);
            if (v.ends_with("px")) v.remove_suffix(2);
            if (ParseNumber(v, n) && n > 0 && sizeDepth < 7)
              sizes[++sizeDepth] = percent ? style.size * n / 100.0f : n;
            else
              known = false;
          } else if (tag == "/size") {
            if (sizeDepth > 0) --sizeDepth;
          } else if (tag.starts_with("sprite=") || tag.starts_with("sprite index=")) {
            std::string_view v = Unquote(tag.substr(tag.find('=') + 1));
            if (ParseNumber(v, n) && n >= 0) {
              items.push_back({Kind::Sprite, static_cast<uint32_t>(n), size, color,
                               size * kInlineSpriteAdvance});
              prev = 0;
            } else {
              known = false;
            }
          } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "u" ||
                     tag == "/u") {
          } else {
            known = false;
          }
          if (known) {
            i = close + 1;
            continue;
          }
        }
      }
      uint32_t cp = NextCodepoint(text, i);
      if (cp == '\n') {
        items.push_back({Kind::Break, 0, size, color, 0});
        prev = 0;
        continue;
      }
      if (cp == '\r') continue;
      float adv = ok ? Get(cp).advance * Scale(size) : size * 0.55f;
      if (ok && prev)
        adv += static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(prev),
                                                                static_cast<int>(cp))) *
               Scale(size);
      items.push_back({cp == ' ' ? Kind::Space : Kind::Glyph, cp, size, color, adv});
      prev = cp;
    }
  }

  // Items to lines: explicit breaks, then (with a wrap width) at the last space that
  // keeps the line inside it. A single word wider than the width stays on its own line.
  void Break(const TextStyle& style) {
    lines.clear();
    size_t begin = 0;
    auto finish = [&](size_t end, size_t next) {
      Line l{begin, end, 0, 0};
      for (size_t k = begin; k < end; ++k) {
        l.width += items[k].advance;
        l.size = std::max(l.size, items[k].size);
      }
      // Trailing spaces do not count towards the width that alignment uses.
      for (size_t k = end; k > begin && items[k - 1].kind == Kind::Space; --k)
        l.width -= items[k - 1].advance;
      if (l.size == 0) l.size = next < items.size() ? items[next].size : style.size;
      lines.push_back(l);
      begin = next;
    };
    float width = 0;
    size_t lastSpace = SIZE_MAX;
    for (size_t k = 0; k < items.size(); ++k) {
      const Item& it = items[k];
      if (it.kind == Kind::Break) {
        finish(k, k + 1);
        width = 0;
        lastSpace = SIZE_MAX;
        continue;
      }
      if (it.kind == Kind::Space) lastSpace = k;
      width += it.advance;
      if (style.wrapWidth > 0 && width > style.wrapWidth && it.kind != Kind::Space &&
          lastSpace != SIZE_MAX && lastSpace >= begin) {
        finish(lastSpace, lastSpace + 1);
        width = 0;
        for (size_t j = begin; j <= k; ++j) width += items[j].advance;
        lastSpace = SIZE_MAX;
      }
    }
    finish(items.size(), items.size());
  }

  float LineAdvance(float size, const TextStyle& style) const {
    float natural = ok ? (ascent - descent + lineGap) / (ascent - descent) : 1.2f;
    return size * natural * style.lineSpacing;
  }

  Vec2 BlockSize(const TextStyle& style) const {
    Vec2 s;
    for (size_t k = 0; k < lines.size(); ++k) {
      s.x = std::max(s.x, lines[k].width);
      s.y += k + 1 < lines.size() ? LineAdvance(lines[k].size, style) : lines[k].size;
    }
    return s;
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

Font& Font::Default() {
  static Font font;
  static bool tried = false;
  if (!tried) {
    tried = true;
    const char* env = std::getenv("HAYLOFT_FONT");
    bool found = env && font.Load(env);
    for (const char* p : kFontPaths) found = found || font.Load(p);
    if (!found)
      CurrentLog().Warning(
          "Font: DejaVu Sans Bold not found (install fonts-dejavu-core or set HAYLOFT_FONT); "
          "text will not be drawn");
  }
  return font;
}

bool Font::Load(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::vector<unsigned char> bytes;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  auto next = std::make_unique<Impl>();
  next->data = std::move(bytes);
  int offset = stbtt_GetFontOffsetForIndex(next->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&next->info, next->data.data(), offset)) return false;
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&next->info, &asc, &desc, &gap);
  next->ascent = static_cast<float>(asc);
  next->descent = static_cast<float>(desc);
  next->lineGap = static_cast<float>(gap);
  next->unitsToPixels = 1.0f / (next->ascent - next->descent);
  next->ok = true;
  impl_ = std::move(next);
  ++loads_;
  return true;
}

bool Font::loaded() const { return impl_->ok; }
int Font::atlasSize() const { return kAtlasSize; }
const uint8_t* Font::atlasPixels() const {
  return impl_->atlas.empty() ? nullptr : impl_->atlas.data();
}
uint64_t Font::atlasVersion() const { return impl_->atlasVersion; }

Vec2 Font::Measure(std::string_view richText, const TextStyle& style) {
  impl_->Parse(richText, style);
  impl_->Break(style);
  return impl_->BlockSize(style);
}

void Font::Layout(std::string_view richText, const TextStyle& style, Rect box, TextLayout& out) {
  Impl& m = *impl_;
  out.Clear();
  m.Parse(richText, style);
  m.Break(style);
  Vec2 block = m.BlockSize(style);
  float top = style.valign == TextVAlign::Top      ? box.y + box.height
              : style.valign == TextVAlign::Bottom ? box.y + block.y
                                                   : box.y + box.height * 0.5f + block.y * 0.5f;
  float left = style.align == TextAlign::Left    ? box.x
               : style.align == TextAlign::Right ? box.x + box.width - block.x
                                                 : box.x + (box.width - block.x) * 0.5f;
  out.bounds = {left, top - block.y, block.x, block.y};
  out.lineCount = static_cast<int>(m.lines.size());

  const float inv = 1.0f / static_cast<float>(kAtlasSize);
  float lineTop = top;
  for (const Impl::Line& line : m.lines) {
    float x = style.align == TextAlign::Left    ? box.x
              : style.align == TextAlign::Right ? box.x + box.width - line.width
                                                : box.x + (box.width - line.width) * 0.5f;
    float ascentPx = m.ok ? line.size * m.ascent * m.unitsToPixels : line.size * 0.8f;
    float baseline = lineTop - ascentPx;
    for (size_t k = line.begin; k < line.end; ++k) {
      const Impl::Item& it = m.items[k];
      if (it.kind == Impl::Kind::Sprite) {
        // A square one size wide, centred on the middle of the item's own line box.
        float side = it.size * kInlineSpriteAdvance;
        float itemAscent = m.ok ? it.size * m.ascent * m.unitsToPixels : it.size * 0.8f;
        float mid = baseline + itemAscent - it.size * 0.5f;
        out.quads.push_back({{x, mid - side * 0.5f, side, side},
                             {0, 0, 1, 1},
                             it.color,
                             static_cast<int>(it.codepoint)});
      } else if (it.kind == Impl::Kind::Glyph && m.ok) {
        Impl::Glyph& g = m.Get(it.codepoint);
        if (!g.baked) m.Bake(it.codepoint, g);
        if (g.width > 0) {
          float k2 = it.size / kBakeHeight;
          // Kerning sits in the advance; take it back out of the glyph's own placement.
          float kern = it.advance - g.advance * m.Scale(it.size);
          Rect r{x + kern + static_cast<float>(g.xoff) * k2,
                 baseline - static_cast<float>(g.yoff + g.height) * k2,
                 static_cast<float>(g.width) * k2, static_cast<float>(g.height) * k2};
          Rect uv{static_cast<float>(g.atlasX) * inv, static_cast<float>(g.atlasY) * inv,
                  static_cast<float>(g.width) * inv, static_cast<float>(g.height) * inv};
          out.quads.push_back({r, uv, it.color, -1});
        }
      }
      x += it.advance;
    }
    lineTop -= m.LineAdvance(line.size, style);
  }
  if (style.outline > 0) AddOutlines(style, out);
}

float MeasureText(std::string_view richText, float size) {
  TextStyle style;
  style.size = size;
  return Font::Default().Measure(richText, style).x;
}

Vec2 MeasureText(std::string_view richText, const TextStyle& style) {
  return Font::Default().Measure(richText, style);
}

float FitTextSize(std::string_view richText, const TextStyle& style, Vec2 box, float minSize) {
  // Every measure scales linearly with size (wrapping aside), so one measure at the
  // full size gives the answer; with wrapping, step down until it fits.
  Vec2 full = MeasureText(richText, style);
  if (full.x <= box.x && full.y <= box.y) return style.size;
  float k = std::min(full.x > 0 ? box.x / full.x : 1.0f, full.y > 0 ? box.y / full.y : 1.0f);
  float size = std::max(minSize, style.size * k);
  if (style.wrapWidth <= 0) return size;
  TextStyle s = style;
  for (s.size = style.size; s.size > minSize; s.size *= 0.95f) {
    Vec2 m = MeasureText(richText, s);
    if (m.x <= box.x && m.y <= box.y) return s.size;
  }
  return minSize;
}

}  // namespace hl
