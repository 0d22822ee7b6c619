// Writing and reading the snapshot save format (see snapshot_format.h). The reader is
// strict: a save is either exactly what the writer produces for some set of values, or
// refused. It never trusts a length beyond the bytes that are there.
#include "backend/snapshot_format.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace hl {
namespace {

// The writer builds the whole save in one string and sums it before adding the checksum line. The
// parser walks the same layout with one Reader whose first fault sticks: later reads consume
// nothing and return zero or empty values. ParseSnapshot can therefore run straight on and test
// ok() only before it acts on a value. Version 1 input takes the same path but skips the checksum
// step.
constexpr std::string_view kHeaderV1 = "hayloft-save 1\n";
constexpr std::string_view kHeader = "hayloft-save 2\n";
constexpr std::string_view kEnd = "end ";
constexpr std::string_view kCrc = "crc ";

// Holds the CRC remainder of each byte value, so Crc32 does one lookup per byte instead of eight
// shifts.
struct CrcTable {
  uint32_t entries[256];
  constexpr CrcTable() : entries() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // Bits leave at the low end, as the reflected polynomial needs. For n = 128, seven plain
      // shifts give 1 and the eighth gives 0xedb88320.
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
  }
};
constexpr CrcTable kCrcTable;

// std::bit_cast is not in every standard library this builds with (Emscripten's).
uint32_t BitsOf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
float FloatOf(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void AppendNumber(std::string& out, long long n) {
  // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of room
  // and its error code is not checked.
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, result.ptr);
}

void AppendHex(std::string& out, uint32_t bits) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Starts at the top four bits and keeps leading zeros, so the result is always the eight digits
  // Hex requires.
  for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kHex[(bits >> shift) & 0xfu]);
}

void AppendSized(std::string& out, std::string_view s) {
  AppendNumber(out, static_cast<long long>(s.size()));
  out.push_back(' ');
  out.append(s);
}

// A cursor over the file. Every step either consumes what it expects or leaves `fault`
// saying what was expected where; later steps then do nothing.
class Reader {
 public:
  // Only a view is kept: the bytes must outlive the reader and the views Sized returns.
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool ok() const { return fault_.empty(); }
  bool AtEnd() const { return at_ == bytes_.size(); }
  const std::string& fault() const { return fault_; }
  size_t at() const { return at_; }

  void Expect(std::string_view literal, const char* what) {
    if (!ok()) return;
    // substr stops at the end of the input, so a literal cut short compares unequal instead of
    // reading past it.
    if (bytes_.substr(at_, literal.size()) != literal) return Fail(what);
    at_ += literal.size();
  }
  // A mismatch here is no fault and leaves the cursor in place, so the caller can try something
  // else.
  bool Next(std::string_view literal) {
    if (!ok() || bytes_.substr(at_, literal.size()) != literal) return false;
    at_ += literal.size();
    return true;
  }
  // One of the characters of `chars`, consumed; 0 with a fault otherwise.
  char OneOf(std::string_view chars, const char* what) {
    if (!ok()) return 0;
    if (AtEnd() || chars.find(bytes_[at_]) == std::string_view::npos) {
      Fail(what);
      return 0;
    }
    return bytes_[at_++];
  }
  template <class T>
  T Decimal(const char* what) {
    T value{};
    if (!ok()) return value;
    const char* begin = bytes_.data() + at_;
    // Stops at the first character that is not part of the number: "5 Money" gives 5 with the
    // cursor on the space. A value too large for T is a fault.
    auto [end, ec] = std::from_chars(begin, bytes_.data() + bytes_.size(), value);
    if (ec != std::errc{} || end == begin) {
      Fail(what);
      return T{};
    }
    at_ += static_cast<size_t>(end - begin);
    return value;
  }
  uint32_t Hex(const char* what) {
    if (!ok()) return 0;
    std::string_view hex = bytes_.substr(at_, 8);
    if (hex.size() < 8 || hex.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
      Fail(what);
      return 0;
    }
    uint32_t bits = 0;
    for (char c : hex) bits = bits << 4 | static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    at_ += 8;
    return bits;
  }
  // A length, a space, then that many bytes.
  std::string_view Sized(const char* what) {
    size_t n = Decimal<size_t>(what);
    Expect(" ", "a space after a length");
    if (!ok()) return {};
    // Compares with the bytes left because at_ + n could wrap round for a huge n.
    if (n > bytes_.size() - at_) {
      Fail("a length within the file");
      return {};
    }
    std::string_view s = bytes_.substr(at_, n);
    at_ += n;
    return s;
  }
  void Fail(const char* what) {
    // Keeps the first fault, since later ones would only be its consequences.
    if (ok()) fault_ = "at byte " + std::to_string(at_) + ": expected " + what;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
  std::string fault_;
};

}  // namespace

