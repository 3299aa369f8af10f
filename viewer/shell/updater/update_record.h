// The record of a verified setup download, kept between runs so that the next start
// can offer it: version, SHA-256, file name and the time of the check. What is read
// back is checked before use: a record that breaks a rule counts as absent and is
// cleared by its owner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrix::updater {

// Seconds a verified download stays on offer (56 hours).
inline constexpr uint32_t kRecordLifetimeSeconds = 201600;
// Longest "version" and "setup" text kept.
inline constexpr size_t kRecordTextMax = 259;

// The values as read from the store; nullopt when a value is missing or not of the
// right type.
struct StoredRecord {
  std::optional<std::string> version;
  std::optional<std::string> sha256;
  std::optional<std::string> setup;
  std::optional<int64_t> time;
};

struct UpdateRecord {
  std::string version;
  std::string sha256;  // 64 hexadecimal digits
  std::string setup;   // plain file name in the setup folder
  uint32_t time = 0;   // seconds since 1970, low 32 bits
};

// The record when every value obeys its rule: texts present and short enough,
// "sha256" 64 hexadecimal digits, "setup" a plain file name, "time" a 32-bit count.
std::optional<UpdateRecord> AcceptRecord(const StoredRecord& stored);

// True when the record is still on offer at `now` (seconds since 1970). The stored
// time holds only 32 bits, so the age is taken modulo 2^32; a time in the future
// (the clock went back) counts as expired.
bool RecordFresh(const UpdateRecord& r, int64_t now);

}  // namespace kestrix::updater
