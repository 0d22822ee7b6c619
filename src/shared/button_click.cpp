/*
 * Passes presses of the Button on the same object to the active Feedback; without either of them
 * nothing happens.
 */
#include "shared/button_click.h"

#include "platform/ui/ui.h"
#include "shared/feedback.h"

namespace hl {

void ButtonClick::Awake() {
  if (auto* b = GetComponent<Button>()) b->onClick.Add(this, &ButtonClick::Click);
}

void ButtonClick::OnDestroy() {
  if (auto* b = GetComponent<Button>()) b->onClick.Remove(this, &ButtonClick::Click);
}

void ButtonClick::Click() {
  if (Feedback* e = Feedback::active()) e->Click();
}

}  // namespace hl
