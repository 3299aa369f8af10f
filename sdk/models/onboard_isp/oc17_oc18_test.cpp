// Oc17 and Oc18: the line length from the window width and a rate value against the
// cameras' numbers (with a zero width and the level past the table), the exposure with
// its margin of 6, the start tables; then the driver on both records of both models:
// open with the chip id, version byte and word; start at both indexes and both depths,
// every group one bulk request and the processor set-up last; frames with time stamps
// and sequence numbers; exposure, gain (no conversion-gain factor), speed by window
// width, depth, conversion gain, black level, temperature; the still switch; Oc18's
// sensor reset and Oc17's base answer; failed starts; stop.
#include "models/onboard_isp/oc17_oc18.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "models/common/pair_sensor_sim_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using camsim::Space;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Oc17Oc18Arithmetic, LineLengthFromTheWindowWidthAndRate) {
  // The wanted values are plain numbers, not results of the same formula, so a changed rate,
  // factor or minimum shows up here.
  const struct {
    const char* name;
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t width;
    uint32_t want;
  } cases[] = {
      {"USB 3 level 0, 3840", 0, true, 0, false, 3840, 3300},  // 3840 x 742.5e6 / 864e6
      {"USB 3 level 4 deep", 4, true, 0, true, 3840, 1466},    // / (225 x 8.64e6)
      {"256 wide: the minimum", 4, true, 0, false, 256, 534},  // the formula gives 48
      {"USB 3 index 1", 0, true, 1, false, 1920, 1650},        // / (200 x 4.32e6)
      {"USB 3 index 1 deep takes the same rate", 0, true, 1, true, 1920, 1650},
      {"USB 2 level 0 deep", 0, false, 0, true, 3840, 33000},
      {"USB 2 level 4 deep", 4, false, 0, true, 3840, 15000},
      {"USB 2 index 1 level 2", 2, false, 1, false, 1920, 3000},
      {"width 0: the minimum", 0, true, 0, false, 0, 1334},
      {"width 0 at index 1", 3, false, 1, false, 0, 546},
      {"past the table, no 32-bit wrap", 5, true, 0, false, 3840, 660},
      {"past the table, index 1", 9, true, 1, false, 1920, 660},
      {"a width past 16 bits of line", 0, false, 0, true, 65535, 0xFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both camera rows point to the same rate table, so checking Oc17's covers Oc18 as well.
    EXPECT_EQ(RateLineLength(kOc17.rates, c.level, c.usb3, c.index, c.deep, c.width), c.want);
  }
}

// t = 20 x lines at L = 1485.
TEST(Oc17Oc18Arithmetic, ExposureWithMarginSix) {
  const ExposureRule& rule = kOc17.sensor.exposure;
  // The wanted timing lists exposure lines, frame lines, their difference, and the line length. At
  // index 1 the frame starts from the fixed 2250 whatever the height; at index 0 it is 2160 + 90.
  // In the last case 0xFFFF9 lines pass the limit of 0xFFFF8, so the lines are halved and the line
  // length doubled from 1485 to 2970, which keeps the exposure time. A line length of 0 must give
  // the minimum of 2 lines, not a division by zero.
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t index;
    uint32_t h;
    SensorTiming want;
  } cases[] = {
      {"index 1, 3000 lines", 60000, 1485, 1, 1080, {3000, 3006, 6, 1485}},
      {"lines = F - 6", 44880, 1485, 0, 2160, {2244, 2250, 6, 1485}},
      {"lines = F - 7", 44860, 1485, 0, 2160, {2243, 2250, 7, 1485}},
      {"0 us: 2 lines", 0, 1485, 0, 2160, {2, 2250, 2248, 1485}},
      {"line length 0", 10000, 0, 0, 2160, {2, 2250, 2248, 0}},
      {"0xFFFF9 lines halved", 20971380, 1485, 0, 2160, {0x7FFFC, 0x7FFFC + 6, 6, 2970}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf(rule, c.t, c.l, c.index, c.h), c.want);
  }
}

