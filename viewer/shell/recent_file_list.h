// The recent-file list: the most recently opened paths, newest first, kept in the
// profile section "Recent File List" as "File1".."File<capacity>", and shown in the
// File menu as numbered items with the commands from 57616. Besides its capacity the
// list has a limit: the number of entries the user wants kept (0 keeps none).
// User-interface thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ProfileStore;
class QAction;
class QMenu;

namespace kestrix {

inline constexpr int kFirstRecentFileCmd = 57616;

class RecentFileListEx {
 public:
  struct MenuItem {
    int command;
    std::string text;
  };

  // `profile` is not owned and outlives the list.
  RecentFileListEx(ProfileStore& profile, int first_number = 0, std::string section = "Recent File List",
                   std::string entry_format = "File%d", int capacity = 8, int display_length = 30);

  // Reads the stored entries; writes them back.
  void ReadList();
  void WriteList() const;

  // Puts `path` on top (moving it when it is listed already, compared without case)
  // and drops what lies beyond the limit. Nothing is added while the limit is 0.
  void Add(std::string_view path);
  // Empties the entries from index n on and the stored ones beyond n; the limit
  // becomes n.
  void SetLimit(int n);
  int GetLimit() const { return limit_; }
  // Drops one entry (a recent file that could not be opened).
  void Remove(int index);

  int capacity() const { return int(entries_.size()); }
  const std::string& entry(int index) const { return entries_.at(size_t(index)); }

  // An entry as the menu shows it: the file name alone inside `current_dir`, else the
  // path, shortened to the display length by leaving out leading folders.
  std::string DisplayName(int index, std::string_view current_dir) const;
  // The numbered items ("&1 " .. "&9 ", "1&0 ", then plain numbers), "&" in names
  // doubled; empty when the first entry is empty.
  std::vector<MenuItem> MenuItems(std::string_view current_dir) const;
  // Replaces the recent-file items of `menu`, which holds the placeholder action
  // (command kFirstRecentFileCmd, "No Recent Files") or the items of an earlier
  // update; with no entries the disabled placeholder comes back.
  void UpdateMenu(QMenu& menu, std::string_view current_dir);

 private:
  std::string EntryName(int number) const;

  ProfileStore& profile_;
  int first_number_;
  std::string section_;
  std::string entry_format_;
  int display_length_;
  int limit_;
  std::vector<std::string> entries_;
  std::string placeholder_text_;
};

}  // namespace kestrix
