// What the game sees of drawing: the render world (sprites, the screen overlay, ambient
// light), cameras, mesh, skinned and sprite renderers with per-renderer colour, the sun
// and its shadows, particle systems, world-space text labels, and visibility. All of it
// is plain CPU state, so headless runs behave the same; a backend draws it after Frame.
//
// Screen overlay, for the interface (filled every frame, drawn over the world):
//   auto& o = engine.render.overlay;
//   o.Clear();                                       // start of the interface's pass
//   o.AddSprite({x, y, w, h}, angle, spriteId, tint); // pixels, origin bottom-left
//   o.AddText("<sprite=0>120", box, style);           // layout from text.h
// Quads draw in the order added; the list stays until the next Clear. Sprites are RGBA
// bitmaps registered once with RenderWorld::RegisterSprite (rows top to bottom, as in
// image files); world SpriteRenderers use the same ids. "coin" is the sprite drawn for
// <sprite=0>; a plain gold coin stands in until one is registered under that name.
// Screen pixels are framebuffer pixels: screenWidth() x screenHeight().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/enum_names.h"
#include "platform/math.h"
#include "platform/render/ground.h"
#include "platform/render/mesh.h"
#include "platform/render/quality.h"
#include "platform/render/text.h"
#include "platform/scene.h"

namespace hl {

class RenderWorld;
class Camera;
class Renderer;
class Light;
class ParticleSystem;
class TextLabel;
class Ground;
class GroundShape;
template <class T>
class Fields;  // reflect.h: the fields level files may set
class ComponentRegistry;
class AssetNames;

// Tells a template library the mesh names there are, so that a level file naming a mesh
// that does not exist is refused with its line instead of drawing nothing.
void DeclareMeshAssets(AssetNames& names);

// ---- sprites ----

struct Sprite {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom
  // Place in the sprite atlas (texels), kept by the render world; see RenderWorld.
  int atlasX = 0, atlasY = 0;
  uint64_t version = 0;  // changes when the pixels or the place change
};

// ---- screen overlay ----

// One screen quad. Corners in pixels: bottom-left, bottom-right, top-right, top-left.
// `sprite` is a sprite id with `uv` inside that sprite (0..1), or kGlyphSprite with `uv`
// inside the font atlas, cut where the distance field reads `edge` (text.h).
struct OverlayQuad {
  static constexpr int kGlyphSprite = -2;
  Vec2 corner[4];
  Rect uv;
  Color color;
  int sprite = -1;
  float edge = 0.5f;
};

class Overlay {
 public:
  explicit Overlay(RenderWorld& world) : world_(world) {}

  void Clear() { quads_.clear(); }
  // A sprite stretched over `pixels`, turned by `rotationDegrees` (counter-clockwise)
  // about the rectangle's centre. `uv` picks part of the sprite (a filling bar).
  void AddSprite(Rect pixels, float rotationDegrees, int spriteId, Color color = Color::White(),
                 Rect uv = {0, 0, 1, 1});
  // A flat-coloured rectangle.
  void AddRect(Rect pixels, Color color, float rotationDegrees = 0);
  // Rich text laid out in `box` by the style's alignment, turned about the box's centre.
  // Returns the laid-out lines' box (before turning).
  Rect AddText(std::string_view richText, Rect box, const TextStyle& style,
               float rotationDegrees = 0);
  // The same of text already laid out in `box` (a label keeps its layout while it stays).
  Rect AddLayout(const TextLayout& layout, Rect box, float rotationDegrees = 0);

  const std::vector<OverlayQuad>& quads() const { return quads_; }

 private:
  void Push(const Rect& r, float rotationDegrees, Vec2 pivot, int sprite, Rect uv, Color c);

