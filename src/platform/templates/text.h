// Text helpers of the template loader: how a fault message shows an authored value, JSON
// pointer tokens, and the index from JSON pointers to the lines where values start.
// Messages stay one line whatever the file holds: quoted text is escaped and shortened.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/reflect.h"

namespace hl::detail {

// The largest template file read; anything larger is refused before it is read.
inline constexpr size_t kMaxTemplateBytes = 32u << 20;

// Reads the file at `path` whole into `text`. Refuses a directory, a FIFO or device, and a
// file larger than kMaxTemplateBytes without reading them (a FIFO would block, a device
// such as /dev/zero never ends). Returns the fault, "" when read.
std::string ReadTemplateFile(const std::string& path, std::string& text);

// `"text"`, escaped, at most about 40 characters of it.
std::string Quote(std::string_view text);
// How a message shows a value it did not expect: 3, "x", true, null, a list of 2, an object.
std::string Describe(const Json& value);
// One reference token of a JSON pointer ("~" becomes "~0", "/" becomes "~1"; control
// characters are shown as \xNN so a message stays on one line).
std::string PointerToken(std::string_view key);

// Lines of every value of a JSON text, by JSON pointer. Built only when a file has faults,
// over text the parser has already accepted.
class JsonLines {
 public:
  explicit JsonLines(std::string_view text);
  // The line of the value at `pointer`, or of its nearest ancestor that has one.
  int LineOf(std::string_view pointer) const;
  // The line of byte `offset` (for the parser's own errors).
  static int LineAt(std::string_view text, size_t offset);

 private:
  std::unordered_map<std::string, int> lines_;
};

// A key its object already has (the parser keeps the last silently): where the repeat is.
struct RepeatedKey {
  std::string pointer;
  int line = 0;
  std::string key;
};
std::vector<RepeatedKey> RepeatedKeys(std::string_view text);

}  // namespace hl::detail
