// The renderer's shaders, GLSL ES 3.00 so they also run under WebGL2. Instance data
// carries the model matrix as three rows (the fourth is always 0 0 0 1), the colour and
// two flags: unlit, and whether the instance receives shadows.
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
out vec4 vColor;
out vec4 vShadow;
out vec2 vFlags;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p));
  // Normals go through the cofactor matrix, which stays right under non-uniform scale.
  vec3 c0 = vec3(aRow0.x, aRow1.x, aRow2.x);
  vec3 c1 = vec3(aRow0.y, aRow1.y, aRow2.y);
  vec3 c2 = vec3(aRow0.z, aRow1.z, aRow2.z);
  vec3 n = cross(c1, c2) * aNormal.x + cross(c2, c0) * aNormal.y + cross(c0, c1) * aNormal.z;
  vNormal = normalize(n);
  vColor = aColor;
  vFlags = aFlags.xy;
  // Sampling the shadow map a little off the surface keeps flat faces from shadowing
  // themselves (acne) without pulling shadows away from their casters.
  vShadow = uLightViewProjection * vec4(world + vNormal * uNormalOffset, 1.0);
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

inline constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec4 vColor;
in vec4 vShadow;
in vec2 vFlags;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;
void main() {
  if (vFlags.x > 0.5) {
    fragColor = vColor;
    return;
  }
  vec3 n = normalize(vNormal);
  float facing = max(dot(n, uToSun), 0.0);
  float lit = 1.0;
  if (uShadows == 1 && vFlags.y > 0.5 && facing > 0.0) {
    vec3 s = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (all(greaterThan(s, vec3(0.0))) && all(lessThan(s, vec3(1.0))))
      lit = texture(uShadowMap, vec3(s.xy, s.z - 0.0015));
  }
  float sun = facing * (1.0 - uShadowStrength * (1.0 - lit));
  // A little more ambient from above than from below reads as sky light.
  vec3 ambient = uAmbient * (0.85 + 0.15 * n.y);
  fragColor = vec4(vColor.rgb * (ambient + uSunColor * sun), vColor.a);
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