  RenderWorld& world_;
  std::vector<OverlayQuad> quads_;
  TextLayout scratch_;
};

// ---- materials and per-renderer properties ----

// Shared by every renderer that uses it. Changing a shared material changes them all;
// a renderer's own copy (Renderer::material()) or a property block changes one.
struct Material {
  std::string name = "Default";
  Color color = Color::White();
  bool unlit = false;  // colour as is, no sun, no shadow (icons, effects)
};

// Per-renderer overrides that leave the shared material untouched. "_Color" is the
// colour the renderer draws with.
class MaterialPropertyBlock {
 public:
  void SetColor(std::string_view name, Color c);
  bool HasColor(std::string_view name) const;
  Color GetColor(std::string_view name) const;  // white when unset
  void Clear() { colors_.clear(); }
  bool isEmpty() const { return colors_.empty(); }

 private:
  struct Entry {
    std::string name;
    Color color;
  };
  std::vector<Entry> colors_;
};

struct Bounds {
  Vec3 center, extents;
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  static Bounds FromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
  // The box around this one after the transform `m`.
  Bounds Transformed(const Mat4& m) const;
};

// The six planes of a view-projection's clip volume (GL conventions), for culling.
struct Frustum {
  float plane[6][4];  // a x + b y + c z + d >= 0 inside
  explicit Frustum(const Mat4& viewProjection);
  bool Meets(const Bounds& b) const;
  bool operator==(const Frustum& o) const;

 private:
  // The planes four at a time, by coefficient, with |a| |b| |c| for how far a box reaches
  // across each; the two slots past the sixth hold a plane everything is inside.
  float a_[2][4], b_[2][4], c_[2][4], d_[2][4], absA_[2][4], absB_[2][4], absC_[2][4];
};

struct Ray {
  Vec3 origin, direction;
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// ---- the render world ----

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;  // mesh instances drawn in the colour pass
  int triangles = 0;
  int shadowCasters = 0;
};

class RenderWorld {
 public:
  RenderWorld();
  ~RenderWorld();
  RenderWorld(const RenderWorld&) = delete;
  RenderWorld& operator=(const RenderWorld&) = delete;

  // Once per frame (engine phase 5): particles advance by the frame's game time, then
  // every renderer's visibility is checked against the enabled cameras, and the
  // objects whose renderers changed hear OnBecameVisible / OnBecameInvisible.
  void UpdateVisibility(Scene& scene);

  // Screen size in pixels; the backend sets it from the framebuffer each frame.
  // Headless, the interface's reference size.
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height);

  // The look, all switchable while running. Ambient light is a hemisphere: the sky's
  // colour on what faces up, the grass's warm bounce on what faces down, blended between.
  Color skyLight{0.50f, 0.55f, 0.66f};
  Color bounceLight{0.50f, 0.46f, 0.33f};
  bool shadows = true;        // the sun's shadows at all (the settings' switch)
  float shadowDistance = 90;  // shadows are drawn this far from the camera
  // Shadow edges are blurred over about this many world units (more for a soft sun).
  float shadowSoftness = 0.25f;
  // The contact shadow: what stands on the ground darkens it beneath by up to this
  // much, the more the nearer its parts are to the ground (none from this height up).
  float contactShadow = 0.6f, contactHeight = 1.0f;
  // A face looking up takes this much more of the sky's light: tops have a form.
  float topLight = 0.14f;
  // The render scale, multisampling and shadow filter the backend draws with.
  QualityLadder quality;
  // Colour and contrast fade towards `fadeColor` with depth beyond the ground point at
  // the middle of the view: from `fadeStart` to `fadeEnd` units, at most `fadeAmount`.
  Color fadeColor{0.78f, 0.86f, 0.92f};
  float fadeStart = 2, fadeEnd = 45, fadeAmount = 0.35f;
  float vignette = 0.16f;  // how much the screen's corners darken
  // The sky's gradient, seen only where no ground is: from the camera's background
  // colour at the bottom of the view to this at the top.
  Color skyTop{0.36f, 0.62f, 0.92f};

