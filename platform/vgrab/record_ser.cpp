/*
 * Writes a recording as a header, equal-sized frames and a trailer of time stamps, each placed at
 * a computed byte offset. Create puts down a header with a count of zero, Write appends frames and
 * collects their stamps in memory, and WriteCount rewrites the header in place from the current
 * count. Frames written after the last WriteCount are in the file but not yet in its header. Close
 * must come last, since it alone writes the stamps; destruction without it just closes the
 * descriptor.
 */
#include "record_ser.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "frame.h"
#include "kernels/bayer_arrangement.h"

namespace vgrab {
namespace {

constexpr char kFileId[] = "LUCAM-RECORDER";
// 0001-01-01 to 1970-01-01 in 100-ns ticks.
constexpr int64_t kEpochTicks = 621355968000000000LL;

// The copy allows for fields at unaligned offsets, such as 14 or 162; bytes go out in the host's
// order.
void put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }
void put64(uint8_t* at, int64_t v) { std::memcpy(at, &v, 8); }

}  // namespace

// The reordering matters for two of the four patterns: GRBG read column by column has the rows GB
// and RG, so it is GBRG in the file and gets 10, not 9. RGGB and BGGR stay the same either way.
uint32_t SerColourId(uint32_t fourcc) {
  const uint32_t rows = ostrel::FileOrderOf(fourcc);
  if (rows == FourCc('R', 'G', 'G', 'B')) return 8;
  if (rows == FourCc('G', 'R', 'B', 'G')) return 9;
  if (rows == FourCc('G', 'B', 'R', 'G')) return 10;
  if (rows == FourCc('B', 'G', 'G', 'R')) return 11;
  return 0;
}

int64_t SerStamp(int64_t system_ticks) { return system_ticks + kEpochTicks; }

int64_t SerLocalStamp(int64_t utc_stamp) {
  constexpr int64_t kTicksPerSecond = 10000000;
  // For example, -1 tick gives -((1 + 9999999) / 10000000) = -1 second, where plain division would
  // give 0.
  const int64_t unix_ticks = utc_stamp - kEpochTicks;
  // Floor division: a stamp before 1970 still names its own second.
  const time_t seconds = time_t(unix_ticks >= 0 ? unix_ticks / kTicksPerSecond
                                                : -((-unix_ticks + kTicksPerSecond - 1) / kTicksPerSecond));
  struct tm local {};
  if (::localtime_r(&seconds, &local) == nullptr) return utc_stamp;
  return utc_stamp + int64_t(local.tm_gmtoff) * kTicksPerSecond;
}

SerWriter::SerWriter(int fd, const SerFormat& format)
    : fd_(fd), format_(format),
      frame_bytes_(size_t(format.width) * size_t(format.height) * (format.bits > 8 ? 2 : 1)) {}

SerWriter::~SerWriter() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<SerWriter> SerWriter::Create(const std::string& path, const SerFormat& format, int* error) {
  if (format.width < kSerMinSide || format.width > kSerMaxSide || format.height < kSerMinSide ||
      format.height > kSerMaxSide || format.bits < 1 || format.bits > 16) {
    if (error) *error = EINVAL;
    return nullptr;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = errno;
    return nullptr;
  }
  std::unique_ptr<SerWriter> w(new SerWriter(fd, format));
  if (!w->WriteCount()) {
    if (error) *error = w->error_;
    // Destroying the writer closes the descriptor, so its error code is copied out first.
    w.reset();
    ::unlink(path.c_str());
    return nullptr;
  }
  return w;
}

// Offsets are explicit, so rewriting the header at 0 never moves the place of the next frame. A
// short write carries on from where it stopped.
bool SerWriter::WriteAll(uint64_t at, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, data, size, off_t(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    if (n == 0) {
      error_ = EIO;
      return false;
    }
    data += n;
    size -= size_t(n);
    at += uint64_t(n);
  }
  return true;
}

bool SerWriter::Write(const uint8_t* samples, int64_t stamp) {
  if (fd_ < 0) return false;
  // With 640 x 480 at 12 bits a frame is 614400 bytes, so the third starts at 178 + 2 * 614400 =
  // 1228978.
  const uint64_t at = kSerHeaderBytes + uint64_t(frames_) * frame_bytes_;
  if (!WriteAll(at, samples, frame_bytes_)) {
    // A partial frame is cut off so that the file ends on a whole frame.
    (void)::ftruncate(fd_, off_t(at));
    return false;
  }
  ++frames_;
  bytes_ = at + frame_bytes_;
  stamps_.push_back(stamp);
  return true;
}

bool SerWriter::WriteCount() {
  if (fd_ < 0) return false;
  // The seven 32-bit fields end at byte 42; the 120 bytes from there to 162 keep these zeros, as
  // do both dates until a frame is stored.
  uint8_t h[kSerHeaderBytes] = {};
  std::memcpy(h, kFileId, 14);
  put32(h + 14, 0);  // camera series: unknown
  put32(h + 18, format_.colour_id);
  put32(h + 22, 0);  // samples little-endian
  put32(h + 26, uint32_t(format_.width));
  put32(h + 30, uint32_t(format_.height));
  put32(h + 34, uint32_t(format_.bits));
  put32(h + 38, frames_);
  // Observer, instrument, telescope: empty. Start time, local and UTC, from the first stamp.
  if (!stamps_.empty()) {
    put64(h + 162, SerLocalStamp(stamps_.front()));
    put64(h + 170, stamps_.front());
  }
  if (!WriteAll(0, h, sizeof h)) return false;
  if (bytes_ < kSerHeaderBytes) bytes_ = kSerHeaderBytes;
  return true;
}

bool SerWriter::Close() {
  if (fd_ < 0) return false;
  // The header goes first, so the count is final even if the trailer then fails.
  bool ok = WriteCount();
  const uint64_t trailer_at = kSerHeaderBytes + uint64_t(frames_) * frame_bytes_;
  if (ok && !stamps_.empty()) {
    ok = WriteAll(trailer_at, reinterpret_cast<const uint8_t*>(stamps_.data()), stamps_.size() * sizeof(int64_t));
    // A trailer that did not fit is dropped whole: a reader takes a partial one for frames.
    if (!ok) {
      (void)::ftruncate(fd_, off_t(trailer_at));
    } else {
      bytes_ = trailer_at + stamps_.size() * sizeof(int64_t);
    }
  }
  ::close(fd_);
  fd_ = -1;
  return ok;
}

}  // namespace vgrab
