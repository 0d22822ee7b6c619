// The renderer's shaders, GLSL ES 3.00 so they also run under WebGL2. Instance data
// carries the model matrix as three rows (the fourth is always 0 0 0 1), the colour and
// flags: y whether the instance is ground that takes shadows, z whether it stands on
// the ground, w the share of its pixels dithered away.
#pragma once

namespace hl::gl {

// The mesh shaders come in variants, chosen by lines put before them: LAWN (the ground,
// its grass patched by the lawn map and covered by the ground map's shapes), UNLIT (the
// instance's colour as it is) and SHADE 1 (the ground shade map is read; 0 not: what
// stands on the ground, and everything while shadows are off).
// Software rasterisers run every line of a shader for every pixel whatever its branches
// take, so each variant carries only what it needs, and what is the same across a flat
// face (the sun's and the sky's light, the shade map's weights) is worked out per vertex.
//
// Shadows fall on the ground only: the shade map holds, for each point of the ground in
// view, whether the sun's ray through it is blocked (red) and how close above it
// something stands (green, the contact shadow). Things standing on the ground take no
// shadows from each other; their form comes from the sun's angle on each face, the sky
// on their tops and a darkening towards their feet. One fetch a pixel, where a shadow
// map takes a filtered grid of comparisons on everything.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aRow0;
layout(location = 3) in vec4 aRow1;
layout(location = 4) in vec4 aRow2;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec4 aFlags;
uniform mat4 uViewProjection;
uniform mat4 uShadeProjection;  // the ground, as the shade map lays it out
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSkyLight;
uniform vec3 uBounceLight;
uniform vec3 uShadeStrength;    // sun shadow, contact shadow, tops' lift
uniform vec3 uEye;
uniform vec3 uEyeForward;
uniform float uFadeMiddle;   // depth of the view's middle
// What is the same over a face is not interpolated: every face has its own corners,
// which all carry the face's normal.
flat out vec4 vColor;
flat out float vCut;
#ifndef UNLIT
flat out vec3 vLight;        // sun and sky on this face
flat out vec3 vShade;        // the part of it a shadow takes away
flat out float vContact;     // how much a contact shadow takes away
out vec2 vShadeAt;           // shade-map position
out float vDepth;            // beyond the view's middle
out float vFoot;             // light left at this height (1 from a unit up)
#endif
#ifdef LAWN
out vec2 vGround;
#endif
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p));
  vColor = aColor;
  vCut = aFlags.w;
  gl_Position = uViewProjection * vec4(world, 1.0);
#ifndef UNLIT
  // Normals go through the cofactor matrix, which stays right under non-uniform scale.
  vec3 c0 = vec3(aRow0.x, aRow1.x, aRow2.x);
  vec3 c1 = vec3(aRow0.y, aRow1.y, aRow2.y);
  vec3 c2 = vec3(aRow0.z, aRow1.z, aRow2.z);
  vec3 n = normalize(cross(c1, c2) * aNormal.x + cross(c2, c0) * aNormal.y +
                     cross(c0, c1) * aNormal.z);
  float facing = max(dot(n, uToSun), 0.0);
  // Hemisphere ambient: the sky's colour from above, the grass's bounce from below; a
  // top face gets a little more of the sky, so a roof or a lid reads as a form from
  // above and not as a flat slab.
  vec3 ambient = mix(uBounceLight, uSkyLight, n.y * 0.5 + 0.5);
  ambient *= 1.0 + uShadeStrength.z * smoothstep(0.6, 0.95, n.y);
  vec3 sun = uSunColor * facing;
  vLight = ambient + sun;
  // flags.y: this is ground that takes the shade map; flags.z: it stands on the ground
  // and darkens towards its foot.
  vShade = sun * (uShadeStrength.x * aFlags.y);
  vContact = uShadeStrength.y * aFlags.y;
  vShadeAt = (uShadeProjection * vec4(world, 1.0)).xy * 0.5 + 0.5;
  vFoot = 1.0 - aFlags.z * 0.22 * (1.0 - smoothstep(0.0, 1.0, world.y));
  vDepth = dot(world - uEye, uEyeForward) - uFadeMiddle;
#endif
#ifdef LAWN
  vGround = world.xz;