  // Sprites. Registering a known name replaces its pixels and keeps its id.
  int RegisterSprite(std::string name, int width, int height, std::vector<uint8_t> rgba);
  int FindSprite(std::string_view name) const;  // -1 when unknown
  const Sprite& sprite(int id) const { return sprites_[static_cast<size_t>(id)]; }
  int spriteCount() const { return static_cast<int>(sprites_.size()); }
  // The sprite drawn for <sprite=N> in rich text: 0 is "coin"; -1 for an unknown N.
  int InlineSprite(int n) const { return n == 0 ? coin_ : -1; }
  // A plain white sprite for flat rectangles. The world also starts with "particle",
  // "feather", "heart" and the stand-in "coin".
  int WhiteSprite() const { return white_; }
  // The atlas every sprite lives in: a square of atlasSize() texels. atlasVersion()
  // changes when sprites move, so the backend uploads them all again.
  int atlasSize() const { return atlasSize_; }
  uint64_t atlasVersion() const { return atlasVersion_; }

  // The shared default material (white), and a new shared material.
  const std::shared_ptr<Material>& defaultMaterial() const { return defaultMaterial_; }
  std::shared_ptr<Material> CreateMaterial(std::string name, Color color);

  // The first enabled camera tagged "MainCamera", else the first enabled camera.
  Camera* mainCamera() const;
  // The first enabled light in an active object: the sun.
  Light* sun() const;

  Overlay overlay{*this};
  RenderStats stats;  // of the last frame drawn (backend)

  // The ground (ground.h): the first enabled lawn, and the shapes baked into the ground
  // map. UpdateVisibility bakes again when a shape changed; UpdateGround does it now.
  Ground* ground() const;
  const GroundMap& groundMap() const { return groundMap_; }
  void UpdateGround();

  // Backend use: everything registered (in no promised order).
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
  const std::vector<TextLabel*>& labels() const { return labels_; }

 private:
  friend class Camera;
  friend class Renderer;
  friend class Light;
  friend class ParticleSystem;
  friend class TextLabel;
  friend class GroundShape;

  template <class T>
  void Add(std::vector<T*>& list, T* item, int& index);
  template <class T>
  void Remove(std::vector<T*>& list, int& index);
  bool Place(Sprite& s);
  void Repack();

  int screenWidth_ = 1080, screenHeight_ = 1920;
  std::vector<Camera*> cameras_;
  std::vector<Renderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<ParticleSystem*> particles_;
  std::vector<TextLabel*> labels_;
  std::vector<GroundShape*> groundShapes_, groundDrawn_;
  GroundMap groundMap_;
  uint64_t groundSignature_ = 0;
  void BakeGround();

  std::vector<Sprite> sprites_;
  int atlasSize_ = 2048;
  uint64_t atlasVersion_ = 1;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  int white_ = -1, coin_ = -1;

  std::shared_ptr<Material> defaultMaterial_;

  // What the visibility pass reads of each renderer, packed beside `renderers_` (same
  // index), so that a renderer that stands still costs a look at its transform and no
  // more. Plain mesh renderers are kept here whole: their box follows from the mesh and
  // the world matrix alone. Any other kind (its box read from fields that may change
  // without notice) is asked for its box every frame.
  struct Watched {
    const Transform* transform = nullptr;  // null until first seen, and for other kinds
    uint32_t worldVersion = 0;             // of the matrix `box` was made from (0: none)
    int32_t mesh = -1;
    bool isMesh = false;   // a plain mesh renderer
    bool running = false;  // between the renderer's OnEnable and OnDisable
    bool visible = false;  // the renderer's isVisible
    bool seen = false;     // the last test's answer, for views `testedViews`
    uint64_t testedViews = 0;
    Bounds box;
  };
  std::vector<Watched> watched_;
  uint64_t meshChanges_ = 0;
  bool TestViews(const Bounds& box) const;

  struct Change {
    Ref<Renderer> renderer;
    bool visible;
  };
  std::vector<Change> changes_;
  std::vector<Behaviour*> listeners_;
  std::vector<Frustum> frusta_;
  // Bumped whenever the views tested against differ from the frame before (to the bit), so
  // a renderer whose box has not moved since its last test keeps that test's answer.
  std::vector<Frustum> lastFrusta_;
  uint64_t viewsVersion_ = 1;
};

