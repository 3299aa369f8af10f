// The loader thread over real folders of pictures written through Rastio: cache hits
// without decoding, the change check, links, stale entries, places without a cache,
// the start row, how long the user interface waits, shut-down, and the list shared
// with a busy user interface (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>

#include "browse_loader.h"
#include "browse_test_support.h"
#include "profile_store.h"
#include "shell/shutdown_hooks.h"
#include "win/virtual_clock.h"

namespace kestrix::browse {
namespace {

using testing::Exists;
using testing::ScratchFolder;

// The tests run a real loader thread against a shared list and judge it from outside. A test fills
// the list under its lock and hands it back, which sets off a pass; the sink signals the end of
// that pass, and only then are the items read. The decoder wrapper counts calls per path, so a
// count that stays put means the thumbnails came from the cache. Hooks and events inside the
// decoder hold the thread at a known item, and the loader must be stopped before anything those
// hooks refer to goes away.
constexpr int64_t kExt4 = 0xEF53;
constexpr int64_t kNfs = 0x6969;
// Pictures are dated back because a cache file no later than its source counts as stale. One
// written in the same moment as its cache file could be decoded again and upset the counts.
constexpr int64_t kEarlier = 1000000;  // seconds since 1970: long before any cache file

const BrowsableTest kAll = [](std::string_view) { return true; };

// What the view would be told, with a way to wait for the end of a pass.
class RecordingSink final : public BrowseLoaderSink {
 public:
  // Called while the loader works, so the mutex keeps the test's copy from Repainted() apart from
  // a push in progress.
  void RepaintItem(size_t index) override {
    std::lock_guard lock(mutex_);
    repainted_.push_back(index);
  }
  void PassComplete() override {
    // Counted before the event is set, so a test woken by WaitPass() already sees this pass in
    // Passes().
    passes_.fetch_add(1);
    complete_.Set();
  }
  // Waits (in real time) for the next pass to end.
  bool WaitPass() { return complete_.Wait(60000) == WAIT_OBJECT_0; }
  int Passes() const { return passes_.load(); }
  std::vector<size_t> Repainted() {
    std::lock_guard lock(mutex_);
    return repainted_;
  }

 private:
  std::mutex mutex_;
  std::vector<size_t> repainted_;
  std::atomic<int> passes_{0};
  // Auto-reset: each successful wait uses up the signal. Two passes that end before a wait leave
  // one signal, not two.
  win::Event complete_{win::Event::ResetMode::kAuto};
};

// Decodes through the program's readers and counts the calls per path.
class CountingDecoder {
 public:
  // The returned function keeps a pointer to this object, so the object must outlive the loader.
  // It reads before_ at each call without the lock, so hooks are set before the loader starts.
  PictureDecoder Decoder() {
    return [this](const std::string& path) {
      {
        // The lock ends with this block, before the hook runs. A hook that waits at a gate would
        // otherwise block a test thread asking for the counts.
        std::lock_guard lock(mutex_);
        ++calls_[path];
        order_.push_back(path);
      }
      if (before_) before_(path);
      return EditionDecoder(Edition::kStandard)(path);
    };
  }
  int Calls(const std::string& path) {
    std::lock_guard lock(mutex_);
    // An unknown path is entered with 0 and answers 0. Total() counts order_ instead, so such a
    // query does not change it.
    return calls_[path];
  }
  int Total() {
    std::lock_guard lock(mutex_);
    return int(order_.size());
  }
  std::vector<std::string> Order() {
    std::lock_guard lock(mutex_);
    return order_;
  }
  // Runs on the loader thread before each decode (gates, slow decoders).
  std::function<void(const std::string&)> before_;

