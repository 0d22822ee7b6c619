// The GL renderer. A frame (Render):
//   1. begin: targets fitted to the size, what changed uploaded, the target cleared and
//      the enabled cameras listed in depth order; then for each camera:
//   2. gather mesh instances per mesh (culled to the camera) and shadow casters (culled
//      to the shade map, first fitted to the ground the camera sees);
//   3. shade pass: casters laid flat on the ground along the sun into the shade map, and
//      the map blurred, unless it already holds them;
//   4. colour pass: one instanced draw per mesh (and per coarse variant, for parts that
//      cover few pixels), nearest first, lit by the sun and the hemisphere ambient,
//      fading with depth, under a vignette; the lawn last, so the depth test spares the
//      shading of what the farm covers;
//   5. the sky's gradient, behind it all, unless the lawn fills the whole view;
//   6. blended pass: sprites, particles and world text, far to near, in one draw.
// Then 7. the scene (drawn at the quality ladder's render scale and multisampling) is
// resolved and stretched into the picture, and 8. the screen overlay goes over it at
// full size in one draw.
// Every list is kept between frames, so a steady frame allocates nothing.
//
// Sections, in order:
//   types and tuning      the instance and vertex layouts; the shadow and lawn maps' limits
//   helpers               colour bytes, shader compiling and linking, matrix rows
//   the renderer's state  Impl: programs, targets, buffers, textures and the kept lists
//   setup                 programs, the sun's map and the quad buffers; targets per size
//   uploads               meshes, sprites, the ground and lawn maps and the font, if changed
//   gather                a camera's mesh instances into buckets, and the sun's casters
//   instanced draws       the instance buffer, and one instanced draw of a mesh
//   shade pass            fitting the shade map to the view, and drawing it when it changed
//   colour pass           the camera's view cleared, its look set, the buckets drawn
//   sky                   the gradient over what is left at the far plane
//   quads                 the batch of textured quads the blended pass and overlay share
//   blended pass          sprites, particles and world text, far to near
//   overlay               the screen overlay, in pixels
//   the frame             Render, the phases that begin and end it, and the public calls
//   showing and reading back  the last frame to the window, or back as RGBA
#include "backend/gl/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "backend/gl/gl_shaders.h"
#include "platform/engine.h"
#include "platform/render/mesh.h"
#include "platform/render/render.h"
#include "platform/render/text.h"

namespace hl {
namespace {

// ---- types and tuning ----

struct Instance {
  float row[12];
  uint8_t color[4];
  uint8_t flags[4];  // y: ground taking shadows, z: standing on the ground, w: the share dithered away
};

// An instance with its depth from the camera, to draw the nearest first.
struct Placed {
  float depth;
  Instance inst;
};

// A corner of a blended or overlay quad. `mode` is 0 for a sprite and 1 for a glyph, carried per
// vertex so that both kinds can share one draw call.
struct QuadVertex {
  float position[3];
  float uv[2];
  uint8_t color[4];
  float mode;
};

// GL objects of one library mesh, indexed by its id. `version` is the library version last
// uploaded, which SyncMeshes compares to decide whether to upload again.
struct MeshGpu {
  GLuint vao = 0, vertices = 0, indices = 0;
  GLsizei indexCount = 0;
  int triangles = 0;
  uint64_t version = 0;
};

// Casters between these heights print into the shade map.
constexpr float kShadeFloor = -0.5f, kShadeCeiling = 60;
// The shade map is taller than wide: its rows run along the (portrait) view's footprint
// on the ground. Its shadows are soft by design, so a texel of a tenth of a unit or so
// (at the widest zoom) is enough.
constexpr int kShadeMapWidth = 256, kShadeMapHeight = 512;
// What lies lower than this is ground: it takes shadows and casts none (the lawn, pads,
// tiles). What stands on the ground starts lower than kFootHeight.
constexpr float kFlatHeight = 0.25f, kFootHeight = 0.3f;
// Things smaller than this many pixels cast no shadow (it would be lost in the blur);
// the coarse variant casts for things up to this many times its own limit (a blurred
// print shows no facets).
constexpr float kLeastCasterPixels = 6, kCoarseShadowFactor = 12;
// Parts smaller than this many pixels print their box: the blur leaves no trace of the
// difference, and a box is twelve triangles where a ball is a hundred.
constexpr float kBoxPrintPixels = 24;
// The lawn map: the lawn's patches baked at this many texels a unit, at most this wide.
constexpr float kLawnTexelsPerUnit = 2;
constexpr int kLawnMapLimit = 1024;

// ---- helpers ----

// The quad shader's mode for a glyph cut at `edge` of the distance field (gl_shaders.h).
float GlyphMode(float edge) { return 1.5f - edge; }

// Clamps, then rounds to the nearest byte: 0.5 becomes 128, and values above 1 become 255 instead
// of wrapping.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

void SetColor(uint8_t out[4], Color c) {
  out[0] = Byte(c.r);
  out[1] = Byte(c.g);
  out[2] = Byte(c.b);
  out[3] = Byte(c.a);
}

// Returns 0 on failure, with as much of the driver's log in `error` as fits the buffer. The failed
// shader is deleted here, so the caller has nothing to free.
GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error, const char* defines = nullptr) {
  std::string vsText, fsText;
  if (defines) {
    // Variants: the version line, then their defines, then the shared source.
    vsText = std::string("#version 300 es\n") + defines + vs;
    fsText = std::string("#version 300 es\n") + defines + fs;
    vs = vsText.c_str();
    fs = fsText.c_str();
  }
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader link failed: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Matrices are stored by column, m[column][row], and this writes the first three rows across. The
// fourth row of an affine transform is 0 0 0 1, so it is not sent per instance.
void Rows(const Mat4& m, float out[12]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = m.m[c][r];
}

}  // namespace

// ---- the renderer's state ----

struct GlRenderer::Impl {
  // Programs and their uniforms.
  GLuint printProgram = 0, blurProgram = 0, quadProgram = 0, skyProgram = 0;
  // The mesh shader's variants (gl_shaders.h): by kind, and without or with the shade map.
  enum MeshKind { kLit, kLawn, kUnlit, kMeshKinds };
  struct MeshProgram {
    GLuint id = 0;
    GLint vp = -1, shadeVP = -1, toSun = -1, sunColor = -1, skyLight = -1, bounceLight = -1,
          shadeStrength = -1, eye = -1, eyeForward = -1, fadeMiddle = -1, shadeMap = -1, fade = -1,
          fadeColor = -1, viewport = -1, vignette = -1, groundMap = -1, groundArea = -1,
          lawnMap = -1, lawnArea = -1, lawnAmount = -1;
  };
  MeshProgram meshPrograms[kMeshKinds][2];
  // This camera's values for the mesh shaders, set on each program as it comes to use.
  struct Look {
    Mat4 vp, shadeVP;
    Vec3 toSun, eye, forward;
    Color sun, sky, bounce, fadeColor;
    float middle = 0, vignette = 0, lawnAmount = 0;
    Vec3 shadeStrength, fade;
    float viewport[4] = {}, groundArea[4] = {}, lawnArea[4] = {};
    int shade = 0;
  } look;
  GLint uSkyHorizon = -1, uSkyTop = -1, uSkyViewport = -1, uSkyVignette = -1;
  GLint uPrintVP = -1, uPrintContact = -1, uBlurSource = -1, uBlurStep = -1;
  GLint uQuadVP = -1, uSprites = -1, uFont = -1;

