// The 1600 x 1100 pair's driver on simulated cameras, both records of each model (USB 3
// and USB 2): open with the revision byte and the version, start in 8 bits and a deeper
// format, frames of the programmed window, bandwidth, pixel format, region and the
// window list, software trigger, temperature, stop, and a chip id that never matches.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "base/sensor/sensor_temperature.h"
#include "models/common/trace_sim_test.h"
#include "models/group2/cm2802_driver.h"
#include "win/clock.h"

namespace ostrel::models::group2 {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::WriteList;

// Runs the driver once for each row of kRecords and judges it by the trace the simulated camera
// keeps of writes, reads, requests and frames. A test opens the record through OpenRecord, usually
// takes a mark in the trace, calls the driver, then compares what was logged after the mark or the
// value a register now holds. Where the mono model (kCM2802) and the colour model (kCM2803)
// differ, the row pointer picks the expected result. Line lengths, timing codes and temperatures
// are computed with the product's own functions, so those checks show that a result reaches its
// register, not that the formula is right.
struct Record {
  const char* name;
  // Index into Models(); it has to agree with the model name and usb3, which the open test
  // compares with that entry's flag.
  size_t record;
  const char* model;
  // Compared by address in the tests, so it must point at kCM2802 or kCM2803 itself and not at a
  // copy.
  const Cm2802Row* row;
  bool usb3;
  uint8_t deep_format;  // the record's deeper pixel format
  // Bytes per pixel in deep_format: 2 on the mono model, 3 for the colour model's RGB.
  uint32_t deep_bytes;
};

const Record kRecords[] = {
    {"M1565", 64, "SIM-M1565", &kCM2802, true, 2, 2},
    {"M1565_USB2", 65, "SIM-M1565-USB2", &kCM2802, false, 2, 2},
    {"M1567", 66, "SIM-M1567", &kCM2803, true, 8, 3},
    {"M1567_USB2", 67, "SIM-M1567-USB2", &kCM2803, false, 8, 3},
};

class Cm2802DriverTest : public testing::Group2SimTest<CM2802, Cm2802Row>, public ::testing::WithParamInterface<Record> {
 protected:
  // Reads everything from the current parameter, so a test that loops over formats can call it
  // again for a fresh device after driver.reset().
  CM2802& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
};

// The open has to find the chip id at 0xFF00 and the version at 0xFE00, and ask for the revision
// byte once.
TEST_P(Cm2802DriverTest, OpenReadsChipIdRevisionAndVersion) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CM2802& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  size_t revision_requests = 0;
  // The comparison adds 0 or 1, so this counts the vendor requests numbered 0x10.
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest)) revision_requests += op.request == 0x10;
  EXPECT_EQ(revision_requests, 1u);
  EXPECT_EQ(d.feature_level(), 50);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0400);
  const uint32_t constant = GetParam().row == &kCM2802 ? 0x30005043u : 0x30000043u;
  // Bits 16 and 17 are masked out of the comparison; in the rest the two models differ by 0x5000.
  EXPECT_EQ(d.GetCaps() & ~0x30000u, constant);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2802DriverTest, StartsInEightBitsAndTheDeeperFormat) {
  for (const uint8_t format : {uint8_t(0), GetParam().deep_format}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    CM2802& d = OpenRecord();
    auto stream = Stream();
    // The format must be in place before StartCamera, which programs the device from it.
    d.m_pixel_format = format;
    ASSERT_GE(d.StartCamera(0), 0);
    ASSERT_GE(d.StartSensor(), 0);
    // Register 0x0800 holds a quarter of the width, 1600 / 4 = 400, while 0x0900 holds the height
    // in plain rows.
    EXPECT_EQ(Reg(0x0800), 400u);
    EXPECT_EQ(Reg(0x0900), 1100u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(Reg(0x1002), 0x0C00u);  // the start's last word
    const uint32_t bytes = format == 0 ? 1 : GetParam().deep_bytes;
    std::vector<uint8_t> buffer;
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 1600, 1100, bytes, buffer);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
    // ReadFrames receives the empty buffer by reference, so its size here is what that call left;
    // each frame on the wire must fill it exactly.
    for (const camsim::Op& op : cam->trace().Since(0, OpKind::kFrame)) EXPECT_EQ(op.length, buffer.size());
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    // A stop is a single write; any extra register access of that kind would make the list differ.
    EXPECT_EQ(Writes(mark), (WriteList{{0x1002, 1}}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    // Without this line the stream would outlive the driver until the end of the loop body; it is
    // released first, and the next pass opens a new device.
    stream.reset();
    driver.reset();
  }
}

TEST_P(Cm2802DriverTest, BandwidthWritesLineLengthAndTimingCode) {
  CM2802& d = OpenRecord();
  ASSERT_GE(d.StartCamera(0), 0);
  // On USB 3 the 8-bit base line of 338 gives 338, 676 and 33800; on USB 2 the base of 3344
  // reaches the 0xFFFE limit at 1 %.
  for (const uint8_t percent : {100, 50, 1}) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBandwidth(percent, false), S_OK);
    const uint32_t line = Cm2802LineLength(Cm2802BaseLine(GetParam().usb3, 0, false), percent);
    EXPECT_EQ(d.line_length(), line) << int(percent);
    const WriteList w = Writes(mark);
    // Only the low byte of the line is looked for, at whatever position it was written: 338 is
    // 0x152, so the word is 0xD852.
    EXPECT_NE(std::find(w.begin(), w.end(), std::pair<uint32_t, uint32_t>{0x1002, 0xD800 + (line & 0xFF)}), w.end());
    EXPECT_EQ(Reg(0x1008), Cm2802TimingCode(line));
  }
}

