// Text helpers of the template loader (see text.h). JsonLines walks text
// the JSON parser has already accepted, so it only has to follow the structure, never to
// judge it; it still stops safely at the end of the text whatever it meets.
#include "platform/templates/text.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <vector>

namespace hl::detail {

std::string ReadTemplateFile(const std::string& path, std::string& text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return "cannot read the file";
  if (fs::is_directory(status)) return "a directory, not a template file";
  if (!fs::is_regular_file(status)) return "not a regular file (a FIFO or device)";
  uintmax_t size = fs::file_size(path, ec);
  if (ec) return "cannot read the file";
  std::string tooLarge = "larger than " + std::to_string(kMaxTemplateBytes >> 20) + " MB";
  if (size > kMaxTemplateBytes) return tooLarge;
  std::ifstream f(path, std::ios::binary);
  if (!f) return "cannot read the file";
  text.resize(static_cast<size_t>(size));
  f.read(text.data(), static_cast<std::streamsize>(size));
  text.resize(static_cast<size_t>(f.gcount()));
  // The file may have grown since it was measured: read on, never past the cap.
  char chunk[4096];
  while (f && text.size() <= kMaxTemplateBytes) {
    f.read(chunk, sizeof chunk);
    text.append(chunk, static_cast<size_t>(f.gcount()));
  }
  if (f.bad()) return "cannot read the file";
  if (text.size() > kMaxTemplateBytes) {
    text.clear();
    return tooLarge;
  }
  return "";
}

std::string Quote(std::string_view text) {
  constexpr size_t kMax = 40;
  std::string out = "\"";
  size_t n = text.size();
  bool cut = n > kMax;
  if (cut) {
    n = kMax;
    // Never cut a UTF-8 sequence in two.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (cut) out += "...";
  out += '"';
  return out;
}

std::string Describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case Json::value_t::string:
      return Quote(value.get_ref<const std::string&>());
    case Json::value_t::array:
      return value.empty() ? "an empty list" : "a list of " + std::to_string(value.size());
    case Json::value_t::object:
      return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return value.dump();
    default:
      return "a value";
  }
}

std::string PointerToken(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      // Not part of pointer syntax: only so that a key with a line break keeps the
      // message on one line.
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[static_cast<unsigned char>(c) >> 4];
      out += hex[c & 15];
    } else {
      out += c;
    }
  }
  return out;
}

int JsonLines::LineAt(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  int line = 1;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') ++line;
  return line;
}

namespace {

// A cursor over accepted JSON text that counts lines as it goes.
struct Cursor {
  std::string_view text;
  size_t i = 0;
  int line = 1;

  bool more() const { return i < text.size(); }
  char peek() const { return more() ? text[i] : '\0'; }
  void SkipSpace() {
    while (more() && std::isspace(static_cast<unsigned char>(text[i]))) {
      if (text[i] == '\n') ++line;
      ++i;
    }
  }
  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  uint32_t Hex4() {
    uint32_t v = 0;
    for (int k = 0; k < 4 && more(); ++k, ++i) {
      char c = text[i];
      v = v * 16 +
          static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                    ? c - '0'
                                    : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10));
    }
    return v;
  }
  // At '"': reads the string, decoded when `out` is given (keys must match the parser's).
  void String(std::string* out) {
    ++i;
    while (more() && text[i] != '"') {
      char c = text[i++];
      if (c != '\\') {
        if (out) *out += c;
        continue;
      }
      if (!more()) return;
      char e = text[i++];
      if (!out) {
        continue;
      }
      switch (e) {
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case 'n':
          *out += '\n';
          break;
        case 'r':
          *out += '\r';
          break;
        case 't':
          *out += '\t';
          break;
        case 'u': {
          uint32_t cp = Hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i] == '\\' &&
              text[i + 1] == 'u') {
            i += 2;
            uint32_t low = Hex4();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(*out, cp);
          break;
        }
        default:
          *out += e;  // '"', '\\', '/'
      }
    }
    if (more()) ++i;
  }
  // A number or a literal: up to the next delimiter.
  void Scalar() {
    while (more()) {
      char c = text[i];
      if (c == ',' || c == ']' || c == '}' || std::isspace(static_cast<unsigned char>(c))) break;
      ++i;
    }
  }
};

// Walks accepted JSON text once, noting the line of every value (into `lines`, when
// given) and every key its object already has (into `repeats`, when given).
void Walk(std::string_view text, std::unordered_map<std::string, int>* lines,
          std::vector<RepeatedKey>* repeats) {
  struct Open {
    bool isObject;
    size_t index;
    size_t pointerLength;  // the container's own pointer
    std::unordered_set<std::string> keys;
  };
  std::vector<Open> open;
  std::string pointer;
  Cursor c{text};
  // A byte order mark is allowed before the text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") c.i = 3;

  // Reads a key and its ':' and extends the pointer; the cursor is then at the value.
  auto key = [&]() {
    c.SkipSpace();
    std::string k;
    if (c.peek() == '"') c.String(&k);
    c.SkipSpace();
    if (c.peek() == ':') ++c.i;
    pointer += '/';
    pointer += PointerToken(k);
    if (repeats && !open.back().keys.insert(k).second)
      repeats->push_back({pointer, c.line, std::move(k)});
  };

  bool expectValue = true;
  while (c.more()) {
    if (expectValue) {
      c.SkipSpace();
      if (!c.more()) break;
      if (lines) lines->emplace(pointer, c.line);
      char ch = c.peek();
      if (ch == '{' || ch == '[') {
        ++c.i;
        open.push_back({ch == '{', 0, pointer.size(), {}});
        c.SkipSpace();
        char close = ch == '{' ? '}' : ']';
        if (c.peek() == close) {
          ++c.i;
          open.pop_back();
          expectValue = false;
        } else if (ch == '{') {
          key();
        } else {
          pointer += "/0";
        }
        continue;
      }
      if (ch == '"')
        c.String(nullptr);
      else
        c.Scalar();
      expectValue = false;
      continue;
    }
    // After a value: a comma leads to the next member, a bracket closes the container.
    if (open.empty()) break;
    c.SkipSpace();
    Open& top = open.back();
    pointer.resize(top.pointerLength);
    char ch = c.peek();
    if (ch == ',') {
      ++c.i;
      if (top.isObject) {
        key();
      } else {
        pointer += '/';
        pointer += std::to_string(++top.index);
      }
      expectValue = true;
    } else {
      if (c.more()) ++c.i;  // '}' or ']'
      open.pop_back();
    }
  }
}

}  // namespace

JsonLines::JsonLines(std::string_view text) { Walk(text, &lines_, nullptr); }

std::vector<RepeatedKey> RepeatedKeys(std::string_view text) {
  std::vector<RepeatedKey> repeats;
  Walk(text, nullptr, &repeats);
  return repeats;
}

int JsonLines::LineOf(std::string_view pointer) const {
  std::string p(pointer);
  while (true) {
    if (auto it = lines_.find(p); it != lines_.end()) return it->second;
    if (p.empty()) return 1;
    size_t slash = p.rfind('/');
    p.resize(slash == std::string::npos ? 0 : slash);
  }
}

}  // namespace hl::detail
