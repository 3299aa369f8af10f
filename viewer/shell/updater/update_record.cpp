/*
 * Turns loosely typed stored values into a checked UpdateRecord and tells whether such a record is
 * still recent enough to offer.
 */
#include "update_record.h"

#include "update_description.h"

namespace kestrix::updater {

std::optional<UpdateRecord> AcceptRecord(const StoredRecord& s) {
  // Must come first, as the lines below dereference all four.
  if (!s.version || !s.sha256 || !s.setup || !s.time) return std::nullopt;
  if (s.version->size() > kRecordTextMax || s.setup->size() > kRecordTextMax) return std::nullopt;
  if (!IsSha256Text(*s.sha256) || !IsPlainSetupName(*s.setup)) return std::nullopt;
  if (*s.time < 0 || *s.time > static_cast<int64_t>(UINT32_MAX)) return std::nullopt;
  return UpdateRecord{*s.version, *s.sha256, *s.setup, static_cast<uint32_t>(*s.time)};
}

bool RecordFresh(const UpdateRecord& r, int64_t now) {
  // Unsigned subtraction wraps: a clock one second behind gives 4294967295, far beyond the
  // lifetime.
  const uint32_t age = static_cast<uint32_t>(now) - r.time;
  return age < kRecordLifetimeSeconds;
}

}  // namespace kestrix::updater
