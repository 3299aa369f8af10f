/*
 * Fills the items of the browse list with thumbnails on a background thread and keeps the
 * program's one Browser. A wake lets Run take listLock and make a pass, in which ProcessItem
 * serves each item from the cache or decodes its source, then tells the sink. Other threads steer
 * a running pass through the atomic loaderCommand and running_, because the pass keeps the lock
 * until it ends. InitBrowser must come before the functions that use the browser, and
 * ShutdownBrowser stops the thread before it frees the items.
 */
#include "browse_loader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "imaging/fits_files.h"
#include "imaging/picture_readers.h"
#include "imaging/ser_reader.h"
#include "profile_store.h"
#include "rastio/rastio.h"
#include "win/text.h"

namespace kestrix::browse {

namespace {

constexpr char kBrowseSection[] = "browse";

// Widens the seconds to 64 bits before multiplying: 2 s and 5 ns become 2000000005. Keeping the
// nanoseconds lets a test for equality notice two writes within one second.
int64_t TimeOf(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  // The length is tested first, because for a shorter name the subtraction would wrap and substr
  // would throw.
  return name.size() >= suffix.size() && win::EqualsIgnoreAsciiCase(name.substr(name.size() - suffix.size()), suffix);
}

// True only for 8-bit pictures whose entry i is the grey (i, i, i) for all 256 entries. A reversed
// grey palette, with 255 at index 0, already fails at the first entry.
bool IsIdentityGreyPalette(const Dib& picture) {
  if (picture.bitCount() != 8) return false;
  const RGBQUAD* colours = DibColours(picture);
  for (int i = 0; i < 256; ++i) {
    if (colours[i].rgbRed != i || colours[i].rgbGreen != i || colours[i].rgbBlue != i) return false;
  }
  return true;
}

// Returns the slot by reference so that callers can fill, empty or move from it. There is no lock
// here.
std::unique_ptr<Browser>& BrowserSlot() {
  static std::unique_ptr<Browser> browser;
  return browser;
}

}  // namespace

PictureDecoder EditionDecoder(Edition edition) {
  return [edition](const std::string& path) -> Dib {
    if (edition == Edition::kAstronomy) {
      if (EndsWithNoCase(path, ".ser")) return SerReadFirstFrame(path);
      if (EndsWithNoCase(path, ".fit") || EndsWithNoCase(path, ".fits")) return OpenFitsImage(path);
    } else if (EndsWithNoCase(path, ".tft")) {
      return ReadDibFile(path);
    }
    // Also reached in the astronomy edition by names that matched none of its extensions, .tft
    // among them.
    return Dib::adopt(Rastio_Open(path.c_str(), nullptr));
  };
}

int64_t LastWriteTime(const std::string& path) {
  struct stat st;
  // stat follows links, so a link gives the time of its target.
  return ::stat(path.c_str(), &st) == 0 ? TimeOf(st) : 0;
}

BrowseLoader::BrowseLoader(BrowseList& list, ThumbnailCache& cache, Options options)
    : list_(list), cache_(cache), options_(std::move(options)) {}

BrowseLoader::~BrowseLoader() {
  // The thread uses this object and the list and cache it refers to, so it must have ended before
  // they go.
  if (thread_.Running()) Stop(INFINITE);
}

bool BrowseLoader::Start() {
  // The new thread first waits for loaderWake, so starting it loads nothing by itself.
  return thread_.Start([this] { Run(); },
                       win::ThreadOptions().WithPriority(win::ThreadPriority::kIdle).WithName("thumbnails"));
}

bool BrowseLoader::Stop(uint32_t waitMs) {
  // running_ is cleared before the wake, so the woken thread sees it and ends. An item being
  // decoded is finished first, which can use up waitMs. Nothing sets running_ back, so a stopped
  // loader cannot be used again.
  running_.store(false);
  list_.loaderCommand.store(2);
  list_.loaderWake.Set();
  return !thread_.Started() || thread_.Join(waitMs) == WAIT_OBJECT_0;
}

void BrowseLoader::SetSink(BrowseLoaderSink* sink) {
  std::lock_guard lock(sinkMutex_);
  sink_ = sink;
}

void BrowseLoader::Notify(const std::function<void(BrowseLoaderSink&)>& call) {
  // The lock is held during the call, which is why SetSink waits for it. A sink must not call
  // SetSink from inside a call: the mutex is not recursive.
  std::lock_guard lock(sinkMutex_);
  if (sink_) call(*sink_);
}

void BrowseLoader::Run() {
  while (running_.load()) {
    list_.loaderWake.Wait(INFINITE);
    if (!running_.load()) break;
    // Taken anew for each pass and released before the next wait, so other threads can change the
    // list between passes.
    std::lock_guard lock(list_.listLock);
    RunPass();
  }
}

bool BrowseLoader::RunPass() {
  const size_t n = list_.items.size();
  // After each item: 2 leaves the pass, 3 starts it again at the new first index.
  const auto stay = [this](bool* restart) {
    const int command = list_.loaderCommand.load();
    if (command == 2 || !running_.load()) return false;
    // Turns 3 into 1 only if it is still 3; a 2 stored since the load above is not overwritten.
    int expected = 3;
    *restart = command == 3 && list_.loaderCommand.compare_exchange_strong(expected, 1);
    return true;
  };
  bool restart = true;
  while (restart) {
    restart = false;
    // Brings the index into 0 to n: with 4 items and index 10 the first loop is empty and the
    // second does everything.
    const size_t first = std::min(size_t(std::max(list_.firstVisibleIndex.load(), 0)), n);
    for (size_t i = first; i < n && !restart; ++i) {
      ProcessItem(i);
      if (!stay(&restart)) return false;
    }
    // Runs over the whole list, since finished items return at once. With 6 items and first index
    // 4 the work goes 4, 5, then 0 to 3.
    for (size_t i = 0; i < n && !restart; ++i) {
      ProcessItem(i);
      if (!stay(&restart)) return false;
    }
  }
  list_.loadingComplete.store(1);
  Notify([](BrowseLoaderSink& sink) { sink.PassComplete(); });
  return true;
}

void BrowseLoader::ProcessItem(size_t index) {
  BrowseItem& item = *list_.items[index];
  if (item.Done()) return;
  const std::string& source = item.SourcePath();
  const ThumbnailBoxes& boxes = options_.boxes;

  // The cache first, when the link (if any) and the source are there.
  struct stat st;
  const bool linkThere = item.linkTarget.empty() || ::lstat(item.path.c_str(), &st) == 0;
  if (linkThere && ::stat(source.c_str(), &st) == 0) {
    // Kept on a cache miss too, for CheckItemChanged to compare with. It is read before decoding,
    // so a write to the source during the decoding shows up as a change later.
    item.sourceTime = TimeOf(st);
    if (std::optional<CacheEntry> entry = cache_.Read(source, item.sourceTime, boxes)) {
      static_cast<ItemPicture&>(item) = std::move(*entry);
      item.MarkDone();
      Notify([index](BrowseLoaderSink& sink) { sink.RepaintItem(index); });
      return;
    }
  }

  CacheEntry made;
  Dib picture = options_.decode ? options_.decode(source) : Dib{};
  if (picture) {
    // Size, bit count and grey flag are taken before the conversion below, so they describe the
    // source and not the 24-bit copy.
    made.width = int32_t(picture.width());
    made.height = int32_t(picture.height());
    made.bitCount = picture.bitCount();
    if (IsIdentityGreyPalette(picture)) made.kindFlags = kKindGrey;
    if (DibIsDeep(picture)) picture = Dib48To24(picture);
    made.large = MakeThumbnail(picture, FitThumbnail(made.width, made.height, boxes.large, boxes.large));
    made.small = MakeThumbnail(picture, FitThumbnail(made.width, made.height, boxes.small, boxes.small));
  }
  // Frees the full-size pixels before the cache is written.
  picture.reset();
  const bool any = !made.large.empty() || !made.small.empty();
  // Must come before the move below, which empties the entry. A failed decode leaves both
  // thumbnails empty: nothing is cached or repainted, but the item is still marked done, so later
  // passes do not try it again.
  if (any) cache_.Write(source, made);
  static_cast<ItemPicture&>(item) = std::move(made);
  item.MarkDone();
  if (any) Notify([index](BrowseLoaderSink& sink) { sink.RepaintItem(index); });
}

ItemChange BrowseLoader::CheckItemChanged(BrowseItem& item) {
  if (item.sourceTime == 0) return kItemUnchanged;
  struct stat st;
  if (!item.linkTarget.empty()) {
    // Only a missing file counts as gone. Other errors, such as denied access, keep the item.
    if (::lstat(item.path.c_str(), &st) != 0) return errno == ENOENT ? kItemGone : kItemUnchanged;
    if (TimeOf(st) != item.sourceTime) {
      std::string target = ResolveShortcut(item.path);
      if (target.empty()) return kItemGone;
      if (target != item.linkTarget) {
        // The link points elsewhere now. The old target's cache entry is left in place.
        item.linkTarget = std::move(target);
        item.DropThumbnails();
        return kItemChanged;
      }
    }
  }
  if (::stat(item.SourcePath().c_str(), &st) != 0) return errno == ENOENT ? kItemGone : kItemUnchanged;
  if (TimeOf(st) == item.sourceTime) return kItemUnchanged;
  item.DropThumbnails();
  cache_.Remove(item.SourcePath());
  return kItemChanged;
}

bool InitBrowser(ProfileStore& profile, BrowserOptions options) {
  auto browser = std::make_unique<Browser>();
  browser->list.sortBy = profile.GetProfileInt(kBrowseSection, "sortby", 0);
  browser->list.sortDescending = profile.GetProfileInt(kBrowseSection, "sortmode", 0);
  browser->list.largeMode = profile.GetProfileInt(kBrowseSection, "bLargemode", 1);
  browser->browsable = std::move(options.browsable);
  // The browser goes into the slot before anything can fail, so the list works even when this
  // returns false.
  Browser& b = *(BrowserSlot() = std::move(browser));
  std::error_code error;
  if (options.cacheFolder.empty()) return false;
  std::filesystem::create_directories(options.cacheFolder, error);
  if (error) return false;
  b.cache = std::make_unique<ThumbnailCache>(options.cacheFolder, std::move(options.fileSystemType));
  b.loader = std::make_unique<BrowseLoader>(b.list, *b.cache, BrowseLoader::Options{options.boxes, std::move(options.decode)});
  if (b.loader->Start()) return true;
  // The loader goes first because it refers to the cache.
  b.loader.reset();
  b.cache.reset();
  return false;
}

bool ShutdownBrowser(ProfileStore& profile, uint32_t waitMs) {
  std::unique_ptr<Browser>& slot = BrowserSlot();
  if (!slot) return true;
  // Without a loader there is nothing to wait for. The settings below are saved whether or not the
  // thread ended.
  const bool ended = !slot->loader || slot->loader->Stop(waitMs);
  profile.WriteProfileInt(kBrowseSection, "sortby", slot->list.sortBy);
  profile.WriteProfileInt(kBrowseSection, "sortmode", slot->list.sortDescending);
  profile.WriteProfileInt(kBrowseSection, "bLargemode", slot->list.largeMode);
  if (ended) {
    slot->list.FreeBrowseItems();
    slot.reset();
  } else {
    // The loader still holds the list: it stays, reachable, for the process's last
    // moments.
    static std::unique_ptr<Browser> abandoned;
    // Destroying it here would run the loader's destructor, which waits without a limit and so
    // beyond waitMs.
    abandoned = std::move(slot);
  }
  return ended;
}

Browser* TheBrowser() { return BrowserSlot().get(); }

void SweepCacheFolder() {
  // After a failed InitBrowser the browser exists without a cache, so both pointers are tested.
  if (Browser* browser = TheBrowser(); browser && browser->cache) browser->cache->Sweep(std::rand);
}

void ClearThumbnailCache() {
  if (Browser* browser = TheBrowser(); browser && browser->cache) browser->cache->Clear();
}

}  // namespace kestrix::browse
