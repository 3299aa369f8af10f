// Process-wide values decided at start-up from the machine: memory budget of the
// image views, the decimal separator of the user's locale, and the machine-wide
// switches of the system settings (group "SYSTEM").
#pragma once

#include <QChar>
#include <QLocale>

#include <cstdint>

class ProfileStore;

namespace kestrix {

// 512 MiB below 2,048 MiB of memory, 1 GiB below 8,192, 2 GiB below 16,384, else 4 GiB.
uint64_t ImageMemoryBudget(uint64_t physical_memory_mib);

// The separator "1.2" shows under the locale ('.' when it cannot be told).
QChar DecimalSeparatorOf(const QLocale& locale);

// The access code of the hidden mode, moved out of the program into the system
// settings ("HiddenModeCode"), with the value the program always had as default.
inline constexpr int kDefaultHiddenModeCode = 0x5E21C7;

struct MachineSwitches {
  bool hidden_mode = false;
  bool trigger_retry = true;
  int app_log_level = 0;  // 0..2
  QString single_instance_exempt_company;
};

// Reads "Magic", "TriggerRetry", "AppLogLevel", "HiddenModeCode" and
// "SingleInstanceExemptCompany" from the system settings' "SYSTEM" group; integer
// values only count when they are stored as integers.
MachineSwitches ReadMachineSwitches(const ProfileStore& system);

// Whether a system value equals the hidden-mode access code (also used for the
// demosaic switch "OpencvDemosaic").
bool MatchesHiddenModeCode(const ProfileStore& system, const char* value_name);

}  // namespace kestrix
