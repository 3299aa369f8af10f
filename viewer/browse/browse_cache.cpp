/*
 * Keeps a large and a small thumbnail per picture in one file, whose folder and name come from the
 * MD5 of the source path. A file is a fixed block with the path in UTF-16, then header and rows of
 * the large thumbnail, then those of the small one. Reading accepts a file only if it is newer
 * than the source, names the same path and has exactly the expected size, and deletes it
 * otherwise. Sources on remote or removable file systems get no cache path, which turns reading,
 * writing and removing into no-ops. Sweeping and clearing walk the 256 subfolders.
 */
#include "browse_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <memory>

#include "md5_digest.h"
#include "rastio/dib_layout.h"
#include "win/atomic_file.h"
#include "win/text.h"

namespace kestrix::browse {

namespace {

// statfs magic numbers of file systems whose files live elsewhere: NFS, SMB/CIFS
// (three forms), AFS, Coda, NCP, 9P, Ceph, FUSE (sshfs, GVfs, rclone, ...), GlusterFS
// and Lustre's client.
constexpr int64_t kRemoteFileSystemTypes[] = {
    0x6969, 0x517B, int64_t(0xFF534D42), int64_t(0xFE534D42), 0x5346414F, 0x73757245,
    0x564C, 0x01021997, 0x00C36400, 0x65735546, int64_t(0x0BD00BD0),
};

// Removable media are mounted below these folders.
constexpr const char* kRemovableMountRoots[] = {"/media/", "/run/media/"};

std::string Hex(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// The index must be 0 to 255. The name has the same form as the first part of a cache key, for
// example 10 gives "0a", so sweeping and clearing reach the folders that Write fills.
std::string SubfolderName(int index) {
  const uint8_t byte = uint8_t(index);
  return Hex(&byte, 1);
}

// The header describes the thumbnail, but fields it does not need carry facts about the source:
// its width and height in the two resolution fields and its bit count in biClrUsed.
// ParseCacheEntry reads them back from the first header, so both functions must change together.
BITMAPINFOHEADER HeaderOf(const Thumbnail& thumbnail, const CacheEntry& entry) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = thumbnail.width;
  h.biHeight = thumbnail.height;
  // Bit 0 is the ordinary plane count of 1 and the other bits hold the flags. Flags of 4 are
  // stored as 5, and reading clears bit 0 to get 4 again.
  h.biPlanes = uint16_t(entry.kindFlags | 1);
  h.biBitCount = 24;
  h.biXPelsPerMeter = entry.width;
  h.biYPelsPerMeter = entry.height;
  h.biClrUsed = uint32_t(entry.bitCount);
  return h;
}

// The rows' length of a header whose sizes fit the box; 0 when they do not.
size_t RowBytesWithin(const BITMAPINFOHEADER& h, int box) {
  // Checked before the multiplication, so a damaged header cannot produce a huge or overflowing
  // length. Negative heights are refused too.
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > box || h.biHeight > box) return 0;
  return ThumbnailStride(h.biWidth) * size_t(h.biHeight);
}

size_t LargestFile(const ThumbnailBoxes& boxes) {
  const auto rows = [](int box) { return box > 0 ? ThumbnailStride(box) * size_t(box) : 0; };
  // The size of a file whose two thumbnails both fill their boxes. Read uses it to turn away
  // larger files before reading them; a box of 0 or less adds no rows.
  return kCachePathBytes + 2 * kCacheHeaderBytes + rows(boxes.large) + rows(boxes.small);
}

bool SourceExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Calls `each` with the path of every plain file of a subfolder.
template <class Each>
void ForEachFileIn(const std::string& folder, Each&& each) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    // This also skips "." and "..".
    if (entry->d_type == DT_DIR) continue;
    each(folder + entry->d_name);
  }
  ::closedir(dir);
}

}  // namespace