uint32_t Crc32(std::string_view bytes) {
  // Starting from all ones makes leading zero bytes change the sum. Empty input gives 0.
  uint32_t c = 0xffffffffu;
  for (char b : bytes)
    c = kCrcTable.entries[(c ^ static_cast<unsigned char>(b)) & 0xffu] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

void WriteSnapshot(const SnapshotValues& values, std::string& out) {
  out.clear();
  out.append(kHeader);
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) {
      out.append("i ");
      AppendSized(out, key);
      out.push_back(' ');
      AppendNumber(out, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      out.append("f ");
      AppendSized(out, key);
      out.push_back(' ');
      AppendHex(out, BitsOf(*f));
    } else {
      out.append("t ");
      AppendSized(out, key);
      out.push_back(' ');
      AppendSized(out, std::get<std::string>(value));
    }
    out.push_back('\n');
  }
  out.append(kEnd);
  AppendNumber(out, static_cast<long long>(values.size()));
  out.push_back('\n');
  // Must be taken before "crc " is appended, because the parser sums only up to that line.
  uint32_t crc = Crc32(out);
  out.append(kCrc);
  AppendHex(out, crc);
  out.push_back('\n');
}

bool ParseSnapshot(std::string_view bytes, SnapshotValues& out, std::string& error) {
  out.clear();
  Reader in(bytes);
  const bool checked = !in.Next(kHeaderV1);
  if (checked) in.Expect(kHeader, "the header \"hayloft-save 2\" or \"hayloft-save 1\"");
  size_t records = 0;
  // No record kind starts with 'e', so the end line cannot be mistaken for a record.
  while (in.ok() && !in.Next(kEnd)) {
    size_t start = in.at();
    char kind = in.OneOf("ift", "a record kind i, f or t, or the end line");
    in.Expect(" ", "a space after the record kind");
    std::string_view key = in.Sized("a key length");
    in.Expect(" ", "a space after the key");
    SnapshotValue value;
    // After a fault kind may be 0 and match no case; the ok() test below keeps the placeholder
    // value out of the map.
    switch (kind) {
      case 'i':
        value = in.Decimal<int>("a 32-bit decimal integer");
        break;
      case 'f':
        value = FloatOf(in.Hex("8 lowercase hex digits of a float"));
        break;
      case 't':
        value = std::string(in.Sized("a text length"));
        break;
    }
    in.Expect("\n", "a line break after the record");
    // emplace leaves the first record in place when the key repeats, and start points the error at
    // the second one.
    if (in.ok() && !out.emplace(std::string(key), std::move(value)).second) {
      error = "at byte " + std::to_string(start) + ": a second record of the same key";
      out.clear();
      return false;
    }
    ++records;
  }
  size_t counted = in.Decimal<size_t>("the record count");
  in.Expect("\n", "a line break after the record count");
  // Three records above "end 2" are refused here, in version 1 files too.
  if (in.ok() && counted != records) in.Fail("the count of the records above");
  if (checked) {
    // Offset just past the end line, so the sum covers the header, the records and that line.
    size_t summed = in.at();
    in.Expect(kCrc, "the checksum line");
    size_t at = in.at();
    uint32_t crc = in.Hex("8 lowercase hex digits of the checksum");
    in.Expect("\n", "a line break after the checksum");
    if (in.ok() && crc != Crc32(bytes.substr(0, summed))) {
      error = "at byte " + std::to_string(at) + ": the checksum does not match the bytes above";
      out.clear();
      return false;
    }
  }
  if (in.ok() && !in.AtEnd()) in.Fail("the end of the file after the end line");
  if (!in.ok()) {
    error = in.fault();
    // Records read before the fault are already in the map and must not reach the caller.
    out.clear();
    return false;
  }
  return true;
}

}  // namespace hl
