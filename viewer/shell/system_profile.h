// The machine-wide settings (system-scope INI of QSettings(company, product)), read
// only. Integer reads accept only texts that are whole numbers.
#pragma once

#include <QString>

#include <memory>

#include "profile_store.h"

class QSettings;

namespace kestrix {

class SystemProfileStore final : public ProfileStore {
 public:
  SystemProfileStore(const QString& company, const QString& product);
  ~SystemProfileStore() override;
  int GetProfileInt(std::string_view section, std::string_view value, int fallback) const override;
  std::string GetProfileString(std::string_view section, std::string_view value,
                               std::string_view fallback) const override;
  std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view section,
                                                       std::string_view value) const override;
  // The machine-wide settings are the administrator's: never written by the program.
  bool WriteProfileInt(std::string_view, std::string_view, int) override { return false; }
  bool WriteProfileString(std::string_view, std::string_view, std::string_view) override {
    return false;
  }
  bool WriteProfileBinary(std::string_view, std::string_view, const std::vector<uint8_t>&) override {
    return false;
  }

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace kestrix