 private:
  std::mutex mutex_;
  std::map<std::string, int> calls_;
  std::vector<std::string> order_;
};

class BrowseLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ScratchFolder("browse_loader_pictures");
    cacheRoot_ = ScratchFolder("browse_loader_cache");
  }
  void TearDown() override {
    // Runs after the test body, so it is too late for tests whose hooks or virtual clock are
    // locals still in use; those stop the loader themselves. The pointer is null when a test has
    // already reset it.
    if (loader_) loader_->Stop(INFINITE);
  }
  std::string Picture(const std::string& name, int w, int h, uint32_t seed = 1) {
    const std::string path = folder_ + name;
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(testing::WritePicture(path, w, h, seed));
    testing::SetFileTime(path, kEarlier);
    return path;
  }
  void StartLoader(int64_t fileSystemType = kExt4) {
    // The file system type comes from this function and not from the disk, so a test can make a
    // local scratch folder pass for a network place.
    cache_ = std::make_unique<ThumbnailCache>(
        cacheRoot_, [fileSystemType](const std::string&) { return std::optional<int64_t>(fileSystemType); });
    loader_ = std::make_unique<BrowseLoader>(list_, *cache_, BrowseLoader::Options{{96, 32}, decoder_.Decoder()});
    // The sink is set before the thread starts, so no repaint or end of pass can be missed.
    loader_->SetSink(&sink_);
    ASSERT_TRUE(loader_->Start());
  }
  // Lists the folder anew and lets a whole pass run.
  void ListAndLoad() {
    list_.LockBrowseItems();
    // Replaces every item, so references obtained from Item() before this call are dangling after
    // it.
    list_.items = ListBrowseFolder(folder_, kAll);
    // Sorting by name gives the loader a fixed order to work through, whatever order the folder is
    // read in.
    SortBrowseItems(list_.items, kSortName, false);
    list_.ReleaseBrowseItems(0);
    ASSERT_TRUE(sink_.WaitPass());
  }
  // A pass over the list as it is.
  void Load() {
    list_.LockBrowseItems();
    list_.ReleaseBrowseItems(0);
    ASSERT_TRUE(sink_.WaitPass());
  }
  BrowseItem& Item(const std::string& name) {
    for (auto& item : list_.items)
      if (item->path == folder_ + name) return *item;
    ADD_FAILURE() << name << " not listed";
    // Gives the caller something to refer to after the failure is recorded; the list must not be
    // empty.
    return *list_.items.front();
  }
  size_t CacheFiles() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cacheRoot_)) n += entry.is_regular_file();
    return n;
  }

  std::string folder_, cacheRoot_;
  BrowseList list_;
  RecordingSink sink_;
  CountingDecoder decoder_;
  std::unique_ptr<ThumbnailCache> cache_;
  std::unique_ptr<BrowseLoader> loader_;
};