  // Targets.
  // samples: what Init allowed; drawSamples: what the quality ladder's rung takes of it.
  // The scene is drawn at the rung's render scale (sceneWidth x sceneHeight), into the
  // multisampled target or, without one, the scene target; it is then resolved and
  // stretched into the picture (width x height), where the overlay goes at full size.
  int maxSamples = 0, samples = 0, drawSamples = 0, width = 0, height = 0;
  int sceneWidth = 0, sceneHeight = 0;
  float scale = 1;  // the scene's pixels per picture pixel
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
  // The shade map, and its twin for the blur's first direction.
  GLuint shadeFbo[2] = {}, shadeMap[2] = {};

  // Buffers and textures.
  std::vector<MeshGpu> meshes;
  GLuint instanceBuffer = 0;
  GLuint quadVao = 0, quadBuffer = 0, quadIndices = 0;
  size_t quadIndexCapacity = 0;  // quads the index buffer covers
  GLuint spriteTexture = 0, fontTexture = 0, groundTexture = 0, lawnTexture = 0, emptyVao = 0;
  uint64_t groundVersion = 0;
  // What the lawn map was baked for: its area (x, z of the corner, width, depth) and
  // patch size.
  float lawnBaked[5] = {};
  std::vector<uint8_t> lawnPixels;
  int planeMesh = -1, boxMesh = -1;
  int spriteTextureSize = 0;
  uint64_t spriteAtlasVersion = 0, fontVersion = 0;
  std::vector<uint64_t> spriteVersions;

  // Per-frame lists, kept.
  // Colour buckets by mesh and kind (mesh * 3 + kind: standing lit, unlit, ground lit);
  // shadow buckets by mesh. Only the ground reads the shade map: what stands on it is
  // drawn by the variant without the fetch.
  std::vector<std::vector<Placed>> colorBuckets;
  std::vector<std::vector<Instance>> shadowBuckets;
  std::vector<Instance> lawns, staging;
  std::vector<size_t> offsets, order;
  std::vector<QuadVertex> quads;
  struct Blended {
    float depth;
    int kind;  // 0 sprite, 1 particles, 2 label
    Behaviour* item;
  };
  std::vector<Blended> blended;
  std::vector<Camera*> cameras;
  RenderStats stats;
  // What the shade map holds: its projection, each mesh's first caster in the list, the
  // casters and the blur. A frame that would draw the very same is spared the whole pass.
  Mat4 shadowDrawnVP;
  std::vector<size_t> shadowDrawnOffsets;
  std::vector<Instance> shadowDrawn;
  float shadowDrawnBlur = -1;
  bool shadowDrawnValid = false;
  float shadeTexel = 0;  // world units per shade-map texel, this camera

  // The framebuffer the passes draw into: the multisampled one, if there is one.
  GLuint target() const { return drawSamples > 0 ? msaaFbo : sceneFbo ? sceneFbo : resolveFbo; }
  // A camera's rectangle of the picture, in the scene's pixels.
  Rect Scaled(Rect px) const {
    return {px.x * scale, px.y * scale, px.width * scale, px.height * scale};
  }

