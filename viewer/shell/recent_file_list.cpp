#include "recent_file_list.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cstdio>

#include "profile_store.h"
#include "win/text.h"

namespace kestrix {

namespace {

std::string DoubleAmpersands(std::string_view text) {
  std::string out;
  for (char c : text) {
    out.push_back(c);
    if (c == '&') out.push_back('&');
  }
  return out;
}

std::string NumberPrefix(int number) {
  if (number < 10) return "&" + std::to_string(number) + " ";
  if (number == 10) return "1&0 ";
  return std::to_string(number) + " ";
}

// "/a/b/c/d/name.tif" shortened to "/.../d/name.tif": the root, then as many trailing
// folders as fit; a name that alone is too long is shown whole.
std::string Abbreviate(std::string_view path, size_t length) {
  if (path.size() <= length) return std::string(path);
  const size_t name_at = path.rfind('/');
  if (name_at == std::string_view::npos) return std::string(path);
  const std::string_view root = path.substr(0, path.find('/') + 1);
  std::string_view tail = path.substr(name_at);  // "/name"
  for (;;) {
    const size_t previous = tail.size() == path.size() ? std::string_view::npos
                                                        : path.rfind('/', path.size() - tail.size() - 1);
    if (previous == std::string_view::npos || previous < root.size()) break;
    const std::string_view longer = path.substr(previous);
    if (root.size() + 3 + longer.size() > length) break;
    tail = longer;
  }
  if (root.size() + 3 + tail.size() > length) return std::string(tail.substr(1));
  return std::string(root) + "..." + std::string(tail);
}

}  // namespace

RecentFileListEx::RecentFileListEx(ProfileStore& profile, int first_number, std::string section,
                                   std::string entry_format, int capacity, int display_length)
    : profile_(profile),
      first_number_(first_number),
      section_(std::move(section)),
      entry_format_(std::move(entry_format)),
      display_length_(display_length),
      limit_(capacity),
      entries_(size_t(std::max(capacity, 1))) {}

std::string RecentFileListEx::EntryName(int number) const {
  char buf[64];
  std::snprintf(buf, sizeof buf, entry_format_.c_str(), number);
  return buf;
}

void RecentFileListEx::ReadList() {
  for (int i = 0; i < capacity(); ++i) entries_[size_t(i)] = profile_.GetProfileString(section_, EntryName(i + 1), "");
}

void RecentFileListEx::WriteList() const {
  for (int i = 0; i < capacity(); ++i) profile_.WriteProfileString(section_, EntryName(i + 1), entries_[size_t(i)]);
}

void RecentFileListEx::Add(std::string_view path) {
  if (limit_ <= 0 || path.empty()) return;
  auto same = std::find_if(entries_.begin(), entries_.end(),
                           [&](const std::string& e) { return win::EqualsIgnoreAsciiCase(e, path); });
  if (same == entries_.end()) same = entries_.end() - 1;
  std::move_backward(entries_.begin(), same, same + 1);
  entries_.front() = std::string(path);
  if (limit_ < capacity()) SetLimit(limit_);
}

void RecentFileListEx::SetLimit(int n) {
  if (n < capacity()) {
    const int from = std::max(n, 0);
    for (int i = from; i < capacity(); ++i) {
      entries_[size_t(i)].clear();
      profile_.WriteProfileString(section_, EntryName(i + 1), "");
    }
  }
  limit_ = n;
}

void RecentFileListEx::Remove(int index) {
  if (index < 0 || index >= capacity()) return;
  entries_.erase(entries_.begin() + index);
  entries_.emplace_back();
}

std::string RecentFileListEx::DisplayName(int index, std::string_view current_dir) const {
  const std::string& path = entries_.at(size_t(index));
  if (path.empty()) return {};
  std::string dir(current_dir);
  if (!dir.empty() && dir.back() != '/') dir.push_back('/');
  if (!dir.empty() && path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
      path.find('/', dir.size()) == std::string::npos)
    return path.substr(dir.size());
  return Abbreviate(path, size_t(std::max(display_length_, 4)));
}

std::vector<RecentFileListEx::MenuItem> RecentFileListEx::MenuItems(std::string_view current_dir) const {
  std::vector<MenuItem> items;
  for (int i = 0; i < capacity(); ++i) {
    const std::string name = DisplayName(i, current_dir);
    if (name.empty()) continue;
    const int number = (i + first_number_) % 16 + 1;
    items.push_back({kFirstRecentFileCmd + i, NumberPrefix(number) + DoubleAmpersands(name)});
  }
  return items;
}

void RecentFileListEx::UpdateMenu(QMenu& menu, std::string_view current_dir) {
  const auto is_recent = [&](const QAction* a) {
    bool ok = false;
    const int id = a->objectName().toInt(&ok);
    return ok && id >= kFirstRecentFileCmd && id < kFirstRecentFileCmd + capacity();
  };
  const QList<QAction*> actions = menu.actions();
  const auto first = std::find_if(actions.begin(), actions.end(), is_recent);
  if (first == actions.end()) return;
  if (placeholder_text_.empty()) placeholder_text_ = (*first)->text().toStdString();
  const int position = int(first - actions.begin());
  QAction* before = nullptr;
  for (int i = position; i < actions.size(); ++i) {
    if (!is_recent(actions[i])) {
      before = actions[i];
      break;
    }
  }
  for (QAction* a : actions) {
    if (is_recent(a)) {
      menu.removeAction(a);
      a->deleteLater();
    }
  }
  std::vector<MenuItem> items = MenuItems(current_dir);
  const bool empty = items.empty();
  if (empty) items.push_back({kFirstRecentFileCmd, placeholder_text_});
  for (const MenuItem& item : items) {
    auto* action = new QAction(QString::fromStdString(item.text), &menu);
    action->setObjectName(QString::number(item.command));
    action->setEnabled(!empty);
    menu.insertAction(before, action);
  }
}

}  // namespace kestrix
