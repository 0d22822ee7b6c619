// The state a run leaves behind, as one hash: every stored value the run has seen, where
// the player, the animals and the walking characters stand, and how much each stack
// holds. Two runs from the same save with the same seed and the same thumb end on the
// same hash; a replay proves itself by it.
#pragma once

#include <cstdint>
#include <string>

namespace hl {

class Engine;

// One line per part, in a fixed order, floats written bit for bit: what the hash covers,
// readable for finding where two runs part.
std::string DescribeState(Engine& engine);
uint64_t HashState(Engine& engine);
// The hash as 16 hex digits.
std::string StateHashText(Engine& engine);

}  // namespace hl
