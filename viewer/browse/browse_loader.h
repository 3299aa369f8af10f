#pragma once
// The thumbnail loader: one idle-priority thread for the program run that gives every
// item of the browse list its thumbnails, source size, bit count and grey flag, from
// the thumbnail cache (browse_cache.h) or by decoding the source.
//
// A pass (woken by BrowseList::loaderWake) holds listLock throughout and runs from
// firstVisibleIndex to the end, then from the start; after every item it looks at
// loaderCommand: 2 leaves the pass (the lock is given up), 3 restarts at the new
// firstVisibleIndex. A pass that ends sets loadingComplete and tells the view.
//
// The loader reaches the view only through a BrowseLoaderSink, called on the loader
// thread; the view turns the calls into posted events. The sink is set and cleared on
// the user-interface thread; clearing waits for a call in progress, so no call reaches
// a view that is gone. Lock order: listLock, then the sink's lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "browse_cache.h"
#include "browse_list.h"
#include "browse_thumbnail.h"
#include "imaging/dib.h"
#include "imaging/edition.h"
#include "win/thread.h"

class ProfileStore;

namespace kestrix::browse {

// Event 1129: the loader finished a whole pass.
inline constexpr int kLoaderPassComplete = 1129;

// What the loader tells the browse view. Both calls come from the loader thread with
// listLock held: post, never wait for the user-interface thread here.
class BrowseLoaderSink {
 public:
  virtual ~BrowseLoaderSink() = default;
  // Item `index` got its thumbnails: repaint its cell without erasing.
  virtual void RepaintItem(size_t index) = 0;
  // The pass ended with every item done: post kLoaderPassComplete to the view.
  virtual void PassComplete() = 0;
};

// Decodes a source picture; empty when it cannot.
using PictureDecoder = std::function<Dib(const std::string& sourcePath)>;
// The program's readers by the file name: in the astronomy edition ".ser" (first
// frame) and ".fit"/".fits" (FITS), in the standard edition ".tft" (the program's
// own files), everything else through Rastio.
PictureDecoder EditionDecoder(Edition edition);

// The source's last-write time in ns since 1970; 0 when it cannot be opened.
int64_t LastWriteTime(const std::string& path);

// Change check results.
enum ItemChange : int { kItemUnchanged = 0, kItemGone = 1, kItemChanged = 2 };

class BrowseLoader {
 public:
  struct Options {
    ThumbnailBoxes boxes;
    PictureDecoder decode;
  };
  BrowseLoader(BrowseList& list, ThumbnailCache& cache, Options options);
  // Stops the thread without a limit when Stop was not called.
  ~BrowseLoader();
  BrowseLoader(const BrowseLoader&) = delete;
  BrowseLoader& operator=(const BrowseLoader&) = delete;

  // Starts the thread at idle priority; false when it could not be made.
  bool Start();
  // Leaves the current item's pass and ends the thread, waiting at most `waitMs`;
  // false when it still ran then (it is left to end on its own).
  bool Stop(uint32_t waitMs);

  // The view that hears from the loader, or none.
  void SetSink(BrowseLoaderSink* sink);

  // Processes one item as a pass does (cache, else decode and write the cache).
  // Exposed for the view's tests; the loader calls it under listLock.
  void ProcessItem(size_t index);
  // The refresh timer's check of one item, under listLock: gone (its file or link is
  // gone), changed (thumbnails dropped and cache file deleted) or unchanged.
  ItemChange CheckItemChanged(BrowseItem& item);

  const ThumbnailBoxes& Boxes() const { return options_.boxes; }

 private:
  void Run();
  // False when the pass was left (loaderCommand 2).
  bool RunPass();
  void Notify(const std::function<void(BrowseLoaderSink&)>& call);

  BrowseList& list_;
  ThumbnailCache& cache_;
  Options options_;
  std::atomic<bool> running_{true};
  std::mutex sinkMutex_;
  BrowseLoaderSink* sink_ = nullptr;  // under sinkMutex_
  win::Thread thread_;
};

// The browser of the program: the list, the cache and the loader. The cache and the
// loader are null when they could not start: the list then has no thumbnails.
struct Browser {
  BrowseList list;
  // Which extensions the listing takes (the program's file-format table).
  BrowsableTest browsable;
  std::unique_ptr<ThumbnailCache> cache;
  std::unique_ptr<BrowseLoader> loader;
};

struct BrowserOptions {
  std::string cacheFolder;  // with trailing '/'; DefaultCacheFolder(company)
  ThumbnailBoxes boxes;     // the scaled large and small boxes
  PictureDecoder decode;
  BrowsableTest browsable;
  FileSystemTypeOf fileSystemType = StatfsFileSystemType();
};

// Makes the browser: reads "browse" "sortby", "sortmode" and "bLargemode", makes the
// cache folder and starts the loader. False when the folder cannot be made or the
// thread cannot start; the browser is there all the same, without cache and loader.
bool InitBrowser(ProfileStore& profile, BrowserOptions options);
// Stops the loader (at most `waitMs`), frees the items and writes the three "browse"
// values back. False when the loader still ran after the wait.
bool ShutdownBrowser(ProfileStore& profile, uint32_t waitMs);
// The browser from InitBrowser to ShutdownBrowser, else null. User-interface thread.
Browser* TheBrowser();

// The browse view's sweep timer (every 300000 ms): one random subfolder of the cache
// loses the entries of sources that are gone. Nothing without a cache.
inline constexpr uint32_t kCacheSweepPeriodMs = 300000;
void SweepCacheFolder();
// The browse view's command 31258: every cache file goes. Nothing without a cache.
void ClearThumbnailCache();

}  // namespace kestrix::browse
