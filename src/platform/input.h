// Touches, mouse and keys for the current frame; filled by a backend or by a script.
// (Grown by the input work; the engine only needs BeginFrame for now.)
#pragma once

namespace hl {

class Input {
 public:
  void BeginFrame() {}
};

}  // namespace hl
