// World labels kept readable where they meet on the screen. Each frame, from the lowest
// up, a label is lifted straight up in the world just far enough that its box on the
// screen clears a figure (the player with his pile) and every label placed before it;
// a first label (the pile's own) is placed before all others, so it stays on the pile.
// A lifted label eases there and back, and comes down to where its owner put it as soon
// as nothing is in its way. Boxes are measured along the camera's right and up, which is
// the screen exactly for the orthographic view the game uses.
// Zoomed out, a label grows past its authored size just enough that its digits stand
// `minDigitPixels` high on a screen 1080 wide (in proportion on others), and shrinks back
// when the camera comes closer.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/render/render.h"
#include "platform/scene.h"

namespace hl {

// A box on the screen, in world units along the camera's right (x) and up (y).
struct ScreenBox {
  float left = 0, bottom = 0, right = 0, top = 0;
  // Overlapping, edges that only touch apart.
  bool Meets(const ScreenBox& o) const {
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
};

class LabelSpacer {
 public:
  float gap = 0.1f;        // left between boxes that meet, on the screen
  float easeTime = 0.06f;  // a lifted label covers most of its way in about this long
  float minDigitPixels = 28;
  // A digit's ink in the game's font, as a share of the line (the label's size).
  static constexpr float kDigitShare = 0.62f;
  static constexpr float kReferenceWidth = 1080;

  // `figure`: world points whose screen box, widened by `halfWidth` either side, the
  // labels keep clear of. `first` (may be null) is placed before all other labels.
  void Place(const Camera& cam, const std::vector<Vec3>& figure, float halfWidth, TextLabel* first,
             float dt);

  // The label's box on the screen were it drawn at `at` (world); BoxOf where it is now.
  static ScreenBox BoxAt(const Camera& cam, TextLabel& label, Vec3 at);
  static ScreenBox BoxOf(const Camera& cam, TextLabel& label) {
    return BoxAt(cam, label, label.transform()->position());
  }

 private:
  struct Entry {
    Ref<TextLabel> label;
    Vec3 home;             // where its owner put it, in its parent's space
    Vec3 placed;           // where it was put last, in its parent's space
    float homeSize = 0;    // the size its owner gave it
    float placedSize = 0;  // the size it was given last
    float lift = 0;
    // This frame's: drawn at all, the owner's place in the world and its box there.
    bool seen = false, inView = false;
    Vec3 homeWorld;
    ScreenBox homeBox;
  };

  // The size `e`'s label needs on `cam` for its digits to stay readable.
  float ReadableSize(const Camera& cam, const Entry& e) const;

  std::vector<Entry> entries_;
  std::vector<size_t> order_;  // this frame's labels, indices into entries_
  std::vector<ScreenBox> placed_;
};

}  // namespace hl