TEST_F(BrowseLoaderTest, APassGivesEveryItemItsThumbnailsAndTheSecondListingReadsTheCache) {
  Picture("a.png", 400, 300);
  Picture("b.bmp", 20, 10);
  Picture("c.tif", 120, 360);
  Picture("d.jpg", 96, 96);
  Dib grey = fixtures::Grey8Filled(50, 40, 77);
  ASSERT_TRUE(Rastio_Save((folder_ + "e.bmp").c_str(), reinterpret_cast<const BITMAPINFOHEADER*>(grey.data()), nullptr));
  testing::SetFileTime(folder_ + "e.bmp", kEarlier);
  testing::WriteBytes(folder_ + "f.png", {'n', 'o', 't'});  // not a picture
  std::atomic<int> policy{-1};
  // The hook runs on the loader thread, and 0 asks for the calling thread's policy, so this reads
  // the loader's own policy and not the test's.
  decoder_.before_ = [&policy](const std::string&) { policy = ::sched_getscheduler(0); };
  StartLoader();
  ListAndLoad();
  EXPECT_EQ(policy.load(), SCHED_IDLE);  // the loader yields to everything else

  struct Expected {
    const char* name;
    int w, h, bits;
    ThumbnailSize large, small;
    uint16_t kind;
  };
  // The boxes are 96 and 32 pixels square, and quotients are cut, not rounded. For 120 x 360 the
  // height fills the box: 96 * 120 / 360 = 32 wide, and 32 * 120 / 360 = 10 in the small one. 50 x
  // 40 fits the large box unchanged, but becomes 32 x 25 in the small one. 20 x 10 fits both and
  // is never enlarged.
  const Expected expected[] = {
      {"a.png", 400, 300, 24, {96, 72}, {32, 24}, 0},  {"b.bmp", 20, 10, 24, {20, 10}, {20, 10}, 0},
      {"c.tif", 120, 360, 24, {32, 96}, {10, 32}, 0},  {"d.jpg", 96, 96, 24, {96, 96}, {32, 32}, 0},
      {"e.bmp", 50, 40, 8, {50, 40}, {32, 25}, kKindGrey},
  };
  std::map<std::string, std::vector<uint8_t>> firstRows;
  for (const Expected& e : expected) {
    const BrowseItem& item = Item(e.name);
    EXPECT_TRUE(item.Done()) << e.name;
    EXPECT_EQ(item.width, e.w) << e.name;
    EXPECT_EQ(item.height, e.h) << e.name;
    EXPECT_EQ(item.bitCount, e.bits) << e.name;
    EXPECT_EQ(item.kindFlags, e.kind) << e.name;
    EXPECT_EQ((ThumbnailSize{item.large.width, item.large.height}), e.large) << e.name;
    EXPECT_EQ((ThumbnailSize{item.small.width, item.small.height}), e.small) << e.name;
    EXPECT_EQ(item.small.rows.size(), ThumbnailStride(e.small.width) * size_t(e.small.height)) << e.name;
    EXPECT_EQ(decoder_.Calls(folder_ + e.name), 1) << e.name;
    EXPECT_TRUE(Exists(cache_->CachePath(folder_ + e.name))) << e.name;
    // Kept as a copy, since the second listing replaces the items.
    firstRows[e.name] = item.large.rows;
  }
  // Not a picture: done, no thumbnail, no cache file, opened once in the pass.
  EXPECT_TRUE(Item("f.png").Done());
  EXPECT_TRUE(Item("f.png").large.empty());
  EXPECT_EQ(decoder_.Calls(folder_ + "f.png"), 1);
  EXPECT_EQ(CacheFiles(), 5u);
  EXPECT_EQ(sink_.Passes(), 1);
  EXPECT_EQ(list_.loadingComplete.load(), 1);
  EXPECT_EQ(sink_.Repainted().size(), 5u);  // every item that got a thumbnail

  ListAndLoad();
  EXPECT_EQ(decoder_.Total(), 6 + 1);  // only the non-picture is decoded again
  for (const Expected& e : expected) {
    const BrowseItem& item = Item(e.name);
    // The rows must come back from the cache byte for byte. Kind, bit count and original width
    // must come back too, as no decode supplies them this time.
    EXPECT_EQ(item.large.rows, firstRows[e.name]) << e.name;
    EXPECT_EQ(item.kindFlags, e.kind) << e.name;
    EXPECT_EQ(item.bitCount, e.bits) << e.name;
    EXPECT_EQ(item.width, e.w) << e.name;
  }
}

