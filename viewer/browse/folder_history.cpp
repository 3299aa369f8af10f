/*
 * Keeps the folders pane's two navigation lists and stores the last folder as raw path bytes in
 * the profile.
 */
#include "folder_history.h"

#include "profile_store.h"

namespace kestrix::browse {

void FolderHistory::Selected(const std::string& path) {
  if (!path.empty()) back_.push_back(path);
}

// Removes two entries, since selecting the returned folder appends it again. With back list a, b,
// c this moves c to the forward list and returns b, leaving a; the selection then makes it a, b.
std::optional<std::string> FolderHistory::Back() {
  if (!CanGoBack()) return std::nullopt;
  forward_.push_back(std::move(back_.back()));
  back_.pop_back();
  std::string previous = std::move(back_.back());
  back_.pop_back();
  return previous;
}

std::optional<std::string> FolderHistory::Forward() {
  if (!CanGoForward()) return std::nullopt;
  std::string next = std::move(forward_.back());
  forward_.pop_back();
  return next;
}

namespace {
bool SavesFolder(const ProfileStore& profile) {
  return profile.GetProfileInt("Settings", "SaveCurrentDirectory", 1) != 0;
}
}  // namespace

void RememberBrowseFolder(ProfileStore& profile, const std::string& path) {
  if (SavesFolder(profile)) profile.WriteProfileBinary("titleext", "bdir", {path.begin(), path.end()});
}

// An empty stored value counts as no folder.
std::optional<std::string> RestoredBrowseFolder(const ProfileStore& profile) {
  if (!SavesFolder(profile)) return std::nullopt;
  auto stored = profile.GetProfileBinary("titleext", "bdir");
  if (!stored || stored->empty()) return std::nullopt;
  return std::string(stored->begin(), stored->end());
}

}  // namespace kestrix::browse
