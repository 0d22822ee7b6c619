// The save's files as both save stores handle them: the folder made before the first
// write, and a damaged save set aside, renamed, so the player's data can still be looked
// at and a fresh save starts in its place.
#pragma once

#include <string>

namespace hl {

// Renames `path` to "<path>.corrupt-<unix time>" (with "-N" after it when that name is
// taken, so two damaged saves within a second never overwrite each other), and with it
// any "-wal", "-shm" and "-journal" companion. Returns the new name, or "" with `error`
// set when the rename failed.
std::string MoveAside(const std::string& path, std::string& error);

// Renames the "-wal" file beside `path` to "<path>-wal.corrupt-<unix time>" (and its
// "-shm" with it), leaving `path` where it is: a WAL that belongs to another database.
// Returns the new name, or "" with `error` set.
std::string MoveWalAside(const std::string& path, std::string& error);

// Makes the folder `path` lives in. False, with `error` saying which folder and why, when
// it cannot be made.
bool CreateSaveFolder(const std::string& path, std::string& error);

}  // namespace hl