  bool Init(std::string& error, int wantSamples);
  void EnsureTargets(RenderWorld& world, int w, int h);
  void SyncMeshes();
  void SyncTextures(RenderWorld& world);
  void SyncLawn(RenderWorld& world);
  void Gather(RenderWorld& world, const Camera& cam, const Frustum* light);
  void Upload();
  void DrawInstances(size_t mesh, size_t first, size_t count, bool colorPass);
  bool FitShade(RenderWorld& world, const Camera& cam, Mat4& shadeVP);
  void ShadePass(RenderWorld& world, bool shadows, const Mat4& shadeVP);
  bool ShadeMapHolds(const Mat4& shadeVP, float blur);
  void DrawShade(const Mat4& shadeVP, float blur);
  void ColorPass(RenderWorld& world, const Camera& cam, bool shadows, const Mat4& shadeVP);
  void BindView(const Camera& cam);
  void SetLook(RenderWorld& world, const Camera& cam, bool shadows, const Mat4& shadeVP);
  void DrawColor();
  void UseMeshProgram(MeshKind kind, bool shade);
  void DrawSky(RenderWorld& world, const Camera& cam);
  bool LawnFillsView(RenderWorld& world, const Camera& cam) const;
  void PushQuad(const Vec3 p[4], float u0, float vBottom, float u1, float vTop, Color c,
                float mode);
  void SpriteQuad(RenderWorld& world, int sprite, Rect local, const Vec3 p[4], Color c);
  void FlushQuads(const Mat4& vp);
  void DrawBlended(RenderWorld& world, const Camera& cam);
  void DrawOverlay(RenderWorld& world);
  // Sizes the targets, uploads what changed, clears and lists the cameras to draw.
  void BeginFrame(RenderWorld& world, int w, int h);
  void Resolve();
};

// ---- setup ----

bool GlRenderer::Impl::Init(std::string& error, int wantSamples) {
  // Every variant a frame may ask for: lit and lawn without and with the shade map;
  // unlit, which takes no shadows, without.
  for (int kind = 0; kind < kMeshKinds; ++kind)
    for (int shade : {0, 1}) {
      if (kind == kUnlit && shade > 0) continue;
      std::string defines = "#define SHADE " + std::to_string(shade) + "\n";
      if (kind == kLawn) defines += "#define LAWN\n";
      if (kind == kUnlit) defines += "#define UNLIT\n";
      MeshProgram& p = meshPrograms[kind][shade];
      p.id = Link(gl::kMeshVertex, gl::kMeshFragment, error, defines.c_str());
      if (!p.id) return false;
      auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
      p.vp = at("uViewProjection");
      p.shadeVP = at("uShadeProjection");
      p.toSun = at("uToSun");
      p.sunColor = at("uSunColor");
      p.skyLight = at("uSkyLight");
      p.bounceLight = at("uBounceLight");
      p.shadeStrength = at("uShadeStrength");
      p.eye = at("uEye");
      p.eyeForward = at("uEyeForward");
      p.fadeMiddle = at("uFadeMiddle");
      p.shadeMap = at("uShadeMap");
      p.fade = at("uFade");
      p.fadeColor = at("uFadeColor");
      p.viewport = at("uViewport");
      p.vignette = at("uVignette");
      p.groundMap = at("uGroundMap");
      p.groundArea = at("uGroundArea");
      p.lawnMap = at("uLawnMap");
      p.lawnArea = at("uLawnArea");
      p.lawnAmount = at("uLawnAmount");
    }
  printProgram = Link(gl::kPrintVertex, gl::kPrintFragment, error);
  blurProgram = printProgram ? Link(gl::kBlurVertex, gl::kBlurFragment, error) : 0;
  quadProgram = blurProgram ? Link(gl::kQuadVertex, gl::kQuadFragment, error) : 0;
  skyProgram = quadProgram ? Link(gl::kSkyVertex, gl::kSkyFragment, error) : 0;
  if (!skyProgram) return false;
  uSkyHorizon = glGetUniformLocation(skyProgram, "uHorizon");
  uSkyTop = glGetUniformLocation(skyProgram, "uTop");
  uSkyViewport = glGetUniformLocation(skyProgram, "uViewport");
  uSkyVignette = glGetUniformLocation(skyProgram, "uVignette");
  uPrintVP = glGetUniformLocation(printProgram, "uShadeProjection");
  uPrintContact = glGetUniformLocation(printProgram, "uContactHeight");
  uBlurSource = glGetUniformLocation(blurProgram, "uSource");
  uBlurStep = glGetUniformLocation(blurProgram, "uStep");
  uQuadVP = glGetUniformLocation(quadProgram, "uViewProjection");
  uSprites = glGetUniformLocation(quadProgram, "uSprites");
  uFont = glGetUniformLocation(quadProgram, "uFont");

  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples = std::min(std::max(0, wantSamples), maxSamples);

  // The shade map and its twin: two channels (sun, contact), filtered when read.
  for (int i = 0; i < 2; ++i) {
    glGenTextures(1, &shadeMap[i]);
    glBindTexture(GL_TEXTURE_2D, shadeMap[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, kShadeMapWidth, kShadeMapHeight, 0, GL_RG,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &shadeFbo[i]);
    glBindFramebuffer(GL_FRAMEBUFFER, shadeFbo[i]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, shadeMap[i], 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error = "shade framebuffer incomplete";
      return false;
    }
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  glGenBuffers(1, &instanceBuffer);
  glGenVertexArrays(1, &quadVao);
  glGenBuffers(1, &quadBuffer);
  glGenBuffers(1, &quadIndices);
  glBindVertexArray(quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
  const GLsizei stride = sizeof(QuadVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(QuadVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(QuadVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(QuadVertex, mode)));
  glBindVertexArray(0);

  glGenVertexArrays(1, &emptyVao);
  for (GLuint* t : {&spriteTexture, &fontTexture, &groundTexture, &lawnTexture}) {
    glGenTextures(1, t);
    glBindTexture(GL_TEXTURE_2D, *t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // Until its first upload each map is one texel that changes nothing, so that a frame
  // before it samples something defined: the lawn map (still bound from the loop) no
  // patch, the ground map no shapes and the font no glyph.
  const uint8_t clear[4] = {0, 0, 0, 0}, middle = 128;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &middle);
  glBindTexture(GL_TEXTURE_2D, groundTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
  glBindTexture(GL_TEXTURE_2D, fontTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, clear);

  quads.reserve(4096);
  blended.reserve(256);
  cameras.reserve(4);
  staging.reserve(4096);
  planeMesh = MeshLibrary::Get().Find("Plane");
  boxMesh = MeshLibrary::Get().Find("Cube");
  return true;
}

void GlRenderer::Impl::EnsureTargets(RenderWorld& world, int w, int h) {
  const int wantSamples = std::min(samples, world.quality.msaa());
  const float wantScale = world.quality.renderScale();
  const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * wantScale))),
            sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * wantScale)));
  if (w == width && h == height && sw == sceneWidth && sh == sceneHeight &&
      wantSamples == drawSamples && resolveFbo)
    return;
  width = w;
  height = h;
  sceneWidth = sw;
  sceneHeight = sh;
  scale = static_cast<float>(sh) / static_cast<float>(h);
  drawSamples = wantSamples;
  for (GLuint* fbo : {&resolveFbo, &sceneFbo, &msaaFbo})
    if (*fbo) glDeleteFramebuffers(1, fbo), *fbo = 0;
  for (GLuint* rb : {&resolveDepth, &sceneDepth, &msaaColor, &msaaDepth})
    if (*rb) glDeleteRenderbuffers(1, rb), *rb = 0;
  for (GLuint* t : {&resolveColor, &sceneColor})
    if (*t) glDeleteTextures(1, t), *t = 0;
  // A colour texture and a depth buffer in a framebuffer of its own.
  auto single = [](int tw, int th, GLuint& fbo, GLuint& color, GLuint& depth) {
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, tw, th);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  };
  single(w, h, resolveFbo, resolveColor, resolveDepth);
  // A smaller scene without multisampling is drawn into a target of its size; with
  // multisampling, it is resolved into one (a multisampled blit keeps the size).
  if (sw != w || sh != h) single(sw, sh, sceneFbo, sceneColor, sceneDepth);
  if (drawSamples == 0) return;
  glGenRenderbuffers(1, &msaaColor);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, drawSamples, GL_RGBA8, sw, sh);
  glGenRenderbuffers(1, &msaaDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, drawSamples, GL_DEPTH_COMPONENT24, sw, sh);
  glGenFramebuffers(1, &msaaFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
}

// ---- uploads ----

void GlRenderer::Impl::SyncMeshes() {
  MeshLibrary& lib = MeshLibrary::Get();
  if (meshes.size() < static_cast<size_t>(lib.count())) {
    meshes.resize(static_cast<size_t>(lib.count()));
    colorBuckets.resize(meshes.size() * 3);
    shadowBuckets.resize(meshes.size());
    offsets.resize(meshes.size() * 3);
    order.reserve(meshes.size() * 3);
  }
  for (int id = 0; id < lib.count(); ++id) {
    MeshGpu& g = meshes[static_cast<size_t>(id)];
    if (g.version == lib.version(id)) continue;
    const Mesh& m = lib.mesh(id);
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vertices);
      glGenBuffers(1, &g.indices);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)),
                 m.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    for (GLuint a = 2; a <= 6; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(m.indices.size());
    g.triangles = m.triangleCount();
    g.version = lib.version(id);
    shadowDrawnValid = false;  // a caster's shape may have changed
  }
}

void GlRenderer::Impl::SyncTextures(RenderWorld& world) {
  // Sprites: a new atlas size or layout uploads everything; otherwise only the sprites
  // whose pixels changed.
  glActiveTexture(GL_TEXTURE0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, spriteTexture);
  if (spriteTextureSize != world.atlasSize() || spriteAtlasVersion != world.atlasVersion()) {
    spriteTextureSize = world.atlasSize();
    spriteAtlasVersion = world.atlasVersion();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, spriteTextureSize, spriteTextureSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // Clear it, so the gaps between sprites are transparent.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, spriteTexture, 0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    spriteVersions.assign(spriteVersions.size(), 0);
  }
  if (spriteVersions.size() < static_cast<size_t>(world.spriteCount()))
    spriteVersions.resize(static_cast<size_t>(world.spriteCount()), 0);
  for (int id = 0; id < world.spriteCount(); ++id) {
    const Sprite& s = world.sprite(id);
    if (spriteVersions[static_cast<size_t>(id)] == s.version || s.width == 0) continue;
    glTexSubImage2D(GL_TEXTURE_2D, 0, s.atlasX, s.atlasY, s.width, s.height, GL_RGBA,
                    GL_UNSIGNED_BYTE, s.rgba.data());
    spriteVersions[static_cast<size_t>(id)] = s.version;
  }

  const GroundMap& ground = world.groundMap();
  if (ground.version != groundVersion && ground.width > 0) {
    groundVersion = ground.version;
    glBindTexture(GL_TEXTURE_2D, groundTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ground.width, ground.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, ground.rgba.data());
  }

  Font& font = Font::Default();
  if (font.atlasPixels() && font.atlasVersion() != fontVersion) {
    fontVersion = font.atlasVersion();
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasSize(), font.atlasSize(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, font.atlasPixels());
  }
}

