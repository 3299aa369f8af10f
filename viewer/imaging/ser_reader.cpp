/*
 * Opens a recording, checks its header once, then reads single frames from it or cuts them out of
 * the file. The header copy in SerFile supplies the sizes and offsets used later, so reading and
 * deleting rely on the limits tested at opening. A read sets the frame index, loads the samples
 * bottom row first and has the bound demosaic function fill a new Dib. A delete removes the frame
 * at that same index and steps the index back by one.
 */
#include "imaging/ser_reader.h"

#include "imaging/bayer_patterns.h"
#include "imaging/frame_rows.h"
#include "imaging/large_pages.h"
#include "imaging/memory_budget.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kestrix {
namespace {

constexpr char kFileId[] = "LUCAM-RECORDER";
constexpr uint32_t kMinSide = 8;
constexpr uint32_t kMaxSide = 8192;
constexpr uint64_t kStampSize = 8;

// The colour pattern of each colour id, top file row first.
struct ColourId {
  uint32_t id;
  std::string_view pattern;
};
constexpr ColourId kColourIds[] = {{8, "RGGB"}, {9, "GRBG"}, {10, "GBRG"}, {11, "BGGR"}};

// The frame is handed over bottom row first.
uint32_t CodeFor(uint32_t colourId, uint32_t height) {
  for (const ColourId& c : kColourIds) {
    // Flipping the rows changes which colours come first: RGGB at height 16 starts with its GB
    // row, at height 17 with its RG row.
    if (c.id == colourId) return DemosaicCodeFor(LastRowPattern(*ParseBayerPattern(c.pattern), height));
  }
  return kMonoCode;
}

// The Dib form that holds samples of `bits` bits.
uint16_t BitCountFor(uint32_t bits) {
  if (bits <= 8) return 24;
  // The forms must stay in ascending order, since the first that fits wins: 12 bits need 36 and
  // get 36, 13 bits need 39 and get 42.
  for (uint16_t form : {30, 33, 36, 42, 48}) {
    if (form >= 3 * bits) return form;
  }
  return 48;
}

int Check(SerFile& ser) {
  if (!ser.file->ReadExactly(0, ser.header.data(), ser.header.size())) return kSerBadFile;
  if (std::memcmp(ser.header.data(), kFileId, 14) != 0) return kSerBadFile;
  if (ser.width() < kMinSide || ser.width() > kMaxSide || ser.height() < kMinSide || ser.height() > kMaxSide ||
      ser.frameCount() == 0 || ser.bits() < 1 || ser.bits() > 16) {
    return kSerBadFile;
  }
  const uint32_t id = ser.colourId();
  // The ids let through here must match kColourIds, because CodeFor takes an id missing there as
  // mono.
  if (id != 0 && !(id >= 8 && id <= 11)) return kSerUnsupported;
  const std::optional<uint64_t> size = ser.file->Size();
  // The limits above cap a frame at 8192 x 8192 x 2 bytes, or 2^27, so its product with a 32-bit
  // count fits in 64 bits. A longer file passes, because a trailer may follow the frames.
  if (!size || *size < kSerHeaderSize + uint64_t(ser.frameCount()) * ser.frameSize()) return kSerBadFile;
  if (!BoundDemosaic()) return kSerUnsupported;
  return kSerOk;
}

int32_t NextIndex(int32_t current, int32_t request, uint32_t count) {
  int64_t index = current;
  if (request == kSerFirst) {
    index = 0;
  } else if (request == kSerNext) {
    index = int64_t(current) + 1;
  } else if (request == kSerPrevious) {
    index = int64_t(current) - 1;
  } else if (request < 0) {
    // Request -5 gives index 4. kSerPrevious is negative too, so it has to be tested before this
    // branch.
    index = ~int64_t(request);
  }
  return int32_t(std::clamp<int64_t>(index, 0, int64_t(count) - 1));
}

// Moves [from, end) down to `to` in pieces of `buffer.size()` bytes. False at the first
// failed read or write.
bool MoveDown(ByteSource& file, uint64_t from, uint64_t end, uint64_t to, std::vector<uint8_t>& buffer) {
  // The two ranges may overlap as long as `to` lies below `from`: each piece is in the buffer
  // before it is written, and a write covers only bytes already read. An empty buffer would keep
  // the loop from advancing.
  while (from < end) {
    const size_t n = size_t(std::min<uint64_t>(buffer.size(), end - from));
    if (!file.ReadExactly(from, buffer.data(), n) || !file.WriteAt(to, buffer.data(), n)) return false;
    from += n;
    to += n;
  }
  return true;
}

}  // namespace

uint32_t SerFile::Field(size_t at) const {
  uint32_t v;
  // Copied rather than read through a pointer, because offsets such as 18 are not multiples of 4.
  // The value is taken in the host's byte order.
  std::memcpy(&v, header.data() + at, 4);
  return v;
}

uint64_t SerFile::frameSize() const {
  return uint64_t(width()) * height() * (bits() <= 8 ? 1 : 2);
}

void SerFile::SetFrameCount(uint32_t n) { std::memcpy(header.data() + 38, &n, 4); }

int SerOpen(std::unique_ptr<ByteSource> source, SerFile& ser) {
  ser = SerFile{};
  if (!source) return kSerCannotOpen;
  ser.file = std::move(source);
  const int rc = Check(ser);
  if (rc != kSerOk) ser.file.reset();
  return rc;
}

