// The render world: registries of what draws, the sprite atlas layout, the screen
// overlay, and the once-a-frame step (particles, then visibility). Visibility changes
// are collected first and dispatched after the pass, so a handler that creates or
// destroys renderers cannot disturb the lists being walked.
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/engine.h"
#include "platform/render/render.h"

namespace hl {

// The coefficients are kept as they come, not normalised. Meets compares two sums that scale alike
// with a plane, so its answer does not depend on their length.
Frustum::Frustum(const Mat4& vp) {
  // Each plane is the fourth row of the matrix plus or minus one of the others.
  for (int c = 0; c < 4; ++c) {
    // The first index of m is the column, so r0 to r3 are one column's entry in each row. A point
    // in view has x + w >= 0, which gives row 3 plus row 0, and w - x >= 0, which gives the minus.
    float r0 = vp.m[c][0], r1 = vp.m[c][1], r2 = vp.m[c][2], r3 = vp.m[c][3];
    plane[0][c] = r3 + r0;
    plane[1][c] = r3 - r0;
    plane[2][c] = r3 + r1;
    plane[3][c] = r3 - r1;
    plane[4][c] = r3 + r2;
    plane[5][c] = r3 - r2;
  }
  // Six planes are spread over eight lanes, one array for each coefficient, so that Meets can take
  // them in two fours. Lanes 6 and 7 get the plane 0, 0, 0, 1: its distance is 1 for any finite
  // box, so it rejects none.
  for (int i = 0; i < 8; ++i) {
    const float* p = plane[i < 6 ? i : 0];
    float a = i < 6 ? p[0] : 0, b = i < 6 ? p[1] : 0, c = i < 6 ? p[2] : 0, d = i < 6 ? p[3] : 1;
    a_[i / 4][i % 4] = a;
    b_[i / 4][i % 4] = b;
    c_[i / 4][i % 4] = c;
    d_[i / 4][i % 4] = d;
    absA_[i / 4][i % 4] = std::fabs(a);
    absB_[i / 4][i % 4] = std::fabs(b);
    absC_[i / 4][i % 4] = std::fabs(c);
  }
}

namespace {
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
// Copied with memcpy because a plain float array need not have the 16-byte alignment a vector type
// expects.
Float4 Load(const float (&v)[4]) {
  Float4 r;
  std::memcpy(&r, v, sizeof r);
  return r;
}
}  // namespace

// A box is refused when it lies wholly behind one plane. One that is outside near a corner, yet
// behind no single plane, still counts as seen: the test may keep too much but does not lose a
// visible box to that.
bool Frustum::Meets(const Bounds& b) const {
  // Four planes at a time; each plane's sums are made in the order of one at a time. Both
  // fours are tested before one answer is read out of them: most boxes are inside.
  Int4 out[2];
  for (int k = 0; k < 2; ++k) {
    Float4 dist = Load(a_[k]) * b.center.x + Load(b_[k]) * b.center.y + Load(c_[k]) * b.center.z +
                  Load(d_[k]);
    // How far the box reaches towards the plane from its centre. For the plane x + 1 >= 0 and a
    // centre at x = -3, dist is -2: extents of 1 give -2 < -1, outside, while extents of 2.5 give
    // -2 < -2.5, which is false, so the box is kept.
    Float4 across =
        Load(absA_[k]) * b.extents.x + Load(absB_[k]) * b.extents.y + Load(absC_[k]) * b.extents.z;
    // A vector comparison fills a lane with ones where it holds and with zeros elsewhere, so a
    // nonzero bit below means some plane refused the box.
    out[k] = dist < -across;
  }
  Int4 any = out[0] | out[1];
  uint64_t halves[2];
  std::memcpy(halves, &any, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}

// Compares bits, so 0 and -0 count as different. UpdateVisibility then merely tests its boxes once
// more than it had to.
bool Frustum::operator==(const Frustum& o) const { return std::memcmp(this, &o, sizeof o) == 0; }

namespace {
void Prefetch(const void* p, size_t bytes) {
  for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(static_cast<const char*>(p) + at);
}
}  // namespace

void RegisterBuiltinSprites(RenderWorld& world);  // world_sprites.cpp

// The built-in sprites must be registered before the two lookups. The ids kept here stay good when
// a sprite is replaced, since RegisterSprite reuses the id of a known name.
RenderWorld::RenderWorld() : defaultMaterial_(std::make_shared<Material>()) {
  cameras_.reserve(4);
  lights_.reserve(4);
  renderers_.reserve(256);
  changes_.reserve(64);
  listeners_.reserve(8);
  frusta_.reserve(4);
  lastFrusta_.reserve(4);
  sprites_.reserve(64);
  RegisterBuiltinSprites(*this);
  white_ = FindSprite("white");
  coin_ = FindSprite("coin");
}

RenderWorld::~RenderWorld() = default;

template <class T>
void RenderWorld::Add(std::vector<T*>& list, T* item, int& index) {
  index = static_cast<int>(list.size());
  list.push_back(item);
}

// Fills the gap with the last item, so removal takes constant time but does not keep the order:
// removing A from A, B, C leaves C, B with C's index now 0. The index is set to -1 last, which
// also covers an item that was itself the last and makes a second call do nothing.
template <class T>
void RenderWorld::Remove(std::vector<T*>& list, int& index) {
  if (index < 0) return;
  T* last = list.back();
  list[static_cast<size_t>(index)] = last;
  last->index_ = index;
  list.pop_back();
  index = -1;
}

// The template bodies are in this file, so each list type used elsewhere needs its instantiation
// here to link.
template void RenderWorld::Add(std::vector<Camera*>&, Camera*, int&);
template void RenderWorld::Add(std::vector<Renderer*>&, Renderer*, int&);
template void RenderWorld::Add(std::vector<Light*>&, Light*, int&);
template void RenderWorld::Add(std::vector<ParticleSystem*>&, ParticleSystem*, int&);
template void RenderWorld::Add(std::vector<TextLabel*>&, TextLabel*, int&);
template void RenderWorld::Add(std::vector<GroundShape*>&, GroundShape*, int&);
template void RenderWorld::Remove(std::vector<GroundShape*>&, int&);
template void RenderWorld::Remove(std::vector<Camera*>&, int&);
template void RenderWorld::Remove(std::vector<Renderer*>&, int&);
template void RenderWorld::Remove(std::vector<Light*>&, int&);
template void RenderWorld::Remove(std::vector<ParticleSystem*>&, int&);
template void RenderWorld::Remove(std::vector<TextLabel*>&, int&);

// Sizes below 1 are raised to 1, so a ratio of width to height never divides by zero.
void RenderWorld::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

// Flattened: the view tests in the loop over every renderer are inline.
[[gnu::flatten]] void RenderWorld::UpdateVisibility(Scene&) {
  // Particles first: they move with the game's time, like everything else this frame.
  float dt = HasEngine() ? CurrentEngine().clock.deltaTime() : 0.0f;
  // Systems on inactive objects are skipped and keep their state. With no engine dt is 0.
  for (ParticleSystem* p : particles_)
    if (p->gameObject() && p->gameObject()->activeInHierarchy()) p->Simulate(dt);

  UpdateGround();

  frusta_.clear();
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled()) frusta_.emplace_back(c->viewProjection());
  // The version rises when a view moves and also when a camera comes or goes, since the whole
  // lists are compared. Cached answers carry the version they were tested with, so raising it
  // makes all of them stale at once.
  if (frusta_ != lastFrusta_) {
    lastFrusta_ = frusta_;
    ++viewsVersion_;
  }

  // A mesh replaced changes the boxes of every renderer of it: all are made again.
  const MeshLibrary& library = MeshLibrary::Get();
  if (library.changes() != meshChanges_) {
    meshChanges_ = library.changes();
    for (Watched& w : watched_) w.worldVersion = 0;
  }

  changes_.clear();
  const size_t count = renderers_.size();
  for (size_t i = 0; i < count; ++i) {
    // watched_ runs parallel to renderers_: slot i of both is the same renderer, so an addition or
    // a swap on removal must reach both lists.
    Watched& w = watched_[i];
    bool seen = false;
    if (w.isMesh) {
      assert(w.running == renderers_[i]->isActiveAndEnabled() &&
             "a renderer's OnEnable/OnDisable must reach the render world");
      // With no enabled camera nothing is seen, and whatever was visible is reported invisible
      // below.
      if (!frusta_.empty() && w.running && w.mesh >= 0) {
        // The pointer can be kept: an object's Transform is its first component and is freed after
        // the others.
        if (!w.transform) w.transform = renderers_[i]->transform();
        // The loop waits on memory, transform after transform: the ones a few places on
        // are asked for now.
        if (i + 4 < count && watched_[i + 4].transform) Prefetch(watched_[i + 4].transform, 128);
        // Only what moved has its matrix and box made anew, and only a box that moved
        // (or views that changed) is tested again.
        const Mat4& world = w.transform->localToWorldMatrix();
        // The version must be read after localToWorldMatrix, which rebuilds a dirty matrix and
        // raises it. Read before, it would miss a move made this frame.
        if (w.worldVersion != w.transform->worldVersion()) {
          const Mesh& m = library.mesh(w.mesh);
          w.box = Bounds::FromMinMax(m.boundsMin, m.boundsMax).Transformed(world);
          w.worldVersion = w.transform->worldVersion();
          // Forces the test below: a view exists here, so viewsVersion_ has been raised at least
          // once.
          w.testedViews = 0;
        }
        if (w.testedViews != viewsVersion_) {
          w.seen = TestViews(w.box);
          w.testedViews = viewsVersion_;
        }
        seen = w.seen;
      }
    } else {
      Renderer* r = renderers_[i];
      if (!frusta_.empty() && r->isDrawn()) {
        Bounds b = r->bounds();
        // These renderers offer no version to compare, so their bounds are asked for every frame
        // and matched bit by bit with those last tested.
        if (r->testedViews_ == viewsVersion_ && std::memcmp(&b, &r->testedBounds_, sizeof b) == 0) {
          seen = r->testedSeen_;
        } else {
          seen = TestViews(b);
          r->testedViews_ = viewsVersion_;
          r->testedBounds_ = b;
          r->testedSeen_ = seen;
        }
      }
    }
    if (seen != w.visible) {
      Renderer* r = renderers_[i];
      w.visible = r->isVisible_ = seen;
      // Only a change is queued, so a handler hears of it once and not every frame. The Ref lets
      // the dispatch notice a renderer that an earlier handler destroyed.
      changes_.push_back({Ref<Renderer>(r), seen});
    }
  }

  for (const Change& change : changes_) {
    Renderer* r = change.renderer.get();
    if (!r || !r->gameObject()) continue;
    listeners_.clear();
    // Every behaviour on the object is told, not just the renderer. An object with two renderers
    // gets a call for each one that changes.
    r->gameObject()->GetComponents(listeners_);
    for (Behaviour* b : listeners_) {
      if (change.visible)
        b->OnBecameVisible();
      else
        b->OnBecameInvisible();
    }
  }
}

// One view that meets the box is enough; with no views the answer is false.
bool RenderWorld::TestViews(const Bounds& box) const {
  for (const Frustum& f : frusta_)
    if (f.Meets(box)) return true;
  return false;
}

// The tagged camera wins wherever it stands in the list. Otherwise the first enabled one is taken,
// and that can change after a removal, since Remove moves the last item forward.
Camera* RenderWorld::mainCamera() const {
  Camera* first = nullptr;
  for (Camera* c : cameras_) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

// Casts its way through all the renderers until a drawn ground turns up, so the cost grows with
// the scene.
Ground* RenderWorld::ground() const {
  for (Renderer* r : renderers_)
    if (auto* g = dynamic_cast<Ground*>(r); g && g->isDrawn()) return g;
  return nullptr;
}

Light* RenderWorld::sun() const {
  for (Light* l : lights_)
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

std::shared_ptr<Material> RenderWorld::CreateMaterial(std::string name, Color color) {
  auto m = std::make_shared<Material>();
  m->name = std::move(name);
  m->color = color;
  return m;
}

// ---- sprites: a shelf packer over one square atlas ----

namespace {
constexpr int kSpritePadding = 2;  // texels between sprites, so filtering never bleeds
constexpr int kMaxAtlasSize = 4096;
}  // namespace

// Sprites go left to right on a shelf as high as its tallest one. In an atlas 128 wide, a 64 by 64
// sprite takes 66 each way and lands at (1, 1). A second would end at 132, so it opens a new shelf
// at y = 66 and lands at (1, 67).
bool RenderWorld::Place(Sprite& s) {
  int w = s.width + kSpritePadding, h = s.height + kSpritePadding;
  if (w > atlasSize_) return false;
  if (shelfX_ + w > atlasSize_) {
    shelfX_ = 0;
    shelfY_ += shelfHeight_;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h > atlasSize_) return false;
  // Half the padding goes on each side, one texel, so neighbours end up two apart.
  s.atlasX = shelfX_ + kSpritePadding / 2;
  s.atlasY = shelfY_ + kSpritePadding / 2;
  shelfX_ += w;
  shelfHeight_ = std::max(shelfHeight_, h);
  ++s.version;
  return true;
}

// Places the sprites again in id order, so ids held elsewhere stay good. One that does not fit
// keeps its id and name but loses its pixels, and its zero width makes later repacks pass over it.
void RenderWorld::Repack() {
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  ++atlasVersion_;
  for (Sprite& s : sprites_) {
    if (s.width == 0) continue;
    if (!Place(s)) {
      CurrentLog().Error("RenderWorld: sprite '" + s.name + "' does not fit the sprite atlas");
      s.width = s.height = 0;
      s.rgba.clear();
    }
  }
}

int RenderWorld::RegisterSprite(std::string name, int width, int height,
                                std::vector<uint8_t> rgba) {
  assert(width > 0 && height > 0 &&
         rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4 &&
         "RegisterSprite needs width * height * 4 bytes of RGBA");
  int id = FindSprite(name);
  if (id < 0) {
    id = static_cast<int>(sprites_.size());
    sprites_.push_back({});
    sprites_.back().name = std::move(name);
  }
  // This reference stays valid through the repacking below, which changes sprites in place and
  // never resizes the list.
  Sprite& s = sprites_[static_cast<size_t>(id)];
  bool samePlace = s.width == width && s.height == height;
  s.width = width;
  s.height = height;
  s.rgba = std::move(rgba);
  // New pixels of the same size stay in the same rectangle, and a raised version is enough. With
  // another size the old rectangle lies unused until the next Repack.
  if (samePlace) {
    ++s.version;
    return id;
  }
  if (Place(s)) return id;
  // Out of room: grow the atlas while it can grow, laying every sprite out again.
  while (atlasSize_ < kMaxAtlasSize) {
    atlasSize_ *= 2;
    Repack();
    if (s.width > 0) return id;
  }
  Repack();
  return id;
}

int RenderWorld::FindSprite(std::string_view name) const {
  for (size_t i = 0; i < sprites_.size(); ++i)
    if (sprites_[i].name == name) return static_cast<int>(i);
  return -1;
}

// ---- materials ----

void MaterialPropertyBlock::SetColor(std::string_view name, Color c) {
  // An existing name is overwritten, so names stay unique and the lookups below can stop at the
  // first match.
  for (Entry& e : colors_)
    if (e.name == name) {
      e.color = c;
      return;
    }
  colors_.push_back({std::string(name), c});
}

bool MaterialPropertyBlock::HasColor(std::string_view name) const {
  for (const Entry& e : colors_)
    if (e.name == name) return true;
  return false;
}

// White is also the answer for a name that was never set; HasColor tells the two apart.
Color MaterialPropertyBlock::GetColor(std::string_view name) const {
  for (const Entry& e : colors_)
    if (e.name == name) return e.color;
  return Color::White();
}

// ---- overlay ----

void Overlay::Push(const Rect& r, float rotationDegrees, Vec2 pivot, int sprite, Rect uv, Color c) {
  OverlayQuad q;
  q.corner[0] = {r.x, r.y};
  q.corner[1] = {r.x + r.width, r.y};
  q.corner[2] = {r.x + r.width, r.y + r.height};
  q.corner[3] = {r.x, r.y + r.height};
  // Without a turn the corners keep their exact values, free of rounding through the pivot.
  if (rotationDegrees != 0) {
    float a = rotationDegrees * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    for (Vec2& p : q.corner) {
      Vec2 d = p - pivot;
      // Turns counterclockwise where y points up: about (0, 0), the point (1, 0) at 90 degrees
      // goes to (0, 1).
      p = pivot + Vec2{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
    }
  }
  q.uv = uv;
  q.color = c;
  q.sprite = sprite;
  quads_.push_back(q);
}

void Overlay::AddSprite(Rect pixels, float rotationDegrees, int spriteId, Color color, Rect uv) {
  // An id of -1, as FindSprite gives for an unknown name, draws nothing.
  if (spriteId < 0 || spriteId >= world_.spriteCount()) return;
  Push(pixels, rotationDegrees, pixels.Center(), spriteId, uv, color);
}

void Overlay::AddRect(Rect pixels, Color color, float rotationDegrees) {
  // The uv covers the middle half of the 4 by 4 white sprite, texels 1 to 3, so filtering stays
  // clear of its edges.
  Push(pixels, rotationDegrees, pixels.Center(), world_.WhiteSprite(), {0.25f, 0.25f, 0.5f, 0.5f},
       color);
}

Rect Overlay::AddText(std::string_view richText, Rect box, const TextStyle& style,
                      float rotationDegrees) {
  Font::Default().Layout(richText, style, box, scratch_);
  return AddLayout(scratch_, box, rotationDegrees);
}

// All quads turn about the box's centre, not their own, so the letters stay in line. The bounds
// returned are those before the turn.
Rect Overlay::AddLayout(const TextLayout& layout, Rect box, float rotationDegrees) {
  Vec2 pivot = box.Center();
  for (const TextQuad& t : layout.quads) {
    if (t.inlineSprite >= 0) {
      int id = world_.InlineSprite(t.inlineSprite);
      // Inline sprites keep their own colours; only the text's fading reaches them.
      if (id >= 0) Push(t.rect, rotationDegrees, pivot, id, t.uv, {1, 1, 1, t.color.a});
    } else {
      Push(t.rect, rotationDegrees, pivot, OverlayQuad::kGlyphSprite, t.uv, t.color);
      // Push leaves the default edge, so the quad it has just added is given the layout's one
      // here; without this a rim would be cut like the glyph itself.
      quads_.back().edge = t.edge;
    }
  }
  return layout.bounds;
}

}  // namespace hl
