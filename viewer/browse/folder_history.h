// Back and forward lists of the folders pane. The back list holds every folder
// selected with a file-system path, oldest first; its last entry is the folder
// shown now. Going back or forward only names the folder to select: selecting
// it appends it to the back list again, as any selection does.
#pragma once

#include <deque>
#include <optional>
#include <string>

class ProfileStore;

namespace kestrix::browse {

class FolderHistory {
 public:
  // A folder selection; one without a file-system path adds nothing.
  void Selected(const std::string& path);
  bool CanGoBack() const { return back_.size() >= 2; }
  bool CanGoForward() const { return !forward_.empty(); }
  // The folder to select, or nothing when the command is disabled.
  std::optional<std::string> Back();
  std::optional<std::string> Forward();
  const std::deque<std::string>& BackList() const { return back_; }
  const std::deque<std::string>& ForwardList() const { return forward_; }

 private:
  std::deque<std::string> back_;
  std::deque<std::string> forward_;
};

// The last folder kept across sessions as "titleext" / "bdir" (UTF-8 path), only
// while "Settings" / "SaveCurrentDirectory" is on (the default).
void RememberBrowseFolder(ProfileStore& profile, const std::string& path);
// The folder to select at start, or nothing when switched off or never stored.
std::optional<std::string> RestoredBrowseFolder(const ProfileStore& profile);

}  // namespace kestrix::browse
