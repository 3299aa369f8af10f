/*
 * Builds, sorts and refreshes the list of pictures in one folder, and passes control of that list
 * between the user-interface thread and a loader thread. Entries come from one directory walk,
 * which classifies each name through lstat and, for links, the resolved target; first listing and
 * refresh both use it. Sorting compares a pair of numbers and then the path. Changes to the list
 * belong between LockBrowseItems and ReleaseBrowseItems, which steer the loader through a few
 * atomics, a mutex and a wake event.
 */
#include "browse_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <strings.h>
#include <tuple>

#include "rastio/rastio.h"
#include "win/atomic_file.h"
#include "win/clock.h"
#include "win/text.h"
#include "win/virtual_clock.h"

namespace kestrix::browse {

// Clearing one bit with fetch_and leaves the selection bit alone. The source's width and height
// also stay, so sorting by size keeps using the old numbers until new ones are stored.
void BrowseItem::DropThumbnails() {
  flags.fetch_and(~kItemDone, std::memory_order_relaxed);
  bitCount = 0;
  large = Thumbnail{};
  small = Thumbnail{};
}

namespace {

std::string_view Extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

std::string_view FileName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool HasDot(std::string_view name) { return name.find('.') != std::string_view::npos; }

// The key's fields in comparison order; the path breaks every tie.
std::tuple<int64_t, int64_t> KeyOf(const BrowseItem& item, int sortBy) {
  switch (sortBy) {
    case kSortType: return {FileTypeRank(item.SourcePath()), 0};
    // Widened before multiplying: 50000 x 50000 is 2,500,000,000, too large for 32 bits. Items
    // whose size is still unknown have 0 here and come first in ascending order.
    case kSortSize: return {int64_t(item.width) * int64_t(item.height), item.width};
    case kSortWidth: return {item.width, item.height};
    case kSortHeight: return {item.height, item.width};
    default: return {0, 0};
  }
}

}  // namespace

int FileTypeRank(std::string_view path) {
  // The dot must be in the file name itself. For "/a.b/photo" the last dot belongs to the folder,
  // and Extension would return "b/photo".
  if (!HasDot(FileName(path))) return -1;
  const std::string_view extension = Extension(path);
  const RASTIO_EXTFMT* table = Rastio_ExtFmt();
  for (int i = 0; table && table[i].extension; ++i) {
    if (win::EqualsIgnoreAsciiCase(extension, table[i].extension)) return i;
  }
  return -1;
}

bool BrowseItemBefore(const BrowseItem& a, const BrowseItem& b, int sortBy, bool descending) {
  const auto ka = KeyOf(a, sortBy), kb = KeyOf(b, sortBy);
  // std::string compares bytes as unsigned char; UTF-8 keeps the code point order.
  const auto ta = std::tie(ka, a.path), tb = std::tie(kb, b.path);
  // Descending swaps the operands instead of negating the result; a negated "less" would call
  // equal items before each other, which std::sort does not allow.
  return descending ? tb < ta : ta < tb;
}

bool SortBrowseItems(BrowseItems& items, int sortBy, bool descending) {
  // The raw pointers remember the old order. Sorting moves only the unique_ptrs, so each item
  // keeps its address and can be compared by it.
  std::vector<const BrowseItem*> before;
  before.reserve(items.size());
  for (const auto& item : items) before.push_back(item.get());
  std::sort(items.begin(), items.end(), [sortBy, descending](const auto& a, const auto& b) {
    return BrowseItemBefore(*a, *b, sortBy, descending);
  });
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].get() != before[i]) return true;
  }
  return false;
}

void BrowseList::LockBrowseItems() {
  // The command goes out before the first attempt on the lock, so a loader in the middle of a pass
  // can already see it while this thread waits.
  loaderCommand.exchange(2);
  if (listLock.try_lock()) return;
  // The loader finishes its item first, perhaps waiting through the clock: under a
  // virtual clock this thread counts as blocked meanwhile.
  win::ForeignWaitScope waiting;
  listLock.lock();
}

