#pragma once
// The folder browser's list, without Qt: the items of one folder with their two
// thumbnails, the order they are shown in, and the controls the loader thread
// (browse_loader.h) and the browse view share.
//
// Threads and ownership
// ---------------------
// * The list owns its items. Only the user-interface thread adds, removes or
//   reorders them, and only between LockBrowseItems() and ReleaseBrowseItems(): the
//   first tells the loader to leave (loaderCommand 2) and then takes listLock, so it
//   waits for one item at most.
// * The loader holds listLock for a whole pass and writes only the fields of items
//   that belong to a thumbnail (see BrowseItem); it never touches the array.
// * The user-interface thread reads the list without the lock (drawing, hit tests,
//   status texts). It reads the thumbnail fields of an item only once Done() is true:
//   the loader stores them before it sets the done bit with release order.
//
// Text is UTF-8 in memory; the cache file keeps its UTF-16LE form (browse_cache.h).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/dib.h"
#include "win/event.h"

namespace kestrix::browse {

// Item flags.
inline constexpr uint32_t kItemSelected = 1;
inline constexpr uint32_t kItemDone = 2;  // the loader or the cache has dealt with it
// kindFlags: the source is an 8-bit picture with the identity grey palette.
inline constexpr uint16_t kKindGrey = 2;

// One thumbnail: 24-bit rows, bottom-up, each padded with zeros to 4 bytes.
struct Thumbnail {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rows;
  bool empty() const { return rows.empty(); }
};

// Bytes of one 24-bit row padded to 4 bytes.
constexpr size_t ThumbnailStride(int64_t width) { return size_t((width * 24 + 31) / 32 * 4); }

// What the loader or the cache gives an item: its thumbnails and the source's facts.
struct ItemPicture {
  Thumbnail large;
  Thumbnail small;
  int32_t width = 0;  // source picture, 0 until known
  int32_t height = 0;
  int32_t bitCount = 0;
  uint16_t kindFlags = 0;
};

// One file of the folder.
struct BrowseItem : ItemPicture {
  // Set when listed; changed by the user-interface thread under listLock only.
  std::string path;        // folder + file name as listed
  std::string linkTarget;  // resolved target of a symbolic link to a picture, else empty

  // The ItemPicture fields and sourceTime are written by the loader while the item is
  // not done, or by the user-interface thread under listLock (the change check); read
  // by others once Done() is true.
  int64_t sourceTime = 0;  // source's last-write time (ns since 1970) when read; 0 before

  // User-interface thread only.
  RECT largeCell;
  RECT smallCell;
  int32_t selectionOrder = 0;

  // The source of the picture: the link's target for a link, else the path itself.
  const std::string& SourcePath() const { return linkTarget.empty() ? path : linkTarget; }

  bool Selected() const { return (flags.load(std::memory_order_relaxed) & kItemSelected) != 0; }
  void SetSelected(bool on) {
    if (on) flags.fetch_or(kItemSelected, std::memory_order_relaxed);
    else flags.fetch_and(~kItemSelected, std::memory_order_relaxed);
  }
  // Acquire: a true answer makes the thumbnail fields visible.
  bool Done() const { return (flags.load(std::memory_order_acquire) & kItemDone) != 0; }
  // Release: publishes the thumbnail fields stored before.
  void MarkDone() { flags.fetch_or(kItemDone, std::memory_order_release); }
  // The change check: clears the done bit, the bit count, both thumbnails and their
  // sizes, so the loader makes them again. Under listLock.
  void DropThumbnails();

  std::atomic<uint32_t> flags{0};  // kItemSelected | kItemDone
};

using BrowseItems = std::vector<std::unique_ptr<BrowseItem>>;

// Sort keys.
enum SortKey : int { kSortName = 0, kSortType = 1, kSortSize = 2, kSortWidth = 3, kSortHeight = 4 };

// The position of the path's extension (text after the last '.', either case) in
// Rastio's table of extensions; -1 without a '.' or when the table lacks it.
int FileTypeRank(std::string_view path);

// a before b for the key: type by FileTypeRank of the source path, size by the 64-bit
// pixel count then width, width then height, height then width; every tie and key
// name by path, byte by byte (case-sensitive). Descending reverses all of it.
bool BrowseItemBefore(const BrowseItem& a, const BrowseItem& b, int sortBy, bool descending);
// Sorts the items; true when the order changed. Keys 2 to 4 read the sizes the
// loader stores: call under listLock.
bool SortBrowseItems(BrowseItems& items, int sortBy, bool descending);

// The browser's list and the loader's controls: one for the program (browse_loader.h
// makes it), more in tests.
class BrowseList {
 public:
  BrowseList() = default;
  BrowseList(const BrowseList&) = delete;
  BrowseList& operator=(const BrowseList&) = delete;

