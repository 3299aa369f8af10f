// The thumbnail cache on disk: its place and bytes, the files it refuses and
// deletes, the places that get no file, the sweep and the clear.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>

#include "browse_cache.h"
#include "browse_test_support.h"
#include "md5_digest.h"
#include "win/text.h"

namespace kestrix::browse {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// The f_type that statfs reports for ext2, ext3 and ext4, standing here for a local file system
// whose files do get an entry.
constexpr int64_t kExt4 = 0xEF53;
const ThumbnailBoxes kBoxes{96, 32};

// The buffer covers whole strides, so row padding, if there is any, holds `value` as well and byte
// checks need not skip it.
Thumbnail Filled(int w, int h, uint8_t value) {
  return {w, h, std::vector<uint8_t>(ThumbnailStride(w) * size_t(h), value)};
}

// A 3000 x 2000 source fitted to both boxes: 2000 * 96 / 3000 = 64, and 2000 * 32 / 3000 = 21
// after rounding down. The fillers differ so that thumbnails stored in the wrong order show up in
// the bytes.
CacheEntry Entry() {
  CacheEntry e;
  e.large = Filled(96, 64, 0x11);
  e.small = Filled(32, 21, 0x22);
  e.width = 3000;
  e.height = 2000;
  e.bitCount = 8;
  e.kindFlags = kKindGrey;
  return e;
}

// memcpy takes the host's byte order, which matches the file's on a little-endian machine.
// Precondition: at + 4 <= b.size().
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// The cache home is redirected through the environment of the whole process, so folder_ has to be
// worked out after setenv; earlier, DefaultCacheFolder could name the cache of the user running
// the tests.
class BrowseCache : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = ScratchFolder("browse_cache_home");
    sources_ = ScratchFolder("browse_cache_sources");
    ::setenv("XDG_CACHE_HOME", home_.c_str(), 1);
    folder_ = DefaultCacheFolder("Halvane");
  }
  // A source file written "earlier" than any cache file made now.
  std::string Source(const std::string& name) {
    const std::string path = sources_ + name;
    WriteBytes(path, {1, 2, 3});
    // A million seconds after the epoch is January 1970, so a cache file written during the test
    // is later than its source.
    testing::SetFileTime(path, 1000000);
    return path;
  }
  ThumbnailCache Cache(int64_t type = kExt4) {
    // The stub gives one answer for any path, so a test can ask about places that do not exist on
    // this machine.
    return ThumbnailCache(folder_, [type](const std::string&) { return std::optional<int64_t>(type); });
  }
  std::string home_, sources_, folder_;
};

TEST_F(BrowseCache, FileSitsUnderTheDigestOfTheUtf16PathWithTheDocumentedBytes) {
  EXPECT_EQ(folder_, home_ + "/Halvane/cache/");
  const ThumbnailCache cache = Cache();
  const std::string source = Source("pictüre.png");
  ASSERT_TRUE(cache.Write(source, Entry()));

  // The key, computed here from the path's UTF-16LE units.
  const std::vector<uint8_t> utf16 = [&] {
    std::vector<uint8_t> bytes;
    for (const char16_t u : win::Utf8ToUtf16(source)) {
      // Low byte first: the ü is the single unit 0x00FC and adds FC 00, where UTF-8 would add C3
      // BC. A key made from the UTF-8 bytes would lead to another file.
      bytes.push_back(uint8_t(u & 0xFF));
      bytes.push_back(uint8_t(u >> 8));
    }
    return bytes;
  }();
  const std::string hex = md5_to_hex(md5_of(std::string_view(reinterpret_cast<const char*>(utf16.data()), utf16.size())));
  // The 32 digits split into 2 for the subfolder and 30 for the name.
  const std::string file = folder_ + hex.substr(0, 2) + "/" + hex.substr(2);
  EXPECT_EQ(cache.CachePath(source), file);

  const std::vector<uint8_t> b = ReadBytes(file);
  const size_t large = ThumbnailStride(96) * 64, small = ThumbnailStride(32) * 21;
  // This has to stop the test on a mismatch, because the checks below index up to the last byte.
  ASSERT_EQ(b.size(), 520 + 40 + large + 40 + small);
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + long(utf16.size())), utf16);
  EXPECT_TRUE(std::all_of(b.begin() + long(utf16.size()), b.begin() + 520, [](uint8_t v) { return v == 0; }));
  // The second header starts after the first one's rows, at 520 + 40 + large = 560 + large.
  for (const auto& [at, w, h] : {std::tuple<size_t, uint32_t, uint32_t>{520, 96, 64}, {560 + large, 32, 21}}) {
    EXPECT_EQ(U32(b, at), 40u);
    EXPECT_EQ(U32(b, at + 4), w);
    EXPECT_EQ(U32(b, at + 8), h);
    EXPECT_EQ(U16(b, at + 12), kKindGrey | 1);
    EXPECT_EQ(U16(b, at + 14), 24);
    EXPECT_EQ(U32(b, at + 16), 0u);
    EXPECT_EQ(U32(b, at + 20), 0u);
    EXPECT_EQ(U32(b, at + 24), 3000u);
    EXPECT_EQ(U32(b, at + 28), 2000u);
    EXPECT_EQ(U32(b, at + 32), 8u);
    EXPECT_EQ(U32(b, at + 36), 0u);
  }
  // The first row byte after the first header (520 + 40) and the last byte of the file show that
  // the large thumbnail is stored before the small one.
  EXPECT_EQ(b[560], 0x11);
  EXPECT_EQ(b.back(), 0x22);
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(BrowseCache, ReadGivesBackWhatWasWritten) {
  const ThumbnailCache cache = Cache();
  const std::string source = Source("a.png");
  CacheEntry plain = Entry();
  // With no flags the planes field is just 1, so this shows that the constant low bit does not
  // come back as a kind flag.
  plain.kindFlags = 0;
  ASSERT_TRUE(cache.Write(source, plain));
  // The time Source() gave the file, in nanoseconds: 1000000 s * 1000000000.
  const std::optional<CacheEntry> back = cache.Read(source, 1000000LL * 1000000000, kBoxes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->large.rows, plain.large.rows);
  EXPECT_EQ(back->small.width, 32);
  EXPECT_EQ(back->small.height, 21);
  EXPECT_EQ(back->width, 3000);
  EXPECT_EQ(back->height, 2000);
  EXPECT_EQ(back->bitCount, 8);
  EXPECT_EQ(back->kindFlags, 0);
}

