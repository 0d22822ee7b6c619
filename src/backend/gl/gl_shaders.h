// The renderer's shaders, GLSL ES 3.00 so they also run under WebGL2. Instance data
// carries the model matrix as three rows (the fourth is always 0 0 0 1), the colour and
// three flags: unlit, whether the instance receives shadows, and the lawn.
#pragma once

namespace hl::gl {

inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aRow0;
layout(location = 3) in vec4 aRow1;
layout(location = 4) in vec4 aRow2;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec4 aFlags;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uNormalOffset;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec4 vShadow;
out vec3 vFlags;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p));
  // Normals go through the cofactor matrix, which stays right under non-uniform scale.
  vec3 c0 = vec3(aRow0.x, aRow1.x, aRow2.x);
  vec3 c1 = vec3(aRow0.y, aRow1.y, aRow2.y);
  vec3 c2 = vec3(aRow0.z, aRow1.z, aRow2.z);
  vec3 n = cross(c1, c2) * aNormal.x + cross(c2, c0) * aNormal.y + cross(c0, c1) * aNormal.z;
  vNormal = normalize(n);
  vWorld = world;
  vColor = aColor;
  vFlags = aFlags.xyz;
  // Sampling the shadow map a little off the surface keeps flat faces from shadowing
  // themselves (acne) without pulling shadows away from their casters.
  vShadow = uLightViewProjection * vec4(world + vNormal * uNormalOffset, 1.0);
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Flags: x unlit, y receives shadows, z the lawn (its colour is the grass, patched by
// the same noise as LawnColor in ground.cpp, under the ground map's shapes).
inline constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
precision highp int;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec4 vShadow;
in vec3 vFlags;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSkyLight;
uniform vec3 uBounceLight;
uniform float uShadowStrength;
uniform int uShadowKernel;   // 0: no shadows; n: n x n filtered taps
uniform vec2 uShadowStep;    // between taps, in shadow-map coordinates
uniform sampler2DShadow uShadowMap;
uniform sampler2D uGroundMap;
uniform vec4 uGroundArea;    // world x, z of the map's corner; 1 / its width, depth
uniform vec2 uLawn;          // 1 / patch size, amount
uniform vec3 uEye;
uniform vec3 uEyeForward;
uniform vec4 uFade;          // start, end, amount, depth of the view's middle
uniform vec3 uFadeColor;
uniform vec4 uViewport;      // x, y, 1 / width, 1 / height
uniform float uVignette;
out vec4 fragColor;

uint Hash(ivec2 c) {
  uint h = uint(c.x) * 0x8da6b343u ^ uint(c.y) * 0xd8163841u;
  h ^= h >> 13u;
  h *= 0x85ebca6bu;
  h ^= h >> 16u;
  return h;
}
float Lattice(ivec2 c) { return float(Hash(c) & 0xffffu) / 65535.0; }
float ValueNoise(vec2 p) {
  vec2 f = floor(p);
  ivec2 i = ivec2(f);
  vec2 t = p - f;
  t = t * t * (3.0 - 2.0 * t);
  float a = Lattice(i), b = Lattice(i + ivec2(1, 0));
  float c = Lattice(i + ivec2(0, 1)), d = Lattice(i + ivec2(1, 1));
  return mix(mix(a, b, t.x), mix(c, d, t.x), t.y);
}

float Shadow() {
  vec3 s = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (any(lessThan(s, vec3(0.0))) || any(greaterThan(s, vec3(1.0)))) return 1.0;
  // Each tap is already a bilinear blend of four comparisons; spreading a small grid of
  // them over the softness gives edges without stairs.
  float sum = 0.0;
  float mid = float(uShadowKernel - 1) * 0.5;
  for (int y = 0; y < uShadowKernel; ++y)
    for (int x = 0; x < uShadowKernel; ++x) {
      vec2 o = (vec2(float(x), float(y)) - mid) * uShadowStep;
      sum += texture(uShadowMap, vec3(s.xy + o, s.z - 0.0015));
    }
  return sum / float(uShadowKernel * uShadowKernel);
}

vec3 Vignette(vec3 c) {
  vec2 uv = (gl_FragCoord.xy - uViewport.xy) * uViewport.zw - 0.5;
  float d = length(uv) * 1.4142;
  return c * (1.0 - uVignette * smoothstep(0.35, 1.0, d));
}

void main() {
  if (vFlags.x > 0.5) {
    fragColor = vColor;
    return;
  }
  vec3 albedo = vColor.rgb;
  if (vFlags.z > 0.5) {
    vec2 p = vWorld.xz * uLawn.x;
    float n = 0.65 * ValueNoise(p) + 0.35 * ValueNoise(p * 2.3 + vec2(17.0, 5.0));
    albedo *= 1.0 + uLawn.y * (2.0 * n - 1.0);
    vec4 shapes = texture(uGroundMap, (vWorld.xz - uGroundArea.xy) * uGroundArea.zw);
    albedo = albedo * (1.0 - shapes.a) + shapes.rgb;
  }
  vec3 n = normalize(vNormal);
  float facing = max(dot(n, uToSun), 0.0);
  float lit = 1.0;
  if (uShadowKernel > 0 && vFlags.y > 0.5 && facing > 0.0) lit = Shadow();
  float sun = facing * (1.0 - uShadowStrength * (1.0 - lit));
  // Hemisphere ambient: the sky's colour from above, the grass's bounce from below.
  vec3 ambient = mix(uBounceLight, uSkyLight, n.y * 0.5 + 0.5);
  vec3 c = albedo * (ambient + uSunColor * sun);
  // Far things lose a little colour and contrast, as in haze.
  float depth = dot(vWorld - uEye, uEyeForward) - uFade.w;
  float f = smoothstep(uFade.x, uFade.y, depth) * uFade.z;
  float luma = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(c, mix(vec3(luma), c, 0.55) * 0.7 + uFadeColor * 0.3, f);
  fragColor = vec4(Vignette(c), vColor.a);
}
)";