FileSystemTypeOf StatfsFileSystemType() {
  return [](const std::string& path) -> std::optional<int64_t> {
    struct statfs fs;
    // No answer is passed on as such, and CachePathOf then refuses to cache the source.
    if (::statfs(path.c_str(), &fs) != 0) return std::nullopt;
    return int64_t(fs.f_type);
  };
}

bool IsRemoteFileSystemType(int64_t type) {
  for (const int64_t remote : kRemoteFileSystemTypes) {
    if (type == remote) return true;
  }
  return false;
}

ThumbnailCache::ThumbnailCache(std::string root, FileSystemTypeOf fileSystemType)
    : root_(std::move(root)), fileSystemType_(std::move(fileSystemType)) {
  // The other methods append folder names directly, so the slash must be there. An empty root
  // stays empty and means that there is no cache.
  if (!root_.empty() && root_.back() != '/') root_ += '/';
}

namespace {

// The digest of the UTF-16 code units as little-endian bytes.
std::array<std::string, 2> KeyOfUnits(const std::u16string& units) {
  std::vector<uint8_t> bytes(units.size() * 2);
  for (size_t i = 0; i < units.size(); ++i) {
    // The bytes are split by hand, so the digest does not depend on the byte order of the machine:
    // U+00E9 always gives E9 00.
    bytes[2 * i] = uint8_t(units[i] & 0xFF);
    bytes[2 * i + 1] = uint8_t(units[i] >> 8);
  }
  Md5Context context;
  md5_init(&context);
  md5_update(&context, bytes.data(), uint32_t(bytes.size()));
  uint8_t digest[16];
  md5_final(digest, &context);
  // The first digest byte names one of 256 subfolders; the other 15 bytes give a file name of 30
  // digits.
  return {Hex(digest, 1), Hex(digest + 1, 15)};
}

}  // namespace

std::array<std::string, 2> ThumbnailCache::CacheKey(const std::string& sourcePath) {
  return KeyOfUnits(win::Utf8ToUtf16(sourcePath));
}

std::string ThumbnailCache::CachePath(const std::string& sourcePath) const {
  std::u16string units;
  return CachePathOf(sourcePath, &units);
}

std::string ThumbnailCache::CachePathOf(const std::string& sourcePath, std::u16string* units) const {
  // A name that is not UTF-8 would not survive the stored UTF-16 form.
  if (root_.empty() || sourcePath.empty() || sourcePath[0] != '/' || !win::IsValidUtf8(sourcePath)) return {};
  // The stored record holds 259 units and the terminator.
  *units = win::Utf8ToUtf16(sourcePath);
  // The block must keep room for the terminator: a path of 259 units is accepted, one of 260 is
  // not.
  if (units->size() >= kCachePathBytes / 2) return {};
  for (const char* mount : kRemovableMountRoots) {
    if (sourcePath.starts_with(mount)) return {};
  }
  // Without a query function, or when the query fails, the type is unknown and the source is
  // treated like a remote one.
  const std::optional<int64_t> type = fileSystemType_ ? fileSystemType_(sourcePath) : std::nullopt;
  if (!type || IsRemoteFileSystemType(*type)) return {};
  const auto key = KeyOfUnits(*units);
  return root_ + key[0] + "/" + key[1];
}

