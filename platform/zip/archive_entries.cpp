/*
 * Reads a whole zip archive from memory into StoredEntry values, or answers a message and leaves
 * none. ReadAllEntries opens the archive, ReadEntries walks its directory and checks declared
 * sizes against the bounds and the archive's length, and only then does ReadEntry allocate and
 * read the entry, first raw and then expanded. Errors travel up as text, with an empty string for
 * success.
 */
#include "zip/archive_entries.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <set>

#include "zip/memory_stream.h"

namespace zip {
namespace {

// Deflate cannot expand one stored byte into more than 1032.
constexpr uint64_t kDeflateRatio = 1032;

// Reads the open entry (raw or expanded) into `out`, `size` bytes exactly.
bool ReadOpenEntry(unzFile file, std::string& out, uint64_t size) {
  // Allocates `size` bytes at once, so callers check the declared size first.
  out.assign(size_t(size), '\0');
  size_t done = 0;
  while (done < out.size()) {
    const unsigned chunk = unsigned(std::min<size_t>(out.size() - done, 1u << 30));
    const int ret = unzReadCurrentFile(file, out.data() + done, chunk);
    // A read may give fewer bytes than asked, hence the loop; 0 here means that the entry ended
    // early, below 0 is an error.
    if (ret <= 0) return false;
    done += size_t(ret);
  }
  // Nothing may follow what the entry declared.
  char extra = 0;
  return unzReadCurrentFile(file, &extra, 1) == 0;
}

std::string ReadEntry(unzFile file, const unz_file_info64& info, StoredEntry& entry) {
  const std::string quoted = "the entry \"" + entry.name + "\"";
  if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
    return quoted + " uses a compression method other than deflate (" + std::to_string(info.compression_method) + ")";
  if (info.compression_method == 0 && info.compressed_size != info.uncompressed_size)
    return quoted + " is stored but declares two different sizes";
  // 3 stored bytes allow 3 * 1032 + 64 = 3160 expanded ones; the 64 leaves tiny entries some
  // slack.
  if (info.uncompressed_size > info.compressed_size * kDeflateRatio + 64)
    return quoted + " declares more data than its stored bytes can hold";
  // The stored bytes first, as they are copied when the entry stays untouched.
  int method = 0, level = 0;
  // The last argument asks for the bytes without expanding them.
  if (unzOpenCurrentFile2(file, &method, &level, 1) != UNZ_OK) return quoted + " cannot be opened";
  const bool raw = ReadOpenEntry(file, entry.stored, info.compressed_size);
  unzCloseCurrentFile(file);
  if (!raw) return quoted + " is shorter than it declares";
  if (unzOpenCurrentFile(file) != UNZ_OK) return quoted + " cannot be opened";
  const bool expanded = ReadOpenEntry(file, entry.data, info.uncompressed_size);
  // minizip reports a CRC mismatch on closing, and only for an entry read to its end, so the size
  // is judged before this result.
  const int closed = unzCloseCurrentFile(file);
  if (!expanded) return quoted + " cannot be expanded to the size it declares";
  if (closed == UNZ_CRCERROR) return quoted + " is damaged (its check does not match)";
  if (closed != UNZ_OK) return quoted + " cannot be read (" + std::to_string(closed) + ")";
  entry.method = int(info.compression_method);
  entry.crc = uint32_t(info.crc);
  entry.dos_date = uint32_t(info.dosDate);
  return {};
}

std::string ReadEntries(unzFile file, uint64_t archive_size, std::vector<StoredEntry>& out,
                        const ArchiveBounds& bounds) {
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(file, &global) != UNZ_OK) return "the archive's directory cannot be read";
  if (global.number_entry > bounds.entries) return "the archive holds more entries than a package may";
  std::set<std::string> names;
  uint64_t total = 0, stored = 0;
  for (int ret = unzGoToFirstFile(file); ret != UNZ_END_OF_LIST_OF_FILE; ret = unzGoToNextFile(file)) {
    if (ret != UNZ_OK) return "the archive's directory is damaged (" + std::to_string(ret) + ")";
    // Counted again from the entries read, so the limit does not rest on the number the archive
    // declares.
    if (out.size() >= bounds.entries) return "the archive holds more entries than a package may";
    unz_file_info64 info{};
    // A zip name's length has 16 bits, so 65535 bytes and the end mark fit.
    char name[65536];
    if (unzGetCurrentFileInfo64(file, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
      return "an entry of the archive's directory cannot be read";
    StoredEntry entry;
    // The length comes from the directory, not from the first zero byte, so a zero inside the name
    // is kept for the next check to find.
    entry.name.assign(name, std::min<size_t>(info.size_filename, sizeof name - 1));
    if (entry.name.empty() || entry.name.find('\0') != std::string::npos) return "an entry of the archive has no usable name";
    if (!names.insert(entry.name).second) return "the archive holds the entry \"" + entry.name + "\" twice";
    // Entries sharing their stored bytes would multiply what a small archive expands to.
    stored += info.compressed_size;
    if (stored > archive_size) return "the archive's entries declare more stored bytes than it holds";
    if (info.uncompressed_size > bounds.entry) return "the entry \"" + entry.name + "\" is too large";
    total += info.uncompressed_size;
    if (total > bounds.total) return "the archive's entries are too large together";
    if (std::string error = ReadEntry(file, info, entry); !error.empty()) return error;
    out.push_back(std::move(entry));
  }
  return {};
}

}  // namespace

std::string ReadAllEntries(std::span<const uint8_t> archive, std::vector<StoredEntry>& out,
                           const ArchiveBounds& bounds) {
  out.clear();
  detail::ViewStream stream{archive, 0};
  zlib_filefunc64_def functions = detail::StreamFunctions(stream, detail::NoWrite);
  unzFile file = unzOpen2_64("memory", &functions);
  // Nothing was opened, so there is nothing to close; from here on unzClose runs whatever
  // ReadEntries answers.
  if (file == nullptr) return "not a zip archive";
  std::string error = ReadEntries(file, archive.size(), out, bounds);
  unzClose(file);
  // Entries read before the failing one are dropped as well.
  if (!error.empty()) out.clear();
  return error;
}

}  // namespace zip
