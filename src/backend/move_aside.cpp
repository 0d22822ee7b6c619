#include "backend/move_aside.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace hl {

std::string MoveAside(const std::string& path, std::string& error) {
  std::string stem =
      path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string aside = stem;
  for (int n = 1; std::filesystem::exists(aside); ++n) aside = stem + "-" + std::to_string(n);
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    error = ec.message();
    return "";
  }
  // A stale WAL or journal left beside a fresh database would be replayed into it.
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    if (std::filesystem::exists(path + companion)) {
      std::filesystem::rename(path + companion, aside + companion, ec);
      if (ec) std::filesystem::remove(path + companion, ec);
    }
  }
  return aside;
}

bool CreateSaveFolder(const std::string& path, std::string& error) {
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) {
    error = "cannot create folder " + parent.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace hl