#endif
}
)";

inline constexpr const char* kMeshFragment = R"(
precision highp float;
flat in vec4 vColor;
flat in float vCut;
#ifndef UNLIT
flat in vec3 vLight;
flat in vec3 vShade;
flat in float vContact;
in vec2 vShadeAt;
in float vDepth;
in float vFoot;
uniform sampler2D uShadeMap;
uniform vec3 uFade;          // start, end, amount
uniform vec3 uFadeColor;
uniform vec4 uViewport;      // x, y, 1 / width, 1 / height
uniform float uVignette;
#endif
#ifdef LAWN
in vec2 vGround;
uniform sampler2D uGroundMap;
uniform vec4 uGroundArea;    // world x, z of the map's corner; 1 / its width, depth
uniform sampler2D uLawnMap;
uniform vec4 uLawnArea;      // the same for the lawn map
uniform float uLawnAmount;   // patches lighten or darken this much
#endif
out vec4 fragColor;

// A screen door: an ordered 4 x 4 pattern lets through all but `vCut` of the pixels.
const float kDoor[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                  3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);

void main() {
  if (vCut > 0.0) {
    ivec2 q = ivec2(gl_FragCoord.xy) & 3;
    if ((kDoor[q.y * 4 + q.x] + 0.5) * (1.0 / 16.0) < vCut) discard;
  }
#ifdef UNLIT
  fragColor = vColor;
#else
  vec3 albedo = vColor.rgb;
#ifdef LAWN
  float n = texture(uLawnMap, (vGround - uLawnArea.xy) * uLawnArea.zw).r;
  albedo *= 1.0 + uLawnAmount * (2.0 * n - 1.0);
  vec4 shapes = texture(uGroundMap, (vGround - uGroundArea.xy) * uGroundArea.zw);
  albedo = albedo * (1.0 - shapes.a) + shapes.rgb;
#endif
#if SHADE > 0
  // The map's border stays clear, and its edge texels stretch beyond it.
  vec2 shade = texture(uShadeMap, vShadeAt).rg;
  vec3 c = albedo * ((vLight - vShade * shade.r) * (1.0 - vContact * shade.g) * vFoot);
#else
  vec3 c = albedo * vLight * vFoot;
#endif
  // Far things lose a little colour and contrast, as in haze.
  float f = smoothstep(uFade.x, uFade.y, vDepth) * uFade.z;
  float luma = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(c, mix(vec3(luma), c, 0.55) * 0.7 + uFadeColor * 0.3, f);
  vec2 uv = (gl_FragCoord.xy - uViewport.xy) * uViewport.zw - 0.5;
  c *= 1.0 - uVignette * smoothstep(0.35, 1.0, length(uv) * 1.4142);
  fragColor = vec4(c, vColor.a);
#endif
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

// The shade map's print: every caster laid flat on the ground along the sun's rays
// (uShadeProjection), writing that it blocks the sun (red) and, the nearer the ground
// the part is, the stronger its contact shadow (green). Blended by maximum, so the
// order of casters does not matter.
inline constexpr const char* kPrintVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aRow0;
layout(location = 3) in vec4 aRow1;
layout(location = 4) in vec4 aRow2;
uniform mat4 uShadeProjection;
out float vHeight;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p));
  vHeight = world.y;
  gl_Position = uShadeProjection * vec4(world, 1.0);
}
)";

inline constexpr const char* kPrintFragment = R"(#version 300 es
precision mediump float;
in float vHeight;
uniform float uContactHeight;
out vec4 fragColor;
void main() {
  fragColor = vec4(1.0, 1.0 - smoothstep(0.0, uContactHeight, vHeight), 0.0, 0.0);
}
)";

// One direction of the shade map's blur: five taps of a binomial kernel in three
// fetches, each of the outer two a bilinear blend of a pair.
inline constexpr const char* kBlurVertex = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kBlurFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uStep;  // one tap's distance, in texture coordinates
out vec4 fragColor;
void main() {
  vec2 o = uStep * 1.2;
  fragColor = texture(uSource, vUv) * 0.375 +
              (texture(uSource, vUv - o) + texture(uSource, vUv + o)) * 0.3125;
}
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
