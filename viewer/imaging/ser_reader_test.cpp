/*
 * Builds small SER files byte by byte, opens them from memory or from disk, and checks the codes,
 * pictures and file contents that come back. The samples are chosen so that a pixel tells which
 * frame, position or colour cell it came from. The fixture binds the demosaic function around each
 * test, as neither opening nor reading works without it. Memory sources let the delete tests look
 * at the resulting bytes directly, while locking, read-only access and offsets above 4 GiB are
 * tested on real files.
 */
#include "imaging/ser_reader.h"

#include "imaging/bayer_patterns.h"
#include "imaging/dib_fixtures.h"
#include "imaging/picture_block_pool.h"
#include "ostrel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrix {
namespace {

using Bytes = std::vector<uint8_t>;

// The defaults describe the smallest file that opens: one mono frame of 8 x 8 one-byte samples, 64
// bytes after the header. Tests change only the fields they are about.
struct Header {
  uint32_t colourId = 0;
  uint32_t byteOrder = 0;
  uint32_t width = 8;
  uint32_t height = 8;
  uint32_t bits = 8;
  uint32_t frames = 1;
};

Bytes HeaderBytes(const Header& h) {
  Bytes out(kSerHeaderSize, 0);
  std::memcpy(out.data(), "LUCAM-RECORDER", 14);
  // The order matters: the six values are copied as one run to bytes 18 to 41, where SerFile looks
  // for each at its fixed offset.
  const uint32_t fields[] = {h.colourId, h.byteOrder, h.width, h.height, h.bits, h.frames};
  std::memcpy(out.data() + 18, fields, sizeof fields);
  return out;
}

// Works out the sample size separately from SerFile::frameSize, so the size checks do not rest on
// the code under test.
size_t SampleBytes(const Header& h) { return h.bits <= 8 ? 1 : 2; }
size_t FrameBytes(const Header& h) { return size_t(h.width) * h.height * SampleBytes(h); }

// A file whose frame k holds the sample value k + 1 everywhere (little-endian).
Bytes SerBytes(const Header& h, size_t trailer = 0) {
  Bytes out = HeaderBytes(h);
  for (uint32_t k = 0; k < h.frames; ++k) {
    for (size_t i = 0; i < size_t(h.width) * h.height; ++i) {
      out.push_back(uint8_t(k + 1));
      if (SampleBytes(h) == 2) out.push_back(0);
    }
  }
  // Trailer bytes count up from 0xE0, so a test can tell which of them survived a delete. Up to 32
  // bytes stay distinct before the value wraps.
  for (size_t i = 0; i < trailer; ++i) out.push_back(uint8_t(0xE0 + i));
  return out;
}

class SerReader : public ::testing::Test {
 protected:
  // The binding is shared state outside the SerFile, so it is set before each test and cleared
  // again afterwards, even when a test has unbound it itself.
  void SetUp() override { BindDemosaic(&Ostrel_deBayerV2); }
  void TearDown() override { BindDemosaic(nullptr); }