void GlRenderer::Impl::SyncLawn(RenderWorld& world) {
  Ground* lawn = world.ground();
  if (!lawn) return;
  Bounds area = lawn->bounds();
  float patch = std::max(lawn->patchSize, 0.01f);
  float key[5] = {area.center.x - area.extents.x, area.center.z - area.extents.z,
                  area.extents.x * 2, area.extents.z * 2, patch};
  if (std::memcmp(key, lawnBaked, sizeof key) == 0) return;
  std::memcpy(lawnBaked, key, sizeof key);
  // The patches' noise (0 to 1) over the lawn's box; the shader scales it by the amount.
  // Patches span several units, so a texel or two a unit, filtered, keeps their shape.
  float perUnit = std::min(kLawnTexelsPerUnit,
                           static_cast<float>(kLawnMapLimit) / std::max({key[2], key[3], 1.0f}));
  int w = std::max(2, static_cast<int>(std::ceil(key[2] * perUnit)));
  int h = std::max(2, static_cast<int>(std::ceil(key[3] * perUnit)));
  lawnPixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Vec2 at{key[0] + (static_cast<float>(x) + 0.5f) / perUnit,
              key[1] + (static_cast<float>(y) + 0.5f) / perUnit};
      // With white grass and an amount of 1 the lawn's colour is twice the noise.
      float n = LawnColor(Color::White(), patch, 1, at).r * 0.5f;
      lawnPixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          static_cast<uint8_t>(std::lround(Clamp01(n) * 255.0f));
    }
  glActiveTexture(GL_TEXTURE0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, lawnTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, lawnPixels.data());
  look.lawnArea[0] = key[0];
  look.lawnArea[1] = key[1];
  look.lawnArea[2] = static_cast<float>(w) / perUnit;
  look.lawnArea[3] = static_cast<float>(h) / perUnit;
}

// ---- gather ----

void GlRenderer::Impl::Gather(RenderWorld& world, const Camera& cam, const Frustum* light) {
  for (auto& b : colorBuckets) b.clear();
  for (auto& b : shadowBuckets) b.clear();
  lawns.clear();
  const MeshLibrary& lib = MeshLibrary::Get();
  Frustum view(cam.viewProjection());
  Vec3 eye = cam.transform()->position(), ahead = cam.transform()->forward();
  // Pixels a world unit covers: the same everywhere in an orthographic view, falling
  // with depth in a perspective one.
  Rect px = Scaled(cam.pixelRect());
  float perUnit = cam.orthographic ? px.height / (2 * std::max(cam.orthographicSize, 1e-3f))
                                   : px.height / (2 * std::tan(cam.fieldOfView * 0.5f * kDeg2Rad));
  for (Renderer* r : world.renderers()) {
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr || !mr->isDrawn() || mr->mesh() >= static_cast<int>(meshes.size())) continue;
    Bounds box = mr->bounds();
    bool inView = view.Meets(box);
    // Ground takes shadows and casts none; what stands on it casts.
    const bool flat = box.center.y + box.extents.y < kFlatHeight;
    bool casts = light && mr->castShadows && !flat && light->Meets(box);
    if (!inView && !casts) continue;
    Placed placed;
    Instance& inst = placed.inst;
    auto* lawn = dynamic_cast<Ground*>(mr);
    Rows(lawn ? lawn->planeMatrix() : mr->transform()->localToWorldMatrix(), inst.row);
    SetColor(inst.color, mr->color());
    inst.flags[0] = 0;
    inst.flags[1] = mr->receiveShadows && flat ? 255 : 0;
    inst.flags[2] = !flat && box.center.y - box.extents.y < kFootHeight ? 255 : 0;
    inst.flags[3] = static_cast<uint8_t>(std::lround(Clamp01(mr->fade) * 255.0f));
    if (lawn) {
      if (inView) lawns.push_back(inst);
      continue;
    }
    placed.depth = Vec3::Dot(box.center - eye, ahead);
    float across = 2 * std::max({box.extents.x, box.extents.y, box.extents.z});
    float pixels =
        across * (cam.orthographic ? perUnit : perUnit / std::max(placed.depth, cam.nearClipPlane));
    int mesh = mr->mesh();
    if (inView) {
      size_t kind = mr->sharedMaterial().unlit ? 1 : inst.flags[1] ? 2 : 0;
      colorBuckets[static_cast<size_t>(lib.ForSize(mesh, pixels)) * 3 + kind].push_back(placed);
    }
    if (!casts || pixels < kLeastCasterPixels) continue;
    if (pixels < kBoxPrintPixels && boxMesh >= 0) {
      // Printed as the unit cube stretched over the mesh's box.
      const Mesh& shape = lib.mesh(mesh);
      Vec3 size = shape.boundsMax - shape.boundsMin,
           centre = (shape.boundsMax + shape.boundsMin) * 0.5f;
      Mat4 cube = Mat4::Translate(centre) * Mat4::Scale(size);
      Instance printed = inst;
      Rows(mr->transform()->localToWorldMatrix() * cube, printed.row);
      shadowBuckets[static_cast<size_t>(boxMesh)].push_back(printed);
      continue;
    }
    shadowBuckets[static_cast<size_t>(lib.ForSize(mesh, pixels / kCoarseShadowFactor))].push_back(
        inst);
  }
}

// ---- instanced draws ----

void GlRenderer::Impl::Upload() {
  if (staging.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  // Orphan the old storage, so the driver need not wait for the last pass's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging.size() * sizeof(Instance)), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(staging.size() * sizeof(Instance)),
                  staging.data());
}

void GlRenderer::Impl::DrawInstances(size_t mesh, size_t first, size_t count, bool colorPass) {
  const MeshGpu& g = meshes[mesh];
  glBindVertexArray(g.vao);
  const GLsizei stride = sizeof(Instance);
  size_t base = first * sizeof(Instance);
  for (GLuint r = 0; r < 3; ++r)
    glVertexAttribPointer(2 + r, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + r * 16));
  glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(base + offsetof(Instance, color)));
  glVertexAttribPointer(6, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(base + offsetof(Instance, flags)));
  auto n = static_cast<GLsizei>(count);
  glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, n);
  ++stats.drawCalls;
  if (colorPass) {
    stats.instances += n;
    stats.triangles += g.triangles * n;
  } else {
    stats.shadowCasters += n;
  }
}

// ---- shade pass ----

