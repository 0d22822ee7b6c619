// Where the web build keeps its save: a folder on the browser's persistent file system
// (Emscripten's IDBFS, IndexedDB underneath). storage.js mounts it and reads the stored
// copy back before main runs; SyncBrowserStorage copies the folder to the browser after
// the save has been written. The two sides agree on the folder's name.
#pragma once

namespace hl {

inline constexpr const char* kBrowserSaveFolder = "/save";

// Starts copying the save folder to the browser's storage and returns at once. Copies
// never overlap: one asked for while another runs follows it.
void SyncBrowserStorage();

}  // namespace hl
