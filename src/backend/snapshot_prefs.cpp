// The snapshot save: the settings store in memory, written whole to "<path>.tmp", flushed
// to the device and renamed over "<path>". Rename replaces a file in one step, so a crash
// at any moment leaves the old save or the new one; a ".tmp" found at start-up is a write
// that never landed and is dropped.
#include "backend/snapshot_prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "backend/move_aside.h"
#include "backend/snapshot_format.h"
#include "platform/log.h"

namespace hl {
namespace {

constexpr float kWriteInterval = 1.0f;

// Writes `bytes` as the new content of `path` through `tmp`; false with `why` set.
bool ReplaceFile(const std::string& path, const std::string& tmp, const std::string& bytes,
                 std::string& why) {
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The data must be on the device before the rename makes it the save; otherwise a
  // power cut could leave a renamed but empty file.
  bool ok = done == bytes.size() && ::fsync(fd) == 0;
  if (!ok) why = std::strerror(errno);
  if (::close(fd) != 0 && ok) {
    why = std::strerror(errno);
    ok = false;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    why = std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Makes the rename itself durable where the system allows; a failure here only risks
  // getting the previous save back after a power cut.
  std::string folder = std::filesystem::path(path).parent_path().string();
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

enum class OpenResult { Ok, NotASave, Unusable };

class SnapshotPrefs final : public Prefs {
 public:
  SnapshotPrefs(std::string path, std::function<void()> afterWrite)
      : path_(std::move(path)), tmpPath_(path_ + ".tmp"), afterWrite_(std::move(afterWrite)) {}
  ~SnapshotPrefs() override {
    if (dirty_ && !Write()) CurrentLog().Error("save " + path_ + ": the last changes were lost");
  }
  SnapshotPrefs(const SnapshotPrefs&) = delete;
  SnapshotPrefs& operator=(const SnapshotPrefs&) = delete;

  OpenResult Open(std::string& error);

  int GetInt(std::string_view key, int def) override {
    const int* v = Find<int>(key);
    return v ? *v : def;
  }
  void SetInt(std::string_view key, int value) override { Put(key, value); }
  float GetFloat(std::string_view key, float def) override {
    const float* v = Find<float>(key);
    return v ? *v : def;
  }
  void SetFloat(std::string_view key, float value) override { Put(key, value); }
  std::string GetString(std::string_view key, std::string_view def) override {
    const std::string* v = Find<std::string>(key);
    return v ? *v : std::string(def);
  }
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) override { return values_.find(key) != values_.end(); }
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Save() override {
    if (dirty_) Write();
  }
  void Tick(float unscaledSeconds) override;

 private:
  template <class T>
  const T* Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
  }
  template <class T>
  void Put(std::string_view key, T value) {
    // Rewriting a known key, the common case during play, allocates nothing; rewriting
    // it with the value it holds (compared bit for bit) leaves nothing to write.
    auto it = values_.find(key);
    if (it == values_.end()) {
      values_.emplace(std::string(key), value);
    } else if (const T* held = std::get_if<T>(&it->second);
               held && std::memcmp(held, &value, sizeof value) == 0) {
      return;
    } else {
      it->second = value;
    }
    dirty_ = true;
  }
  bool Write();

  std::string path_, tmpPath_;
  std::function<void()> afterWrite_;
  SnapshotValues values_;
  std::string buffer_;  // the last snapshot written; its capacity is reused
  bool dirty_ = false;
  float sinceWrite_ = 0;
  // A failing write is retried every second; it is reported once, not every time.
  bool failureReported_ = false;
};

OpenResult SnapshotPrefs::Open(std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!CreateSaveFolder(path_, error)) return OpenResult::Unusable;
  fs::remove(tmpPath_, ec);

  fs::file_status status = fs::status(path_, ec);
  if (status.type() == fs::file_type::not_found) return OpenResult::Ok;  // a first run
  if (status.type() != fs::file_type::regular) {
    error = ec ? ec.message() : "not a regular file";
    return OpenResult::Unusable;
  }
  std::ifstream in(path_, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad() || !in.is_open()) {
    error = "cannot read it";
    return OpenResult::Unusable;
  }
  if (!ParseSnapshot(bytes, values_, error)) return OpenResult::NotASave;
  buffer_.reserve(bytes.size());
  return OpenResult::Ok;
}

void SnapshotPrefs::SetString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (std::string* s = std::get_if<std::string>(&it->second)) {
      if (*s == value) return;
      s->assign(value);
    } else {
      it->second = std::string(value);
    }
  } else {
    values_.emplace(std::string(key), std::string(value));
  }
  dirty_ = true;
}

void SnapshotPrefs::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void SnapshotPrefs::DeleteAll() {
  values_.clear();
  dirty_ = true;
  Write();
}

void SnapshotPrefs::Tick(float unscaledSeconds) {
  if (sinceWrite_ < kWriteInterval) sinceWrite_ += unscaledSeconds;
  if (sinceWrite_ >= kWriteInterval && dirty_) Write();
}

bool SnapshotPrefs::Write() {
  sinceWrite_ = 0;
  WriteSnapshot(values_, buffer_);
  std::string why;
  if (!ReplaceFile(path_, tmpPath_, buffer_, why)) {
    if (!failureReported_) {
      CurrentLog().Error("save " + path_ + ": cannot write, will retry: " + why);
      failureReported_ = true;
    }
    return false;
  }
  failureReported_ = false;
  dirty_ = false;
  if (afterWrite_) afterWrite_();
  return true;
}

}  // namespace

std::unique_ptr<Prefs> OpenSnapshotPrefs(const std::string& path,
                                         std::function<void()> afterWrite) {
  std::string error;
  auto store = std::make_unique<SnapshotPrefs>(path, afterWrite);
  OpenResult result = store->Open(error);
  if (result == OpenResult::Ok) return store;
  store.reset();

  if (result == OpenResult::NotASave) {
    std::string moveError;
    std::string aside = MoveAside(path, moveError);
    if (!aside.empty()) {
      CurrentLog().Error("save " + path + " is damaged (" + error + "); moved it to " + aside +
                         " and started a fresh save");
      store = std::make_unique<SnapshotPrefs>(path, std::move(afterWrite));
      if (store->Open(error) == OpenResult::Ok) return store;
      store.reset();
    } else {
      error += "; could not move it aside: " + moveError;
    }
  }
  CurrentLog().Error("cannot open save " + path + " (" + error +
                     "); keeping settings in memory for this run");
  return std::make_unique<MemoryPrefs>();
}

}  // namespace hl
