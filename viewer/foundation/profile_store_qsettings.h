#pragma once
// Profile values in the user's INI file of QSettings(company, product): one group
// per section. Integers are stored as numbers, texts as strings and binary blocks
// as byte arrays, so each kind reads back as itself.
#include <memory>

#include "profile_store.h"

class QSettings;
class QString;

class QSettingsProfileStore final : public ProfileStore {
 public:
  QSettingsProfileStore(const QString& company, const QString& product);
  ~QSettingsProfileStore() override;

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

  // Writes pending changes to the file; false when the file can't be written.
  bool Sync();
  QString FileName() const;

 private:
  std::unique_ptr<QSettings> settings_;
};
