/*
 * Builds a zip archive in memory by giving minizip callbacks that write to a growing string
 * instead of a file. The whole list is checked for names and sizes first, so a refused list never
 * reaches minizip. Each entry is then deflated from its bytes or, when it carries a copy, passed
 * on still compressed with its recorded method, time, size and CRC. The string is a complete
 * archive only after zipClose has added the central directory.
 */
#include "zip/archive_writer.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>

#include "zip/archive_entries.h"
#include "zip/memory_stream.h"

namespace zip {
namespace {

// The stream minizip writes: a growing buffer and a position (it seeks back to fill in
// each local header's sizes and CRC).
struct GrowingStream {
  std::string bytes;
  uint64_t position = 0;
};

// A write after a backward seek overwrites in place, and the buffer grows only when the write ends
// past it: 20 bytes at position 90 of a 100-byte buffer make it 110.
uLong ZCALLBACK WriteGrowing(voidpf, voidpf stream, const void* buffer, uLong size) {
  auto* s = static_cast<GrowingStream*>(stream);
  const uint64_t end = s->position + size;
  if (end > s->bytes.size()) s->bytes.resize(size_t(end));
  std::memcpy(s->bytes.data() + s->position, buffer, size);
  s->position = end;
  return size;
}

// The test is on the pointer, so a lent empty string gives an empty entry and does not fall back
// to `data`.
const std::string& Bytes(const EntryData& e) { return e.borrowed != nullptr ? *e.borrowed : e.data; }

[[noreturn]] void Fail(const char* step, const std::string& entry, int code) {
  throw std::runtime_error(std::string("zip archive: ") + step + " failed for \"" + entry + "\" (" +
                           std::to_string(code) + ")");
}

}  // namespace

std::string WriteArchive(std::span<const EntryData> entries) {
  std::set<std::string> names;
  for (const EntryData& e : entries) {
    if (e.name.empty()) throw std::invalid_argument("zip archive: an entry without a name");
    if (!names.insert(e.name).second) throw std::invalid_argument("zip archive: the entry \"" + e.name + "\" twice");
    // Classic (not zip64) archives: every reader opens them.
    const size_t size = e.copy != nullptr ? std::max(e.copy->data.size(), e.copy->stored.size()) : Bytes(e).size();
    // The limit is 2147483647 bytes, so the size also fits the unsigned length given to
    // zipWriteInFileInZip.
    if (size > std::numeric_limits<uint32_t>::max() / 2)
      throw std::invalid_argument("zip archive: the entry \"" + e.name + "\" is too large");
  }

  GrowingStream stream;
  zlib_filefunc64_def functions = detail::StreamFunctions(stream, WriteGrowing);

  zipFile file = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
  if (file == nullptr) Fail("zipOpen", "", 0);
  zip_fileinfo info{};
  // The month stays 0 because minizip counts months from 0, so this is January.
  info.tmz_date.tm_year = 1980;
  info.tmz_date.tm_mday = 1;
  for (const EntryData& e : entries) {
    const StoredEntry* copy = e.copy;
    zip_fileinfo entry_info = info;
    if (copy != nullptr) entry_info.dosDate = copy->dos_date;  // minizip takes tmz_date when 0
    const int method = copy != nullptr ? copy->method : Z_DEFLATED;
    int ret = zipOpenNewFileInZip2_64(file, e.name.c_str(), &entry_info, nullptr, 0, nullptr, 0, nullptr, method,
                                      Z_DEFAULT_COMPRESSION, copy != nullptr ? 1 : 0, 0);
    if (ret != ZIP_OK) {
      // Fail throws, so the handle has to be released before it is called.
      zipClose(file, nullptr);
      Fail("zipOpenNewFileInZip", e.name, ret);
    }
    const std::string& bytes = copy != nullptr ? copy->stored : Bytes(e);
    if (!bytes.empty() && (ret = zipWriteInFileInZip(file, bytes.data(), unsigned(bytes.size()))) != ZIP_OK) {
      zipCloseFileInZip(file);
      zipClose(file, nullptr);
      Fail("zipWriteInFileInZip", e.name, ret);
    }
    // In raw mode minizip never sees the expanded bytes, so their size and CRC must be supplied
    // here.
    ret = copy != nullptr ? zipCloseFileInZipRaw64(file, copy->data.size(), copy->crc) : zipCloseFileInZip(file);
    if (ret != ZIP_OK) {
      zipClose(file, nullptr);
      Fail("zipCloseFileInZip", e.name, ret);
    }
  }
  if (const int ret = zipClose(file, nullptr); ret != ZIP_OK) Fail("zipClose", "", ret);
  // Returning a member is no implicit move; without std::move the whole archive would be copied.
  return std::move(stream.bytes);
}

}  // namespace zip