  static int OpenBytes(Bytes bytes, SerFile& ser) {
    return SerOpen(std::make_unique<MemoryByteSource>(std::move(bytes)), ser);
  }
  static std::string TempPath(const std::string& name) {
    // The environment variable wins over the system's temporary directory, and the directory is
    // created when it does not exist.
    const char* dir = std::getenv("OSTREL_TEST_TMP");
    std::filesystem::path p = dir ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(p);
    return (p / name).string();
  }
  static void WriteFile(const std::string& path, const Bytes& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // a test opens it next.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
};

// The cast is unchecked: use it only on a SerFile that was opened over a MemoryByteSource.
const MemoryByteSource& Memory(const SerFile& ser) { return static_cast<const MemoryByteSource&>(*ser.file); }

TEST_F(SerReader, HeaderChecksGiveTheirCodes) {
  struct Case {
    const char* name;
    Bytes file;
    int rc;
  };
  // Changes a single field of a valid header, so a refused case can be traced to that one value.
  const auto with = [](uint32_t Header::*field, uint32_t value) {
    Header h;
    h.*field = value;
    return h;
  };
  const Header narrow = with(&Header::width, 7), wide = with(&Header::width, 8193),
               high = with(&Header::height, 8193), smallest, widest = with(&Header::width, 8192),
               noFrames = with(&Header::frames, 0), bits17 = with(&Header::bits, 17), bits0 = with(&Header::bits, 0),
               planes = with(&Header::colourId, 100);
  Bytes oneShort = SerBytes(smallest);
  // The header promises 178 + 64 = 242 bytes and 241 are left.
  oneShort.pop_back();
  Bytes badId = SerBytes(smallest);
  badId[0] = 'X';
  // The oversized and frameless cases carry a header alone, because their fields are refused
  // before the file size is compared.
  const Case cases[] = {
      {"width 7", SerBytes(narrow), kSerBadFile},     {"width 8193", HeaderBytes(wide), kSerBadFile},
      {"height 8193", HeaderBytes(high), kSerBadFile}, {"width 8", SerBytes(smallest), kSerOk},
      {"width 8192", SerBytes(widest), kSerOk},        {"no frames", HeaderBytes(noFrames), kSerBadFile},
      {"17 bits", SerBytes(bits17), kSerBadFile},      {"0 bits", SerBytes(bits0), kSerBadFile},
      {"colour id 100", SerBytes(planes), kSerUnsupported}, {"one byte short", oneShort, kSerBadFile},
      {"other file id", badId, kSerBadFile},           {"header cut", Bytes(100, 'L'), kSerBadFile},
  };
  for (const Case& c : cases) {
    SerFile ser;
    EXPECT_EQ(OpenBytes(c.file, ser), c.rc) << c.name;
    // A refused source is dropped, so a non-null `file` goes together with kSerOk.
    EXPECT_EQ(ser.file != nullptr, c.rc == kSerOk) << c.name;
  }
  // The bytes that opened above are now refused for the lack of a demosaic function alone.
  BindDemosaic(nullptr);
  SerFile ser;
  EXPECT_EQ(OpenBytes(SerBytes(smallest), ser), kSerUnsupported);
}

TEST_F(SerReader, FrameRequestsMoveAndClamp) {
  Header h;
  h.frames = 6;
  SerFile ser;
  ASSERT_EQ(OpenBytes(SerBytes(h), ser), kSerOk);
  struct Step {
    int32_t request;
    int32_t index;
  };
  // The steps share one SerFile, so each starts from the index the one before left. Request -100
  // means frame 99 and is clamped to 5; 7 is no known request and keeps the current frame;
  // INT32_MIN + 1 is an ordinary frame number, not kSerPrevious.
  const Step steps[] = {{kSerPrevious, 0}, {kSerNext, 1}, {kSerFirst, 0}, {-1, 0}, {-5, 4}, {kSerNext, 5},
                        {kSerNext, 5},     {7, 5},        {kSerPrevious, 4}, {-100, 5}, {INT32_MIN + 1, 5}};
  for (const Step& s : steps) {
    const Dib d = SerReadFrame(ser, s.request);
    ASSERT_TRUE(d) << s.request;
    EXPECT_EQ(ser.index, s.index) << s.request;
    // Frame k is filled with k + 1, so the pixel shows that the samples came from the frame the
    // index names.
    EXPECT_EQ(fixtures::Byte(d, 3, 3, 0), s.index + 1) << s.request;
  }
}

TEST_F(SerReader, MonoDepthsAndByteOrder) {
  struct Case {
    uint32_t bits;
    uint32_t byteOrder;
    int bitCount;
  };
  // Depths between two forms take the next larger one: 13 bits need 39 and get 42. The 8-bit case
  // sets the byte order flag to show that one-byte samples are not swapped.
  const Case cases[] = {{12, 0, 36}, {8, 1, 24}, {16, 1, 48}, {10, 0, 30}, {9, 0, 30}, {13, 0, 42}, {15, 0, 48},
                        {4, 0, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    Header h;
    h.bits = c.bits;
    h.byteOrder = c.byteOrder;
    Bytes file = HeaderBytes(h);
    // Sample at (x, y) from the top: 0x0A00 + x + y; written big-endian when swapped.
    for (uint32_t y = 0; y < h.height; ++y) {
      for (uint32_t x = 0; x < h.width; ++x) {
        // The mask keeps a value within its depth: at 12 bits the samples run from 0x0A00 to
        // 0x0A77, at 9 bits from 0 to 0x77. The 4-bit case is not masked and holds bytes up to 63,
        // which must come through unchanged.
        const uint16_t v = c.bits <= 8 ? uint16_t(x + 8 * y) : uint16_t((0x0A00 + x + 16 * y) & ((1u << c.bits) - 1));
        if (c.bits <= 8) {
          file.push_back(uint8_t(v));
        } else if (c.byteOrder) {
          file.insert(file.end(), {uint8_t(v >> 8), uint8_t(v)});
        } else {
          file.insert(file.end(), {uint8_t(v), uint8_t(v >> 8)});
        }
      }
    }
    SerFile ser;
    ASSERT_EQ(OpenBytes(file, ser), kSerOk);
    const Dib d = SerReadFrame(ser, kSerFirst);
    ASSERT_TRUE(d);
    EXPECT_EQ(d.bitCount(), c.bitCount);
    for (uint32_t y = 0; y < h.height; ++y) {
      for (uint32_t x = 0; x < h.width; ++x) {
        // Dib rows are stored bottom first, so file row 0 is stored row 7.
        const int storedRow = int(h.height - 1 - y);
        if (c.bits <= 8) {
          for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(fixtures::Byte(d, int(x), storedRow, ch), x + 8 * y);
        } else {
          const uint16_t want = uint16_t((0x0A00 + x + 16 * y) & ((1u << c.bits) - 1));
          for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(fixtures::Sample(d, int(x), storedRow, ch), want);
          if (c.bits == 12) {
            // Deep samples keep their own range and are not stretched to 16 bits.
            ASSERT_LT(fixtures::Sample(d, int(x), storedRow, 0), 4096);
          }
        }
      }
    }
  }
}

// The file's top-left 2 x 2 cells for each colour id, in file order (row 0 from the top).
struct FilePattern {
  // The cell at column x of file row y is cells[(y % 2) * 2 + x % 2]; the fifth char holds the
  // terminating null.
  uint32_t id;
  char cells[5];
};
constexpr FilePattern kFilePatterns[] = {{8, "RGGB"}, {9, "GRBG"}, {10, "GBRG"}, {11, "BGGR"}};

TEST_F(SerReader, BayerFramesKeepTheirColoursAtEvenAndOddHeights) {
  for (const FilePattern& p : kFilePatterns) {
    // With an odd height the last file row has the same colours as the first, with an even height
    // the other pair, so both starting patterns are covered.
    for (uint32_t height : {16u, 17u}) {
      for (uint32_t bits : {8u, 12u}) {
        SCOPED_TRACE("id " + std::to_string(p.id) + " height " + std::to_string(height) + " bits " +
                     std::to_string(bits));
        Header h;
        h.colourId = p.id;
        h.width = 16;
        h.height = height;
        h.bits = bits;
        Bytes file = HeaderBytes(h);
        const uint16_t full = uint16_t((1u << bits) - 1);
        for (uint32_t y = 0; y < height; ++y) {
          for (uint32_t x = 0; x < h.width; ++x) {
            // Only the red cells are lit, which makes the right picture pure red. A pattern
            // shifted by a row or column would put light into green or blue.
            const uint16_t v = p.cells[(y % 2) * 2 + (x % 2)] == 'R' ? full : 0;
            if (bits <= 8) {
              file.push_back(uint8_t(v));
            } else {
              file.insert(file.end(), {uint8_t(v), uint8_t(v >> 8)});
            }
          }
        }
        SerFile ser;
        ASSERT_EQ(OpenBytes(file, ser), kSerOk);
        const Dib d = SerReadFrame(ser, kSerFirst);
        ASSERT_TRUE(d);
        // Two pixels at each edge are left out, since their neighbourhoods are cut off by the
        // border. The expected colour is the same everywhere, so the row order needs no care here.
        for (int y = 2; y < int(height) - 2; ++y) {
          for (int x = 2; x < int(h.width) - 2; ++x) {
            const auto at = [&](int ch) {
              return bits <= 8 ? unsigned(fixtures::Byte(d, x, y, ch)) : unsigned(fixtures::Sample(d, x, y, ch));
            };
            // Channels are stored blue, green, red, so 2 is red.
            ASSERT_EQ(at(2), full) << x << "," << y;
            ASSERT_EQ(at(1), 0u) << x << "," << y;
            ASSERT_EQ(at(0), 0u) << x << "," << y;
          }
        }
      }
    }
  }
}

// Large frames go into recycled blocks that still hold an earlier picture: every byte,
// row padding included, must come out as it does in a fresh block.
TEST_F(SerReader, FramesReadIntoARecycledBlockWriteEveryByte) {
  struct Case {
    uint32_t colourId, bits, width, height;
  };
  // The odd widths make rows with padding: 513 pixels of 3 bytes are 1539 bytes, padded to 1540,
  // and 515 pixels are 1545, padded to 1548.
  const Case cases[] = {{0, 8, 513, 700}, {0, 12, 513, 400}, {8, 16, 514, 400}, {9, 8, 515, 701}};
  for (const Case& c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.colourId) + " bits " + std::to_string(c.bits));
    Header h;
    h.colourId = c.colourId;
    h.bits = c.bits;
    h.width = c.width;
    h.height = c.height;
    Bytes file = HeaderBytes(h);
    for (size_t i = 0; i < size_t(c.width) * c.height; ++i) {
      // Scatters the values without a random source, so both reads and every run see the same
      // samples.
      const uint16_t v = uint16_t((i * 2654435761u >> 7) & ((1u << c.bits) - 1));
      file.push_back(uint8_t(v));
      if (c.bits > 8) file.push_back(uint8_t(v >> 8));
    }
    SerFile ser;
    ASSERT_EQ(OpenBytes(file, ser), kSerOk);
    // Empties the pool so that the first picture cannot land in a block left by an earlier case.
    PictureBlockPool::Shared().Clear();
    const Dib fresh = SerReadFrame(ser, kSerFirst);
    ASSERT_TRUE(fresh);
    ASSERT_GE(fresh.size(), PictureBlockPool::kMinBlockBytes);
    const void* dirty = fixtures::DirtyPooledBlock(fresh.size());
    const Dib recycled = SerReadFrame(ser, kSerFirst);
    // Proves that the second read really got the dirtied block; without this the comparison below
    // would say nothing about leftover bytes.
    ASSERT_EQ(recycled.data(), dirty);
    EXPECT_EQ(std::memcmp(fresh.data(), recycled.data(), fresh.size()), 0);
  }
  PictureBlockPool::Shared().Clear();
}

TEST_F(SerReader, DeletingFramesMovesTheRestAndItsStamps) {
  Header h;
  h.frames = 3;
  const size_t f = FrameBytes(h);
  {
    SerFile ser;
    ASSERT_EQ(OpenBytes(SerBytes(h), ser), kSerOk);
    ASSERT_TRUE(SerReadFrame(ser, kSerFirst));
    ASSERT_TRUE(SerDeleteCurrentFrame(ser));
    EXPECT_EQ(ser.frameCount(), 2u);
    EXPECT_EQ(Memory(ser).bytes().size(), kSerHeaderSize + 2 * f);
    EXPECT_EQ(Memory(ser).bytes()[38], 2);
    // Deleting frame 0 left the index at -1, so the next frame is index 0 again, now holding the
    // old frame 1.
    const Dib next = SerReadFrame(ser, kSerNext);
    EXPECT_EQ(fixtures::Byte(next, 0, 0, 0), 2);  // the old frame 1
    EXPECT_EQ(Memory(ser).bytes().back(), 3);
  }
  {
    SerFile ser;
    ASSERT_EQ(OpenBytes(SerBytes(h), ser), kSerOk);
    // Request -3 is frame 2, the last one. Nothing follows it, so the result is the old file cut
    // short with a new frame count.
    ASSERT_TRUE(SerReadFrame(ser, -3));
    ASSERT_TRUE(SerDeleteCurrentFrame(ser));
    Bytes expected = SerBytes(h);
    expected.resize(kSerHeaderSize + 2 * f);
    expected[38] = 2;
    EXPECT_EQ(Memory(ser).bytes(), expected);
  }
  {
    // Trailer of one stamp per frame: frame 1 and its stamp go.
    SerFile ser;
    ASSERT_EQ(OpenBytes(SerBytes(h, 24), ser), kSerOk);
    ASSERT_TRUE(SerReadFrame(ser, -2));
    ASSERT_TRUE(SerDeleteCurrentFrame(ser));
    const Bytes& b = Memory(ser).bytes();
    // The 24 trailer bytes are three stamps of 8, and two of them remain.
    ASSERT_EQ(b.size(), kSerHeaderSize + 2 * f + 16);
    EXPECT_EQ(b[kSerHeaderSize], 1);
    EXPECT_EQ(b[kSerHeaderSize + f], 3);
    const Bytes stamps(b.end() - 16, b.end());
    Bytes want;
    // Bytes 8 to 15 of the trailer, the stamp of frame 1, are missing from the expected run.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23}) want.push_back(uint8_t(0xE0 + i));
    EXPECT_EQ(stamps, want);
  }
  {
    // Any other trailer moves along whole.
    SerFile ser;
    // Five bytes are not 3 x 8, so the trailer is not taken as stamps and keeps its full length.
    ASSERT_EQ(OpenBytes(SerBytes(h, 5), ser), kSerOk);
    ASSERT_TRUE(SerReadFrame(ser, kSerFirst));
    ASSERT_TRUE(SerDeleteCurrentFrame(ser));
    const Bytes& b = Memory(ser).bytes();
    ASSERT_EQ(b.size(), kSerHeaderSize + 2 * f + 5);
    EXPECT_EQ(b.back(), 0xE4);
  }
}

// Fails every read after the first `allowed` ones.
class FailingSource : public MemoryByteSource {
 public:
  FailingSource(Bytes bytes, int allowed) : MemoryByteSource(std::move(bytes)), allowed_(allowed) {}
  std::optional<size_t> ReadAt(uint64_t offset, void* out, size_t n) override {
    // The count runs down only while armed, so opening the file and showing a frame use up none of
    // the allowed reads.
    if (armed && allowed_-- <= 0) return std::nullopt;
    return MemoryByteSource::ReadAt(offset, out, n);
  }
  bool armed = false;

