// The GL renderer. A frame, for each enabled camera in depth order:
//   1. gather mesh instances per mesh (culled to the camera) and shadow casters;
//   2. shadow pass: casters into the sun's depth map, fitted to what the camera sees;
//   3. colour pass: one instanced draw per mesh, lit by the sun and the hemisphere
//      ambient, fading with depth, under a vignette; the lawn is one of these instances;
//   4. the sky's gradient, behind it all, where no ground covered the view;
//   5. blended pass: sprites, particles and world text, far to near, in one draw.
// Then the screen overlay in one draw, and the multisampled target is resolved.
// Every list is kept between frames, so a steady frame allocates nothing.
#include "backend/gl/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backend/gl/gl_shaders.h"
#include "platform/engine.h"
#include "platform/render/mesh.h"
#include "platform/render/render.h"
#include "platform/render/text.h"

namespace hl {
namespace {

// The quad shader's mode for a glyph cut at `edge` of the distance field (gl_shaders.h).
float GlyphMode(float edge) { return 1.5f - edge; }

struct Instance {
  float row[12];
  uint8_t color[4];
  uint8_t flags[4];  // unlit, receives shadows, the lawn
};

struct QuadVertex {
  float position[3];
  float uv[2];
  uint8_t color[4];
  float mode;
};

struct MeshGpu {
  GLuint vao = 0, vertices = 0, indices = 0;
  GLsizei indexCount = 0;
  int triangles = 0;
  uint64_t version = 0;
};

// Where things stand: shadows are fitted to this band of heights, where the camera's
// view of the ground lies, instead of to the camera's whole (mostly empty) depth.
constexpr float kShadowFloor = -2, kShadowCeiling = 24;
// Casters this far beyond the fitted box towards the sun still cast into it.
constexpr float kShadowCasterReach = 60;
constexpr int kShadowMapSize = 2048;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

void SetColor(uint8_t out[4], Color c) {
  out[0] = Byte(c.r);
  out[1] = Byte(c.g);
  out[2] = Byte(c.b);
  out[3] = Byte(c.a);
}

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

GLuint Link(const char* vs, const char* fs, std::string& error) {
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

void Rows(const Mat4& m, float out[12]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = m.m[c][r];
}

}  // namespace

struct GlRenderer::Impl {
  // Programs and their uniforms.
  GLuint meshProgram = 0, depthProgram = 0, quadProgram = 0, skyProgram = 0;
  GLint uMeshVP = -1, uMeshLightVP = -1, uNormalOffset = -1, uToSun = -1, uSunColor = -1,
        uSkyLight = -1, uBounceLight = -1, uShadowStrength = -1, uShadowKernel = -1,
        uShadowStep = -1, uShadowMap = -1, uGroundMap = -1, uGroundArea = -1, uLawn = -1, uEye = -1,
        uEyeForward = -1, uFade = -1, uFadeColor = -1, uViewport = -1, uVignette = -1;
  GLint uSkyHorizon = -1, uSkyTop = -1, uSkyViewport = -1, uSkyVignette = -1;
  GLint uDepthLightVP = -1;
  GLint uQuadVP = -1, uSprites = -1, uFont = -1;

  // Targets.
  int maxSamples = 0, samples = 0, width = 0, height = 0;
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
  GLuint shadowFbo = 0, shadowMap = 0;

  // Buffers and textures.
  std::vector<MeshGpu> meshes;
  GLuint instanceBuffer = 0;
  GLuint quadVao = 0, quadBuffer = 0, quadIndices = 0;
  size_t quadIndexCapacity = 0;  // quads the index buffer covers
  GLuint spriteTexture = 0, fontTexture = 0, groundTexture = 0, emptyVao = 0;
  uint64_t groundVersion = 0;
  int spriteTextureSize = 0;
  uint64_t spriteAtlasVersion = 0, fontVersion = 0;
  std::vector<uint64_t> spriteVersions;

