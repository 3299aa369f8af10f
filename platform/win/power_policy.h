// Stand-ins for what the library's processor policy takes from Windows: the six
// power-scheme functions of powrprof (loaded by name there) and GetSystemTimes.
//
// Linux has no power-scheme API, so SystemPowerSchemeApi() answers nullptr: the
// functions are "missing" and the load step falls back to the usage thread, as it
// does on a Windows without powrprof. Tests install their own implementation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "win/guid.h"

namespace win {

// The names the load step looks up, in its order.
inline constexpr std::array<std::string_view, 6> kPowerSchemeFunctionNames = {
    "PowerSetActiveScheme",  "PowerGetActiveScheme", "PowerWriteACValueIndex",
    "PowerWriteDCValueIndex", "PowerReadACValue",     "PowerReadDCValue"};

// The processor power settings of the policy (the Windows identifiers).
inline constexpr GUID GUID_PROCESSOR_SETTINGS_SUBGROUP = {
    0x54533251, 0x82BE, 0x4824, {0x96, 0xC1, 0x47, 0xB6, 0x0B, 0x74, 0x0D, 0x00}};
inline constexpr GUID GUID_PROCESSOR_IDLE_THRESHOLD_SCALING = {
    0x6C2993B0, 0x8F48, 0x481F, {0xBC, 0xC6, 0x00, 0xDD, 0x27, 0x42, 0xAA, 0x06}};
inline constexpr GUID GUID_PROCESSOR_IDLE_DEMOTE_THRESHOLD = {
    0x4B92D758, 0x5A24, 0x4851, {0xA4, 0x70, 0x81, 0x5D, 0x78, 0xAE, 0xE1, 0x19}};
inline constexpr GUID GUID_PROCESSOR_IDLE_PROMOTE_THRESHOLD = {
    0x7B224883, 0xB3CC, 0x4D79, {0x81, 0x9F, 0x83, 0x74, 0x15, 0x2C, 0xBE, 0x7C}};

// The six powrprof operations, named and shaped as on Windows (the root power key, always
// null in the library, is left out). Each answers a Win32 error code, ERROR_SUCCESS
// (0) on success.
class PowerSchemeApi {
 public:
  // PowerSetActiveScheme: makes `scheme` the active scheme (re-applying its values).
  virtual uint32_t PowerSetActiveScheme(const GUID& scheme) = 0;
  // PowerGetActiveScheme: the active scheme's identifier. (Windows hands back a
  // LocalAlloc'd GUID that the caller frees; here it is copied out.)
  virtual uint32_t PowerGetActiveScheme(GUID* scheme) = 0;
  // PowerWriteACValueIndex / PowerWriteDCValueIndex: the setting's value index on
  // mains (AC) or battery (DC) power.
  virtual uint32_t PowerWriteACValueIndex(const GUID& scheme, const GUID& subgroup,
                                          const GUID& setting, uint32_t value) = 0;
  virtual uint32_t PowerWriteDCValueIndex(const GUID& scheme, const GUID& subgroup,
                                          const GUID& setting, uint32_t value) = 0;
  // PowerReadACValue / PowerReadDCValue: the setting's value with its registry type
  // and size, so the caller can insist on a 4-byte REG_DWORD. `buffer` receives up
  // to *size bytes; *size is set to the value's size (ERROR_MORE_DATA when it does
  // not fit).
  virtual uint32_t PowerReadACValue(const GUID& scheme, const GUID& subgroup,
                                    const GUID& setting, uint32_t* type, uint8_t* buffer,
                                    uint32_t* size) = 0;
  virtual uint32_t PowerReadDCValue(const GUID& scheme, const GUID& subgroup,
                                    const GUID& setting, uint32_t* type, uint8_t* buffer,
                                    uint32_t* size) = 0;

 protected:
  ~PowerSchemeApi() = default;  // not owned through this interface
};

// The system's power-scheme functions: the instance installed for tests, else
// nullptr (Linux has none). Loading "by name" is one call to this.
PowerSchemeApi* SystemPowerSchemeApi();
// Installs `api` (not owned; nullptr removes it). The caller keeps it alive while
// installed.
void SetPowerSchemeApiForTesting(PowerSchemeApi* api);

// GetSystemTimes: the system-wide times of all processors in 100-ns units, kernel
// time including idle time as on Windows. False when /proc/stat cannot be read.
bool QuerySystemTimes(uint64_t* kernel, uint64_t* user, uint64_t* idle);

struct SystemTimes {
  uint64_t kernel = 0, user = 0, idle = 0;  // 100-ns units
};
// The aggregate "cpu" line of /proc/stat text with `ticks_per_second` (USER_HZ):
// idle = idle + iowait; user = user + nice (guest time is already inside user);
// kernel = system + irq + softirq + steal + idle. nullopt when the line is missing
// or has fewer than the four first fields.
std::optional<SystemTimes> ParseProcStatTimes(std::string_view proc_stat, uint64_t ticks_per_second);

}  // namespace win