TEST(Oc17Oc18Arithmetic, TablesKeepTheirLengthsAndTellingRows) {
  EXPECT_EQ(kOc17.sensor.start_table.size(), 2u * 356);
  // Ten entries are the five leading pairs.
  const std::vector<uint16_t> lead(kOc17.sensor.start_table.begin(), kOc17.sensor.start_table.begin() + 10);
  EXPECT_EQ(lead, (std::vector<uint16_t>{0x3460, 0x22, 0x3A02, 0x7A, 0x3A10, 0xEC, 0x3A12, 0x71, 0x3A14, 0xDE}));
  EXPECT_EQ(kOc17.sensor.mode_full.size(), 2u * 7);
  EXPECT_EQ(kOc17.sensor.mode_half.size(), 2u * 6);
  EXPECT_EQ(std::vector<uint16_t>(kOc17.start_group.begin(), kOc17.start_group.end()),
            (std::vector<uint16_t>{0x3020, 0x01, 0x30DC, 0x00, 0x30DD, 0x00}));
  EXPECT_EQ(std::vector<uint16_t>(kOc18.start_group.begin(), kOc18.start_group.end()),
            (std::vector<uint16_t>{0x3020, 0x00, 0x30DC, 0x00, 0x30DD, 0x00}));
  // Steps by two to look at registers and skip their values. The start table must stay out of
  // 0x3000 to 0x30FF, since the driver tests below expect a start to write 0x3020 exactly once,
  // and 0x3018 not at all at index 1.
  for (size_t i = 0; i < kOc17.sensor.start_table.size(); i += 2) {
    const uint16_t reg = kOc17.sensor.start_table[i];
    EXPECT_FALSE(reg >= 0x3000 && reg <= 0x30FF) << std::hex << reg;
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::PairRecord<PairCameraRow>;

// The number is the record's place in Models(), and the last field tells whether the link is USB
// 3, which picks the rate column for the expected line lengths.
const Record kRecords[] = {{"Oc17_M13A9", 362, "SIM-M13A9", &kOc17, true},
                           {"Oc17_M13A9_USB2", 363, "SIM-M13A9-USB2", &kOc17, false},
                           {"Oc18_M14A9", 364, "SIM-M14A9", &kOc18, true},
                           {"Oc18_M14A9_USB2", 365, "SIM-M14A9-USB2", &kOc18, false}};

class Oc17Oc18DriverTest : public testing::PairSensorSimTest<CPairSensor, PairCameraRow> {
 protected:
  const PairCameraRow& Row() const { return R(); }
  // Compares addresses, so a record has to point to the global row itself and not to a copy.
  bool IsOc18() const { return P().row == &kOc18; }
};

TEST_P(Oc17Oc18DriverTest, OpensOnItsChipIdWithTheVersionByteAndWord) {
  CPairSensor& d = OpenRecord();
  ExpectTheOpen(d);
  EXPECT_EQ(d.window_width(), 3840u);
  EXPECT_EQ(d.window_height(), 2160u);
  // A sensor answering with another chip id makes the open fail with 0x8007001F, the HRESULT form
  // of the Win32 general failure error, before any sensor register is written.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x585C, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0, Space::kSonyI2c).empty());
}

TEST_P(Oc17Oc18DriverTest, AnUnreadableVersionWordFailsTheOpen) { ExpectAnUnreadableVersionWordFailsTheOpen(); }

TEST_P(Oc17Oc18DriverTest, StartsAtBothIndexesAndDepthsInBulkWithTheProcessorSetUpLast) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    // Format 0 is the 8-bit case and 2 the deep one, with two bytes a pixel.
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != 0;
      const OstrelResolution& res = Models().at(GetParam().record)->info.res[index];
      CPairSensor& d = Started(index, format);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(I2c(0x3460), 0x22u);
      EXPECT_EQ(I2c(0x3A14), 0xDEu);
      // Values with braces is a list holding that one number, so the comparison also proves that
      // the register was written exactly once.
      EXPECT_EQ(SensorWrites(0, 0x3020), Values{IsOc18() ? 0u : 1u});
      EXPECT_EQ(I2c(0x301B), index == 0 ? 0x00u : 0x01u);
      EXPECT_EQ(SensorWrites(0, 0x3018).size(), index == 0 ? 1u : 0u);  // M1 leaves it
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      // The width goes to the camera in units of four pixels: 3840 is sent as 960 and 1920 as 480.
      EXPECT_EQ(Reg(0xA200), res.width / 4);
      EXPECT_EQ(Reg(0xA400), res.height);
      EXPECT_EQ(Reg(0xA600), index == 0 ? 4u : 1u);
      EXPECT_EQ(Reg(0xA800), index == 0 ? 34u : 18u);
      EXPECT_EQ(d.window_width(), res.width);
      // The expected value comes from the function whose numbers the arithmetic tests pin, so this
      // checks that the driver passes it the right level, link, index, depth and width.
      EXPECT_EQ(Hmax(), RateLineLength(Row().rates, d.m_speed, GetParam().usb3, index, deep, res.width));
      // Start table, group G, mode table, the sensor window (index 0), the speed and the
      // exposure it re-applies: each one request 0xDB.
      EXPECT_EQ(Requests(0, 0xDB), index == 0 ? 6u : 5u);
      EXPECT_EQ(Requests(0, 0xDA), 1u);  // the camera's window
      // Matches the last five writes in order, so a write added after the processor set-up fails
      // here.
      EXPECT_EQ(LastWrites(5), (std::vector<std::pair<uint32_t, uint32_t>>{
                          {0xF200, 1}, {0xFA00, 1}, {0xF400, 4}, {0xF600, 4}, {0xEE00, 1}}));
      // The aligned rectangle is used from here on, because each index has its own grid and may
      // not keep 256 x 372 as asked. A narrower window must also bring a new line length.
      const RoiRect region = d.AlignRoi({0, 0, 256, 372});
      d.WriteRoiRegisters(region);
      const uint32_t w = uint32_t(region.right - region.left), h = uint32_t(region.bottom - region.top);
      EXPECT_EQ(Hmax(), RateLineLength(Row().rates, d.m_speed, GetParam().usb3, index, deep, w));
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 60);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 3u, 3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 100.0);
      // Marks the trace so that only the writes of the stop are counted; the start has already
      // written 0 to the same two registers.
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(SensorWrites(mark, 0x3002), Values{1});
      EXPECT_EQ(SensorWrites(mark, 0x3000), Values{1});
      EXPECT_EQ(Unknown(), 0u);
      // The checks above read the trace from position 0, so each pass unplugs its camera before
      // the next one starts.
      Unplug();
    }
  }
}