// Crafted and damaged files: each is refused before its rows are allocated, and
// deleted, so the source is decoded again.
TEST_F(BrowseCache, DamagedOrCraftedFilesAreDeleted) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  const size_t large = ThumbnailStride(96) * 64;
  const auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  // The offsets follow from the layout: the first header starts at 520, so its width is at 524 and
  // its height at 528; the second starts at 560 + large, with its width 4 bytes on. The path case
  // flips a bit in the second UTF-16 unit and leaves the length right, so only the path comparison
  // can refuse it.
  const Case cases[] = {
      {"large width beyond the box", [&](auto& b) { put(b, 524, 97); }},
      {"large height beyond the box", [&](auto& b) { put(b, 528, 100000); }},
      {"huge sizes", [&](auto& b) { put(b, 524, 0x7FFFFFFF), put(b, 528, 0x7FFFFFFF); }},
      {"zero width", [&](auto& b) { put(b, 524, 0); }},
      {"negative height", [&](auto& b) { put(b, 528, uint32_t(-64)); }},
      {"small beyond its box", [&](auto& b) { put(b, 560 + large + 4, 33); }},
      {"one byte short", [](auto& b) { b.pop_back(); }},
      {"one byte long", [](auto& b) { b.push_back(0); }},
      {"only the path", [](auto& b) { b.resize(520); }},
      {"empty", [](auto& b) { b.clear(); }},
      {"another path (a moved file or a collision)", [](auto& b) { b[2] ^= 1; }},
  };
  const ThumbnailCache cache = Cache();
  for (const Case& c : cases) {
    const std::string source = Source("d.png");
    // Written anew in each round, since the Read of the round before has deleted the file.
    ASSERT_TRUE(cache.Write(source, Entry()));
    const std::string file = cache.CachePath(source);
    std::vector<uint8_t> bytes = ReadBytes(file);
    c.damage(bytes);
    WriteBytes(file, bytes);
    // A source time of 1 ns rules out staleness, which leaves the damage as the only reason to
    // refuse the file.
    EXPECT_FALSE(cache.Read(source, 1, kBoxes)) << c.what;
    EXPECT_FALSE(Exists(file)) << c.what;
  }
  // Parsing alone refuses the same sizes.
  std::vector<uint8_t> bytes = FormatCacheFile("/x.png", Entry());
  EXPECT_TRUE(ParseCacheFile(bytes.data(), bytes.size(), kBoxes));
  // One pixel below the stored widths of 96 and 32 is enough to refuse an intact file, so
  // shrinking a box makes larger entries unusable.
  EXPECT_FALSE(ParseCacheFile(bytes.data(), bytes.size(), {95, 32}));
  EXPECT_FALSE(ParseCacheFile(bytes.data(), bytes.size(), {96, 31}));
}

TEST_F(BrowseCache, AFileNotLaterThanTheSourceIsStaleAndDeleted) {
  const ThumbnailCache cache = Cache();
  const std::string source = Source("s.png");
  ASSERT_TRUE(cache.Write(source, Entry()));
  const std::string file = cache.CachePath(source);
  testing::SetFileTime(file, 2000000);
  // One second earlier than the file still counts as fresh. This has to come before the next
  // check, which deletes the file.
  EXPECT_TRUE(cache.Read(source, 1999999LL * 1000000000, kBoxes));
  EXPECT_FALSE(cache.Read(source, 2000000LL * 1000000000, kBoxes));  // equal times: stale
  EXPECT_FALSE(Exists(file));
  EXPECT_FALSE(cache.Read(source, 0, kBoxes));  // no file: nothing, nothing to delete
}

