/*
 * Gives the readers positioned access to a file descriptor or a memory buffer, with the same
 * answers from both: a short count at the end, nullopt or false on failure. The descriptor
 * versions loop over the system calls, which may move fewer bytes than asked. ReadRowsReversed
 * turns rows over while reading, by choosing where each row lands, so no second pass over the
 * picture is needed.
 */
#include "imaging/byte_source.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace kestrix {

bool ByteSource::ReadExactly(uint64_t offset, void* out, size_t n) {
  const std::optional<size_t> got = ReadAt(offset, out, n);
  return got && *got == n;
}

bool ByteSource::ReadRowsReversed(uint64_t offset, uint8_t* data, size_t rowBytes, size_t rows) {
  for (size_t r = 0; r < rows; ++r) {
    // With 3 rows, file row 0 lands in slot 2, row 1 in slot 1 and row 2 in slot 0. On failure the
    // rows already read stay in the buffer.
    if (!ReadExactly(offset + uint64_t(r) * rowBytes, data + (rows - 1 - r) * rowBytes, rowBytes)) return false;
  }
  return true;
}

FdByteSource::~FdByteSource() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<uint64_t> FdByteSource::Size() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return std::nullopt;
  return uint64_t(st.st_size);
}

std::optional<size_t> FdByteSource::ReadAt(uint64_t offset, void* out, size_t n) {
  auto* p = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd_, p + done, n - done, off_t(offset + done));
    if (r < 0) {
      // A signal that arrives before any byte has moved is no error; the same range is asked for
      // again.
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (r == 0) break;
    done += size_t(r);
  }
  return done;
}

bool FdByteSource::ReadRowsReversed(uint64_t offset, uint8_t* data, size_t rowBytes, size_t rows) {
  iovec iov[IOV_MAX < 1024 ? IOV_MAX : 1024];
  const size_t batch = sizeof iov / sizeof iov[0];
  for (size_t first = 0; first < rows; first += batch) {
    const size_t count = std::min(batch, rows - first);
    // The file is read forwards while the target addresses run backwards, so one contiguous read
    // fills the rows in reverse.
    for (size_t i = 0; i < count; ++i) iov[i] = {data + (rows - 1 - first - i) * rowBytes, rowBytes};
    const uint64_t at = offset + uint64_t(first) * rowBytes;
    const ssize_t got = ::preadv(fd_, iov, int(count), off_t(at));
    if (got >= 0 && size_t(got) == count * rowBytes) continue;
    // Short (end of file, a signal) or failed: the rest row by row, which tells which.
    const size_t whole = got > 0 ? size_t(got) / rowBytes : 0;
    // Complete rows are kept and a partly filled one is read again from its start: 250 bytes of
    // 100-byte rows give whole = 2, and reading resumes at row 2 of the batch.
    for (size_t i = whole; i < count; ++i) {
      if (!ReadExactly(at + uint64_t(i) * rowBytes, iov[i].iov_base, rowBytes)) return false;
    }
  }
  return true;
}

bool FdByteSource::WriteAt(uint64_t offset, const void* data, size_t n) {
  if (!writable_) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pwrite(fd_, p + done, n - done, off_t(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // No progress on a non-empty write counts as failure; trying again could loop for ever.
    if (r == 0) return false;
    done += size_t(r);
  }
  return true;
}

bool FdByteSource::Truncate(uint64_t size) { return writable_ && ::ftruncate(fd_, off_t(size)) == 0; }

std::optional<size_t> MemoryByteSource::ReadAt(uint64_t offset, void* out, size_t n) {
  if (offset >= bytes_.size()) return size_t(0);
  const size_t take = std::min<uint64_t>(n, bytes_.size() - offset);
  if (take > 0) std::memcpy(out, bytes_.data() + offset, take);
  return take;
}

bool MemoryByteSource::WriteAt(uint64_t offset, const void* data, size_t n) {
  // A write may start at the end but not beyond it, so no gap appears. The first test also keeps
  // the subtraction in the second from wrapping, since offset is then at most the buffer's size.
  if (offset > bytes_.size() || n > bytes_.max_size() - offset) return false;
  if (offset + n > bytes_.size()) bytes_.resize(size_t(offset + n));
  if (n > 0) std::memcpy(bytes_.data() + offset, data, n);
  return true;
}

bool MemoryByteSource::Truncate(uint64_t size) {
  if (size > bytes_.max_size()) return false;
  bytes_.resize(size_t(size));
  return true;
}

}  // namespace kestrix
