// `hayloft --check [FILE…]`: validates template files and exits without opening a window.
#pragma once

#include <string>
#include <vector>

namespace hl {

// Checks `files` (every .json under `assetsRoot` when empty) with every registered
// component; prints each fault and returns 1, or prints one line and returns 0.
int RunCheck(const std::vector<std::string>& files, const std::string& assetsRoot);

}  // namespace hl
