// The OpenGL ES 3.0 renderer: draws an engine's render world into an offscreen target
// (multisampled where the driver allows), which the window then shows or a screenshot
// reads back. Meshes are drawn instanced, one call per mesh (or its coarse variant, for
// parts that cover few pixels) per pass; a shadow pass from the sun comes first;
// sprites, particles and world text follow in one blended batch, and the screen
// overlay in another. Needs a current GL ES 3 (or WebGL2) context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hl {

class Engine;

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles shaders and makes the fixed resources; false with `error` set if it cannot.
  // `msaaSamples` is the most multisampling any rung of the quality ladder may use.
  bool Init(std::string& error, int msaaSamples = 4);

  // Draws the current state of `engine` at width x height pixels and records the
  // frame's draw calls in engine.render.stats.
  void Render(Engine& engine, int width, int height);
  // Copies the last frame to the window's framebuffer (same size as rendered).
  void Present();
  // Reads the last frame back as RGBA, rows top to bottom.
  void ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

  // The multisampling the last frame was drawn with (the quality ladder's rung, at most
  // what Init allowed).
  int samples() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hl