TEST_F(BrowseCache, RemoteRemovableAndOverLongPlacesGetNoFile) {
  struct Case {
    const char* what;
    std::string path;
    int64_t type;
    bool cached;
  };
  const std::string longName(300, 'n');
  // The length limit counts the terminator: 1 + 254 + 4 = 259 units plus NUL fill the 260-unit
  // record, and one more letter no longer fits. The CIFS and SMB2 numbers are unsigned literals,
  // so the casts keep them positive.
  const Case cases[] = {
      {"local", "/home/u/a.png", kExt4, true},
      {"NFS", "/net/a.png", 0x6969, false},
      {"CIFS", "/mnt/share/a.png", int64_t(0xFF534D42), false},
      {"SMB2", "/mnt/share/a.png", int64_t(0xFE534D42), false},
      {"FUSE (sshfs, GVfs)", "/run/user/1000/gvfs/a.png", 0x65735546, false},
      {"removable below /media", "/media/u/CARD/a.png", kExt4, false},
      {"removable below /run/media", "/run/media/u/CARD/a.png", kExt4, false},
      {"a folder named media elsewhere", "/home/media/a.png", kExt4, true},
      {"259 units fit", "/" + std::string(254, 'x') + ".png", kExt4, true},
      {"260 units do not", "/" + std::string(255, 'x') + ".png", kExt4, false},
      {"over-long", "/" + longName + ".png", kExt4, false},
      {"relative", "a.png", kExt4, false},
  };
  for (const Case& c : cases) EXPECT_EQ(!Cache(c.type).CachePath(c.path).empty(), c.cached) << c.what;
  // No statfs answer: no file.
  EXPECT_TRUE(ThumbnailCache(folder_, [](const std::string&) { return std::optional<int64_t>(); })
                  .CachePath("/home/u/a.png")
                  .empty());
  // Nothing is written for them.
  const std::string source = Source("n.png");
  EXPECT_FALSE(Cache(0x6969).Write(source, Entry()));
  // CacheKey ignores the place, so it still tells where the file would be; CachePath is empty for
  // this source.
  EXPECT_FALSE(Exists(folder_ + ThumbnailCache::CacheKey(source)[0] + "/" + ThumbnailCache::CacheKey(source)[1]));
}

TEST_F(BrowseCache, SweepDeletesEntriesOfMissingSourcesInItsSubfolder) {
  const ThumbnailCache cache = Cache();
  // Sources whose entries share one subfolder, plus one elsewhere.
  std::vector<std::string> same;
  std::string elsewhere;
  const std::string first = ThumbnailCache::CacheKey(sources_ + "p0.png")[0];
  // About one name in 256 shares p0's subfolder, so the loop runs until chance supplies a second
  // one. p0 itself is same[0], found at i = 0.
  for (int i = 0; same.size() < 2 || elsewhere.empty(); ++i) {
    const std::string path = sources_ + "p" + std::to_string(i) + ".png";
    if (ThumbnailCache::CacheKey(path)[0] == first) same.push_back(path);
    else if (elsewhere.empty()) elsewhere = path;
  }
  for (const std::string& s : {same[0], same[1], elsewhere}) {
    Source(s.substr(sources_.size()));
    ASSERT_TRUE(cache.Write(s, Entry()));
  }
  std::filesystem::remove(same[1]);
  std::filesystem::remove(elsewhere);
  const std::string shortFile = folder_ + first + "/0123456789abcdef0123456789abcd";
  // One byte less than the 520-byte path record, so no source path can be read from it.
  WriteBytes(shortFile, std::vector<uint8_t>(519, 0));

  const int index = std::stoi(first, nullptr, 16);
  // For subfolder "a7" the index is 167 and the callback returns 0x3a7; & 255 brings back 0xa7.
  cache.Sweep([index] { return 0x300 | index; });  // only the low byte picks
  EXPECT_TRUE(Exists(cache.CachePath(same[0])));
  EXPECT_FALSE(Exists(cache.CachePath(same[1])));
  EXPECT_FALSE(Exists(shortFile));
  EXPECT_TRUE(Exists(cache.CachePath(elsewhere)));  // another subfolder: not this sweep's
}

TEST_F(BrowseCache, ClearEmptiesAllSubfoldersAndKeepsThem) {
  const ThumbnailCache cache = Cache();
  // The first, a middle and the last subfolder, to catch a loop that misses either end of the
  // range.
  for (const char* sub : {"00", "7f", "ff"}) {
    std::filesystem::create_directories(folder_ + sub);
    WriteBytes(folder_ + sub + "/0123456789abcdef0123456789abcd", {1});
  }
  cache.Clear();
  for (const char* sub : {"00", "7f", "ff"}) {
    EXPECT_TRUE(std::filesystem::is_directory(folder_ + sub)) << sub;
    EXPECT_TRUE(std::filesystem::is_empty(folder_ + sub)) << sub;
  }
}

}  // namespace
}  // namespace kestrix::browse