// The shade map covers the ground the camera sees (to the shadow distance), in a
// rectangle whose rows run the way the camera looks, so the (portrait) view's footprint
// fills it. shadeVP lays every point down along the sun's rays onto the ground and then
// into that rectangle: a caster's print is its shadow, and a point on the ground finds
// its own shade at its place.
bool GlRenderer::Impl::FitShade(RenderWorld& world, const Camera& cam, Mat4& shadeVP) {
  Light* sun = world.sun();
  if (!world.shadows || !sun || sun->shadows == LightShadows::None) return false;
  Vec3 dir = sun->direction().Normalized();
  // A sun at or below the horizon lays shadows out to infinity.
  if (dir.y > -0.05f) return false;
  Vec3 ahead = cam.transform()->forward();
  Vec2 v{ahead.x, ahead.z};
  if (v.SqrLength() < 1e-6f) {
    Vec3 up = cam.transform()->up();
    v = {up.x, up.z};
  }
  if (v.SqrLength() < 1e-6f) v = {0, 1};
  v = v.Normalized();
  const Vec2 u{v.y, -v.x};

  // Each corner ray of the view where it meets the ground, kept within the shadow
  // distance.
  Rect px = cam.pixelRect();
  Vec2 corners[4] = {{px.x, px.y},
                     {px.x + px.width, px.y},
                     {px.x, px.y + px.height},
                     {px.x + px.width, px.y + px.height}};
  float nearZ = cam.nearClipPlane;
  float farZ = std::min(cam.farClipPlane, nearZ + world.shadowDistance);
  float loU = 1e30f, hiU = -1e30f, loV = 1e30f, hiV = -1e30f;
  for (Vec2 c : corners) {
    Vec3 a = cam.ScreenToWorldPoint({c.x, c.y, 0});
    Vec3 b = cam.ScreenToWorldPoint({c.x, c.y, 1}) - a;  // the ray moves this much per depth
    float z = farZ;
    if (b.y < -1e-4f) z = Clamp(-a.y / b.y, nearZ, farZ);
    Vec3 hit = a + b * z;
    float pu = hit.x * u.x + hit.z * u.y, pv = hit.x * v.x + hit.z * v.y;
    loU = std::min(loU, pu);
    hiU = std::max(hiU, pu);
    loV = std::min(loV, pv);
    hiV = std::max(hiV, pv);
  }
  // Snap the rectangle to whole texels, so the shadows do not crawl as the camera glides.
  float texelU = (hiU - loU) / static_cast<float>(kShadeMapWidth - 4),
        texelV = (hiV - loV) / static_cast<float>(kShadeMapHeight - 4);
  if (!(texelU > 0) || !(texelV > 0)) return false;
  shadeTexel = std::max(texelU, texelV);
  // Two texels of border on every side stay clear.
  loU = (std::floor(loU / texelU) - 2) * texelU;
  loV = (std::floor(loV / texelV) - 2) * texelV;
  float sideU = texelU * kShadeMapWidth, sideV = texelV * kShadeMapHeight;

  // Along the sun from height y the ground is reached at x + kx y, z + kz y.
  const float kx = -dir.x / dir.y, kz = -dir.z / dir.y;
  const float su = 2 / sideU, sv = 2 / sideV, sy = 2 / (kShadeCeiling - kShadeFloor);
  Mat4 m;
  m.m[0][0] = u.x * su;
  m.m[1][0] = (u.x * kx + u.y * kz) * su;
  m.m[2][0] = u.y * su;
  m.m[3][0] = -loU * su - 1;
  m.m[0][1] = v.x * sv;
  m.m[1][1] = (v.x * kx + v.y * kz) * sv;
  m.m[2][1] = v.y * sv;
  m.m[3][1] = -loV * sv - 1;
  m.m[0][2] = 0;
  m.m[1][2] = sy;
  m.m[2][2] = 0;
  m.m[3][2] = -kShadeFloor * sy - 1;
  shadeVP = m;
  return true;
}

