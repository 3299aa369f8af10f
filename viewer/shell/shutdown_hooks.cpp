/*
 * Empties the recent-file list at exit when the profile asks for it, through the live list's hook
 * or else by blanking entries File1 to File8.
 */
#include "shutdown_hooks.h"

#include <string>

#include "profile_store.h"

namespace kestrix {

void ClearRecentFilesWhenAsked(ProfileStore& profile, const ShutdownHooks& hooks) {
  if (profile.GetProfileInt("Settings", "ClearRecentFiles", 0) == 0) return;
  if (hooks.set_recent_file_limit) {
    hooks.set_recent_file_limit(0);
    return;
  }
  for (int i = 1; i <= kRecentFileEntries; ++i)
    profile.WriteProfileString(kRecentFileSection, "File" + std::to_string(i), "");
}

}  // namespace kestrix
