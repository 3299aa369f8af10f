#pragma once
// The viewer's profile values: typed reads and writes of integers, texts (UTF-8)
// and binary blocks by section and value name. Callers hold a ProfileStore and
// never touch the settings back end. MemoryProfileStore serves tests and
// programs that must leave no trace; QSettingsProfileStore is the real one.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;

  // The stored value, or `fallback` when it is absent or of another kind.
  virtual int GetProfileInt(std::string_view section, std::string_view value, int fallback) const = 0;
  virtual std::string GetProfileString(std::string_view section, std::string_view value,
                                       std::string_view fallback) const = 0;
  // Empty optional when the value is absent or not binary.
  virtual std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view section,
                                                               std::string_view value) const = 0;

  // True when the value was stored.
  virtual bool WriteProfileInt(std::string_view section, std::string_view value, int data) = 0;
  virtual bool WriteProfileString(std::string_view section, std::string_view value, std::string_view data) = 0;
  virtual bool WriteProfileBinary(std::string_view section, std::string_view value,
                                  const std::vector<uint8_t>& data) = 0;
  // Removes the value; true when it is absent afterwards. Stores that cannot remove
  // values answer false.
  virtual bool DeleteProfileValue(std::string_view /*section*/, std::string_view /*value*/) { return false; }
};

// Values kept in memory only. Single-threaded, like the user-interface code it serves.
class MemoryProfileStore final : public ProfileStore {
 public:
  int GetProfileInt(std::string_view section, std::string_view value, int fallback) const override;
  std::string GetProfileString(std::string_view section, std::string_view value,
                               std::string_view fallback) const override;
  std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view section,
                                                       std::string_view value) const override;
  bool WriteProfileInt(std::string_view section, std::string_view value, int data) override;
  bool WriteProfileString(std::string_view section, std::string_view value, std::string_view data) override;
  bool WriteProfileBinary(std::string_view section, std::string_view value,
                          const std::vector<uint8_t>& data) override;
  bool DeleteProfileValue(std::string_view section, std::string_view value) override;

 private:
  using Entry = std::variant<int, std::string, std::vector<uint8_t>>;
  using Key = std::pair<std::string, std::string>;
  const Entry* Find(std::string_view section, std::string_view value) const;
  std::map<Key, Entry> values_;
};
