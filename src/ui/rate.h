// The rating prompt: at each of the authored marks of play time (the stored play-time
// clock, whole seconds over all runs) it asks the review service for a rating once, and
// stores the play time it asked at under "RateShowed", so a mark passed is never asked
// at again, across restarts too. A save that has passed several marks since the last ask
// is asked once. It waits while the settings panel is open (its own rating button is
// there).
#pragma once

#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"
#include "ui/review_request.h"

namespace hl {

class Rate : public Behaviour {
 public:
  std::vector<int> levels;  // seconds of play, ascending
  float reviewTimeout = ReviewRequest::kTimeout;

  static void Reflect(Fields<Rate>& f);

  static int rateShowed();
  // Stores the play-time clock under "RateShowed" and asks for a rating.
  void Show();
  // Whether a mark has been reached that was not asked at yet.
  bool isDue() const;

 protected:
  void Awake() override;

 private:
  void Check();
  ReviewRequest review_;
};

}  // namespace hl
