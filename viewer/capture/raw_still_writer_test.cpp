/*
 * Writes raw frames with WriteRawStill and SaveCaptureRaw, reads the files back whole and compares
 * their bytes with the expected headers and samples. RawFrame, Options and Info build the input.
 * ScratchDir hands out an emptied folder, so its content afterwards shows whether a failure left
 * anything behind. The two parameterized suites cover header slots and sample forms; the single
 * tests cover 8-bit frames, a larger frame, refused input, failed writes and the choice between
 * raw and DNG by name.
 */
#include "capture/raw_still_writer.h"

#include "capture/raw_frame_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kestrix {
namespace {

namespace fs = std::filesystem;

// Deletes whatever an earlier run left under this name before creating the folder again. Two tests
// running at the same time must therefore not share a name, or one would wipe the other's files.
fs::path ScratchDir(const char* name) {
  const char* base = std::getenv("OSTREL_TEST_TMP");
  fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A raw frame record whose samples repeat `samples` (empty: the sample index).
std::vector<uint8_t> RawFrame(int32_t width, int32_t height, uint16_t bits, const std::vector<uint16_t>& samples) {
  // "RGGB" becomes the header's format code, which the Bayer cases below expect to find in the
  // file.
  std::vector<uint8_t> frame = testing::RawFrameRecord(width, height, bits, "RGGB");
  const size_t count = size_t(width) * size_t(height);
  const size_t each = bits > 8 ? 2 : 1;
  uint8_t* out = frame.data() + sizeof(BITMAPINFOHEADER);
  for (size_t i = 0; i < count; ++i) {
    // The sample index is cut to 16 bits, so it starts again at 0 after 65535.
    const uint16_t v = samples.empty() ? uint16_t(i) : samples[i % samples.size()];
    // Stored low byte first, the order the file keeps when byteOrder is 0 and nothing is
    // stretched. An 8-bit sample keeps its low byte only.
    out[each * i] = uint8_t(v);
    if (each == 2) out[2 * i + 1] = uint8_t(v >> 8);
  }
  return frame;
}

std::vector<uint8_t> ReadBytes(const fs::path& p) {
  // file_size throws when the file is missing, so a write that produced nothing fails the test
  // here instead of comparing as empty.
  std::vector<uint8_t> bytes(fs::file_size(p));
  std::ifstream(p, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

RawSaveOptions Options(int stretch, int byteOrder, std::vector<RawHeaderEntry> slots = {}) {
  RawSaveOptions o = DefaultRawSaveOptions();
  o.zeroPadding = stretch;
  o.byteOrder = byteOrder;
  // The given slots replace the first layout entries and the rest keep their defaults, which write
  // nothing. There must not be more slots than the layout holds.
  for (size_t i = 0; i < slots.size(); ++i) o.layout[i] = slots[i];
  return o;
}

ImageInfo Info(uint32_t exposure, uint32_t gain) {
  ImageInfo info{};
  info.exposureNumerator = exposure;
  info.gain = gain;
  return info;
}

using Kind = RawHeaderKind;
// The width is not checked here, so a case can ask for one that the writer skips.
RawHeaderEntry Slot(Kind k, uint8_t width) { return {uint8_t(k), width}; }

struct HeaderCase {
  // Also the suffix of the generated test name, so it must be unique and made of letters and
  // digits.
  const char* name;
  std::vector<RawHeaderEntry> slots;
  int byteOrder;
  std::vector<uint8_t> header;  // expected bytes before the samples
};

class RawHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

// Every case writes a 640 x 480 16-bit frame: the header must be exactly the
// expected bytes and the samples follow it.
TEST_P(RawHeaderTest, WritesTheSlotsThatTheirWidthAllows) {
  const HeaderCase& c = GetParam();
  const fs::path dir = ScratchDir("raw_header");
  const fs::path out = dir / "a.raw";
  // Static, so the 614400 sample bytes are built once and shared by the cases, which only read
  // them.
  static const auto frame = RawFrame(640, 480, 16, {0x1234});
  // The four bytes of each value differ, so the output shows which ones were kept and in what
  // order: a two-byte big-endian gain is 0C 0D.
  ASSERT_TRUE(WriteRawStill(out, frame, Info(0x01020304, 0x0A0B0C0D), Options(1, c.byteOrder, c.slots)));
  const auto bytes = ReadBytes(out);
  // The exact size also shows that a skipped slot leaves no gap and that nothing follows the
  // samples.
  ASSERT_EQ(bytes.size(), c.header.size() + 640 * 480 * 2);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(c.header.size())), c.header);
  // First sample after the header, in the chosen byte order.
  const uint8_t first = c.byteOrder == 1 ? 0x12 : 0x34;
  EXPECT_EQ(bytes[c.header.size()], first);
}

// The width 640 is 0x0280 and the height 480 is 0x01E0, hence 02 80 01 E0 in big-endian order.
// Widths of 1, 2 and 4 bytes write for most kinds, while exposure and format code write only with
// 4. A skipped slot does not stop the next one: after Bayer with 2 bytes, Width with 1 byte still
// gives 0x80. Kind 7 lies beyond the six known kinds.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RawHeaderTest,
    ::testing::Values(
        HeaderCase{"WidthHeightBayerBigEndian",
                   {Slot(Kind::Width, 2), Slot(Kind::Height, 2), Slot(Kind::Bayer, 4)},
                   1,
                   {0x02, 0x80, 0x01, 0xE0, 'R', 'G', 'G', 'B'}},
        // The format code is never swapped, whatever the byte order.
        HeaderCase{"BayerLittleEndian", {Slot(Kind::Bayer, 4)}, 0, {'R', 'G', 'G', 'B'}},
        HeaderCase{"BitDepthFourBigEndian", {Slot(Kind::Bitdepth, 4)}, 1, {0x00, 0x00, 0x00, 0x10}},
        HeaderCase{"BitDepthFourLittleEndian", {Slot(Kind::Bitdepth, 4)}, 0, {0x10, 0x00, 0x00, 0x00}},
        HeaderCase{"ExposureWidthTwoWritesNothing", {Slot(Kind::ExpoTime, 2)}, 1, {}},
        HeaderCase{"ExposureFour", {Slot(Kind::ExpoTime, 4)}, 1, {0x01, 0x02, 0x03, 0x04}},
        HeaderCase{"GainLowByte", {Slot(Kind::ExpoGain, 1)}, 1, {0x0D}},
        HeaderCase{"GainLow16BigEndian", {Slot(Kind::ExpoGain, 2)}, 1, {0x0C, 0x0D}},
        HeaderCase{"WidthThreeWritesNothing", {Slot(Kind::Width, 3), Slot(Kind::Height, 4)}, 0, {0xE0, 0x01, 0, 0}},
        HeaderCase{"BayerTwoWritesNothing", {Slot(Kind::Bayer, 2), Slot(Kind::Width, 1)}, 0, {0x80}},
        HeaderCase{"UnknownKindSkipped", {{7, 4}, Slot(Kind::Height, 2)}, 1, {0x01, 0xE0}},
        HeaderCase{"DefaultLayoutNoHeader", {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SampleCase {
  const char* name;
  int stretch;
  int byteOrder;
  uint16_t bits;
  std::vector<uint8_t> first;  // the first sample (0x0ABC) as written
};

class RawSamplesTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(RawSamplesTest, SixteenBitSamplesAreStretchedAndOrdered) {
  const SampleCase& c = GetParam();
  const fs::path out = ScratchDir("raw_samples") / "s.raw";
  // Keeps the samples within the depth: 12 bits give 0x0FFF, 16 bits give 0xFFFF.
  const uint16_t mask = uint16_t((1u << c.bits) - 1);
  // The list includes zero, one, the top bit alone and the largest 12-bit value, so a wrong shift
  // or a lost bit shows.
  const std::vector<uint16_t> values = {0x0ABC, 0x0001, 0x0FFF, 0x0800, 0x0123, 0x0456, 0x0789, 0x0000};
  std::vector<uint16_t> masked;
  for (uint16_t v : values) masked.push_back(uint16_t(v & mask));
  const auto frame = RawFrame(4, 2, c.bits, masked);
  ASSERT_TRUE(WriteRawStill(out, frame, Info(0, 0), Options(c.stretch, c.byteOrder)));
  const auto bytes = ReadBytes(out);
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2), c.first);
  // Every sample, checked against the rule written out independently.
  const int shift = c.stretch == 1 && c.bits < 16 ? 16 - c.bits : 0;
  for (size_t i = 0; i < 8; ++i) {
    const uint16_t want = uint16_t(masked[i] << shift);
    // The two bytes are joined by hand in the file's order, so the check does not depend on the
    // byte order of the machine.
    const uint16_t got = c.byteOrder == 1 ? uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1])
                                          : uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    EXPECT_EQ(got, want) << "sample " << i;
  }
}

// Stretching 12 bits shifts by 4, so 0x0ABC becomes 0xABC0: C0 AB in little-endian order, AB C0 in
// big-endian. At 16 bits the shift is 0 and only the order changes.
INSTANTIATE_TEST_SUITE_P(Forms, RawSamplesTest,
                         ::testing::Values(SampleCase{"TwelveBitStretchLittle", 1, 0, 12, {0xC0, 0xAB}},
                                           SampleCase{"TwelveBitStretchBig", 1, 1, 12, {0xAB, 0xC0}},
                                           SampleCase{"TwelveBitAsTheyAre", 0, 0, 12, {0xBC, 0x0A}},
                                           SampleCase{"TwelveBitAsTheyAreBig", 0, 1, 12, {0x0A, 0xBC}},
                                           SampleCase{"SixteenBitNeverShifted", 1, 1, 16, {0x0A, 0xBC}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RawStillWriter, EightBitSamplesGoOutAsDelivered) {
  const fs::path out = ScratchDir("raw_eight") / "e.raw";
  const auto frame = RawFrame(3, 3, 8, {});
  // Stretch and big-endian order are both on, yet only the header field follows the order. The
  // rows of 3 bytes go out without padding.
  ASSERT_TRUE(WriteRawStill(out, frame, Info(0, 0), Options(1, 1, {Slot(Kind::Width, 2)})));
  const std::vector<uint8_t> want = {0x00, 0x03, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(ReadBytes(out), want);
}

// A frame that is larger than the work block exercises the block loop's seams.
TEST(RawStillWriter, LargeFrameKeepsEverySample) {
  const fs::path out = ScratchDir("raw_large") / "l.raw";
  const int32_t w = 1031, h = 617;  // > 1 MiB of samples, not a multiple of the block
  const auto frame = RawFrame(w, h, 14, {});
  ASSERT_TRUE(WriteRawStill(out, frame, Info(0, 0), Options(1, 1)));
  const auto bytes = ReadBytes(out);
  ASSERT_EQ(bytes.size(), size_t(w) * size_t(h) * 2);
  for (size_t i = 0; i < size_t(w) * size_t(h); i += 4099) {
    // A 14-bit frame is shifted by 2 and the result cut to 16 bits, as in the writer. The index
    // outgrows 14 bits: 16384 << 2 comes out as 0.
    const uint16_t want = uint16_t(uint16_t(i) << 2);
    EXPECT_EQ(uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]), want) << i;
  }
}

TEST(RawStillWriter, RefusesFramesThatDoNotHoldTheirSamples) {
  const fs::path dir = ScratchDir("raw_short");
  auto frame = RawFrame(4, 2, 12, {});
  // The frame needs 16 sample bytes and now holds 15.
  frame.pop_back();
  EXPECT_FALSE(WriteRawStill(dir / "short.raw", frame, Info(0, 0), Options(1, 0)));
  auto zeroWidth = RawFrame(4, 2, 12, {});
  // Bytes 4 to 7 of the header are the width, right after the size field.
  std::memset(zeroWidth.data() + 4, 0, 4);
  EXPECT_FALSE(WriteRawStill(dir / "zero.raw", zeroWidth, Info(0, 0), Options(1, 0)));
  // 20 bytes cannot hold the 40-byte header, so this is refused before any field is read.
  EXPECT_FALSE(WriteRawStill(dir / "tiny.raw", std::span<const uint8_t>(frame.data(), 20), Info(0, 0), Options(1, 0)));
  // These refusals come before the output file is opened, so not even a temporary file may appear.
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(RawStillWriter, MissingFolderFailsWithoutAFile) {
  const fs::path dir = ScratchDir("raw_missing");
  const auto frame = RawFrame(4, 2, 12, {});
  EXPECT_FALSE(WriteRawStill(dir / "no" / "such.raw", frame, Info(0, 0), Options(1, 0)));
  // An empty folder also shows that the writer did not create the missing parent "no".
  EXPECT_TRUE(fs::is_empty(dir));
}

// A write that the file-size limit cuts short (as a full disk would) leaves the old
// file byte for byte and no partial file beside it. The limit is set in a child so
// the test process keeps its own.
TEST(RawStillWriter, FailedWriteLeavesTheOldFile) {
  const fs::path dir = ScratchDir("raw_limit");
  const fs::path target = dir / "old.raw";
  const std::vector<uint8_t> old = {'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'};
  {
    // The temporary stream closes at the end of the statement, so the old bytes are in the file
    // before the fork.
    std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(old.data()), std::streamsize(old.size()));
  }
  // 131072 sample bytes, far above the 4096 that the child may write.
  const auto frame = RawFrame(256, 256, 12, {});
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Going over the limit raises SIGXFSZ, which would end the child. Ignored, it turns into a
    // failed write that the writer can report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool ok = WriteRawStill(target, frame, Info(0, 0), Options(1, 1));
    // _exit leaves without running the exit handlers and stream flushes copied from the parent.
    // The code is 0 when the write was refused, as it should be.
    _exit(ok ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut write was reported as success";
  EXPECT_EQ(ReadBytes(target), old);
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    ++files;
    EXPECT_EQ(e.path().filename(), "old.raw");
  }
  EXPECT_EQ(files, 1u);
  // Without the limit the same write replaces the file.
  ASSERT_TRUE(WriteRawStill(target, frame, Info(0, 0), Options(1, 1)));
  EXPECT_EQ(ReadBytes(target).size(), 256u * 256u * 2u);
}

// A raw capture takes its record's common fields (the exposure) into the image
// record whose gain the caller filled, and the raw header shows both; a ".dng" name
// (in any case) goes to the image writer instead, with the same record.
TEST(SaveCaptureRaw, OwnRawFileOrDngByTheName) {
  const fs::path dir = ScratchDir("save_capture_raw");
  const auto frame = RawFrame(4, 2, 12, {0x0ABC});
  CaptureInfo capture;
  capture.exposureNumerator = 0x01020304;
  capture.exposureDenominator = 1000000;
  capture.gain = 0x0999;  // not a common field
  const RawSaveOptions options = Options(0, 1, {Slot(Kind::ExpoTime, 4), Slot(Kind::ExpoGain, 2)});
  std::vector<std::string> dngPaths;
  uint32_t dngExposure = 0;
  // Only records the call and creates no file, so a file found under a .dng name could come only
  // from the raw writer.
  const RawDngWriter dng = [&](const std::string& path, std::span<const uint8_t> f, ImageInfo& info) {
    dngPaths.push_back(path);
    dngExposure = info.exposureNumerator;
    EXPECT_EQ(f.size(), frame.size());
    return true;
  };
  ImageInfo info{};
  info.gain = 0x0506;
  const fs::path raw = dir / "still.raw";
  ASSERT_TRUE(SaveCaptureRaw(frame, capture, info, raw.string(), options, dng));
  const std::vector<uint8_t> bytes = ReadBytes(raw);
  ASSERT_EQ(bytes.size(), 6u + 16u);
  // 1 to 4 are the exposure from the capture record, 5 and 6 the gain the caller set. The
  // capture's own gain of 0x0999 must not replace it.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(dngPaths.empty());

  for (const char* name : {"still.dng", "STILL.DNG"}) {
    ImageInfo dngInfo{};
    ASSERT_TRUE(SaveCaptureRaw(frame, capture, dngInfo, (dir / name).string(), options, dng)) << name;
    EXPECT_FALSE(fs::exists(dir / name)) << "the raw writer left it alone";
  }
  EXPECT_EQ(dngPaths.size(), 2u);
  EXPECT_EQ(dngExposure, 0x01020304u);
  // Without a DNG writer the save fails; it does not fall back to the raw format.
  EXPECT_FALSE(SaveCaptureRaw(frame, capture, info, (dir / "x.dng").string(), options, nullptr));
  // Shorter than the four characters of ".dng", so it is no extension. In "a.dngx" the last four
  // are "dngx".
  EXPECT_FALSE(IsDngPath("dng"));
  EXPECT_FALSE(IsDngPath("a.dngx"));
}

}  // namespace
}  // namespace kestrix