TEST_P(Oc17Oc18DriverTest, AWholeHalfSizeFrameIsTwoBytesAPixelAndTheTrailer) { ExpectAWholeDeepFrame(1); }

TEST_P(Oc17Oc18DriverTest, ExposureGainSpeedDepthAndSensorControls) {
  CPairSensor& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Requests(mark, 0xDB), 1u);
  // One exposure change is ten register writes carried by a single bulk request, so the sensor
  // gets them together.
  EXPECT_EQ(Writes(mark, Space::kSonyI2c).size(), 10u);
  EXPECT_EQ(Vmax(), ExposureOf(Row().sensor.exposure, 10000, d.line_length(), 0, d.window_height()).frame);
  // The records' default conversion gain is high; it does not enter these gains.
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(I2c(0x3070), 66u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  // Over USB 3 the rate is 100 and the line length 3300; over USB 2 the rate is 20 and the length
  // 16500.
  EXPECT_EQ(Hmax(), RateLineLength(Row().rates, 0, GetParam().usb3, 0, false, 3840));
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  // The deep rate at level 0 is half the 8-bit one, so the line length doubles, to 6600 over USB 3
  // and 33000 over USB 2. A change of depth therefore has to write the line length again.
  EXPECT_EQ(Hmax(), RateLineLength(Row().rates, 0, GetParam().usb3, 0, true, 3840));
  // Returns to 8 bits before the conversion gain and black level checks.
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x3030), Values{0});
  EXPECT_EQ(SensorWrites(mark, 0x3070).size(), 1u);  // the gain again
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(64), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x30DC), Values{0x00});
  EXPECT_EQ(SensorWrites(mark, 0x30DD), Values{0x01});
  // A marker value: the check below only asks that the call has replaced it, and does not pin a
  // temperature.
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NE(tenths, 1234);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Oc17Oc18DriverTest, TheStillSwitchAndTheSensorReset) {
  CPairSensor& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  // Goes from the full readout to index 1 on a running camera. The sensor is stopped and started
  // once around the change.
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 1);
  EXPECT_EQ(SensorWrites(mark, 0x3002), (Values{1, 0}));
  EXPECT_EQ(SensorWrites(mark, 0x301B), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
  EXPECT_EQ(Reg(0xA200), 1920u / 4);
  // The switch changes the window and index but does not repeat the processor set-up, of which
  // 0xF400 is a part.
  EXPECT_TRUE(ValuesOf(mark, 0xF400).empty());
  EXPECT_EQ(Hmax(), RateLineLength(Row().rates, d.m_speed, GetParam().usb3, 1, false, 1920));
  mark = cam->trace().Mark();
  if (IsOc18()) {
    ASSERT_EQ(d.ResetSensor(), S_OK);
    EXPECT_EQ(SensorWrites(mark, 0x3002), (Values{1, 0}));
    EXPECT_EQ(SensorWrites(mark, 0x3000), (Values{1, 0}));
  } else {
    // This is E_NOTIMPL, the answer for a row with an empty reset list.
    EXPECT_EQ(d.ResetSensor(), HRESULT(0x80004001));
    EXPECT_TRUE(Writes(mark, Space::kSonyI2c).empty());
  }
  EXPECT_EQ(Unknown(), 0u);
}

// A refused bulk request ends the start before the processor is set up.
TEST_P(Oc17Oc18DriverTest, AFailedBulkStartNeverSetsTheProcessorUp) {
  // The open comes before the fault is set, so the failure can only come from the start.
  CPairSensor& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_request = 0xDB;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  // 0xF200 is the first register of the processor set-up and 0xEE00 the last, so neither may
  // appear in the trace.
  EXPECT_TRUE(ValuesOf(0, 0xF200).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
  if (IsOc18()) {
    // The reset sends single register writes, not a bulk group, so a different request has to be
    // refused to make it fail.
    faults.stall_request = 0x26;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.ResetSensor()));
  }
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique.
// The record names fit that, while the model strings with their hyphens would not.
INSTANTIATE_TEST_SUITE_P(Records, Oc17Oc18DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