// The sky behind everything: a gradient up the view, drawn at the far plane after the
// opaque pass so that it only fills what no ground covers.
inline constexpr const char* kSkyVertex = R"(#version 300 es
out float vHeight;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vHeight = p.y * 0.5 + 0.5;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in float vHeight;
uniform vec3 uHorizon;
uniform vec3 uTop;
uniform vec4 uViewport;
uniform float uVignette;
out vec4 fragColor;
void main() {
  vec3 c = mix(uHorizon, uTop, smoothstep(0.0, 1.0, vHeight));
  vec2 uv = (gl_FragCoord.xy - uViewport.xy) * uViewport.zw - 0.5;
  c *= 1.0 - uVignette * smoothstep(0.35, 1.0, length(uv) * 1.4142);
  fragColor = vec4(c, 1.0);
}
)";

inline constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aRow0;
layout(location = 3) in vec4 aRow1;
layout(location = 4) in vec4 aRow2;
uniform mat4 uLightViewProjection;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  gl_Position = uLightViewProjection * vec4(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p), 1.0);
}
)";

inline constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Quads: world sprites, particles, world text and the screen overlay. Mode 0 samples
// the sprite atlas; modes from 1 read the font's distance field.
inline constexpr const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
  vUv = aUv;
  vColor = aColor;
  vMode = aMode;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in float vMode;
uniform sampler2D uSprites;
uniform sampler2D uFont;
out vec4 fragColor;
void main() {
  vec4 c;
  if (vMode < 0.5) {
    c = texture(uSprites, vUv) * vColor;
  } else {
    // Modes from 1 up cut the field at 1.5 - mode: 0.5 for a glyph, lower for its rim.
    float edge = 1.5 - vMode;
    float d = texture(uFont, vUv).r;
    float w = max(fwidth(d), 1e-4) * 0.75;
    c = vec4(vColor.rgb, vColor.a * smoothstep(edge - w, edge + w, d));
  }
  if (c.a < 0.004) discard;
  fragColor = c;
}
)";

}  // namespace hl::gl
