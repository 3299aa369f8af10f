#pragma once
// The per-user thumbnail cache: one small file per source picture, below
// <cache home>/<company>/cache/ in 256 subfolders "00" to "ff".
//
// Key: the MD5 of the source path's UTF-16LE code units (no terminator, no case
// folding); digest byte 0 names the subfolder, bytes 1 to 15 the file (30 lower-case
// hexadecimal digits).
//
// File (little-endian): the source path as 260 UTF-16 units, NUL-terminated and
// zero-padded (520 bytes); a 40-byte bitmap header and the large thumbnail's rows;
// a second header and the small thumbnail's rows. Each header: size 40, thumbnail
// width and height (rows bottom-up), planes = kind flags | 1, 24 bits, no
// compression, pixels per metre = the source's width and height, colours used =
// the source's bit count.
//
// Only local places get a file: not a network or FUSE file system, not below /media
// or /run/media (removable mounts), and a path that fits the 260-unit record.
//
// Files are written to a temporary name and renamed (two programs may build the same
// entry), mode 0600. Every function here may run on any thread; the cache holds no
// state beyond its folder.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "browse_list.h"

namespace kestrix::browse {

inline constexpr size_t kCachePathBytes = 520;  // 260 UTF-16 units
inline constexpr size_t kCacheHeaderBytes = 40;

// The sizes a cache file may hold: a thumbnail never exceeds its box.
struct ThumbnailBoxes {
  int large = 96;
  int small = 32;
};

// What an entry holds besides the path.
using CacheEntry = ItemPicture;

// The statfs type of the file system holding `path`; empty when it cannot be asked.
using FileSystemTypeOf = std::function<std::optional<int64_t>(const std::string& path)>;
FileSystemTypeOf StatfsFileSystemType();

// Network and FUSE file systems (statfs f_type): thumbnails of their files are made
// each time, never kept.
bool IsRemoteFileSystemType(int64_t type);

class ThumbnailCache {
 public:
  // `root`: the cache folder with a trailing '/'.
  explicit ThumbnailCache(std::string root, FileSystemTypeOf fileSystemType = StatfsFileSystemType());

  const std::string& Root() const { return root_; }
  // The cache file of a source path, or empty when the source gets none (see top).
  std::string CachePath(const std::string& sourcePath) const;
  // Subfolder "00".."ff" and file name of a source path, whatever its place.
  static std::array<std::string, 2> CacheKey(const std::string& sourcePath);

  // The entry of `sourcePath` when its file is later than `sourceTime` (ns), names
  // this path and is whole; such a file that fails any check is deleted. A file that
  // does not exist or cannot be opened gives nothing and stays.
  std::optional<CacheEntry> Read(const std::string& sourcePath, int64_t sourceTime, const ThumbnailBoxes& boxes) const;
  // Writes the entry (both thumbnails present); false when it was not written.
  bool Write(const std::string& sourcePath, const CacheEntry& entry) const;
  void Remove(const std::string& sourcePath) const;

  // Deletes the files of subfolder `index` (0..255) that are short or name a source
  // that no longer exists.
  void SweepSubfolder(int index) const;
  // The periodic sweep: one subfolder picked by `random() & 255`.
  void Sweep(const std::function<int()>& random) const;
  // Deletes every file of the 256 subfolders; the folders stay.
  void Clear() const;

 private:
  // CachePath, also giving the path's UTF-16 units.
  std::string CachePathOf(const std::string& sourcePath, std::u16string* units) const;

  std::string root_;
  FileSystemTypeOf fileSystemType_;
};

// Parses a whole cache file held in memory: the stored path and the entry, or nothing
// when its thumbnail sizes exceed `boxes`, are not positive or do not match the
// length; nothing is allocated before the sizes are checked.
struct ParsedCacheFile {
  std::string path;
  CacheEntry entry;
};
std::optional<ParsedCacheFile> ParseCacheFile(const uint8_t* data, size_t size, const ThumbnailBoxes& boxes);
// The bytes of a cache file for `sourcePath` (empty when the path does not fit).
std::vector<uint8_t> FormatCacheFile(const std::string& sourcePath, const CacheEntry& entry);

// <XDG cache home>/<company>/cache/, as the desktop's rule finds the cache home
// ($XDG_CACHE_HOME when absolute, else $HOME/.cache); empty without a home.
std::string DefaultCacheFolder(const std::string& company);

}  // namespace kestrix::browse
