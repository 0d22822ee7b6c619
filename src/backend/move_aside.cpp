/*
 * Moves damaged save files out of the way under unused names, and makes the folder a save is
 * written to. Both moves rename the main file first and touch the companions only once that has
 * worked, so a failed move leaves the set together.
 */
#include "backend/move_aside.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace hl {

namespace {

std::string FreeAsideName(const std::string& path) {
  std::string stem =
      path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string aside = stem;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as a taken name too. After
  // "x.corrupt-100" come "x.corrupt-100-1" and "x.corrupt-100-2".
  for (int n = 1;
       std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found;
       ++n)
    aside = stem + "-" + std::to_string(n);
  return aside;
}

}  // namespace

std::string MoveAside(const std::string& path, std::string& error) {
  std::string aside = FreeAsideName(path);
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
      // A companion that cannot be renamed is deleted: losing it is better than having it
      // replayed.
      if (ec) std::filesystem::remove(path + companion, ec);
    }
  }
  return aside;
}

std::string MoveWalAside(const std::string& path, std::string& error) {
  const std::string wal = path + "-wal";
  std::string aside = FreeAsideName(wal);
  std::error_code ec;
  std::filesystem::rename(wal, aside, ec);
  if (ec) {
    error = ec.message();
    return "";
  }
  // The index of the WAL that went; SQLite would rebuild it, but it is the WAL's.
  if (std::filesystem::exists(path + "-shm")) {
    std::filesystem::rename(path + "-shm", aside + "-shm", ec);
    if (ec) std::filesystem::remove(path + "-shm", ec);
  }
  return aside;
}

bool CreateSaveFolder(const std::string& path, std::string& error) {
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent and needs no folder; one that already exists is no error.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) {
    error = "cannot create folder " + parent.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace hl
