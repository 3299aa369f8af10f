// The record of a verified download in the user's settings: organisation "Halvane",
// application "patchwell", one group per product.
#pragma once

#include "patchwell_client.h"

#include <QSettings>

#include <memory>

namespace kestrix::updater {

class SettingsRecordStore : public RecordStore {
 public:
  // `settings_file` empty: the user's settings of "Halvane"/"patchwell"; otherwise
  // that INI file (tests).
  SettingsRecordStore(std::string product, std::string settings_file = {});

  std::optional<StoredRecord> Read() override;
  bool Write(const UpdateRecord& record) override;
  void Clear() override;

 private:
  std::unique_ptr<QSettings> Open() const;

  const std::string product_;
  const std::string file_;
};

}  // namespace kestrix::updater