namespace {

// The entry of a whole cache file, its sizes checked before anything is allocated.
std::optional<CacheEntry> ParseCacheEntry(const uint8_t* data, size_t size, const ThumbnailBoxes& boxes) {
  if (size < kCachePathBytes + kCacheHeaderBytes) return std::nullopt;
  BITMAPINFOHEADER first, second;
  std::memcpy(&first, data + kCachePathBytes, sizeof first);
  // The first header decides where the second one starts, so its sizes are checked before that
  // position is used.
  const size_t largeBytes = RowBytesWithin(first, boxes.large);
  const size_t secondAt = kCachePathBytes + kCacheHeaderBytes + largeBytes;
  if (largeBytes == 0 || size < secondAt + kCacheHeaderBytes) return std::nullopt;
  std::memcpy(&second, data + secondAt, sizeof second);
  const size_t smallBytes = RowBytesWithin(second, boxes.small);
  const size_t smallAt = secondAt + kCacheHeaderBytes;
  // The size must match to the byte. Both a file cut short and one with extra bytes at the end are
  // refused.
  if (smallBytes == 0 || size != smallAt + smallBytes) return std::nullopt;

  CacheEntry e;
  // Here secondAt - largeBytes is the end of the first header, where the large rows begin.
  e.large = {first.biWidth, first.biHeight, std::vector<uint8_t>(data + secondAt - largeBytes, data + secondAt)};
  e.small = {second.biWidth, second.biHeight, std::vector<uint8_t>(data + smallAt, data + smallAt + smallBytes)};
  e.width = first.biXPelsPerMeter;
  e.height = first.biYPelsPerMeter;
  e.bitCount = int32_t(first.biClrUsed);
  if (first.biPlanes != 1) e.kindFlags = uint16_t(first.biPlanes & ~1u);
  return e;
}

// The stored path is exactly `units` (Linux paths are case-sensitive), then U+0000.
bool StoredPathIs(const uint8_t* block, const std::u16string& units) {
  // The units must be shorter than the block, which CachePathOf ensures. Comparing the whole path
  // also catches two sources whose digests are equal.
  for (size_t i = 0; i < units.size(); ++i) {
    if (block[2 * i] != uint8_t(units[i] & 0xFF) || block[2 * i + 1] != uint8_t(units[i] >> 8)) return false;
  }
  return block[2 * units.size()] == 0 && block[2 * units.size() + 1] == 0;
}

}  // namespace

std::optional<ParsedCacheFile> ParseCacheFile(const uint8_t* data, size_t size, const ThumbnailBoxes& boxes) {
  // Parsing comes first because it proves that the data is long enough for the path block read
  // below.
  std::optional<CacheEntry> entry = ParseCacheEntry(data, size, boxes);
  if (!entry) return std::nullopt;
  return ParsedCacheFile{win::Utf16LeToUtf8(std::span(data, kCachePathBytes)), std::move(*entry)};
}

std::vector<uint8_t> FormatCacheFile(const std::string& sourcePath, const CacheEntry& entry) {
  const std::u16string units = win::Utf8ToUtf16(sourcePath);
  // An empty result means that the path does not fit.
  if (units.size() >= kCachePathBytes / 2) return {};
  std::vector<uint8_t> bytes(kCachePathBytes, 0);
  win::WriteUtf16LeField(units, std::span(bytes.data(), kCachePathBytes));
  // Large first, then small: the parser relies on this order, since it finds the second header by
  // the length of the first rows.
  for (const Thumbnail* t : {&entry.large, &entry.small}) {
    const BITMAPINFOHEADER h = HeaderOf(*t, entry);
    const auto* raw = reinterpret_cast<const uint8_t*>(&h);
    bytes.insert(bytes.end(), raw, raw + sizeof h);
    bytes.insert(bytes.end(), t->rows.begin(), t->rows.end());
  }
  return bytes;
}