// The shade map for this camera's casters (Gather's buckets), unless it holds them already.
void GlRenderer::Impl::ShadePass(RenderWorld& world, bool shadows, const Mat4& shadeVP) {
  if (!shadows) return;
  Light* sun = world.sun();
  // The blur's tap distance in texels: the softness in world units over the map's texel,
  // wider for a soft sun; none at the lowest rung of the shadow filter.
  float blur = 0;
  if (world.quality.shadowFilter() > 0 && shadeTexel > 0) {
    float soft = world.shadowSoftness * (sun && sun->shadows == LightShadows::Soft ? 1.2f : 1);
    blur = Clamp(soft / shadeTexel / 2.4f, 0.5f, 4.0f);
  }
  if (ShadeMapHolds(shadeVP, blur)) {
    // Nothing that casts has moved, nor has the sun or the view: the map stands, and its
    // casters count as drawn, so the frame's figures do not flicker.
    stats.shadowCasters += static_cast<int>(staging.size());
    return;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // a print is the same from either side
  glBindFramebuffer(GL_FRAMEBUFFER, shadeFbo[0]);
  glViewport(0, 0, kShadeMapWidth, kShadeMapHeight);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(2, 2, kShadeMapWidth - 4, kShadeMapHeight - 4);
  glEnable(GL_BLEND);
  glBlendEquation(GL_MAX);
  glUseProgram(printProgram);
  glUniformMatrix4fv(uPrintVP, 1, GL_FALSE, &shadeVP.m[0][0]);
  glUniform1f(uPrintContact, world.contactHeight);
  DrawShade(shadeVP, blur);
  glBlendEquation(GL_FUNC_ADD);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  if (blur > 0) {
    // Across into the twin, then up back into the map.
    glUseProgram(blurProgram);
    glUniform1i(uBlurSource, 5);
    glActiveTexture(GL_TEXTURE5);
    glBindVertexArray(emptyVao);
    const float step[2][2] = {{blur / kShadeMapWidth, 0}, {0, blur / kShadeMapHeight}};
    for (int pass = 0; pass < 2; ++pass) {
      glBindFramebuffer(GL_FRAMEBUFFER, shadeFbo[1 - pass]);
      glBindTexture(GL_TEXTURE_2D, shadeMap[pass]);
      glUniform2f(uBlurStep, step[pass][0], step[pass][1]);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats.drawCalls;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
  }
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

// Lists this camera's casters (in staging, each mesh's from offsets) and says whether
// the shade map already holds exactly them under the same projection and blur.
bool GlRenderer::Impl::ShadeMapHolds(const Mat4& shadeVP, float blur) {
  staging.clear();
  for (size_t m = 0; m < shadowBuckets.size(); ++m) {
    offsets[m] = staging.size();
    staging.insert(staging.end(), shadowBuckets[m].begin(), shadowBuckets[m].end());
  }
  return shadowDrawnValid && shadowDrawnBlur == blur &&
         std::memcmp(&shadowDrawnVP, &shadeVP, sizeof shadeVP) == 0 &&
         shadowDrawnOffsets.size() == shadowBuckets.size() &&
         std::equal(shadowDrawnOffsets.begin(), shadowDrawnOffsets.end(), offsets.begin()) &&
         shadowDrawn.size() == staging.size() &&
         (staging.empty() ||  // no casters: the lists' data may be null, which memcmp refuses
          std::memcmp(shadowDrawn.data(), staging.data(), staging.size() * sizeof(Instance)) == 0);
}

// Draws the casters ShadeMapHolds listed, and remembers them, the projection and blur.
void GlRenderer::Impl::DrawShade(const Mat4& shadeVP, float blur) {
  shadowDrawnVP = shadeVP;
  shadowDrawnBlur = blur;
  shadowDrawn.assign(staging.begin(), staging.end());
  shadowDrawnOffsets.assign(offsets.begin(),
                            offsets.begin() + static_cast<std::ptrdiff_t>(shadowBuckets.size()));
  shadowDrawnValid = true;
  Upload();
  for (size_t m = 0; m < shadowBuckets.size(); ++m)
    if (!shadowBuckets[m].empty()) DrawInstances(m, offsets[m], shadowBuckets[m].size(), false);
  glBindVertexArray(0);
}

// ---- colour pass ----

void GlRenderer::Impl::ColorPass(RenderWorld& world, const Camera& cam, bool shadows,
                                 const Mat4& shadeVP) {
  BindView(cam);
  SetLook(world, cam, shadows, shadeVP);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, shadeMap[0]);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, groundTexture);
  glActiveTexture(GL_TEXTURE4);
  glBindTexture(GL_TEXTURE_2D, lawnTexture);
  DrawColor();
}

// The camera's rectangle of the target, cleared. The scissor keeps the clear, which
// ignores the viewport, to that rectangle; a camera that does not clear its colour draws
// over the ones before it.
void GlRenderer::Impl::BindView(const Camera& cam) {
  Rect px = Scaled(cam.pixelRect());
  glBindFramebuffer(GL_FRAMEBUFFER, target());
  GLint x = static_cast<GLint>(std::lround(px.x)), y = static_cast<GLint>(std::lround(px.y));
  GLsizei w = static_cast<GLsizei>(std::lround(px.width)),
          h = static_cast<GLsizei>(std::lround(px.height));
  glViewport(x, y, w, h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  Color sky = cam.backgroundColor;
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear((cam.clearColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::Impl::SetLook(RenderWorld& world, const Camera& cam, bool shadows,
                               const Mat4& shadeVP) {
  Rect px = cam.pixelRect();
  Light* sun = world.sun();
  look.vp = cam.viewProjection();
  look.shadeVP = shadeVP;
  look.toSun = sun ? -sun->direction().Normalized() : Vec3::Up();
  look.sun = sun ? sun->color * sun->intensity : Color::Black();
  look.sky = world.skyLight;
  look.bounce = world.bounceLight;
  look.shade = shadows ? 1 : 0;
  look.shadeStrength = {sun ? sun->shadowStrength : 0.0f, shadows ? world.contactShadow : 0.0f,
                        world.topLight};
  const GroundMap& ground = world.groundMap();
  float unitsX = static_cast<float>(ground.width) / ground.texelsPerUnit,
        unitsZ = static_cast<float>(ground.height) / ground.texelsPerUnit;
  look.groundArea[0] = ground.origin.x;
  look.groundArea[1] = ground.origin.y;
  look.groundArea[2] = 1 / std::max(unitsX, 1e-3f);
  look.groundArea[3] = 1 / std::max(unitsZ, 1e-3f);
  Ground* lawn = world.ground();
  look.lawnAmount = lawn ? lawn->patchAmount : 0.0f;
  // Depth is measured from the ground point in the middle of the view, so the fade
  // starts where the player stands whatever the camera's distance.
  look.eye = cam.transform()->position();
  look.forward = cam.transform()->forward();
  Ray middle = cam.ScreenPointToRay({px.x + px.width * 0.5f, px.y + px.height * 0.5f});
  look.middle = 0;
  if (middle.direction.y < -1e-3f) {
    Vec3 hit = middle.GetPoint(-middle.origin.y / middle.direction.y);
    look.middle = Vec3::Dot(hit - look.eye, look.forward);
  }
  look.fade = {world.fadeStart, std::max(world.fadeEnd, world.fadeStart + 0.01f), world.fadeAmount};
  look.fadeColor = world.fadeColor;
  Rect drawn = Scaled(px);
  look.viewport[0] = drawn.x;
  look.viewport[1] = drawn.y;
  look.viewport[2] = 1 / std::max(drawn.width, 1.0f);
  look.viewport[3] = 1 / std::max(drawn.height, 1.0f);
  look.vignette = world.vignette;
}

void GlRenderer::Impl::DrawColor() {
  // Nearest first, in each bucket and across buckets (by their nearest), and the lawn
  // last: the depth test then skips shading whatever lies behind something drawn.
  order.clear();
  auto nearer = [](const Placed& a, const Placed& b) { return a.depth < b.depth; };
  for (size_t i = 0; i < colorBuckets.size(); ++i) {
    if (colorBuckets[i].empty()) continue;
    std::sort(colorBuckets[i].begin(), colorBuckets[i].end(), nearer);
    order.push_back(i);
  }
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return colorBuckets[a].front().depth < colorBuckets[b].front().depth;
  });
  staging.clear();
  for (size_t i : order) {
    offsets[i] = staging.size();
    for (const Placed& p : colorBuckets[i]) staging.push_back(p.inst);
  }
  size_t lawnsAt = staging.size();
  staging.insert(staging.end(), lawns.begin(), lawns.end());
  Upload();
  size_t current = 3;
  for (size_t i : order) {
    size_t kind = i % 3;
    if (kind != current) UseMeshProgram(kind == 1 ? kUnlit : kLit, kind == 2 && look.shade);
    current = kind;
    DrawInstances(i / 3, offsets[i], colorBuckets[i].size(), true);
  }
  if (!lawns.empty() && planeMesh >= 0) {
    UseMeshProgram(kLawn, look.shade);
    DrawInstances(static_cast<size_t>(planeMesh), lawnsAt, lawns.size(), true);
  }
  glBindVertexArray(0);
}

void GlRenderer::Impl::UseMeshProgram(MeshKind kind, bool shade) {
  const MeshProgram& p = meshPrograms[kind][shade ? 1 : 0];
  glUseProgram(p.id);
  glUniformMatrix4fv(p.vp, 1, GL_FALSE, &look.vp.m[0][0]);
  if (kind == kUnlit) return;
  glUniformMatrix4fv(p.shadeVP, 1, GL_FALSE, &look.shadeVP.m[0][0]);
  glUniform3f(p.toSun, look.toSun.x, look.toSun.y, look.toSun.z);
  glUniform3f(p.sunColor, look.sun.r, look.sun.g, look.sun.b);
  glUniform3f(p.skyLight, look.sky.r, look.sky.g, look.sky.b);
  glUniform3f(p.bounceLight, look.bounce.r, look.bounce.g, look.bounce.b);
  glUniform3f(p.shadeStrength, look.shadeStrength.x, look.shadeStrength.y, look.shadeStrength.z);
  glUniform3f(p.eye, look.eye.x, look.eye.y, look.eye.z);
  glUniform3f(p.eyeForward, look.forward.x, look.forward.y, look.forward.z);
  glUniform1f(p.fadeMiddle, look.middle);
  glUniform1i(p.shadeMap, 2);
  glUniform3f(p.fade, look.fade.x, look.fade.y, look.fade.z);
  glUniform3f(p.fadeColor, look.fadeColor.r, look.fadeColor.g, look.fadeColor.b);
  glUniform4fv(p.viewport, 1, look.viewport);
  glUniform1f(p.vignette, look.vignette);
  if (kind != kLawn) return;
  glUniform1i(p.groundMap, 3);
  glUniform4fv(p.groundArea, 1, look.groundArea);
  glUniform1i(p.lawnMap, 4);
  // The shader takes 1 / width and 1 / depth.
  const float lawnArea[4] = {look.lawnArea[0], look.lawnArea[1],
                             1 / std::max(look.lawnArea[2], 1e-3f),
                             1 / std::max(look.lawnArea[3], 1e-3f)};
  glUniform4fv(p.lawnArea, 1, lawnArea);
  glUniform1f(p.lawnAmount, look.lawnAmount);
}

// ---- sky ----

// The sky last among the opaque: only pixels still at the far plane are shaded. A camera
// that keeps the colour beneath it has no sky of its own.
void GlRenderer::Impl::DrawSky(RenderWorld& world, const Camera& cam) {
  if (!cam.clearColor || LawnFillsView(world, cam)) return;
  Rect px = Scaled(cam.pixelRect());
  Color sky = cam.backgroundColor;
  glUseProgram(skyProgram);
  glUniform3f(uSkyHorizon, sky.r, sky.g, sky.b);
  glUniform3f(uSkyTop, world.skyTop.r, world.skyTop.g, world.skyTop.b);
  glUniform4f(uSkyViewport, px.x, px.y, 1 / std::max(px.width, 1.0f),
              1 / std::max(px.height, 1.0f));
  glUniform1f(uSkyVignette, world.vignette);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  ++stats.drawCalls;
  glDepthMask(GL_TRUE);
}

bool GlRenderer::Impl::LawnFillsView(RenderWorld& world, const Camera& cam) const {
  Ground* lawn = world.ground();
  if (!lawn || !lawn->isDrawn()) return false;
  Rect px = cam.pixelRect();
  Vec3 eye = cam.transform()->position(), ahead = cam.transform()->forward();
  float level = lawn->transform()->position().y;
  // The lawn is a rectangle and the view's footprint on it a convex quad: if its four
  // corners lie on the lawn, so does all of it.
  for (Vec2 c : {Vec2{px.x, px.y}, Vec2{px.x + px.width, px.y}, Vec2{px.x, px.y + px.height},
                 Vec2{px.x + px.width, px.y + px.height}}) {
    Ray ray = cam.ScreenPointToRay(c);
    if (ray.direction.y > -1e-3f) return false;
    Vec3 hit = ray.GetPoint((level - ray.origin.y) / ray.direction.y);
    if (Vec3::Dot(hit - eye, ahead) > cam.farClipPlane) return false;
    Vec3 local = lawn->transform()->InverseTransformPoint(hit);
    if (std::fabs(local.x) > lawn->size.x * 0.5f || std::fabs(local.z) > lawn->size.y * 0.5f)
      return false;
  }
  return true;
}

// ---- quads ----

void GlRenderer::Impl::PushQuad(const Vec3 p[4], float u0, float vBottom, float u1, float vTop,
                                Color c, float mode) {
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {vBottom, vBottom, vTop, vTop};
  for (int i = 0; i < 4; ++i) {
    QuadVertex v;
    v.position[0] = p[i].x;
    v.position[1] = p[i].y;
    v.position[2] = p[i].z;
    v.uv[0] = us[i];
    v.uv[1] = vs[i];
    SetColor(v.color, c);
    v.mode = mode;
    quads.push_back(v);
  }
}

// A sprite's part `local` (0..1, y up) in atlas coordinates. Sprite rows run top to
// bottom from atlasY, so the quad's bottom edge samples the higher atlas row.
void GlRenderer::Impl::SpriteQuad(RenderWorld& world, int sprite, Rect local, const Vec3 p[4],
                                  Color c) {
  // An unknown id or a sprite without pixels adds no quad.
  if (sprite < 0 || sprite >= world.spriteCount()) return;
  const Sprite& s = world.sprite(sprite);
  if (s.width == 0) return;
  float inv = 1.0f / static_cast<float>(world.atlasSize());
  float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  float x = static_cast<float>(s.atlasX), y = static_cast<float>(s.atlasY);
  // For a sprite 50 high at atlasY 100, the whole sprite runs from row 150 at its bottom to 100 at
  // its top; local y 0.25 with height 0.5 runs from 137.5 to 112.5.
  PushQuad(p, (x + w * local.x) * inv, (y + h * (1 - local.y)) * inv,
           (x + w * (local.x + local.width)) * inv, (y + h * (1 - local.y - local.height)) * inv, c,
           0);
}

// Uploads the collected quads, draws them in one call and empties the list. The caller sets
// blending, depth and culling, and syncs the textures first.
void GlRenderer::Impl::FlushQuads(const Mat4& vp) {
  if (quads.empty()) return;
  size_t count = quads.size() / 4;
  glBindVertexArray(quadVao);
  // The index pattern never changes, so the buffer is rewritten only to grow, and then at least
  // doubles: with room for 10 quads, a need for 12 makes room for 20.
  if (count > quadIndexCapacity) {
    quadIndexCapacity = std::max(count, quadIndexCapacity * 2);
    std::vector<uint32_t> idx(quadIndexCapacity * 6);
    for (uint32_t q = 0; q < quadIndexCapacity; ++q) {
      const uint32_t b = q * 4, o = q * 6;
      idx[o] = b;
      // Corners 0-2-1 and 0-3-2 wind clockwise, like the meshes. Quad 1 gets 4, 6, 5 and 4, 7, 6.
      idx[o + 1] = b + 2;
      idx[o + 2] = b + 1;
      idx[o + 3] = b;
      idx[o + 4] = b + 3;
      idx[o + 5] = b + 2;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(QuadVertex)),
               quads.data(), GL_STREAM_DRAW);
  glUseProgram(quadProgram);
  glUniformMatrix4fv(uQuadVP, 1, GL_FALSE, &vp.m[0][0]);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, spriteTexture);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, fontTexture);
  glUniform1i(uSprites, 0);
  glUniform1i(uFont, 1);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT, nullptr);
  ++stats.drawCalls;
  glBindVertexArray(0);
  quads.clear();
}

