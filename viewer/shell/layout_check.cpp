/*
 * Compares the stored version, reset request and language with this program's, and after a
 * mismatch records the current values so that the next check passes.
 */
#include "layout_check.h"

#include "profile_store.h"

namespace kestrix {

bool IsSavedLayoutCurrent(ProfileStore& profile, const std::string& language) {
  if (profile.GetProfileInt("Ui", "UiVersion", 0) != kLayoutVersion) return false;
  if (profile.GetProfileInt("Ui", "ResetLayout", 0) == kResetLayoutRequest) {
    // Cleared before returning, so one request drops the layout only once.
    profile.WriteProfileInt("Ui", "ResetLayout", 0);
    return false;
  }
  return profile.GetProfileString("Ui", "UiLangName", language) == language;
}

bool CheckSavedLayout(ProfileStore& profile, const std::string& language) {
  if (IsSavedLayoutCurrent(profile, language)) return true;
  profile.WriteProfileInt("Ui", "UiVersion", kLayoutVersion);
  profile.WriteProfileString("Ui", "UiLangName", language);
  return false;
}

}  // namespace kestrix