  // The display order. Changed by the user-interface thread between LockBrowseItems
  // and ReleaseBrowseItems.
  BrowseItems items;
  // Guards changes of `items` against the loader; see the top of this file.
  std::mutex listLock;

  // 1 run; 2 leave, the user interface wants the list; 3 restart at firstVisibleIndex.
  std::atomic<int> loaderCommand{1};
  std::atomic<int> firstVisibleIndex{0};
  // Set by the loader when a whole pass ended; cleared when the list is handed back.
  std::atomic<int> loadingComplete{0};
  // Auto-reset: wakes the loader for a pass.
  win::Event loaderWake{win::Event::ResetMode::kAuto};

  // The folder shown, with a trailing '/'; empty when none (user-interface thread).
  std::string browseFolder;
  // Settings ("browse" section; user-interface thread).
  int largeMode = 1;
  int sortBy = kSortName;
  int sortDescending = 0;
  // Raised before it is given to a newly selected item; never reset.
  int selectionCounter = 0;

  // loaderCommand 2, then listLock.
  void LockBrowseItems();
  // loadingComplete cleared, the loader's start index set, the lock left,
  // loaderCommand 1, the loader woken.
  void ReleaseBrowseItems(int firstVisible);
  // The view scrolled while loading: a new start index restarts the loader there
  // (loaderCommand 3). Nothing once loading is complete or when the index is the same.
  void Scrolled(int firstVisible);
  // Every item freed under listLock.
  void FreeBrowseItems();

  // Selects `item` with the next counter value.
  void Select(BrowseItem& item);
};

// The first item of the first visible row: (scroll position / cell height) x columns,
// never negative.
int FirstVisibleIndex(int scrollY, int cellHeight, int columns);

// What a folder entry is for the browser: 1 a browsable picture, -1 a link to one,
// 0 anything else. `browsable` answers for an extension without dot (as written).
using BrowsableTest = std::function<bool(std::string_view extension)>;
// The classification of a name alone: no '.' gives 0; a plain file its extension's
// answer; a link the answer for its target's extension (0 when the target is empty,
// i.e. could not be resolved).
int ClassifyBrowseName(std::string_view name, bool isLink, std::string_view linkTarget,
                       const BrowsableTest& browsable);
// The resolved final target of a symbolic link, a regular file; empty when it cannot
// be resolved.
std::string ResolveShortcut(const std::string& linkPath);
// ClassifyBrowseFile: the entry `name` of `folder` (with trailing '/'); folders, and
// links to folders or to nothing, give 0. `target` gets a link's resolved target.
int ClassifyBrowseFile(const std::string& folder, std::string_view name, const BrowsableTest& browsable,
                       std::string* target);

// CreateShortcutInFolder: a symbolic link to `source` in `folder` (with trailing '/'),
// named like the source. When that name exists, `askOverwrite` is asked with the
// link's file name: kYes replaces it, kNo skips this file, kCancel stops. Answers 1
// created, -1 skipped or failed, 0 cancelled.
enum class OverwriteAnswer { kYes, kNo, kCancel };
int CreateShortcutInFolder(const std::string& folder, const std::string& source,
                           const std::function<OverwriteAnswer(const std::string& linkName)>& askOverwrite);

// The accepted files of `folder` (with trailing '/') as new items, in the order the
// folder lists them; an unreadable folder gives none.
BrowseItems ListBrowseFolder(const std::string& folder, const BrowsableTest& browsable);
// Appends an item for every accepted file of `folder` whose name (text after the
// last '/') is not among the items' names, compared without case; the new items go
// to the end, unsorted. Answers how many were added. Under listLock.
size_t AppendNewBrowseFiles(BrowseItems& items, const std::string& folder, const BrowsableTest& browsable);

// The refresh timer's pass over the list, under listLock: every item is checked with
// `check` (0 unchanged, 1 gone, 2 changed: the loader's CheckItemChanged); gone items
// leave, the others keep their order; when the checks took less than 2000 ms on the
// clock, new files of `folder` are appended.
struct RefreshResult {
  bool addedOrRemoved = false;  // lay out again and mark the list for re-sorting
  bool changed = false;         // repaint
};
RefreshResult RefreshBrowseItems(BrowseItems& items, const std::function<int(BrowseItem&)>& check,
                                 const std::string& folder, const BrowsableTest& browsable);

}  // namespace kestrix::browse
