/*
 * Expands the first entry of an archive by running minizip's reader over a view of the caller's
 * bytes. Each step runs only if the one before it succeeded, and the declared size is judged
 * before the output is sized.
 */
#include "zip/memory_archive.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

#include "zip/memory_stream.h"

namespace zip {
namespace {

EntryResult Fail(EntryStep step, int code, std::string& out) {
  out.clear();
  return {step, code};
}

}  // namespace

EntryResult ReadFirstEntry(std::span<const uint8_t> archive, std::string& out, size_t bound) {
  detail::ViewStream stream{archive, 0};
  zlib_filefunc64_def functions = detail::StreamFunctions(stream, detail::NoWrite);

  unzFile file = unzOpen2_64("memory", &functions);
  if (file == nullptr) return {EntryStep::kOpen, 0};

  EntryResult result;
  unz_file_info64 info{};
  int ret = unzGoToFirstFile(file);
  if (ret < 0) {
    result = Fail(EntryStep::kFirstFile, ret, out);
  } else if ((ret = unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0)) < 0) {
    result = Fail(EntryStep::kFileInfo, ret, out);
  } else if ((ret = unzOpenCurrentFile(file)) < 0) {
    result = Fail(EntryStep::kOpenEntry, ret, out);
  } else {
    if (info.uncompressed_size == 0) {
      result = Fail(EntryStep::kEmpty, 0, out);
    } else if (info.uncompressed_size > bound) {
      result = Fail(EntryStep::kTooLarge, 0, out);
    } else {
      const size_t size = size_t(info.uncompressed_size);
      out.assign(size, '\0');
      size_t done = 0;
      // The read length is unsigned but the answer is an int, so chunks stop at 1 GiB to keep both
      // in range.
      while (done < size) {
        const unsigned chunk = unsigned(std::min<size_t>(size - done, 1u << 30));
        ret = unzReadCurrentFile(file, out.data() + done, chunk);
        if (ret <= 0) break;
        done += size_t(ret);
      }
      // An answer of 0 before `size` bytes means the data ended early; it is reported as kRead
      // with code 0.
      if (ret < 0 || done < size) result = Fail(EntryStep::kRead, ret < 0 ? ret : 0, out);
    }
    // The CRC is checked only when the whole entry was read; a mismatch fails it.
    const int closed = unzCloseCurrentFile(file);
    // An earlier failure keeps its own step, since the close result counts only after a full read.
    if (result.ok() && closed == UNZ_CRCERROR) result = Fail(EntryStep::kCheck, closed, out);
  }
  unzClose(file);
  return result;
}

}  // namespace zip