// SetPixelFormat takes the format being left; the new one is read from m_pixel_format, which
// therefore has to be set first.
TEST_P(Cm2802DriverTest, PixelFormatSwitchRewritesDepthAndRing) {
  CM2802& d = OpenRecord();
  ASSERT_GE(d.StartCamera(0), 0);
  EXPECT_EQ(d.ring_length(), 289);
  d.m_pixel_format = GetParam().deep_format;
  d.SetPixelFormat(0);
  // The colour model's RGB format keeps one-byte samples and switches the RGB packing.
  EXPECT_EQ(Reg(0x0200), GetParam().deep_format == 8 ? 0u : 1u);
  EXPECT_EQ(Reg(0xB200), 0u);  // the hold released
  // Larger pixels make larger slots, so fewer fit: 289 slots in 8 bits become 144 at two bytes and
  // 95 at three.
  EXPECT_EQ(d.ring_length(), GetParam().deep_bytes == 3 ? 95 : 144);
  if (GetParam().row == &kCM2803) {
    EXPECT_EQ(Reg(0x1F01), 1u);
    // Three bytes per pixel need a longer line; on USB 3 it goes from 338 to 1014.
    EXPECT_EQ(d.line_length(), Cm2802BaseLine(GetParam().usb3, 8, true));
  }
}

TEST_P(Cm2802DriverTest, RegionChangesTheFrameAndTooManyWindowsWriteNothing) {
  CM2802& d = OpenRecord();
  auto stream = Stream();
  ASSERT_GE(d.StartCamera(0), 0);
  // The left edge moves down from 100 to 96, and the 100 x 10 request grows to 256 x 32, giving a
  // right edge of 352 and a bottom of 132.
  const RoiRect r = d.AlignRoi({100, 100, 200, 110});
  EXPECT_EQ(r, (RoiRect{96, 100, 352, 132}));
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(0x0800), 256u / 4);
  EXPECT_EQ(Reg(0x0900), 32u);
  EXPECT_EQ(d.window_height(), 32u);
  std::vector<uint8_t> buffer;
  (void)ReadFrames(d, 1, 256, 32, 1, buffer);
  const size_t mark = cam->trace().Mark();
  const std::vector<RoiRect> nine(9, RoiRect{0, 0, 256, 32});
  // The mono model refuses nine windows for their number, since eight is the limit; the colour
  // model has no window list at all.
  const HRESULT expected = GetParam().row->roi_list ? E_INVALIDARG : E_NOTIMPL;
  EXPECT_EQ(d.WriteRoiList(nine, RoiRect{0, 0, 256, 32}), expected);
  // An unchanged mark means that nothing whatever was logged, reads included, so the list is
  // checked before the device is touched.
  EXPECT_EQ(cam->trace().Mark(), mark);
}

