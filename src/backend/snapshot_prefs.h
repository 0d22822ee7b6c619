// The settings store over one snapshot file (snapshot_format.h), the web build's save.
// Values live in memory; when one has changed, the whole file is written to a temporary
// name and renamed over the old one, at most once per second of play, on Save, on
// DeleteAll and at exit: a reader finds the previous save or the new one, never a mix.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/prefs.h"

namespace hl {

// `afterWrite` runs once each new file is in place (the web build hands it to the
// browser's storage there). Never fails: a file that is not a whole snapshot (one with a
// byte changed among them, found by its checksum) is moved aside as
// "<path>.corrupt-<unix time>" and a fresh save started; when the folder cannot be used
// at all the result keeps values in memory. Either case is reported in one log line.
std::unique_ptr<Prefs> OpenSnapshotPrefs(const std::string& path,
                                         std::function<void()> afterWrite = nullptr);

}  // namespace hl