std::optional<CacheEntry> ThumbnailCache::Read(const std::string& sourcePath, int64_t sourceTime,
                                               const ThumbnailBoxes& boxes) const {
  std::u16string units;
  const std::string file = CachePathOf(sourcePath, &units);
  if (file.empty()) return std::nullopt;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<CacheEntry> parsed;
  // Nanoseconds since the epoch, and sourceTime must use the same unit: 2 s and 5 ns give
  // 2000000005. A file exactly as old as the source counts as out of date.
  const int64_t fileTime = ::fstat(fd, &st) == 0 ? int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
  // Later than the source, and no larger than two thumbnails filling their boxes:
  // only then is anything read.
  const size_t limit = LargestFile(boxes);
  if (fileTime > sourceTime && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= limit) {
    const size_t size = size_t(st.st_size);
    // One buffer per thread serves every read: a hit costs no allocation of its own.
    thread_local std::vector<uint8_t> data;
    // The buffer only grows and may hold the rest of an earlier, longer file, so size and not
    // data.size() is the length to use from here on.
    if (data.size() < size) data.resize(size);
    size_t got = 0;
    while (got < size) {
      const ssize_t n = ::read(fd, data.data() + got, size - got);
      if (n < 0 && errno == EINTR) continue;
      // A read error, or a file that became shorter meanwhile, leaves got below size, and the
      // entry is then refused.
      if (n <= 0) break;
      got += size_t(n);
    }
    if (got == size && StoredPathIs(data.data(), units)) parsed = ParseCacheEntry(data.data(), size, boxes);
  }
  ::close(fd);
  // Whatever the reason for the refusal, the file is of no use and goes, so the next Write starts
  // afresh.
  if (!parsed) ::unlink(file.c_str());
  return parsed;
}

bool ThumbnailCache::Write(const std::string& sourcePath, const CacheEntry& entry) const {
  // The parser refuses a file in which either thumbnail is missing, so such an entry is not
  // written.
  if (entry.large.empty() || entry.small.empty()) return false;
  const std::string file = CachePath(sourcePath);
  if (file.empty()) return false;
  const std::vector<uint8_t> bytes = FormatCacheFile(sourcePath, entry);
  const std::string folder = file.substr(0, file.rfind('/'));
  // Subfolders are made on demand; the cache folder too when it was removed meanwhile.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno == ENOENT) {
    std::error_code ignored;
    // A failure needs no check here: without the folder the write below fails and the method
    // returns false.
    std::filesystem::create_directories(folder, ignored);
  }
  win::ReplaceOptions options;
  options.mode = 0600;
  options.sync_folder = false;  // a lost entry is only made again
  return bool(win::WriteFileAtomically(file, bytes.data(), bytes.size(), options));
}

void ThumbnailCache::Remove(const std::string& sourcePath) const {
  const std::string file = CachePath(sourcePath);
  if (!file.empty()) ::unlink(file.c_str());
}

void ThumbnailCache::SweepSubfolder(int index) const {
  ForEachFileIn(root_ + SubfolderName(index) + "/", [](const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    // The path block is all that is read, since the sweep only asks whether the source is still
    // there.
    uint8_t block[kCachePathBytes];
    const ssize_t n = ::read(fd, block, sizeof block);
    ::close(fd);
    // A file too short to hold the path block is removed like one whose source is gone.
    if (n != ssize_t(sizeof block) || !SourceExists(win::Utf16LeToUtf8(std::span(block, sizeof block))))
      ::unlink(file.c_str());
  });
}

// Each call cleans one subfolder, which keeps it short. The mask brings any number into 0 to 255,
// negative ones too: 300 gives 44 and -1 gives 255.
void ThumbnailCache::Sweep(const std::function<int()>& random) const { SweepSubfolder(random() & 255); }

void ThumbnailCache::Clear() const {
  for (int i = 0; i < 256; ++i) {
    // Only the files go; the subfolders stay and are used again by later writes.
    ForEachFileIn(root_ + SubfolderName(i) + "/", [](const std::string& file) { ::unlink(file.c_str()); });
  }
}

std::string DefaultCacheFolder(const std::string& company) {
  std::string home;
  // A relative XDG_CACHE_HOME is ignored and HOME is used instead. With HOME=/home/u and company
  // "x" the result is /home/u/.cache/x/cache/.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
    home = xdg;
  } else if (const char* user = std::getenv("HOME"); user && user[0]) {
    home = std::string(user) + "/.cache";
  } else {
    // With an empty root the cache gives out no paths, so it does nothing.
    return {};
  }
  return home + "/" + company + "/cache/";
}

}  // namespace kestrix::browse
