// What shut-down asks of the parts of the program that own threads or keep lists:
// each part sets its hook once it exists; an empty hook means that part never ran.
#pragma once

#include <functional>

class ProfileStore;

namespace kestrix {

// The thumbnail loader gets this long to end; the program does not wait longer.
inline constexpr int kBrowserLoaderWaitMs = 5000;

struct ShutdownHooks {
  // Stops the capture save workers and waits for them without a limit: each queued
  // image is still saved (losing images is worse than a slow exit).
  std::function<void()> stop_save_workers;
  // Stops the thumbnail loader and waits at most the given milliseconds; false when
  // it was still running then (it is left, the exit goes on).
  std::function<bool(int wait_ms)> stop_browser_loader;
  // Sets the recent-file list's limit (0 empties it and its stored entries).
  std::function<void(int limit)> set_recent_file_limit;
  // Stops the outside libraries start-up started (updater, focus stacking).
  std::function<void()> release_outside_libraries;
  // Writes the units file, then the measurement defaults and the column layout.
  std::function<void()> save_measurement_settings;
  // Writes "Settings" "CurNose" when the nosepiece table exists.
  std::function<void(ProfileStore& profile)> save_current_objective;
  // Destroys the line profile window, closing its log, while the frame still stands.
  std::function<void()> destroy_profile_window;
};

// "Settings" "ClearRecentFiles": the recent-file list is emptied at exit. Without a
// list its stored entries are emptied, so the next start reads none.
void ClearRecentFilesWhenAsked(ProfileStore& profile, const ShutdownHooks& hooks);

// The stored recent-file entries: section, entry format and count.
inline constexpr char kRecentFileSection[] = "Recent File List";
inline constexpr int kRecentFileEntries = 8;

}  // namespace kestrix