 private:
  int allowed_;
};

TEST_F(SerReader, FailedReadDuringDeleteLeavesLengthAndHeader) {
  Header h;
  h.frames = 4;
  const Bytes original = SerBytes(h);
  // Frames of 64 bytes make the move work in 64-byte pieces. Three pieces follow frame 0, and with
  // one read allowed the move stops after the first has been written.
  auto source = std::make_unique<FailingSource>(original, 1);
  // `ser` takes over the source, so this pointer is good only while `ser` keeps it.
  FailingSource* raw = source.get();
  SerFile ser;
  ASSERT_EQ(SerOpen(std::move(source), ser), kSerOk);
  ASSERT_TRUE(SerReadFrame(ser, kSerFirst));
  raw->armed = true;
  EXPECT_FALSE(SerDeleteCurrentFrame(ser));
  EXPECT_EQ(raw->bytes().size(), original.size());
  EXPECT_TRUE(std::equal(original.begin(), original.begin() + kSerHeaderSize, raw->bytes().begin()));
  EXPECT_EQ(ser.frameCount(), 4u);
}

TEST_F(SerReader, FilesAreHeldExclusivelyAndReadOnlyFilesRefuseDeletes) {
  Header h;
  h.frames = 2;
  const std::string path = TempPath("held.ser");
  WriteFile(path, SerBytes(h));
  SerFile first;
  ASSERT_EQ(SerOpen(path, first), kSerOk);
  SerFile second;
  // An flock lock belongs to the open file description, so a second open conflicts even within one
  // process.
  EXPECT_EQ(SerOpen(path, second), kSerCannotOpen);
  // Dropping the source releases the lock, which the next open depends on.
  first.file.reset();
  EXPECT_EQ(SerOpen(path, second), kSerOk);
  second.file.reset();
  EXPECT_EQ(SerOpen(TempPath("missing.ser"), second), kSerCannotOpen);
  EXPECT_TRUE(SerReadFirstFrame(path));

  if (::geteuid() != 0) {  // root writes whatever the mode says
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    SerFile ro;
    // Opening for writing is denied by the file mode, so this goes through the read-only retry.
    ASSERT_EQ(SerOpen(path, ro), kSerOk);
    EXPECT_FALSE(SerDeleteCurrentFrame(ro));
    ::chmod(path.c_str(), 0644);
  }
}

// Over 4 GiB of frames (sparse): the last frame's offset needs 64 bits. Small frames
// keep the test quick under the sanitizers; index x frame size is what overflows.
TEST_F(SerReader, LargeSparseFileReadsTheLastFrameAtA64BitOffset) {
  Header h;
  h.width = 16;
  h.height = 16;
  h.bits = 16;
  h.frames = 9000000;
  const std::string path = TempPath("sparse.ser");
  const uint64_t frame = FrameBytes(h);
  // A frame has 512 bytes, so the last one starts at 178 + 8999999 x 512 = 4607999666, beyond 2^32
  // = 4294967296.
  const uint64_t last = kSerHeaderSize + (h.frames - 1) * frame;
  ASSERT_GT(last, uint64_t(1) << 32);
  {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const Bytes header = HeaderBytes(h);
    ASSERT_EQ(::pwrite(fd, header.data(), header.size(), 0), ssize_t(header.size()));
    // Extending the file this way leaves a hole that reads as zeros, so hardly any disk space is
    // used.
    ASSERT_EQ(::ftruncate(fd, off_t(kSerHeaderSize + h.frames * frame)), 0);
    // The last frame's top-left sample, and a decoy where a 32-bit offset would land.
    const uint8_t mark[2] = {0x34, 0x12};
    ASSERT_EQ(::pwrite(fd, mark, 2, off_t(last)), 2);
    const uint8_t wrong[2] = {0x11, 0x01};
    ASSERT_EQ(::pwrite(fd, wrong, 2, off_t(last & 0xFFFFFFFFu)), 2);
    ::close(fd);
  }
  SerFile ser;
  ASSERT_EQ(SerOpen(path, ser), kSerOk);
  // Request -9000000 is index 8999999, the last frame.
  const Dib d = SerReadFrame(ser, -int32_t(h.frames));
  ASSERT_TRUE(d);
  EXPECT_EQ(ser.index, int32_t(h.frames - 1));
  // The file's top row is stored row 15, and the bytes 0x34, 0x12 read little-endian give 0x1234.
  // The decoy would give 0x0111.
  EXPECT_EQ(fixtures::Sample(d, 0, 15, 2), 0x1234);
  // Deleting the last frame cuts the file right before it, above 4 GiB too.
  ASSERT_TRUE(SerDeleteCurrentFrame(ser));
  EXPECT_EQ(*ser.file->Size(), last);
  ser.file.reset();
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace kestrix