void BrowseList::ReleaseBrowseItems(int firstVisible) {
  // Cleared so that Scrolled acts again. The start index is stored before command 1 and the wake,
  // so a pass they start finds the new position.
  loadingComplete.store(0);
  firstVisibleIndex.store(std::max(firstVisible, 0));
  listLock.unlock();
  loaderCommand.store(1);
  loaderWake.Set();
}

void BrowseList::Scrolled(int firstVisible) {
  if (loadingComplete.load()) return;
  // Clamped before the comparison, so an overscroll to -5 while the index is 0 does not restart
  // the loader.
  firstVisible = std::max(firstVisible, 0);
  if (firstVisibleIndex.load() == firstVisible) return;
  // The index first: the loader reads it once it has seen the 3.
  firstVisibleIndex.store(firstVisible);
  loaderCommand.store(3);
  loaderWake.Set();
}

void BrowseList::FreeBrowseItems() {
  std::lock_guard lock(listLock);
  items.clear();
}

void BrowseList::Select(BrowseItem& item) {
  item.SetSelected(true);
  item.selectionOrder = ++selectionCounter;
}

int FirstVisibleIndex(int scrollY, int cellHeight, int columns) {
  if (cellHeight <= 0 || scrollY <= 0 || columns <= 0) return 0;
  // Whole rows only: scroll 450 with cells 100 high and 5 columns gives row 4, item 20. The
  // product is 64-bit and then capped at INT_MAX.
  const int64_t index = int64_t(scrollY / cellHeight) * columns;
  return int(std::min<int64_t>(index, INT_MAX));
}

int ClassifyBrowseName(std::string_view name, bool isLink, std::string_view linkTarget,
                       const BrowsableTest& browsable) {
  // A link needs a dot in its own name too: "pic" pointing to "photo.png" gives 0, while "pic.x"
  // is judged by "png" alone.
  if (!HasDot(name)) return 0;
  if (!isLink) return browsable(Extension(name)) ? 1 : 0;
  const std::string_view targetName = FileName(linkTarget);
  if (targetName.empty() || !HasDot(targetName)) return 0;
  return browsable(Extension(targetName)) ? -1 : 0;
}

std::string ResolveShortcut(const std::string& linkPath) {
  // With a null buffer realpath allocates the result, which has to be freed here once it is
  // copied.
  char* resolved = ::realpath(linkPath.c_str(), nullptr);
  if (!resolved) return {};
  std::string target(resolved);
  std::free(resolved);
  struct stat st;
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return target;
}

int ClassifyBrowseFile(const std::string& folder, std::string_view name, const BrowsableTest& browsable,
                       std::string* target) {
  if (!HasDot(name)) return 0;
  const std::string path = folder + std::string(name);
  struct stat st;
  // lstat describes the link itself; stat would follow it, and the link branch below would never
  // be taken.
  if (::lstat(path.c_str(), &st) != 0) return 0;
  if (S_ISLNK(st.st_mode)) {
    const std::string resolved = ResolveShortcut(path);
    const int kind = ClassifyBrowseName(name, true, resolved, browsable);
    if (kind && target) *target = resolved;
    return kind;
  }
  if (!S_ISREG(st.st_mode)) return 0;
  return ClassifyBrowseName(name, false, {}, browsable);
}

namespace {

// Calls `accept` with every accepted entry of the folder, in the folder's order.
template <class Accept>
void ForEachBrowseFile(const std::string& folder, const BrowsableTest& browsable, Accept&& accept) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // Spares folders the lstat. File systems that report DT_UNKNOWN pass this test, and
    // ClassifyBrowseFile turns their folders away.
    if (entry->d_type == DT_DIR) continue;
    std::string target;
    const int kind = ClassifyBrowseFile(folder, name, browsable, &target);
    if (kind == 0) continue;
    auto item = std::make_unique<BrowseItem>();
    // The name is copied because the entry's buffer may be overwritten by the next readdir.
    item->path = folder + std::string(name);
    if (kind < 0) item->linkTarget = std::move(target);
    accept(std::move(item));
  }
  ::closedir(dir);
}

