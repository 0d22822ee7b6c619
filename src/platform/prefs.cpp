#include "platform/prefs.h"

namespace hl {
namespace {
Prefs* active = nullptr;
}
void SetActivePrefs(Prefs* prefs) { active = prefs; }
}  // namespace hl
