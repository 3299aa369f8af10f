// A record store held in memory, for tests and for runs without a settings file.
#pragma once

#include "patchwell_client.h"

namespace kestrix::updater {

class MemoryRecordStore : public RecordStore {
 public:
  std::optional<StoredRecord> Read() override { return stored; }
  bool Write(const UpdateRecord& r) override {
    stored = StoredRecord{r.version, r.sha256, r.setup, r.time};
    return true;
  }
  void Clear() override { stored.reset(); }

  std::optional<StoredRecord> stored;
};

}  // namespace kestrix::updater
