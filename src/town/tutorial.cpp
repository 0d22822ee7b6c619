#include "town/tutorial.h"

#include <limits>

#include "core/data.h"

namespace hl {

void Tutorial::Reflect(Fields<Tutorial>& f) { f("positions", &Tutorial::positions); }

int Tutorial::index() { return Data::Get("Tutorial", 0, 0, std::numeric_limits<int>::max()); }
void Tutorial::SetIndex(int value) { Data::Set("Tutorial", value); }
bool Tutorial::isComplete() const { return index() >= static_cast<int>(positions.size()); }

}  // namespace hl
