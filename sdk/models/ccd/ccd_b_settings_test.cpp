/*
 * Checks the settings of the CcdB rows in two stages. Plain tests feed states and raw values to
 * the pure functions and compare the resulting writes, conversions and frame read sizes. The
 * fixture tests at the end then send real requests to a simulated camera and look at its trace.
 * Output variables start at a marker value throughout, so that a refused or failed call can be
 * seen to leave them alone.
 */
#include "models/ccd/ccd_b_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "base/sensor/sensor_temperature.h"
#include "base/usb/vendor_request.h"
#include "models/common/ccd_sim_test_support.h"
#include "models/ccd/ccd_writes_shown.h"

namespace ostrel::models::ccd {
namespace {

using camsim::Space;
using Depth = CcdBDepthForm;
using Black = CcdBBlackLevelForm;
using Temp = CcdBTemperatureForm;
using Version = CcdBVersionForm;

// Sets the row alone; the other fields keep the defaults of CcdBState, and tests that need more
// change them afterwards.
CcdBState SettingsStateOf(uint8_t row) {
  CcdBState s;
  s.row = row;
  return s;
}

// Every row's forms as the model table gives them.
TEST(CcdBSettingsRows, EachRowCarriesItsForms) {
  struct Expected {
    Depth depth;
    Black black;
    Temp temperature;
    Version version;
  };
  const Expected b01{Depth::kStandard, Black::kRegister, Temp::kStandard, Version::kRegister16};
  const Expected b03{Depth::kOwn, Black::kNone, Temp::kOwn, Version::kCached};
  const Expected plain{Depth::kStandard, Black::kNone, Temp::kStandard, Version::kRegister32};
  const Expected checked{Depth::kStandard, Black::kNone, Temp::kNone, Version::kRegister32Checked};
  // Written out by hand rather than taken from the table under test, index = row - 1: b01 for rows
  // 1-2, b03 for 3, plain for 4-7 and 12-19, checked for 8-11 and 20-23.
  const Expected rows[kCcdBRows] = {
      b01,   b01,   b03,   plain, plain, plain, plain, checked, checked, checked, checked, plain,
      plain, plain, plain, plain, plain, plain, plain, checked, checked, checked, checked};
  for (uint8_t r = 1; r <= kCcdBRows; ++r) {
    SCOPED_TRACE("CcdB" + std::to_string(r));
    const CcdBSettingsRow& row = CcdBSettingsRowOf(r);
    EXPECT_EQ(row.depth, rows[r - 1].depth);
    EXPECT_EQ(row.black_level, rows[r - 1].black);
    EXPECT_EQ(row.temperature, rows[r - 1].temperature);
    EXPECT_EQ(row.version, rows[r - 1].version);
  }
  // 0 and 24 are the nearest numbers outside the valid rows.
  EXPECT_THROW(CcdBSettingsRowOf(0), std::out_of_range);
  EXPECT_THROW(CcdBSettingsRowOf(24), std::out_of_range);
}

// The third argument, false, marks a write whose failure is ignored. Row 3 has its own depth form,
// so it yields no writes at all.
TEST(CcdBSettings, DepthSwitchIsOneUncheckedWrite) {
  EXPECT_EQ(ShownWrites(*CcdBDepthWrites(SettingsStateOf(1), true)),
            ShownWrites({Reg32(0x5000, 1, false)}));
  EXPECT_EQ(ShownWrites(*CcdBDepthWrites(SettingsStateOf(23), false)),
            ShownWrites({Reg32(0x5000, 0, false)}));
  EXPECT_FALSE(CcdBDepthWrites(SettingsStateOf(3), true));
}

TEST(CcdBSettings, BlackLevelInUnitsOfTheOutputDepth) {
  struct Case {
    uint8_t row;
    bool high_depth;
    uint16_t level;
    std::optional<uint32_t> value;
  };
  // Level 10 at 8 bits becomes 10 * 64 = 640, while 640 with deep samples stays 640. The largest
  // level gives 65535 * 64 = 4194240, which shows that the value is not cut to 16 bits. Rows 3, 8,
  // 12 and 20 have no black level.
  const Case cases[] = {
      {1, false, 10, 640},          {2, true, 640, 640},
      {1, true, 0xFFFF, 0xFFFF},    {2, false, 0xFFFF, 0xFFFF * 64},
      {3, false, 10, std::nullopt}, {8, false, 10, std::nullopt},
      {12, true, 10, std::nullopt}, {20, false, 10, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + ": " + std::to_string(c.level));
    CcdBState s = SettingsStateOf(c.row);
    s.high_depth = c.high_depth;
    const auto writes = CcdBBlackLevelWrites(s, c.level);
    // Fatal on a mismatch, because the block below dereferences `writes` whenever a value is
    // expected.
    ASSERT_EQ(writes.has_value(), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(ShownWrites(*writes), ShownWrites({Reg32(0x0106, *c.value)}));
    }
  }
}

// The register's signed tenths come back unchanged through the reading in degrees, down
// to -273.0 degrees; lower readings and a failed read leave the caller's value.
TEST(CcdBSettings, TemperatureTenthsOfEveryRegisterValue) {
  // The counter is wider than the register's 16 bits; an int16_t could not pass 32767, and the
  // loop would not end.
  for (int32_t v = -32768; v <= 32767; ++v) {
    // The reading sits in the last two of the four bytes, high byte first: -200 is 0xFF38 and
    // becomes {0, 0, 0xFF, 0x38}.
    const uint8_t bytes[4] = {0, 0, uint8_t(uint16_t(v) >> 8), uint8_t(v)};
    int16_t out = 12345;
    const HRESULT hr = CcdBTemperatureTenths(CcdTemperatureFromBytes(bytes), &out);
    // -2730 tenths is exactly -273.0 degrees and still accepted; -2731 is the first value refused.
    if (v >= -2730) {
      ASSERT_EQ(hr, S_OK) << v;
      ASSERT_EQ(out, v);
    } else {
      ASSERT_EQ(hr, E_FAIL) << v;
      ASSERT_EQ(out, 12345) << v;
    }
  }
  struct Case {
    uint16_t reg;
    HRESULT hr;
    int16_t out;
  };
  // 0x00FD is 253, or 25.3 degrees, and 0xFF38 is -20.0 degrees. -27300 tenths would be -2730.0
  // degrees, far below the limit, so `out` keeps its 7.
  for (const Case c :
       {Case{0x00FD, S_OK, 253}, Case{0xFF38, S_OK, -200}, Case{uint16_t(-27300), E_FAIL, 7}}) {
    const uint8_t bytes[4] = {0, 0, uint8_t(c.reg >> 8), uint8_t(c.reg)};
    int16_t out = 7;
    EXPECT_EQ(CcdBTemperatureTenths(CcdTemperatureFromBytes(bytes), &out), c.hr) << c.reg;
    EXPECT_EQ(out, c.out) << c.reg;
  }
  int16_t out = 7;
  EXPECT_EQ(CcdBTemperatureTenths(kNoTemperature, &out), E_FAIL);
  EXPECT_EQ(out, 7);
}

TEST(CcdBSettings, VersionWordIsTheLowHalf) {
  struct Case {
    uint32_t value;
    bool checked;
    HRESULT hr;
    uint16_t word;
  };
  // The no-version value counts only when `checked` is set; otherwise its low half 0x9999 is the
  // answer. 0x99999998 shows that the whole value is compared, not just a part of it.
  const Case cases[] = {{0x01020304, true, S_OK, 0x0304},
                        {0x01020304, false, S_OK, 0x0304},
                        {0x99999999, true, E_NOTIMPL, 0x77},
                        {0x99999999, false, S_OK, 0x9999},
                        {0x99999998, true, S_OK, 0x9998}};
  for (const Case& c : cases) {
    uint16_t word = 0x77;
    EXPECT_EQ(CcdBVersionWord(c.value, c.checked, &word), c.hr) << std::hex << c.value << c.checked;
    EXPECT_EQ(word, c.word);
  }
}

// The frame row behind each CcdB row, and what one read asks for.
TEST(CcdBFrameRead, RowsAreTheFoldersCcdBRows) {
  for (uint8_t r = 1; r <= kCcdBRows; ++r) {
    // Labels have two digits, so rows below 10 need the added zero: row 7 is "CcdB07". A shifted
    // table offset would show up here as a wrong label.
    const std::string label = std::string("CcdB") + (r < 10 ? "0" : "") + std::to_string(r);
    EXPECT_EQ(CcdBFrameRow(r).label, label);
  }
  EXPECT_THROW(CcdBFrameRow(0), std::out_of_range);
  EXPECT_THROW(CcdBFrameRow(24), std::out_of_range);
}

TEST(CcdBFrameRead, WaitByTriggerMode) {
  struct Case {
    uint8_t mode;
    uint32_t bound_us;
    uint32_t wait_ms;
  };
  // Both trigger modes give 0xFFFFFFFF, the wait without a limit. In mode 0 the microseconds are
  // divided rounding down, so 999 adds nothing to the 3000 ms. The largest bound gives 4294967 +
  // 3000 = 4297967, with no overflow.
  for (const Case c : {Case{1, 1000000, 0xFFFFFFFF}, Case{2, 5000, 0xFFFFFFFF},
                       Case{0, 1000000, 4000}, Case{0, 999, 3000}, Case{0, 0xFFFFFFFF, 4297967}}) {
    CcdBState s = SettingsStateOf(12);
    s.trigger_mode = c.mode;
    EXPECT_EQ(CcdBFrameReadPlan(s, c.bound_us, 0).wait_ms, c.wait_ms)
        << int(c.mode) << " " << c.bound_us;
  }
}

// Pixel bytes by format plus the 4 bytes after them; a region counts its own size.
TEST(CcdBFrameRead, BytesByFormatAndRegion) {
  struct Case {
    const char* name;
    uint8_t format;
    uint32_t width, height;
    std::optional<RoiRect> region;
    uint64_t bytes;
  };
  // 1001 packed samples take 1501.5 bytes, counted as 1501. The region's corners give 740 - 100 =
  // 640 by 680 - 200 = 480 pixels of two bytes, whatever the 2748 x 2200 frame size says.
  const Case cases[] = {
      {"packed 12", kFormatRaw12Pack, 1001, 1, std::nullopt, 1501 + 4},
      {"RGB888", kFormatRgb888, 640, 480, std::nullopt, 921600 + 4},
      {"YUV444", kFormatYuv444, 640, 480, std::nullopt, 921600 + 4},
      {"RAW8", RAW8, 640, 480, std::nullopt, 307204},
      {"RAW12", RAW12, 640, 480, std::nullopt, 614404},
      {"UYVY has 8 bits", UYVY, 640, 480, std::nullopt, 307204},
      {"region", RAW16, 2748, 2200, RoiRect{100, 200, 740, 680}, 640 * 480 * 2 + 4},
  };
  CcdBState s = SettingsStateOf(1);
  // One plan serves all the cases, since format and region come from the frame. Its capacity of 0
  // does not keep RawFrameBytes from giving a size.
  const FrameReadPlan plan = CcdBFrameReadPlan(s, 1000000, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlbFrame frame;
    frame.pixel_format = c.format;
    if (c.region) {
      frame.use_effective = 1;
      frame.effective = *c.region;
    }
    const auto size = RawFrameBytes(frame, c.width, c.height, plan);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->bytes, c.bytes);
  }
}

// A read never asks for more than the record's frame buffer holds; the 68-byte
// trailer of the I/O-line model is its own row's and is stored in the request.
TEST(CcdBFrameRead, ReadStaysInsideTheFrameBuffer) {
  // Exactly one 640 x 480 RAW8 frame with its 4 extra bytes, 307204 in all, so one more line is
  // already too much.
  std::vector<uint8_t> buffer(640 * 480 + 4);
  std::vector<uint32_t> asked;
  // Stands in for the transfer: it notes the requested size, answers success and leaves the buffer
  // alone.
  const RawRead read = [&](uint8_t*, uint32_t bytes, uint32_t) {
    asked.push_back(bytes);
    return 1;
  };
  PlbFrame frame;
  frame.pixel_format = RAW8;
  frame.data = buffer.data();
  const CcdBState s = SettingsStateOf(5);
  EXPECT_EQ(ReadRawFrameWith(read, frame, 640, 480, CcdBFrameReadPlan(s, 1000000, buffer.size())),
            1);
  // 481 lines need 640 * 481 + 4 = 307844 bytes, and RAW12 below needs 614404; both exceed the
  // buffer.
  EXPECT_EQ(ReadRawFrameWith(read, frame, 640, 481, CcdBFrameReadPlan(s, 1000000, buffer.size())),
            -1);
  frame.pixel_format = RAW12;
  EXPECT_EQ(ReadRawFrameWith(read, frame, 640, 480, CcdBFrameReadPlan(s, 1000000, buffer.size())),
            -1);
  // A single entry proves that the two refused reads never reached the reader.
  EXPECT_EQ(asked, (std::vector<uint32_t>{640 * 480 + 4}));
  EXPECT_EQ(frame.trailer_length, 0u);

  frame.pixel_format = RAW8;
  // Row 3 differs from row 5 in its trailer alone: 307200 pixel bytes + 68 = 307268.
  const auto size = RawFrameBytes(frame, 640, 480, CcdBFrameReadPlan(SettingsStateOf(3), 0, 0));
  ASSERT_TRUE(size);
  EXPECT_EQ(size->bytes, 640u * 480 + 68);
}

// Reads on the camera: the version by form, a failed read leaving the caller's values,
// and the rows without a reading of their own.
class CcdBSettingsSimTest : public CcdSimTest {};

// The form follows from the state's row, so one simulated camera can play all the rows. Rows 8 and
// 21 use the checked form, 17 the unchecked one, and 3 has no register to read here.
TEST_F(CcdBSettingsSimTest, VersionReadsByForm) {
  ASSERT_EQ(WriteCcdReg32(ccd.get(), 0xFFF0, 0x01020304), S_OK);
  uint16_t word = 0;
  EXPECT_EQ(ReadCcdBFpgaVersion(*ccd, SettingsStateOf(8), &word), S_OK);
  EXPECT_EQ(word, 0x0304);
  ASSERT_EQ(WriteCcdReg32(ccd.get(), 0xFFF0, 0x99999999), S_OK);
  word = 0x11;
  EXPECT_EQ(ReadCcdBFpgaVersion(*ccd, SettingsStateOf(21), &word), E_NOTIMPL);
  EXPECT_EQ(word, 0x11);
  EXPECT_EQ(ReadCcdBFpgaVersion(*ccd, SettingsStateOf(17), &word), S_OK);
  EXPECT_EQ(word, 0x9999);
  EXPECT_EQ(ReadCcdBFpgaVersion(*ccd, SettingsStateOf(3), &word), E_NOTIMPL);

  // A request with a data stage is sent a second time after a stall.
  word = 0x22;
  // Two stalls use up both tries; after a single one the second try would succeed.
  cam->SetFaults({.stall_next = 2});
  EXPECT_TRUE(FAILED(ReadCcdBFpgaVersion(*ccd, SettingsStateOf(4), &word)));
  EXPECT_EQ(word, 0x22);

  // Row 2 uses the 16-bit register. Its content is not set by this test, so the trace is searched
  // for the address instead of comparing the word.
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(ReadCcdBFpgaVersion(*ccd, SettingsStateOf(2), &word), S_OK);
  bool read_feff = false;
  for (const camsim::Op& op : cam->trace().Since(mark)) {
    read_feff = read_feff || (op.kind == camsim::OpKind::kRegisterRead && op.address == 0xFEFF);
  }
  EXPECT_TRUE(read_feff);
}

TEST_F(CcdBSettingsSimTest, TemperatureReadsByForm) {
  int16_t out = 99;
  EXPECT_EQ(ReadCcdBTemperature(*ccd, SettingsStateOf(1), &out), S_OK);
  const int16_t first = out;
  // The simulated temperature is not fixed here; it need only lie strictly between -100.0 and
  // 100.0 degrees.
  EXPECT_GT(first, -1000);
  EXPECT_LT(first, 1000);

  out = 99;
  // The failed read comes back as a temperature below the limit, and the range check turns that
  // into E_FAIL.
  cam->SetFaults({.stall_next = 1});
  EXPECT_EQ(ReadCcdBTemperature(*ccd, SettingsStateOf(12), &out), E_FAIL);
  EXPECT_EQ(out, 99);

  const size_t mark = cam->trace().Mark();
  for (const uint8_t row : {3, 8, 11, 20, 23}) {
    EXPECT_EQ(ReadCcdBTemperature(*ccd, SettingsStateOf(row), &out), E_NOTIMPL) << int(row);
  }
  // An empty trace shows that these rows are refused before any request goes out.
  EXPECT_TRUE(cam->trace().Since(mark).empty());
  EXPECT_EQ(out, 99);
}

}  // namespace
}  // namespace ostrel::models::ccd