int SerOpen(const std::string& path, SerFile& ser) {
  ser = SerFile{};
  bool writable = true;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    writable = false;
  }
  if (fd < 0) return kSerCannotOpen;
  // No sharing: a file another SerFile holds is refused.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return kSerCannotOpen;
  }
  return SerOpen(std::make_unique<FdByteSource>(fd, writable), ser);
}

Dib SerReadFrame(SerFile& ser, int32_t request) {
  const DemosaicFunction deBayer = BoundDemosaic();
  if (!ser.file || !deBayer) return {};
  // The index moves before the steps below can fail, so an empty result still leaves it at the
  // requested frame.
  ser.index = NextIndex(ser.index, request, ser.frameCount());

  const uint32_t w = ser.width();
  const uint32_t h = ser.height();
  const uint64_t frameSize = ser.frameSize();
  const uint16_t bitCount = BitCountFor(ser.bits());
  const uint8_t outBits = bitCount == 24 ? 24 : 48;
  const dib_layout::Layout layout = dib_layout::LayoutOf(40, w, h, bitCount);
  if (!layout.valid || layout.blockSize + frameSize > ImageMemoryBudget()) return {};

  std::vector<uint8_t>& frame = ser.frameBuffer;
  try {
    if (frame.capacity() < frameSize) {
      // Giving up the old buffer first means that two never exist together and that reserve has no
      // old samples to copy.
      frame = std::vector<uint8_t>();
      frame.reserve(size_t(frameSize));
      PreferLargePages(frame.data(), size_t(frameSize));  // before the first touch
    }
    frame.resize(size_t(frameSize));
  } catch (const std::bad_alloc&) {
    return {};
  }
  // Top row last: the Dib's rows are bottom-up and the demosaic keeps the row order.
  if (!ReadRowsBottomUp(*ser.file, kSerHeaderSize + uint64_t(ser.index) * frameSize, frame.data(),
                        size_t(frameSize / h), h)) {
    return {};
  }
  if (ser.byteOrder() != 0 && ser.bits() > 8) SwapBytePairs(frame.data(), frame.size());

  Dib dib = Dib::allocate(size_t(layout.blockSize));
  if (!dib) return {};
  PreferLargePages(dib.data(), dib.size());
  dib.header() = dib_layout::MakeHeader(int32_t(w), int32_t(h), bitCount);
  ZeroRowPadding(dib);
  dib.header().biSizeImage = uint32_t(layout.pixelBytes);
  // Samples up to 8 bits come one per byte, as the camera library's byte path takes them.
  const uint8_t inBits = ser.bits() <= 8 ? 8 : uint8_t(ser.bits());
  if (deBayer(CodeFor(ser.colourId(), h), int32_t(w), int32_t(h), frame.data(), DibGetBits(dib), inBits, outBits) != 0) {
    return {};
  }
  return dib;
}

Dib SerReadFirstFrame(const std::string& path) {
  SerFile ser;
  if (SerOpen(path, ser) != kSerOk) return {};
  return SerReadFrame(ser, kSerFirst);
}

bool SerDeleteCurrentFrame(SerFile& ser) {
  if (!ser.file || !ser.file->Writable() || ser.frameCount() == 0) return false;
  const std::optional<uint64_t> size = ser.file->Size();
  if (!size) return false;
  const uint64_t frameSize = ser.frameSize();
  const uint64_t count = ser.frameCount();
  // Deleting frame 0 leaves the index at -1; a second delete without a read in between then takes
  // the new frame 0.
  const uint64_t index = uint64_t(std::clamp<int64_t>(ser.index, 0, int64_t(count) - 1));
  const uint64_t start = kSerHeaderSize + index * frameSize;
  const uint64_t framesEnd = kSerHeaderSize + count * frameSize;
  if (framesEnd > *size) return false;
  // A trailer of exactly one stamp per frame loses the deleted frame's stamp with it.
  const bool stamps = *size - framesEnd == count * kStampSize;
  const uint64_t stampAt = framesEnd + index * kStampSize;

  std::vector<uint8_t> buffer;
  try {
    buffer.resize(size_t(std::min<uint64_t>(frameSize, uint64_t(1) << 24)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  uint64_t newSize = *size - frameSize;
  if (stamps) {
    // Take three 64-byte frames with stamps, deleting frame 1: bytes 306 to 378 (frame 2 and stamp
    // 0) move to 242, then bytes 386 to 394 (stamp 2) move to 314, and the new size is 322. In the
    // other order the second move would overwrite bytes the first has yet to read.
    if (!MoveDown(*ser.file, start + frameSize, stampAt, start, buffer) ||
        !MoveDown(*ser.file, stampAt + kStampSize, *size, stampAt - frameSize, buffer)) {
      return false;
    }
    newSize -= kStampSize;
  } else if (!MoveDown(*ser.file, start + frameSize, *size, start, buffer)) {
    return false;
  }
  if (!ser.file->Truncate(newSize)) return false;
  ser.SetFrameCount(uint32_t(count - 1));
  if (!ser.file->WriteAt(0, ser.header.data(), ser.header.size())) return false;
  // One step back, so that kSerNext shows the frame that slid into the gap.
  ser.index = int32_t(index) - 1;
  return true;
}

}  // namespace kestrix