TEST_P(Cm2802DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  CM2802& d = OpenRecord();
  auto stream = Stream();
  // Trigger mode is set before the start because the start is what writes it to 0xEC00.
  d.m_trigger_mode = 1;
  ASSERT_GE(d.StartCamera(0), 0);
  ASSERT_GE(d.StartSensor(), 0);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  std::vector<uint8_t> buffer;
  (void)ReadFrames(d, 3, 1600, 1100, 1, buffer);
  // Leaves time for an unwanted fourth frame to show up in the trace before the count is taken.
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
  // A count of 0 is taken as one frame, and the camera stays in trigger mode.
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Reg(0xEC03), 1u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2802DriverTest, TemperatureFromTheOnChipThermometer) {
  CM2802& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  // A marker value that the last check uses to prove that the method stored a result.
  int16_t t = 0x7777;
  ASSERT_EQ(d.GetTemperature(&t), S_OK);
  const WriteList w = Writes(mark);
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[0], (std::pair<uint32_t, uint32_t>{0x1007, 0x8831}));
  EXPECT_EQ(w[1], (std::pair<uint32_t, uint32_t>{0x1007, 0x8830}));
  uint32_t low = 0, high = 0;
  // Keeps the last value read from each half and joins the low bytes: 0x01 and 0x2C would make
  // 0x012C.
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterRead)) {
    if (op.address == 0x128A) low = op.value;
    if (op.address == 0x128B) high = op.value;
  }
  EXPECT_EQ(t, SensorTemperatureFromRaw(uint16_t((high & 0xFF) << 8 | (low & 0xFF))));
  EXPECT_NE(t, 0x7777);
}

// The failed open must stop at the chip id: no version read, no feature level and no write to a
// chip that was not recognised. The polling makes this test take about two seconds per record.
TEST_P(Cm2802DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x5858), E_GEN_FAILURE);
  EXPECT_GE(Reads(0, 0xFF00), 19u);  // polled for 2 s
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_EQ(driver->feature_level(), 0);
  EXPECT_TRUE(Writes(0).empty());
}

// Any mode other than 0 counts as on, so 1 and 2 send the same word. The colour model refuses each
// mode without a write.
TEST_P(Cm2802DriverTest, LowPowerBurstOnTheMonoModel) {
  CM2802& d = OpenRecord();
  const struct {
    int32_t mode;
    uint32_t word;
  } cases[] = {{1, 0x983F}, {0, 0x9820}, {2, 0x983F}};
  for (const auto& c : cases) {
    const size_t mark = cam->trace().Mark();
    if (GetParam().row == &kCM2802) {
      EXPECT_EQ(d.SetLowPower(c.mode), S_OK) << c.mode;
      EXPECT_EQ(Writes(mark), (WriteList{{0x1002, 0x3401}, {0x1007, c.word}, {0x1002, 0x3400}})) << c.mode;
    } else {
      EXPECT_EQ(d.SetLowPower(c.mode), E_NOTIMPL) << c.mode;
      EXPECT_TRUE(Writes(mark).empty()) << c.mode;
    }
  }
}

