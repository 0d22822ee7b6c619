// What the page's address says: the values of one query parameter, in order. The web
// build takes its remote configuration from ?remote=key=value&remote=…, as the desktop
// takes --remote.
#pragma once

#include <string>
#include <vector>

namespace hl {

std::vector<std::string> PageQueryValues(const char* name);

}  // namespace hl