// ---- cameras ----

class Camera : public Behaviour {
 public:
  Camera();
  ~Camera() override;

  bool orthographic = true;
  float orthographicSize = 5;  // half the view's height, world units
  float fieldOfView = 60;      // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Rect rect{0, 0, 1, 1};                       // viewport as fractions of the screen
  float depth = 0;                             // cameras draw in increasing depth
  Color backgroundColor{0.55f, 0.78f, 0.95f};  // the sky
  bool clearColor = true;                      // false: draw over what lower cameras drew

  static void Reflect(Fields<Camera>& f);

  Rect pixelRect() const;
  float aspect() const;
  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;
  Mat4 viewProjection() const { return projectionMatrix() * worldToCameraMatrix(); }

  // Pixels from the screen's bottom-left; z is the depth in front of the camera.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The inverse: (pixel x, pixel y, depth in front of the camera) to the world.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // (0, 0) bottom-left to (1, 1) top-right of the viewport; z as above.
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Ray ScreenPointToRay(Vec2 screen) const;

  static Camera* main();

 private:
  friend class RenderWorld;
  RenderWorld* world_;
  int index_ = -1;
};

// ---- renderers ----

// Anything drawn that has bounds and can be seen. Visibility (isVisible and the
// OnBecameVisible / OnBecameInvisible calls to the object's behaviours) follows whether
// the bounds meet any enabled camera's view, once per frame; a renderer starts unseen.
class Renderer : public Behaviour {
 public:
  ~Renderer() override;

  bool castShadows = true;
  bool receiveShadows = true;
  // The share of its pixels screened away in a fine dither, so what stands behind it
  // shows through without sorting: 0 solid, 1 gone.
  float fade = 0;

  // The material shared with other renderers; replacing it affects only this one.
  Material& sharedMaterial() const { return *material_; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own material, copied from the shared one on first use.
  Material& material();
  void SetPropertyBlock(const MaterialPropertyBlock& block);
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  // Shorthand for a property block holding only "_Color".
  void SetColor(Color c);
  // The colour drawn: the block's "_Color" if set, else the material's.
  Color color() const { return blockColor_.a >= 0 ? blockColor_ : material_->color; }

  bool isVisible() const { return isVisible_; }
  // Drawn this frame: enabled in an active object, with something to draw.
  bool isDrawn() const { return isActiveAndEnabled() && hasContent(); }
  // World-space box around what is drawn.
  virtual Bounds bounds() const = 0;

  static void Reflect(Fields<Renderer>& f);

 protected:
  Renderer();
  virtual bool hasContent() const = 0;
  // Says that the box is the mesh's box (mesh()) under the world matrix and nothing else,
  // so the visibility pass may keep it while the transform stands still.
  void SetBoxFollowsMesh(bool on);
  void WatchMesh(int mesh);  // the mesh whose box that is

 private:
  friend class RenderWorld;
  RenderWorld* world_;
  int index_ = -1;
  std::shared_ptr<Material> material_;
  bool ownsMaterial_ = false;
  MaterialPropertyBlock block_;
  Color blockColor_{1, 1, 1, -1};  // the block's "_Color"; alpha below 0 while there is none
  // Kept in the render world's packed list (RenderWorld::Watched) too.
  void OnEnable() final;
  void OnDisable() final;

  bool isVisible_ = false;
  // The box last tested against the views of version `testedViews_` (0: none) and whether
  // it met one: most boxes stand still.
  bool testedSeen_ = false;
  uint64_t testedViews_ = 0;
  Bounds testedBounds_;
};

// A named mesh from the mesh library (mesh.h), flat-shaded in its colour.
class MeshRenderer : public Renderer {
 public:
  MeshRenderer();
  explicit MeshRenderer(std::string_view meshName) : MeshRenderer() { SetMesh(meshName); }
  // Unknown names log a warning and draw nothing.
  void SetMesh(std::string_view name);
  int mesh() const { return mesh_; }
  const std::string& meshName() const { return meshName_; }
  Bounds bounds() const override;

