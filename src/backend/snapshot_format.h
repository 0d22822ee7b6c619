// The snapshot save format: every key of the settings store in one small text file, one
// record per line, keys in byte order. Keys and texts carry their length, so any bytes
// round-trip; floats are written as their 32-bit pattern, so they come back bit for bit.
// A line counts the records and a last line holds the CRC-32 of every byte above it: a
// file cut short or with any byte changed is refused, never read as something else.
#pragma once

// A save of three keys:
//
//   hayloft-save 2
//   i 5 Money 120            integer: key length, key, decimal value
//   f 3 a.x 3f800000         float: key length, key, 8 hex digits of its bits
//   t 4 Name 3 hay           text: key length, key, text length, text
//   end 3
//   crc 1a2b3c4d             CRC-32 (as zlib's) of the bytes above, 8 hex digits
//
// Version 1, written before the checksum, is the same without the crc line; it is still
// read, so older saves load. A version 2 file cut to look like version 1 still has its crc
// line, which version 1 does not allow, and a version 1 header on it is refused.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace hl {

using SnapshotValue = std::variant<int, float, std::string>;
// Ordered, so a snapshot of the same values is always the same bytes; searchable with a
// string_view, so a lookup allocates nothing.
using SnapshotValues = std::map<std::string, SnapshotValue, std::less<>>;

// Replaces `out` with the snapshot of `values`, in the newest version (its capacity is kept
// for the next one).
void WriteSnapshot(const SnapshotValues& values, std::string& out);

// Reads one whole snapshot into `out`. False when `bytes` are anything else, with `error`
// set to one line naming the byte offset of the fault; `out` is then empty.
bool ParseSnapshot(std::string_view bytes, SnapshotValues& out, std::string& error);

// The CRC-32 of `bytes` (the polynomial of zlib and PNG): it finds every change of one byte.
uint32_t Crc32(std::string_view bytes);

}  // namespace hl
