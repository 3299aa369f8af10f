/*
 * Turns facts about the machine into start-up values: a memory budget, a decimal separator and the
 * switches of the "SYSTEM" group.
 */
#include "startup_values.h"

#include <algorithm>

#include "profile_store.h"

namespace kestrix {
namespace {

constexpr char kSystem[] = "SYSTEM";
// A value no integer setting holds, to tell "absent or not an integer" apart.
constexpr int kAbsent = int(0x80000001u);

}  // namespace

// Takes MiB but answers bytes. The limits are tested in rising order and belong to the upper step:
// 8191 gives 1 GiB, 8192 gives 2 GiB.
uint64_t ImageMemoryBudget(uint64_t mib) {
  constexpr uint64_t kMiB = uint64_t(1) << 20;
  if (mib < 2048) return 512 * kMiB;
  if (mib < 8192) return 1024 * kMiB;
  if (mib < 16384) return 2048 * kMiB;
  return 4096 * kMiB;
}

QChar DecimalSeparatorOf(const QLocale& locale) {
  const QString text = locale.toString(1.2, 'f', 1);
  // A locale with its own digits does not end in '2' and falls back to '.'; German gives "1,2" and
  // so ','.
  return text.size() == 3 && text[2] == QLatin1Char('2') ? text[1] : QLatin1Char('.');
}

bool MatchesHiddenModeCode(const ProfileStore& system, const char* value_name) {
  const int code = system.GetProfileInt(kSystem, "HiddenModeCode", kDefaultHiddenModeCode);
  const int value = system.GetProfileInt(kSystem, value_name, kAbsent);
  // The first test keeps an absent value from matching even if the configured code equals kAbsent.
  return value != kAbsent && value == code;
}

MachineSwitches ReadMachineSwitches(const ProfileStore& system) {
  MachineSwitches s;
  s.app_log_level = std::clamp(system.GetProfileInt(kSystem, "AppLogLevel", 0), 0, 2);
  s.hidden_mode = MatchesHiddenModeCode(system, "Magic");
  // Needs hidden_mode from the line before. Only a stored 0 or the hidden mode turns retry off;
  // absent or 2 leaves it on.
  s.trigger_retry = !(system.GetProfileInt(kSystem, "TriggerRetry", kAbsent) == 0 || s.hidden_mode);
  s.single_instance_exempt_company =
      QString::fromStdString(system.GetProfileString(kSystem, "SingleInstanceExemptCompany", ""));
  return s;
}

}  // namespace kestrix