  static void Reflect(Fields<MeshRenderer>& f);

 protected:
  void Awake() override;  // takes up a mesh name set by a level file
  bool hasContent() const override { return mesh_ >= 0; }

 private:
  int mesh_ = -1;
  // The world bounds as of the transform's world version `boundsVersion_` and the mesh
  // `boundsMesh_` at its version `boundsMeshVersion_`: most renderers stand still, and
  // their boxes are asked for every frame.
  mutable uint32_t boundsVersion_ = 0;
  mutable int boundsMesh_ = -1;
  mutable uint64_t boundsMeshVersion_ = 0;
  mutable Bounds bounds_;
  std::string meshName_;
};

// A character's body. Bodies are built of primitives like everything else, so this
// draws as a mesh renderer; the separate type is what the game's fields name.
class SkinnedMeshRenderer : public MeshRenderer {
 public:
  using MeshRenderer::MeshRenderer;
  static void Reflect(Fields<SkinnedMeshRenderer>& f);
};

// Holds the mesh of the renderer beside it, so game code can swap a model's mesh by
// level without knowing which renderer draws it.
class MeshFilter : public Behaviour {
 public:
  void SetMesh(std::string_view name);
  const std::string& meshName() const;
  static void Reflect(Fields<MeshFilter>& f);

 protected:
  void Awake() override;  // hands a mesh name set by a level file to the renderer

 private:
  std::string meshName_;
};

// The lawn under the farm (ground.h): a plane `size` across (x, z) in its colour with
// light and dark patches, under the ground map's shapes. It receives shadows and casts
// none; it draws as one instance of the "Plane" mesh.
class Ground : public MeshRenderer {
 public:
  Ground();
  Vec2 size{300, 300};
  float patchSize = 7;
  float patchAmount = 0.06f;

  Mat4 planeMatrix() const;  // the Plane mesh stretched to `size`
  Bounds bounds() const override;
  static void Reflect(Fields<Ground>& f);
};

// A world-space icon: a registered sprite on a quad in the object's x-y plane (or
// facing the camera), `size` world units, tinted by `color`.
class SpriteRenderer : public Renderer {
 public:
  int sprite = -1;
  Color tint = Color::White();
  Vec2 size{1, 1};
  bool billboard = false;
  void SetSprite(std::string_view name);  // by registered name
  const std::string& spriteName() const { return spriteName_; }
  Bounds bounds() const override;

  static void Reflect(Fields<SpriteRenderer>& f);

 protected:
  void Awake() override;  // takes up a sprite name set by a level file
  bool hasContent() const override { return sprite >= 0; }

 private:
  std::string spriteName_;
};

// ---- the sun ----

enum class LightShadows { None, Hard, Soft };
inline constexpr std::string_view kLightShadowsNames[] = {"None", "Hard", "Soft"};
constexpr EnumTable EnumNames(LightShadows) { return {"LightShadows", kLightShadowsNames}; }

// A directional light shining along its transform's forward axis.
class Light : public Behaviour {
 public:
  Light();
  ~Light() override;

  Color color{1.0f, 0.96f, 0.88f};
  float intensity = 0.72f;
  LightShadows shadows = LightShadows::Hard;
  float shadowStrength = 0.75f;  // 1: shadowed ground gets only the ambient light

  Vec3 direction() const { return transform()->forward(); }

  static void Reflect(Fields<Light>& f);