// ---- blended pass ----

void GlRenderer::Impl::DrawBlended(RenderWorld& world, const Camera& cam) {
  Mat4 view = cam.worldToCameraMatrix();
  Frustum frustum(cam.viewProjection());
  blended.clear();
  auto depthOf = [&](Vec3 p) { return view.MultiplyPoint(p).z; };
  for (Renderer* r : world.renderers()) {
    auto* sr = dynamic_cast<SpriteRenderer*>(r);
    if (sr && sr->isDrawn() && frustum.Meets(sr->bounds()))
      blended.push_back({depthOf(sr->transform()->position()), 0, sr});
  }
  for (ParticleSystem* p : world.particleSystems())
    if (p->particleCount() > 0 && p->gameObject()->activeInHierarchy())
      blended.push_back({depthOf(p->transform()->position()), 1, p});
  for (TextLabel* l : world.labels())
    if (l->isActiveAndEnabled() && !l->text.empty())
      blended.push_back({depthOf(l->transform()->position()), 2, l});
  if (blended.empty()) return;
  std::sort(blended.begin(), blended.end(),
            [](const Blended& a, const Blended& b) { return a.depth > b.depth; });

  Quat camRot = cam.transform()->rotation();
  Vec3 right = camRot * Vec3::Right(), up = camRot * Vec3::Up(), forward = camRot * Vec3::Forward();
  for (const Blended& b : blended) {
    if (b.kind == 0) {
      auto* sr = static_cast<SpriteRenderer*>(b.item);
      Vec3 c = sr->transform()->position();
      Vec3 rx, ry;
      if (sr->billboard) {
        Vec3 s = sr->transform()->lossyScale();
        rx = right * (sr->size.x * 0.5f * s.x);
        ry = up * (sr->size.y * 0.5f * s.y);
      } else {
        const Mat4& m = sr->transform()->localToWorldMatrix();
        rx = m.MultiplyVector({sr->size.x * 0.5f, 0, 0});
        ry = m.MultiplyVector({0, sr->size.y * 0.5f, 0});
      }
      Vec3 p[4] = {c - rx - ry, c + rx - ry, c + rx + ry, c - rx + ry};
      Color tint = sr->tint;
      Color mat = sr->color();
      SpriteQuad(world, sr->sprite, {0, 0, 1, 1}, p,
                 {tint.r * mat.r, tint.g * mat.g, tint.b * mat.b, tint.a * mat.a});
    } else if (b.kind == 1) {
      auto* ps = static_cast<ParticleSystem*>(b.item);
      int sprite = world.FindSprite(ps->settings.sprite);
      if (sprite < 0) sprite = world.FindSprite("particle");
      // A particle's size is its height; its width follows the sprite's shape.
      const Sprite& shape = world.sprite(sprite);
      float aspect =
          shape.height > 0 ? static_cast<float>(shape.width) / static_cast<float>(shape.height) : 1;
      for (const Particle& pt : ps->particles()) {
        float half = ps->SizeAt(pt) * 0.5f;
        float a = pt.rotation * kDeg2Rad, cs = std::cos(a) * half, sn = std::sin(a) * half;
        Vec3 rx = (right * cs + up * sn) * aspect, ry = up * cs - right * sn;
        // Drawn half a size nearer the camera: a puff on the ground is not cut off by
        // it, and (looking straight along the view) it stays where it is on screen.
        Vec3 c = pt.position - forward * half;
        Vec3 p[4] = {c - rx - ry, c + rx - ry, c + rx + ry, c - rx + ry};
        SpriteQuad(world, sprite, {0, 0, 1, 1}, p, ps->ColorAt(pt));
      }
    } else {
      auto* l = static_cast<TextLabel*>(b.item);
      const TextLayout& layout = l->layout();
      Vec3 origin = l->transform()->position();
      Vec3 s = l->transform()->lossyScale();
      Vec3 ax = (l->faceCamera ? right : l->transform()->right()) * s.x;
      Vec3 ay = (l->faceCamera ? up : l->transform()->up()) * s.y;
      for (const TextQuad& q : layout.quads) {
        Vec3 p[4] = {origin + ax * q.rect.x + ay * q.rect.y,
                     origin + ax * (q.rect.x + q.rect.width) + ay * q.rect.y,
                     origin + ax * (q.rect.x + q.rect.width) + ay * (q.rect.y + q.rect.height),
                     origin + ax * q.rect.x + ay * (q.rect.y + q.rect.height)};
        if (q.inlineSprite >= 0)
          SpriteQuad(world, world.InlineSprite(q.inlineSprite), q.uv, p, {1, 1, 1, q.color.a});
        else
          PushQuad(p, q.uv.x, q.uv.y + q.uv.height, q.uv.x + q.uv.width, q.uv.y, q.color,
                   GlyphMode(q.edge));
      }
    }
  }
  // Glyphs baked by this frame's layouts must reach the texture before the draw.
  SyncTextures(world);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  FlushQuads(cam.viewProjection());
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// ---- overlay ----

void GlRenderer::Impl::DrawOverlay(RenderWorld& world) {
  // Over the resolved picture, at its full size. (The passes' uploads may also have bound
  // another framebuffer: a new sprite atlas is cleared through one of its own.)
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
  const auto& list = world.overlay.quads();
  if (list.empty()) return;
  for (const OverlayQuad& q : list) {
    Vec3 p[4];
    for (int i = 0; i < 4; ++i) p[i] = {q.corner[i].x, q.corner[i].y, 0};
    if (q.sprite == OverlayQuad::kGlyphSprite)
      PushQuad(p, q.uv.x, q.uv.y + q.uv.height, q.uv.x + q.uv.width, q.uv.y, q.color,
               GlyphMode(q.edge));
    else
      SpriteQuad(world, q.sprite, q.uv, p, q.color);
  }
  SyncTextures(world);
  Mat4 pixels;
  pixels.m[0][0] = 2.0f / static_cast<float>(width);
  pixels.m[1][1] = 2.0f / static_cast<float>(height);
  pixels.m[3][0] = -1;
  pixels.m[3][1] = -1;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  FlushQuads(pixels);
  glDisable(GL_BLEND);
}

// ---- the frame ----

void GlRenderer::Impl::BeginFrame(RenderWorld& world, int w, int h) {
  world.SetScreenSize(w, h);
  EnsureTargets(world, w, h);
  SyncMeshes();
  SyncTextures(world);
  stats = {};

  glBindFramebuffer(GL_FRAMEBUFFER, target());
  glViewport(0, 0, sceneWidth, sceneHeight);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0.1f, 0.1f, 0.12f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  cameras.clear();
  for (Camera* c : world.cameras())
    if (c->isActiveAndEnabled()) cameras.push_back(c);
  // By depth, keeping registration order among equals (an insertion sort: a few
  // cameras, and unlike std::stable_sort it never allocates).
  for (size_t i = 1; i < cameras.size(); ++i)
    for (size_t j = i; j > 0 && cameras[j]->depth < cameras[j - 1]->depth; --j)
      std::swap(cameras[j], cameras[j - 1]);

  SyncLawn(world);
}

void GlRenderer::Impl::Resolve() {
  const int sw = sceneWidth, sh = sceneHeight;
  if (drawSamples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo ? sceneFbo : resolveFbo);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  if (sceneFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {
// What the shadow and the colour passes share: back faces culled, and the depth test
// letting equal depths through, for the sky drawn at the far plane.
void SetOpaqueState() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Primitives wind clockwise seen from outside (left-handed space), and the view
  // keeps that handedness on screen.
  glFrontFace(GL_CW);
}
}  // namespace

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete; unique_ptr cannot destroy an incomplete type.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(std::string& error, int msaaSamples) {
  return impl_->Init(error, msaaSamples);
}
int GlRenderer::samples() const { return impl_->drawSamples; }

void GlRenderer::Render(Engine& engine, int width, int height) {
  Impl& m = *impl_;
  RenderWorld& world = engine.render;
  m.BeginFrame(world, width, height);
  for (Camera* cam : m.cameras) {
    Mat4 shadeVP;
    const bool shadows = m.FitShade(world, *cam, shadeVP);
    const Frustum shadeFrustum(shadeVP);
    m.Gather(world, *cam, shadows ? &shadeFrustum : nullptr);
    m.ShadePass(world, shadows, shadeVP);
    SetOpaqueState();
    m.ColorPass(world, *cam, shadows, shadeVP);
    m.DrawSky(world, *cam);
    m.DrawBlended(world, *cam);
    glDisable(GL_SCISSOR_TEST);  // the next camera sets its own, and the overlay has none
  }
  m.Resolve();
  m.DrawOverlay(world);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  world.stats = m.stats;
}

// ---- showing and reading back ----

void GlRenderer::Present() {
  Impl& m = *impl_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolveFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the last rendered image as RGBA, four bytes per pixel. It reads the resolve target and
// not the window, so it does not depend on Present.
void GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  Impl& m = *impl_;
  width = m.width;
  height = m.height;
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolveFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL reads bottom row first; image files start at the top.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from both ends towards the middle: with height 5, rows 0 and 4 and rows 1 and 3
  // trade places, and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = &rgba[static_cast<size_t>(y) * row];
    uint8_t* b = &rgba[static_cast<size_t>(height - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

}  // namespace hl
