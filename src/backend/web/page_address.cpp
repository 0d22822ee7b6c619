#include "backend/web/page_address.h"

#include <emscripten.h>

// The values joined by newlines (a remote value has no use for one): first its size,
// then the text itself into a buffer of that size, so no memory crosses hands.
// clang-format off
EM_JS(int, hl_queryBytes, (const char* name), {
  var values = new URLSearchParams(location.search).getAll(UTF8ToString(name));
  var newline = String.fromCharCode(10);  // a backslash would not survive EM_JS's quoting
  Module['hayloftQuery'] = values.map(function (v) { return v.split(newline).join(' '); })
      .join(newline);
  return lengthBytesUTF8(Module['hayloftQuery']) + 1;
});
EM_JS(void, hl_queryCopy, (char* out, int bytes), {
  stringToUTF8(Module['hayloftQuery'] || "", out, bytes);
});
// clang-format on

namespace hl {

std::vector<std::string> PageQueryValues(const char* name) {
  std::string text(static_cast<size_t>(hl_queryBytes(name)), '\0');
  hl_queryCopy(text.data(), static_cast<int>(text.size()));
  text.resize(text.size() - 1);
  std::vector<std::string> values;
  if (text.empty()) return values;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    values.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return values;
}

}  // namespace hl
