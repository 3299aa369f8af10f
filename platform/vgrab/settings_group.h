// The engine's values in the program's settings file: QSettings(IniFormat,
// UserScope, company, product), group "vgrab" (the shell reads the same file).
// The file is outside input: a missing or unreadable value gives the default.
#pragma once

#include <cstdint>
#include <string>

namespace vgrab {

struct SettingsOwner {
  std::string company;
  std::string product;
  bool empty() const { return company.empty() && product.empty(); }
};

// The value of `key`, or `fallback` when absent or not a number.
int64_t read_setting(const SettingsOwner& owner, const char* key, int64_t fallback);
void write_setting(const SettingsOwner& owner, const char* key, int64_t value);
// Texts: the value of `key` as text, or `fallback` when absent.
std::string read_text_setting(const SettingsOwner& owner, const char* key, const std::string& fallback);
void write_text_setting(const SettingsOwner& owner, const char* key, const std::string& value);
// The owner named by the engine's start-up record (empty before vgrab_init).
SettingsOwner engine_settings_owner();

}  // namespace vgrab