// When one name is the beginning of the other, the shorter sorts first. The sort and the binary
// search in AppendNewBrowseFiles must both use this order.
bool LessNoCase(std::string_view a, std::string_view b) {
  const int c = ::strncasecmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return c != 0 ? c < 0 : a.size() < b.size();
}

}  // namespace

BrowseItems ListBrowseFolder(const std::string& folder, const BrowsableTest& browsable) {
  BrowseItems items;
  ForEachBrowseFile(folder, browsable, [&items](std::unique_ptr<BrowseItem> item) { items.push_back(std::move(item)); });
  return items;
}

size_t AppendNewBrowseFiles(BrowseItems& items, const std::string& folder, const BrowsableTest& browsable) {
  // These views point into the items' path strings, so the items must outlive the search.
  std::vector<std::string_view> names;
  names.reserve(items.size());
  for (const auto& item : items) names.push_back(FileName(item->path));
  std::sort(names.begin(), names.end(), LessNoCase);
  // New items are collected apart and are not compared with each other: "A.png" and "a.png" are
  // both added if neither was listed before.
  BrowseItems added;
  ForEachBrowseFile(folder, browsable, [&](std::unique_ptr<BrowseItem> item) {
    if (!std::binary_search(names.begin(), names.end(), FileName(item->path), LessNoCase))
      added.push_back(std::move(item));
  });
  for (auto& item : added) items.push_back(std::move(item));
  // The moved-from pointers still count, so the size is the number appended.
  return added.size();
}

int CreateShortcutInFolder(const std::string& folder, const std::string& source,
                           const std::function<OverwriteAnswer(const std::string& linkName)>& askOverwrite) {
  const std::string name(FileName(source));
  if (name.empty()) return -1;
  const std::string link = folder + name;
  struct stat st;
  // lstat also finds a link whose target is gone; that name is taken as well, and symlink would
  // fail on it.
  if (::lstat(link.c_str(), &st) == 0) {
    switch (askOverwrite(name)) {
      case OverwriteAnswer::kNo: return -1;
      case OverwriteAnswer::kCancel: return 0;
      case OverwriteAnswer::kYes: break;
    }
    // The new link takes the old name in one step, so a failure keeps the old file.
    int error = 0;
    // symlink refuses an existing name, so the reserved file is removed just before the link is
    // made under its name. rename then replaces the old entry itself, not what an old link points
    // to.
    const std::string temp = win::ReserveReplacementName(link, &error);
    if (temp.empty()) return -1;
    ::unlink(temp.c_str());
    if (::symlink(source.c_str(), temp.c_str()) != 0) return -1;
    if (::rename(temp.c_str(), link.c_str()) != 0) {
      ::unlink(temp.c_str());
      return -1;
    }
    return 1;
  }
  return ::symlink(source.c_str(), link.c_str()) == 0 ? 1 : -1;
}

RefreshResult RefreshBrowseItems(BrowseItems& items, const std::function<int(BrowseItem&)>& check,
                                 const std::string& folder, const BrowsableTest& browsable) {
  constexpr uint64_t kNewFilesWithinMs = 2000;
  const uint64_t started = win::TickCount64();
  RefreshResult result;
  // erase_if calls the check once per item and keeps the order of those that stay, so a check may
  // alter its item.
  const size_t removed = std::erase_if(items, [&](const std::unique_ptr<BrowseItem>& item) {
    const int change = check(*item);
    result.changed |= change == 2;
    return change == 1;
  });
  // Checks that took 1999 ms still allow the folder walk; at 2000 ms it is left out of this pass.
  const size_t added =
      win::TickCount64() - started < kNewFilesWithinMs ? AppendNewBrowseFiles(items, folder, browsable) : 0;
  result.addedOrRemoved = removed + added > 0;
  return result;
}

}  // namespace kestrix::browse
