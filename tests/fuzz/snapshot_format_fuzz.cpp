// libFuzzer target for the snapshot save format: any bytes are either refused with a
// one-line error or read into values that write back to a snapshot which reads as the
// same values and writes as the same bytes again, and which is refused once any one of
// its bytes is changed. Never a crash or a huge allocation.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "backend/snapshot_format.h"

namespace {

bool SameValues(const hl::SnapshotValues& a, const hl::SnapshotValues& b) {
  if (a.size() != b.size()) return false;
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
    if (ia->first != ib->first || ia->second.index() != ib->second.index()) return false;
    // Floats by their bits: NaN must come back as the same NaN.
    if (const float* f = std::get_if<float>(&ia->second)) {
      if (std::bit_cast<uint32_t>(*f) != std::bit_cast<uint32_t>(std::get<float>(ib->second)))
        return false;
    } else if (ia->second != ib->second) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  hl::SnapshotValues values;
  std::string error;
  if (!hl::ParseSnapshot(bytes, values, error)) {
    if (!values.empty() || error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  std::string written, rewritten;
  hl::WriteSnapshot(values, written);
  hl::SnapshotValues back;
  if (!hl::ParseSnapshot(written, back, error) || !SameValues(values, back)) __builtin_trap();
  hl::WriteSnapshot(back, rewritten);
  if (rewritten != written) __builtin_trap();
  // The checksum: the input's first bytes choose which byte of the snapshot to change.
  if (size >= 2) {
    size_t at = (static_cast<size_t>(data[0]) << 8 | data[1]) % written.size();
    written[at] = static_cast<char>(written[at] ^ (data[size - 1] | 1));
    if (hl::ParseSnapshot(written, back, error)) __builtin_trap();
  }
  return 0;
}