// An accepted list reports the size of the windows packed together, not the span they cover. Two
// windows of 256 columns with a gap between them give 512, although the right edge is 768; two of
// 64 rows give 128.
TEST_P(Cm2802DriverTest, RegionListsAlignLeftAndRightToEightTopAndBottomToFour) {
  CM2802& d = OpenRecord();
  struct Case {
    const char* what;
    std::vector<RoiRect> rects;
    // Expected on the mono model only; the colour model answers E_NOTIMPL whatever the list.
    HRESULT mono;
    RoiRect bounding;  // when accepted
  };
  const Case cases[] = {
      {"a row of two", {{0, 0, 256, 64}, {512, 0, 768, 64}}, S_OK, {0, 0, 512, 64}},
      {"a column of two on rows of 4", {{0, 4, 256, 68}, {0, 100, 256, 164}}, S_OK, {0, 0, 256, 128}},
      {"a left edge of 4", {{4, 0, 260, 64}, {512, 0, 768, 64}}, E_INVALIDARG, {}},
      {"a top edge of 2", {{0, 2, 256, 66}, {0, 100, 256, 164}}, E_INVALIDARG, {}},
      {"heights of 12 rows", {{0, 0, 256, 12}, {0, 100, 256, 112}}, E_INVALIDARG, {}},
      {"overlapping", {{0, 0, 256, 64}, {128, 0, 384, 64}}, E_INVALIDARG, {}},
  };
  for (const Case& c : cases) {
    // Distinct non-zero edges, so that a refused call which cleared or partly filled the result
    // would be noticed.
    const RoiRect before{1, 2, 3, 4};
    RoiRect bounding{};
    const HRESULT hr = d.CheckRoiList(&bounding, c.rects.data(), uint32_t(c.rects.size()));
    if (GetParam().row == &kCM2802) {
      EXPECT_EQ(hr, c.mono) << c.what;
      if (hr == S_OK) {
        EXPECT_EQ(bounding, c.bounding) << c.what;
      }
    } else {
      EXPECT_EQ(hr, E_NOTIMPL) << c.what;
    }
    RoiRect untouched = before;
    if (FAILED(hr)) {
      EXPECT_EQ(d.CheckRoiList(&untouched, c.rects.data(), uint32_t(c.rects.size())), hr) << c.what;
      EXPECT_EQ(untouched, before) << c.what;
    }
  }
}

// The self-trigger burst is 36 writes long and the region list follows it directly, so the fixed
// positions below depend on the order of the burst.
TEST_P(Cm2802DriverTest, SelfTriggerWindowBurstThenTheCurrentRegion) {
  CM2802& d = OpenRecord();
  // Window 13, 40, 100 x 20; thresholds 500 and 250 per mille; 1000 us; 1000 %; counts 3 and 300.
  std::array<uint8_t, 36> record{};
  const uint32_t words[7] = {13, 40, 100, 20, 500, 250, 1000};
  const uint16_t halves[3] = {1000, 3, 300};
  // Copies in host byte order, which gives the record's little-endian layout on a little-endian
  // machine; the three halves start at byte 28, after seven words of four bytes.
  std::memcpy(record.data(), words, sizeof words);
  std::memcpy(record.data() + 28, halves, sizeof halves);
  const size_t mark = cam->trace().Mark();
  if (GetParam().row != &kCM2802) {
    EXPECT_EQ(d.SetSelfTrigger(record.data()), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
    return;
  }
  EXPECT_EQ(d.SetSelfTrigger(nullptr), E_POINTER);
  EXPECT_TRUE(Writes(mark).empty());
  ASSERT_EQ(d.SetSelfTrigger(record.data()), S_OK);
  const WriteList w = Writes(mark);
  // Guards the indexes up to 36 used below.
  ASSERT_GT(w.size(), 36u);
  const WriteList window(w.begin() + 1, w.begin() + 9);
  EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x1002, 0x3401}));
  EXPECT_EQ(window, (WriteList{{0x1003, 0x2008}, {0x1003, 0x2100}, {0x1003, 0x2228}, {0x1003, 0x2300},
                               {0x1003, 0x2480}, {0x1003, 0x2500}, {0x1003, 0x2620}, {0x1003, 0x2700}}));
  // Gain 1000 % is 20 dB, which is code 200 or 0xC8.
  EXPECT_EQ(w[31], (std::pair<uint32_t, uint32_t>{0x1007, 0x14C8}));
  EXPECT_EQ(w[35], (std::pair<uint32_t, uint32_t>{0x1002, 0x3400}));
  // The region (none set: the full sensor) follows, into the camera's window registers.
  EXPECT_EQ(w[36], (std::pair<uint32_t, uint32_t>{0x1003, 0x0403}));
  EXPECT_EQ(Reg(0x0800), 400u);
  EXPECT_EQ(Reg(0x0900), 1100u);
  EXPECT_EQ(d.window_width(), 1600u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2802DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::group2