TEST_F(BrowseLoaderTest, TheChangeCheckDropsATouchedSourceAndItsCacheFile) {
  const std::string a = Picture("a.png", 64, 48, 1);
  const std::string b = Picture("b.png", 64, 48, 2);
  const std::string c = Picture("c.png", 64, 48, 3);
  StartLoader();
  ListAndLoad();
  const std::vector<uint8_t> before = Item("a.png").large.rows;

  testing::WritePicture(a, 64, 48, 9);  // new content, new time
  // Ten seconds later is still long before the cache file was written, so by age alone that file
  // would look current. The change check therefore has to remove it, or the next pass could show
  // the old picture.
  testing::SetFileTime(a, kEarlier + 10);
  std::filesystem::remove(c);
  // The check alters items, so it is made with the list locked and the loader kept out.
  list_.LockBrowseItems();
  EXPECT_EQ(loader_->CheckItemChanged(Item("a.png")), kItemChanged);
  EXPECT_EQ(loader_->CheckItemChanged(Item("b.png")), kItemUnchanged);
  EXPECT_EQ(loader_->CheckItemChanged(Item("c.png")), kItemGone);
  EXPECT_FALSE(Item("a.png").Done());
  EXPECT_TRUE(Item("a.png").large.empty());
  EXPECT_EQ(Item("a.png").bitCount, 0);
  EXPECT_FALSE(Exists(cache_->CachePath(a)));
  EXPECT_TRUE(Exists(cache_->CachePath(b)));
  list_.ReleaseBrowseItems(0);
  ASSERT_TRUE(sink_.WaitPass());

  EXPECT_EQ(decoder_.Calls(a), 2);
  // The pass after the check decodes only what was dropped; b kept its thumbnails and is not
  // decoded again.
  EXPECT_EQ(decoder_.Calls(b), 1);
  EXPECT_NE(Item("a.png").large.rows, before);
  EXPECT_TRUE(Exists(cache_->CachePath(a)));
  // An item never read (time still 0) counts as unchanged.
  BrowseItem fresh;
  // The file does not exist either, yet the answer is unchanged and not gone: the missing time
  // decides.
  fresh.path = folder_ + "gone.png";
  EXPECT_EQ(loader_->CheckItemChanged(fresh), kItemUnchanged);
}

TEST_F(BrowseLoaderTest, ARetargetedLinkGetsTheNewTargetAndADeletedLinkGoes) {
  const std::string targets = ScratchFolder("browse_loader_targets");
  const std::string t1 = targets + "one.png", t2 = targets + "two.png";
  ASSERT_TRUE(testing::WritePicture(t1, 40, 40, 1));
  ASSERT_TRUE(testing::WritePicture(t2, 200, 50, 2));
  // Both targets get the same time, so the times of the targets cannot reveal the switch; the new
  // target has to be noticed.
  testing::SetFileTime(t1, kEarlier);
  testing::SetFileTime(t2, kEarlier);
  std::filesystem::create_symlink(t1, folder_ + "link.png");
  StartLoader();
  ListAndLoad();
  // Compared in canonical form because the scratch path may itself lead through a link.
  ASSERT_EQ(Item("link.png").linkTarget, std::filesystem::canonical(t1).string());
  EXPECT_EQ(Item("link.png").width, 40);
  EXPECT_TRUE(Exists(cache_->CachePath(Item("link.png").linkTarget)));  // keyed by the target

  std::filesystem::remove(folder_ + "link.png");
  std::filesystem::create_symlink(t2, folder_ + "link.png");
  list_.LockBrowseItems();
  EXPECT_EQ(loader_->CheckItemChanged(Item("link.png")), kItemChanged);
  EXPECT_EQ(Item("link.png").linkTarget, std::filesystem::canonical(t2).string());
  list_.ReleaseBrowseItems(0);
  ASSERT_TRUE(sink_.WaitPass());
  EXPECT_EQ(Item("link.png").width, 200);
  // 200 x 50 in a box of 96 gives 96 * 50 / 200 = 24 rows.
  EXPECT_EQ(Item("link.png").large.height, 24);
  // The decoder is handed the resolved target, so calls are counted under that path and not under
  // the link's.
  EXPECT_EQ(decoder_.Calls(std::filesystem::canonical(t2).string()), 1);

  std::filesystem::remove(folder_ + "link.png");
  list_.LockBrowseItems();
  // The second target still exists; the missing link alone makes the item gone.
  EXPECT_EQ(loader_->CheckItemChanged(Item("link.png")), kItemGone);
  list_.ReleaseBrowseItems(0);
  ASSERT_TRUE(sink_.WaitPass());
}