  // Per-frame lists, kept.
  std::vector<std::vector<Instance>> colorBuckets, shadowBuckets;
  std::vector<Instance> staging;
  std::vector<size_t> offsets;
  std::vector<QuadVertex> quads;
  struct Blended {
    float depth;
    int kind;  // 0 sprite, 1 particles, 2 label
    Behaviour* item;
  };
  std::vector<Blended> blended;
  std::vector<Camera*> cameras;
  RenderStats stats;
  float shadowTexel = 0;  // world units per shadow-map texel, this camera
  float shadowSide = 0;   // world units across the shadow map, this camera

  bool Init(std::string& error, int wantSamples);
  void EnsureTargets(int w, int h);
  void SyncMeshes();
  void SyncTextures(RenderWorld& world);
  void Gather(RenderWorld& world, const Camera& cam, const Frustum* light);
  bool FitShadow(RenderWorld& world, const Camera& cam, Mat4& lightVP);
  void DrawBuckets(std::vector<std::vector<Instance>>& buckets, bool colorPass);
  void DrawBlended(RenderWorld& world, const Camera& cam);
  void DrawOverlay(RenderWorld& world);
  void FlushQuads(const Mat4& vp);
  void PushQuad(const Vec3 p[4], float u0, float vBottom, float u1, float vTop, Color c,
                float mode);
  void SpriteQuad(RenderWorld& world, int sprite, Rect local, const Vec3 p[4], Color c);
};

bool GlRenderer::Impl::Init(std::string& error, int wantSamples) {
  meshProgram = Link(gl::kMeshVertex, gl::kMeshFragment, error);
  depthProgram = meshProgram ? Link(gl::kDepthVertex, gl::kDepthFragment, error) : 0;
  quadProgram = depthProgram ? Link(gl::kQuadVertex, gl::kQuadFragment, error) : 0;
  skyProgram = quadProgram ? Link(gl::kSkyVertex, gl::kSkyFragment, error) : 0;
  if (!skyProgram) return false;
  uMeshVP = glGetUniformLocation(meshProgram, "uViewProjection");
  uMeshLightVP = glGetUniformLocation(meshProgram, "uLightViewProjection");
  uNormalOffset = glGetUniformLocation(meshProgram, "uNormalOffset");
  uToSun = glGetUniformLocation(meshProgram, "uToSun");
  uSunColor = glGetUniformLocation(meshProgram, "uSunColor");
  uSkyLight = glGetUniformLocation(meshProgram, "uSkyLight");
  uBounceLight = glGetUniformLocation(meshProgram, "uBounceLight");
  uShadowStrength = glGetUniformLocation(meshProgram, "uShadowStrength");
  uShadowKernel = glGetUniformLocation(meshProgram, "uShadowKernel");
  uShadowStep = glGetUniformLocation(meshProgram, "uShadowStep");
  uShadowMap = glGetUniformLocation(meshProgram, "uShadowMap");
  uGroundMap = glGetUniformLocation(meshProgram, "uGroundMap");
  uGroundArea = glGetUniformLocation(meshProgram, "uGroundArea");
  uLawn = glGetUniformLocation(meshProgram, "uLawn");
  uEye = glGetUniformLocation(meshProgram, "uEye");
  uEyeForward = glGetUniformLocation(meshProgram, "uEyeForward");
  uFade = glGetUniformLocation(meshProgram, "uFade");
  uFadeColor = glGetUniformLocation(meshProgram, "uFadeColor");
  uViewport = glGetUniformLocation(meshProgram, "uViewport");
  uVignette = glGetUniformLocation(meshProgram, "uVignette");
  uSkyHorizon = glGetUniformLocation(skyProgram, "uHorizon");
  uSkyTop = glGetUniformLocation(skyProgram, "uTop");
  uSkyViewport = glGetUniformLocation(skyProgram, "uViewport");
  uSkyVignette = glGetUniformLocation(skyProgram, "uVignette");
  uDepthLightVP = glGetUniformLocation(depthProgram, "uLightViewProjection");
  uQuadVP = glGetUniformLocation(quadProgram, "uViewProjection");
  uSprites = glGetUniformLocation(quadProgram, "uSprites");
  uFont = glGetUniformLocation(quadProgram, "uFont");

  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples = std::min(std::max(0, wantSamples), maxSamples);

  // The sun's depth map, compared in the sampler so the driver filters the comparisons.
  glGenTextures(1, &shadowMap);
  glBindTexture(GL_TEXTURE_2D, shadowMap);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "shadow framebuffer incomplete";
    return false;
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
  for (GLuint* t : {&spriteTexture, &fontTexture, &groundTexture}) {
    glGenTextures(1, t);
    glBindTexture(GL_TEXTURE_2D, *t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // Until there is a ground map it is one clear texel.
  const uint8_t clear[4] = {0, 0, 0, 0};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
  // Until glyphs exist the font texture is one empty texel.
  glBindTexture(GL_TEXTURE_2D, fontTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, clear);

  quads.reserve(4096);
  blended.reserve(256);
  cameras.reserve(4);
  staging.reserve(4096);
  return true;
}

void GlRenderer::Impl::EnsureTargets(int w, int h) {
  if (w == width && h == height && resolveFbo) return;
  width = w;
  height = h;
  if (resolveFbo) {
    glDeleteFramebuffers(1, &resolveFbo);
    glDeleteTextures(1, &resolveColor);
    glDeleteRenderbuffers(1, &resolveDepth);
    resolveDepth = 0;
  }
  if (msaaFbo) {
    glDeleteFramebuffers(1, &msaaFbo);
    glDeleteRenderbuffers(1, &msaaColor);
    glDeleteRenderbuffers(1, &msaaDepth);
    msaaFbo = 0;
  }
  glGenTextures(1, &resolveColor);
  glBindTexture(GL_TEXTURE_2D, resolveColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &resolveFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
  if (samples == 0) {
    // No multisampling: draw straight into the resolve target, which then needs depth.
    glGenRenderbuffers(1, &resolveDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
    return;
  }
  glGenRenderbuffers(1, &msaaColor);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  glGenRenderbuffers(1, &msaaDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
  glGenFramebuffers(1, &msaaFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
}

void GlRenderer::Impl::SyncMeshes() {
  MeshLibrary& lib = MeshLibrary::Get();
  if (meshes.size() < static_cast<size_t>(lib.count())) {
    meshes.resize(static_cast<size_t>(lib.count()));
    colorBuckets.resize(meshes.size());
    shadowBuckets.resize(meshes.size());
    offsets.resize(meshes.size());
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

void GlRenderer::Impl::Gather(RenderWorld& world, const Camera& cam, const Frustum* light) {
  for (auto& b : colorBuckets) b.clear();
  for (auto& b : shadowBuckets) b.clear();
  Frustum view(cam.viewProjection());
  for (Renderer* r : world.renderers()) {
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr || !mr->isDrawn() || mr->mesh() >= static_cast<int>(meshes.size())) continue;
    bool inView = view.Meets(mr->bounds());
    bool casts = light && mr->castShadows && light->Meets(mr->bounds());
    if (!inView && !casts) continue;
    Instance inst;
    auto* lawn = dynamic_cast<Ground*>(mr);
    Rows(lawn ? lawn->planeMatrix() : mr->transform()->localToWorldMatrix(), inst.row);
    SetColor(inst.color, mr->color());
    inst.flags[0] = mr->sharedMaterial().unlit ? 255 : 0;
    inst.flags[1] = mr->receiveShadows ? 255 : 0;
    inst.flags[2] = lawn ? 255 : 0;
    inst.flags[3] = 0;
    auto m = static_cast<size_t>(mr->mesh());
    if (inView) colorBuckets[m].push_back(inst);
    if (casts) shadowBuckets[m].push_back(inst);
  }
}

bool GlRenderer::Impl::FitShadow(RenderWorld& world, const Camera& cam, Mat4& lightVP) {
  Light* sun = world.sun();
  if (!world.shadows || !sun || sun->shadows == LightShadows::None) return false;
  Vec3 dir = sun->direction().Normalized();
  if (dir.SqrLength() == 0) return false;
  Quat rot = Quat::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
  Mat4 toLight = Mat4::View({}, rot);

  // Each corner ray of the view, from where it crosses the ceiling of the play space to
  // where it meets the floor, kept within the shadow distance.
  Rect px = cam.pixelRect();
  Vec2 corners[4] = {{px.x, px.y},
                     {px.x + px.width, px.y},
                     {px.x, px.y + px.height},
                     {px.x + px.width, px.y + px.height}};
  float nearZ = cam.nearClipPlane;
  float farZ = std::min(cam.farClipPlane, nearZ + world.shadowDistance);
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (Vec2 c : corners) {
    Vec3 a = cam.ScreenToWorldPoint({c.x, c.y, 0});
    Vec3 b = cam.ScreenToWorldPoint({c.x, c.y, 1}) - a;  // the ray moves this much per depth
    float z0 = nearZ, z1 = farZ;
    if (std::fabs(b.y) > 1e-4f) {
      float t0 = (kShadowCeiling - a.y) / b.y, t1 = (kShadowFloor - a.y) / b.y;
      if (t0 > t1) std::swap(t0, t1);
      z0 = Clamp(t0, nearZ, farZ);
      z1 = Clamp(t1, nearZ, farZ);
    }
    for (float z : {z0, z1}) {
      Vec3 p = toLight.MultiplyPoint(a + b * z);
      lo = Vec3::Min(lo, p);
      hi = Vec3::Max(hi, p);
    }
  }
  lo.z -= kShadowCasterReach;
  // Snap the box to whole texels, so the shadows do not crawl as the camera glides.
  float texel = std::max(hi.x - lo.x, hi.y - lo.y) / static_cast<float>(kShadowMapSize);
  if (texel <= 0) return false;
  shadowTexel = texel;
  float side = texel * kShadowMapSize;
  shadowSide = side;
  lo.x = std::floor(lo.x / texel) * texel;
  lo.y = std::floor(lo.y / texel) * texel;
  Vec3 centre{lo.x + side * 0.5f, lo.y + side * 0.5f, lo.z};
  Vec3 eye = rot * centre;
  lightVP = Mat4::Orthographic(side * 0.5f, 1, 0, hi.z - lo.z) * Mat4::View(eye, rot);
  return true;
}

void GlRenderer::Impl::DrawBuckets(std::vector<std::vector<Instance>>& buckets, bool colorPass) {
  staging.clear();
  for (size_t m = 0; m < buckets.size(); ++m) {
    offsets[m] = staging.size();
    staging.insert(staging.end(), buckets[m].begin(), buckets[m].end());
  }
  if (staging.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  // Orphan the old storage, so the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging.size() * sizeof(Instance)), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(staging.size() * sizeof(Instance)),
                  staging.data());
  const GLsizei stride = sizeof(Instance);
  for (size_t m = 0; m < buckets.size(); ++m) {
    if (buckets[m].empty()) continue;
    const MeshGpu& g = meshes[m];
    glBindVertexArray(g.vao);
    size_t base = offsets[m] * sizeof(Instance);
    for (GLuint r = 0; r < 3; ++r)
      glVertexAttribPointer(2 + r, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + r * 16));
    glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(6, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, flags)));
    auto count = static_cast<GLsizei>(buckets[m].size());
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++stats.drawCalls;
    if (colorPass) {
      stats.instances += count;
      stats.triangles += g.triangles * count;
    } else {
      stats.shadowCasters += count;
    }
  }
  glBindVertexArray(0);
}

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
  if (sprite < 0 || sprite >= world.spriteCount()) return;
  const Sprite& s = world.sprite(sprite);
  if (s.width == 0) return;
  float inv = 1.0f / static_cast<float>(world.atlasSize());
  float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  float x = static_cast<float>(s.atlasX), y = static_cast<float>(s.atlasY);
  PushQuad(p, (x + w * local.x) * inv, (y + h * (1 - local.y)) * inv,
           (x + w * (local.x + local.width)) * inv, (y + h * (1 - local.y - local.height)) * inv, c,
           0);
}

void GlRenderer::Impl::FlushQuads(const Mat4& vp) {
  if (quads.empty()) return;
  size_t count = quads.size() / 4;
  glBindVertexArray(quadVao);
  if (count > quadIndexCapacity) {
    quadIndexCapacity = std::max(count, quadIndexCapacity * 2);
    std::vector<uint32_t> idx(quadIndexCapacity * 6);
    for (uint32_t q = 0; q < quadIndexCapacity; ++q) {
      const uint32_t b = q * 4, o = q * 6;
      idx[o] = b;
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

void GlRenderer::Impl::DrawOverlay(RenderWorld& world) {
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

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(std::string& error, int msaaSamples) {
  return impl_->Init(error, msaaSamples);
}
int GlRenderer::samples() const { return impl_->samples; }

void GlRenderer::Render(Engine& engine, int width, int height) {
  Impl& m = *impl_;
  RenderWorld& world = engine.render;
  world.SetScreenSize(width, height);
  m.EnsureTargets(width, height);
  m.SyncMeshes();
  m.SyncTextures(world);
  m.stats = {};

  GLuint target = m.samples > 0 ? m.msaaFbo : m.resolveFbo;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0.1f, 0.1f, 0.12f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  m.cameras.clear();
  for (Camera* c : world.cameras())
    if (c->isActiveAndEnabled()) m.cameras.push_back(c);
  // By depth, keeping registration order among equals (an insertion sort: a few
  // cameras, and unlike std::stable_sort it never allocates).
  for (size_t i = 1; i < m.cameras.size(); ++i)
    for (size_t j = i; j > 0 && m.cameras[j]->depth < m.cameras[j - 1]->depth; --j)
      std::swap(m.cameras[j], m.cameras[j - 1]);

  for (Camera* cam : m.cameras) {
    Mat4 lightVP;
    bool shadows = m.FitShadow(world, *cam, lightVP);
    Frustum lightFrustum(lightVP);
    m.Gather(world, *cam, shadows ? &lightFrustum : nullptr);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Primitives wind clockwise seen from outside (left-handed space), and the view
    // keeps that handedness on screen.
    glFrontFace(GL_CW);

    if (shadows) {
      glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
      glViewport(0, 0, kShadowMapSize, kShadowMapSize);
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.5f, 2.0f);
      glUseProgram(m.depthProgram);
      glUniformMatrix4fv(m.uDepthLightVP, 1, GL_FALSE, &lightVP.m[0][0]);
      m.DrawBuckets(m.shadowBuckets, false);
      glDisable(GL_POLYGON_OFFSET_FILL);
    }

    Rect px = cam->pixelRect();
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    GLint x = static_cast<GLint>(std::lround(px.x)), y = static_cast<GLint>(std::lround(px.y));
    GLsizei w = static_cast<GLsizei>(std::lround(px.width)),
            h = static_cast<GLsizei>(std::lround(px.height));
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    Color sky = cam->backgroundColor;
    glClearColor(sky.r, sky.g, sky.b, 1);
    glClear((cam->clearColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT);

    Light* sun = world.sun();
    Vec3 toSun = sun ? -sun->direction().Normalized() : Vec3::Up();
    Color sunColor = sun ? sun->color * sun->intensity : Color::Black();
    glUseProgram(m.meshProgram);
    Mat4 vp = cam->viewProjection();
    glUniformMatrix4fv(m.uMeshVP, 1, GL_FALSE, &vp.m[0][0]);
    glUniformMatrix4fv(m.uMeshLightVP, 1, GL_FALSE, &lightVP.m[0][0]);
    // About one shadow texel: enough to lift flat faces off their own depth.
    glUniform1f(m.uNormalOffset, shadows ? m.shadowTexel * 1.5f : 0.0f);
    glUniform3f(m.uToSun, toSun.x, toSun.y, toSun.z);
    glUniform3f(m.uSunColor, sunColor.r, sunColor.g, sunColor.b);
    glUniform3f(m.uSkyLight, world.skyLight.r, world.skyLight.g, world.skyLight.b);
    glUniform3f(m.uBounceLight, world.bounceLight.r, world.bounceLight.g, world.bounceLight.b);
    glUniform1f(m.uShadowStrength, sun ? sun->shadowStrength : 0.0f);
    // Hard shadows are filtered too (never stairs); soft ones over a wider grid.
    int kernel = !shadows ? 0 : sun->shadows == LightShadows::Soft ? 3 : 2;
    glUniform1i(m.uShadowKernel, kernel);
    float step = kernel > 1 && m.shadowSide > 0
                     ? world.shadowSoftness / m.shadowSide / static_cast<float>(kernel - 1)
                     : 0.0f;
    glUniform2f(m.uShadowStep, step, step);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m.shadowMap);
    glUniform1i(m.uShadowMap, 2);
    const GroundMap& ground = world.groundMap();
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, m.groundTexture);
    glUniform1i(m.uGroundMap, 3);
    float unitsX = static_cast<float>(ground.width) / ground.texelsPerUnit,
          unitsZ = static_cast<float>(ground.height) / ground.texelsPerUnit;
    glUniform4f(m.uGroundArea, ground.origin.x, ground.origin.y, 1 / unitsX, 1 / unitsZ);
    Ground* lawn = world.ground();
    glUniform2f(m.uLawn, lawn ? 1 / std::max(lawn->patchSize, 0.01f) : 0.0f,
                lawn ? lawn->patchAmount : 0.0f);
    // Depth is measured from the ground point in the middle of the view, so the fade
    // starts where the player stands whatever the camera's distance.
    Vec3 eye = cam->transform()->position(), ahead = cam->transform()->forward();
    Ray middle = cam->ScreenPointToRay({px.x + px.width * 0.5f, px.y + px.height * 0.5f});
    float middleDepth = 0;
    if (middle.direction.y < -1e-3f) {
      Vec3 hit = middle.GetPoint(-middle.origin.y / middle.direction.y);
      middleDepth = Vec3::Dot(hit - eye, ahead);
    }
    glUniform3f(m.uEye, eye.x, eye.y, eye.z);
    glUniform3f(m.uEyeForward, ahead.x, ahead.y, ahead.z);
    glUniform4f(m.uFade, world.fadeStart, std::max(world.fadeEnd, world.fadeStart + 0.01f),
                world.fadeAmount, middleDepth);
    glUniform3f(m.uFadeColor, world.fadeColor.r, world.fadeColor.g, world.fadeColor.b);
    glUniform4f(m.uViewport, px.x, px.y, 1 / std::max(px.width, 1.0f),
                1 / std::max(px.height, 1.0f));
    glUniform1f(m.uVignette, world.vignette);
    m.DrawBuckets(m.colorBuckets, true);

    if (cam->clearColor) {
      // The sky last among the opaque: only pixels still at the far plane are shaded.
      glUseProgram(m.skyProgram);
      glUniform3f(m.uSkyHorizon, sky.r, sky.g, sky.b);
      glUniform3f(m.uSkyTop, world.skyTop.r, world.skyTop.g, world.skyTop.b);
      glUniform4f(m.uSkyViewport, px.x, px.y, 1 / std::max(px.width, 1.0f),
                  1 / std::max(px.height, 1.0f));
      glUniform1f(m.uSkyVignette, world.vignette);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glBindVertexArray(m.emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glBindVertexArray(0);
      ++m.stats.drawCalls;
      glDepthMask(GL_TRUE);
    }

    m.DrawBlended(world, *cam);
    glDisable(GL_SCISSOR_TEST);
  }

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  m.DrawOverlay(world);

  if (m.samples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.resolveFbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  world.stats = m.stats;
}

void GlRenderer::Present() {
  Impl& m = *impl_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolveFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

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
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = &rgba[static_cast<size_t>(y) * row];
    uint8_t* b = &rgba[static_cast<size_t>(height - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

}  // namespace hl
