// File-backed stand-in for the Windows registry: one file per hive, kept under
// $OSTREL_REGISTRY_DIR when set (tests), else $XDG_CONFIG_HOME/ostrel (or
// ~/.config/ostrel). Key paths use '\' as separator and compare without regard to
// ASCII case, as on Windows. Every change rewrites the hive file atomically
// (temporary file + rename) under an advisory lock, so readers in other processes
// see the old or the new file, never a torn one.
//
// Hive files: <dir>/HKCU.hive and <dir>/HKLM.hive (the "machine" hive lives in the
// same per-user folder: nothing here needs root). Writers serialise on flock of
// <dir>/<hive>.hive.lock (across processes and threads: each writer opens its own
// descriptor), so no change is lost to a concurrent one. A change reads the hive
// under the lock, applies itself, writes
// <hive>.hive.XXXXXX in the same folder, fsyncs it and renames it over the hive
// (after a crash: the old or the new hive, never an empty one). Readers take no lock.
//
// File format (text, one record per line, each line ending in '\n'):
//
//   ostrel-hive 1
//   key "<path>"
//   value "<name>" <type> "<data>"        (REG_SZ data)
//   value "<name>" <type> x<hex bytes>    (any other type; "x" alone is empty)
//   end <number of key and value lines> <CRC-32 of every byte before "end", 8 hex>
//
// A quoted field holds the bytes 0x20..0x7E except '"' and '%' as they are and every
// other byte as %XX (upper-case hex), so names and data may hold any bytes. <type>
// is decimal. Values belong to the key line above them. Keys are written sorted by
// their case-folded path, parents before children.
//
// A damaged file never crashes a reader: a bad header reads as an empty hive; a bad
// line ends the hive at the valid prefix before it; a missing end line (or a last
// line without '\n') is a truncation and keeps the complete lines; a wrong count or
// checksum keeps what parsed. CheckHive() reports which case applied. The next
// change then rewrites the hive from what was read, after saving the damaged file
// as <hive>.hive.corrupt and writing a debugger-output line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win {

enum class Hive { CurrentUser, LocalMachine };

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

struct RegValue {
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;  // REG_SZ: UTF-8 bytes without terminator
};

// An open key. Values are read from and written to the hive file on each call, so
// two keys (or two processes) naming the same path see each other's changes.
class RegistryKey {
 public:
  // Opens an existing key; nullopt when it does not exist.
  static std::optional<RegistryKey> Open(Hive hive, std::string_view path);
  // Opens the key, creating it (and its parents) when missing; nullopt only when
  // the hive file cannot be written.
  static std::optional<RegistryKey> Create(Hive hive, std::string_view path);

  std::optional<RegValue> Query(std::string_view name) const;
  // A REG_DWORD of exactly 4 bytes, else nullopt.
  std::optional<uint32_t> QueryDword(std::string_view name) const;
  // A REG_SZ value, else nullopt; the text ends at a NUL byte in the data (a stored
  // terminator, as Windows writers often include one), Query() gives all bytes.
  std::optional<std::string> QueryString(std::string_view name) const;
  std::vector<std::string> ValueNames() const;

  bool Set(std::string_view name, uint32_t type, std::span<const uint8_t> data);
  bool SetDword(std::string_view name, uint32_t value);
  bool SetString(std::string_view name, std::string_view value);
  bool SetBinary(std::string_view name, std::span<const uint8_t> data);
  bool DeleteValue(std::string_view name);

  // Extensions beyond the Windows shape used here.
  std::vector<std::string> SubKeyNames() const;  // direct children, as stored
  // Deletes the key, its values and all keys below it (RegDeleteTree); false when it
  // does not exist, when it is the hive root, or when the hive cannot be written.
  static bool DeleteKey(Hive hive, std::string_view path);

  Hive hive() const { return hive_; }
  const std::string& path() const { return path_; }

 private:
  RegistryKey(Hive hive, std::string path) : hive_(hive), path_(std::move(path)) {}
  Hive hive_;
  std::string path_;
};

// The folder that holds the hive files (created on first write).
std::string RegistryDirectory();
// The hive file of `hive` inside RegistryDirectory().
std::string HiveFilePath(Hive hive);

// --- The hive file format, exposed for tests, the fuzz target and CheckHive. ---

enum class HiveStatus {
  kMissing,     // no file: an empty hive
  kOk,          // complete and consistent
  kTruncated,   // ends before its end line: the complete lines were read
  kCorrupt,     // bad header, bad line, wrong count or checksum: the valid prefix was read
  kUnreadable,  // exists but cannot be read (permissions, I/O error, too large)
};

struct HiveReport {
  HiveStatus status = HiveStatus::kMissing;
  size_t line = 0;      // 1-based line where reading stopped (kTruncated, kCorrupt)
  std::string detail;   // what was wrong, for logs and test messages
};

struct HiveValueRecord {
  std::string name;
  RegValue value;
};
struct HiveKeyRecord {
  std::string path;  // components joined by '\', no leading or trailing '\'
  std::vector<HiveValueRecord> values;
};
struct HiveContents {
  std::vector<HiveKeyRecord> keys;  // unique by case-folded path
};

// Parses hive file text; never fails, `out` receives what was valid.
HiveReport ParseHive(std::string_view text, HiveContents& out);
// The file text for `contents` (keys sorted as described above).
std::string FormatHive(const HiveContents& contents);
// Reads and parses the hive file now.
HiveReport CheckHive(Hive hive);

}  // namespace win