TEST_F(BrowseLoaderTest, StaleAndForeignCacheFilesAreRebuilt) {
  const std::string a = Picture("a.png", 64, 48);
  const std::string b = Picture("b.png", 64, 48);
  StartLoader();
  ListAndLoad();
  // a: a file no later than its source; b: a file that names another path.
  testing::SetFileTime(cache_->CachePath(a), kEarlier);
  std::vector<uint8_t> bytes = testing::ReadBytes(cache_->CachePath(b));
  bytes[4] ^= 1;
  // Rewriting the file gives it a current time, so b is turned down for its content and not for
  // its age.
  testing::WriteBytes(cache_->CachePath(b), bytes);

  ListAndLoad();
  EXPECT_EQ(decoder_.Calls(a), 2);
  EXPECT_EQ(decoder_.Calls(b), 2);
  EXPECT_TRUE(Item("a.png").Done());
  EXPECT_EQ(Item("b.png").large.width, 64);
  ListAndLoad();  // rebuilt: read from the cache again
  EXPECT_EQ(decoder_.Calls(a), 2);
  EXPECT_EQ(decoder_.Calls(b), 2);
}

TEST_F(BrowseLoaderTest, ANetworkPlaceGetsThumbnailsButNoCacheFile) {
  Picture("a.png", 64, 48);
  StartLoader(kNfs);
  ListAndLoad();
  EXPECT_EQ(Item("a.png").large.width, 64);
  EXPECT_EQ(CacheFiles(), 0u);
  ListAndLoad();
  EXPECT_EQ(decoder_.Total(), 2);  // decoded every time
}

