// File-backed stand-in for the Windows registry: one file per hive, kept under
// $OSTREL_REGISTRY_DIR when set (tests), else $XDG_CONFIG_HOME/ostrel (or
// ~/.config/ostrel). Key paths use '\' as separator and compare without regard to
// ASCII case, as on Windows. Every change rewrites the hive file atomically
// (temporary file + rename) under an advisory lock, so readers in other processes
// see the old or the new file, never a torn one.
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
  // A REG_SZ value, else nullopt.
  std::optional<std::string> QueryString(std::string_view name) const;
  std::vector<std::string> ValueNames() const;

  bool Set(std::string_view name, uint32_t type, std::span<const uint8_t> data);
  bool SetDword(std::string_view name, uint32_t value);
  bool SetString(std::string_view name, std::string_view value);
  bool SetBinary(std::string_view name, std::span<const uint8_t> data);
  bool DeleteValue(std::string_view name);

  Hive hive() const { return hive_; }
  const std::string& path() const { return path_; }

 private:
  RegistryKey(Hive hive, std::string path) : hive_(hive), path_(std::move(path)) {}
  Hive hive_;
  std::string path_;
};

// The folder that holds the hive files (created on first write).
std::string RegistryDirectory();

}  // namespace win