 private:
  friend class RenderWorld;
  RenderWorld* world_;
  int index_ = -1;
};

// ---- particles ----

enum class ParticlePreset { Custom, Puff, Feathers, Dust, Hearts };
inline constexpr std::string_view kParticlePresetNames[] = {"Custom", "Puff", "Feathers", "Dust",
                                                            "Hearts"};
constexpr EnumTable EnumNames(ParticlePreset) { return {"ParticlePreset", kParticlePresetNames}; }

// How a system emits and how its particles live. Distances and speeds are multiplied
// by the object's scale (so a Puff at scale 4 is a four times bigger cloud).
struct ParticleSettings {
  float duration = 1;  // one emission cycle, seconds
  bool looping = false;
  float rate = 0;  // particles per second while playing
  int burst = 0;   // particles at the start of each cycle
  int maxParticles = 64;
  Vec2 lifetime{1, 1};  // min, max seconds
  Vec2 speed{1, 1};
  Vec2 startSize{0.5f, 0.5f};
  float endSizeFactor = 1;     // size at death / size at birth
  Vec2 startRotation{0, 360};  // degrees, about the view axis
  Vec2 spin{0, 0};             // degrees per second
  float shapeRadius = 0.2f;    // particles start in a sphere of this radius
  Vec3 direction{0, 0, 0};     // added to the random outward direction, then normalised
  Vec3 gravity{0, 0, 0};       // units per second squared
  float drag = 0;              // fraction of speed lost per second
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};       // colour at death, blended linearly
  std::string sprite = "particle";  // registered name: "particle", "feather", "heart"
};

struct Particle {
  Vec3 position, velocity;
  float age = 0, lifetime = 1, size = 1, rotation = 0, spin = 0;
};

// Simulated on the CPU in world space by the render world each frame (headless too).
class ParticleSystem : public Behaviour {
 public:
  ParticleSystem();
  explicit ParticleSystem(ParticlePreset preset);
  ~ParticleSystem() override;

  ParticleSettings settings;
  bool playOnAwake = false;

  void UsePreset(ParticlePreset preset);
  ParticlePreset preset() const { return preset_; }
  // Starts (or restarts) an emission cycle; particles already out live on.
  void Play();
  // Stops emitting; particles already out live on.
  void Stop();
  // Removes every particle.
  void Clear();
  // Emits `count` particles now, playing or not.
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  Color ColorAt(const Particle& p) const;
  float SizeAt(const Particle& p) const;

  void Simulate(float deltaTime);

  // Level files name a preset, and may make it loop and play on its own.
  static void Reflect(Fields<ParticleSystem>& f);

 protected:
  void Awake() override;

 private:
  friend class RenderWorld;
  float Random01();
  RenderWorld* world_;
  int index_ = -1;
  ParticlePreset preset_ = ParticlePreset::Custom;
  ParticlePreset applied_ = ParticlePreset::Custom;  // the preset `settings` came from
  bool authoredLooping_ = false;
  std::vector<Particle> particles_;
  bool playing_ = false;
  float cycleTime_ = 0, emitDebt_ = 0;
  uint32_t rng_ = 0x9e3779b9u;
};

// ---- world text ----

// Rich text in the world (text.h markup), facing the camera, centred on the object.
// `size` is one line's height in world units, times the object's scale.
class TextLabel : public Behaviour {
 public:
  TextLabel();
  ~TextLabel() override;

  std::string text;
  float size = 1;
  Color color = Color::White();
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  float lineSpacing = 1;
  bool faceCamera = true;  // false: in the object's x-y plane
  float outline = 0.08f;   // a dark rim, as a fraction of the size: readable on any ground
  Color outlineColor = TextStyle{}.outlineColor;

  TextStyle style() const {
    return {size, color, align, valign, lineSpacing, 0, outline, outlineColor};
  }
  // The layout in the label's own units, made again only when the text or style change.
  const TextLayout& layout();

  static void Reflect(Fields<TextLabel>& f);

 private:
  friend class RenderWorld;
  RenderWorld* world_;
  int index_ = -1;
  TextLayout layout_;
  std::string laidOut_;
  TextStyle laidOutStyle_;
  bool laidOutOnce_ = false;
};

// Registers the drawing components under the names level files use.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace hl