TEST_F(BrowseLoaderTest, ScrollingWhileLoadingRestartsAtTheVisibleRow) {
  // Padded to two digits so that order by name is also order by number, which the checks on the
  // decode order rely on.
  for (int i = 0; i < 30; ++i) Picture("p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".bmp", 8, 8);
  // Manual reset: once go is set it stays set, so only the first decode is held and the other 29
  // run straight through.
  win::Event started(win::Event::ResetMode::kManual), go(win::Event::ResetMode::kManual);
  decoder_.before_ = [&](const std::string&) {
    started.Set();
    go.Wait(60000);
  };
  StartLoader(kNfs);
  list_.LockBrowseItems();
  list_.items = ListBrowseFolder(folder_, kAll);
  SortBrowseItems(list_.items, kSortName, false);
  list_.ReleaseBrowseItems(0);
  ASSERT_EQ(started.Wait(60000), WAIT_OBJECT_0);  // the loader is in item 0
  list_.Scrolled(20);
  // The command reads 3 while the restart is waiting to be taken up, and 1 again once the pass has
  // ended.
  EXPECT_EQ(list_.loaderCommand.load(), 3);
  go.Set();
  ASSERT_TRUE(sink_.WaitPass());

  const std::vector<std::string> order = decoder_.Order();
  // Thirty calls for thirty items: the restart does not decode p00 again. Place 0 is p00, places 1
  // to 10 are p20 to p29, and places 11 to 29 are p01 to p19.
  ASSERT_EQ(order.size(), 30u);
  EXPECT_EQ(order[0], folder_ + "p00.bmp");
  EXPECT_EQ(order[1], folder_ + "p20.bmp");
  EXPECT_EQ(order[10], folder_ + "p29.bmp");
  EXPECT_EQ(order[11], folder_ + "p01.bmp");  // then the rest from the start
  EXPECT_EQ(list_.loaderCommand.load(), 1);
}

TEST_F(BrowseLoaderTest, WithASlowDecoderTheInterfaceWaitsForOneItemAtMost) {
  win::VirtualClockScope clock;
  for (int i = 0; i < 10; ++i) Picture("p" + std::to_string(i) + ".bmp", 8, 8);
  win::Event third(win::Event::ResetMode::kManual);
  std::atomic<int> decoded{0};
  decoder_.before_ = [&](const std::string&) {
    // Signalled before the sleep, so the test asks for the lock while the third decode is still
    // running.
    if (decoded.fetch_add(1) + 1 == 3) third.Set();
    win::SleepMs(700);
  };
  StartLoader(kNfs);
  list_.LockBrowseItems();
  list_.items = ListBrowseFolder(folder_, kAll);
  list_.ReleaseBrowseItems(0);
  ASSERT_EQ(third.Wait(INFINITE), WAIT_OBJECT_0);

  const uint64_t asked = win::SteadyMs();
  list_.LockBrowseItems();
  EXPECT_LE(win::SteadyMs() - asked, 700u);
  // Still 3: the loader gave up the lock after the item in hand. Had it begun a fourth, the wait
  // could have run past 700 ms.
  EXPECT_EQ(decoded.load(), 3);
  EXPECT_EQ(list_.loadingComplete.load(), 0);
  list_.ReleaseBrowseItems(0);
  // Stopped here and not in TearDown, because the hook uses the clock, the event and the counter,
  // which end with this test body.
  loader_->Stop(INFINITE);
  loader_.reset();
}

TEST_F(BrowseLoaderTest, StopDuringAPassEndsAfterTheItemOrAnswersFalseAtTheLimit) {
  win::VirtualClockScope clock;
  for (int i = 0; i < 5; ++i) Picture("p" + std::to_string(i) + ".bmp", 8, 8);
  win::Event inside(win::Event::ResetMode::kManual), release(win::Event::ResetMode::kManual);
  decoder_.before_ = [&](const std::string&) {
    inside.Set();
    release.Wait(INFINITE);
  };
  StartLoader(kNfs);
  list_.LockBrowseItems();
  list_.items = ListBrowseFolder(folder_, kAll);
  list_.ReleaseBrowseItems(0);
  ASSERT_EQ(inside.Wait(INFINITE), WAIT_OBJECT_0);
  // A decoder that does not come back: the stop gives up at its limit.
  uint64_t asked = win::SteadyMs();
  EXPECT_FALSE(loader_->Stop(uint32_t(kBrowserLoaderWaitMs)));
  // Virtual time allows an exact comparison: the wait ends at its limit, with no scheduling delay
  // added.
  EXPECT_EQ(win::SteadyMs() - asked, uint64_t(uint32_t(kBrowserLoaderWaitMs)));
  release.Set();
  asked = win::SteadyMs();
  // After a failed stop the thread is still running, so the loader object must be kept until a
  // later stop succeeds.
  EXPECT_TRUE(loader_->Stop(uint32_t(kBrowserLoaderWaitMs)));
  EXPECT_EQ(decoder_.Total(), 1);  // nothing after the item in hand
  loader_.reset();
}

TEST(BrowseInit, InitReadsTheSettingsAndShutdownDuringAPassEndsWithinTheLimit) {
  win::VirtualClockScope clock;
  const std::string folder = ScratchFolder("browse_init_pictures");
  for (int i = 0; i < 8; ++i) testing::WritePicture(folder + "p" + std::to_string(i) + ".bmp", 8, 8);
  MemoryProfileStore profile;
  profile.WriteProfileInt("browse", "sortby", 3);
  profile.WriteProfileInt("browse", "sortmode", 1);
  profile.WriteProfileInt("browse", "bLargemode", 0);
  win::Event started(win::Event::ResetMode::kManual);
  std::atomic<int> decoded{0};
  BrowserOptions options;
  // Two levels that do not exist yet, so start-up has to create the whole path.
  options.cacheFolder = ScratchFolder("browse_init_cache") + "nested/cache/";
  options.decode = [&](const std::string& path) {
    decoded.fetch_add(1);
    started.Set();
    win::SleepMs(1000);
    return EditionDecoder(Edition::kStandard)(path);
  };
  ASSERT_TRUE(InitBrowser(profile, options));
  Browser* browser = TheBrowser();
  ASSERT_TRUE(browser);
  EXPECT_TRUE(std::filesystem::is_directory(options.cacheFolder));
  EXPECT_EQ(browser->list.sortBy, 3);
  EXPECT_EQ(browser->list.sortDescending, 1);
  EXPECT_EQ(browser->list.largeMode, 0);

  // The program's sweep and clear reach its cache (seeded: one known subfolder).
  const std::string stray = options.cacheFolder + "ff/0123456789abcdef0123456789abcd";
  std::filesystem::create_directories(options.cacheFolder + "ff");
  testing::WriteBytes(stray, std::vector<uint8_t>(520, 0));  // names no file that exists
  // Finds a seed whose first draw has 255 in its low byte, which is the subfolder ff. The search
  // uses up draws, so the generator is seeded again before the sweep, and nothing may draw in
  // between.
  const int pick = [] {
    for (unsigned seed = 1;; ++seed) {
      std::srand(seed);
      if ((std::rand() & 255) == 255) return int(seed);
    }
  }();
  std::srand(unsigned(pick));
  SweepCacheFolder();
  EXPECT_FALSE(Exists(stray));
  // The sweep removed the file, so it is put back to give the clear something to delete. The clear
  // takes the file but leaves its subfolder.
  testing::WriteBytes(stray, {1});
  ClearThumbnailCache();
  EXPECT_FALSE(Exists(stray));
  EXPECT_TRUE(std::filesystem::is_directory(options.cacheFolder + "ff"));

  browser->list.LockBrowseItems();
  browser->list.items = ListBrowseFolder(folder, kAll);
  browser->list.sortBy = 1;
  browser->list.ReleaseBrowseItems(0);
  ASSERT_EQ(started.Wait(INFINITE), WAIT_OBJECT_0);
  const uint64_t asked = win::SteadyMs();
  EXPECT_TRUE(ShutdownBrowser(profile, uint32_t(kBrowserLoaderWaitMs)));
  // Shut-down arrives during the first decode, which lasts 1000 ms of virtual time. It waits for
  // that item and starts none of the other seven.
  EXPECT_LE(win::SteadyMs() - asked, 1000u);
  EXPECT_EQ(decoded.load(), 1);
  EXPECT_EQ(TheBrowser(), nullptr);
  // The sort column went in as 3 and was changed to 1 in the list, so a 1 here was written at
  // shut-down. The default of -1 would show a missing entry.
  EXPECT_EQ(profile.GetProfileInt("browse", "sortby", -1), 1);
  EXPECT_EQ(profile.GetProfileInt("browse", "sortmode", -1), 1);
  EXPECT_EQ(profile.GetProfileInt("browse", "bLargemode", -1), 0);

  // A cache folder that cannot be made: a list without cache and loader, whose
  // settings still go back at shut-down.
  testing::WriteBytes(folder + "file", {1});
  // A plain file stands where a folder would be needed, so creating the path must fail.
  options.cacheFolder = folder + "file/cache/";
  options.browsable = [](std::string_view extension) { return extension == "bmp"; };
  EXPECT_FALSE(InitBrowser(profile, options));
  ASSERT_TRUE(TheBrowser());
  EXPECT_FALSE(TheBrowser()->loader);
  EXPECT_FALSE(TheBrowser()->cache);
  TheBrowser()->list.LockBrowseItems();
  TheBrowser()->list.items = ListBrowseFolder(folder, TheBrowser()->browsable);
  TheBrowser()->list.largeMode = 1;
  TheBrowser()->list.ReleaseBrowseItems(0);
  // The plain file lies in the same folder but has no bmp extension, so the filter leaves the
  // eight pictures.
  EXPECT_EQ(TheBrowser()->list.items.size(), 8u);
  EXPECT_TRUE(ShutdownBrowser(profile, uint32_t(kBrowserLoaderWaitMs)));
  EXPECT_EQ(TheBrowser(), nullptr);
  EXPECT_EQ(profile.GetProfileInt("browse", "bLargemode", -1), 1);
}

// The user-interface side sorts, selects, drops thumbnails, scrolls and hands the list
// back while the loader publishes; reads without the lock touch only done items.
TEST_F(BrowseLoaderTest, TheListIsSharedSafelyWithABusyInterface) {
  std::atomic<uint32_t> seed{1};
  decoder_.before_ = nullptr;
  cache_ = std::make_unique<ThumbnailCache>(cacheRoot_, [](const std::string&) { return std::optional<int64_t>(kNfs); });
  loader_ = std::make_unique<BrowseLoader>(list_, *cache_, BrowseLoader::Options{{24, 8}, [&](const std::string& path) {
    // The width depends only on the last letter of the path, so the final check can work it out
    // again in any sort order. For 'a' (97) it is 10 + 97 % 40 = 27; for 'z' (122) it is 12.
    const int w = 10 + int(path.back()) % 40;
    Dib picture = fixtures::Blank(w, 30, 24);
    fixtures::Noise(picture, seed.fetch_add(1));
    return picture;
  }});
  loader_->SetSink(&sink_);
  ASSERT_TRUE(loader_->Start());
  list_.LockBrowseItems();
  for (int i = 0; i < 40; ++i) {
    auto item = std::make_unique<BrowseItem>();
    item->path = "/nowhere/p" + std::to_string(i) + char('a' + i % 26);
    list_.items.push_back(std::move(item));
  }
  list_.ReleaseBrowseItems(0);

  // A fixed seed repeats the same operations in each run; only the interleaving with the loader
  // differs.
  std::mt19937 random(5);
  uint64_t seen = 0;
  for (int round = 0; round < 1000; ++round) {
    // Drawing: done items only, without the lock.
    for (const auto& item : list_.items) {
      // Done() must be tested first: the loader may still be filling an item that is not done.
      // Walking the list itself needs no lock here, because this same thread does the sorting.
      if (item->Done() && !item->large.empty()) seen += item->large.rows[0] + uint64_t(item->large.width);
    }
    if (round % 3 == 0) list_.Scrolled(int(random() % 40));
    list_.LockBrowseItems();
    SortBrowseItems(list_.items, int(random() % 5), random() % 2 != 0);
    BrowseItem& pick = *list_.items[random() % list_.items.size()];
    if (random() % 2) list_.Select(pick);
    else pick.SetSelected(false);
    // Dropping thumbnails gives the loader work again, so it keeps publishing throughout the
    // rounds.
    if (round % 7 == 0) pick.DropThumbnails();
    list_.ReleaseBrowseItems(int(random() % 40));
  }
  // The last hand-back ends in a whole pass: every item is done and consistent.
  while (!list_.loadingComplete.load()) ASSERT_TRUE(sink_.WaitPass());
  for (const auto& item : list_.items) {
    const int w = 10 + int(item->path.back()) % 40;
    ASSERT_TRUE(item->Done()) << item->path;
    EXPECT_EQ(item->width, w) << item->path;
    // A height of 30 never fits the box of 24, so every picture is scaled. A width of 27 gives 21
    // x 24, and a width of 49 gives 24 x 14.
    EXPECT_EQ((ThumbnailSize{item->large.width, item->large.height}), FitThumbnail(w, 30, 24, 24)) << item->path;
    EXPECT_EQ(item->small.rows.size(), ThumbnailStride(item->small.width) * size_t(item->small.height));
  }
  (void)seen;  // the reads are for the sanitizer; how many happened is the scheduler's
  // The decoder refers to the local seed, so the thread has to end before this body does.
  ASSERT_TRUE(loader_->Stop(INFINITE));
}

}  // namespace
}  // namespace kestrix::browse
