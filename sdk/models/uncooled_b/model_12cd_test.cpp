// The uncooled 5280 x 3956 camera with the 8-bit-register sensor (CModel12CD): its
// arithmetic against the camera's numbers (exposure with line length 0, the one-line
// minimum, the frame growing past the count-back and its 32-bit saturation; the gain
// code with the gain floor; line lengths; readout tables; regions; the trailer's counter
// and time stamp), then the driver on both records' simulated cameras: open, start at
// every readout and depth with stamped frames of the programmed window, the window
// words, exposure, gain, speed, conversion gain, black level, fan, realtime,
// thermometer, depth, region, trigger mode with its dummy-frame start, the counted
// trigger and the long single frame above 5 s, stop.
#include "models/uncooled_b/model_12cd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/frame/raw_frame.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;
using Pair = std::pair<uint32_t, uint32_t>;

// A list of sensor-window rows and FPGA rows as (address, data): window rows 0x10PP =
// offset << 8 | data become the sensor address 0xPPoo.
std::vector<Pair> RowsOf(const HwList& l) {
  std::vector<Pair> out;
  for (const HwTriple& t : l.triples()) {
    if (t.reg >= 0x1000 && t.reg <= 0x10FF)
      out.emplace_back(uint32_t((t.reg - 0x1000) << 8 | t.value >> 8), t.value & 0xFF);
    else
      out.emplace_back(t.reg, t.value);
  }
  return out;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model12CDArithmetic, ExposureCountsBackFromTheReadoutsFrame) {
  const struct {
    uint32_t t, l, h;
    uint8_t resolution;
    uint32_t lines, frame, shutter;
  } kCases[] = {
      {1000, 1000, 3956, 0, 36, 3990, 3954},
      {1000, 1000, 1978, 2, 36, 3996, 3960},                   // 2 x height + 40 at resolution 2
      {1000, 1000, 440, 4, 36, 474, 438},
      {100, 1000, 3956, 0, 4, 3990, 3986},                     // the dummy frame's 100 us
      {0, 1000, 3956, 0, 1, 3990, 3989},                       // at least one line, not two
      {1000, 0, 3956, 0, 1, 3990, 3989},                       // line length 0 divides nothing
      {1000, 0, 1978, 2, 1, 3996, 3995},
      {110737, 1000, 3956, 0, 3987, 3990, 3},                  // the last count-back line
      {110764, 1000, 3956, 0, 3988, 3990, 2},                  // from c - 2 the frame grows
      {110792, 1000, 3956, 0, 3989, 3991, 2},
      {1000000000, 1000, 3956, 0, 36000000, 36000002, 2},      // 1000 s
      {0xFFFFFFFCu, 36, 3956, 0, 0xFFFFFFFCu, 0xFFFFFFFEu, 2},
      {0xFFFFFFFDu, 36, 3956, 0, 0xFFFFFFFDu, 0xFFFFFFFFu, 2}, // the frame length saturates
      {0xFFFFFFFFu, 1, 3956, 0, 1, 3990, 3989},                // past 32 bits counts as none
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "t " << c.t << " L " << c.l << " h " << c.h << " res " << int(c.resolution));
    const Exposure12CD e = ExposureOf12CD(c.t, c.l, c.h, c.resolution);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    EXPECT_EQ(RowsOf(e.list), (std::vector<Pair>{{0x0207, c.shutter & 0xFF},
                                                 {0x0208, (c.shutter >> 8) & 0x0F},
                                                 {0x4000, c.frame >> 16},
                                                 {0x5000, c.frame & 0xFFFF}}));
  }
}

// 4095 - 409500 / g into both copies; below 100 % (0 included) the floor's 100 %, so no
// division by 0 and no wrapped code.
TEST(Model12CDArithmetic, GainCodeIntoBothCopiesWithTheGainFloor) {
  const struct {
    uint16_t gain;
    uint32_t code;
  } kCases[] = {{100, 0}, {200, 2048}, {1000, 3686}, {2000, 3891}, {0, 0}, {50, 0}, {99, 0}, {65535, 4089}};
  for (const auto& c : kCases) {
    EXPECT_EQ(RowsOf(GainList12CD(c.gain)), (std::vector<Pair>{{0x0275, c.code & 0xFF},
                                                               {0x0276, (c.code >> 8) & 0x0F},
                                                               {0x0277, c.code & 0xFF},
                                                               {0x0278, (c.code >> 8) & 0x0F}}))
        << "gain " << c.gain;
  }
}

TEST(Model12CDArithmetic, LineLengthsBySpeedReadoutDepthAndUsb) {
  const struct {
    uint16_t level;
    uint8_t resolution;
    bool deep, usb3;
    uint32_t line;
  } kCases[] = {
      {0, 0, false, true, 1000},  {0, 1, false, true, 1000},   {0, 2, false, true, 752},
      {0, 3, false, true, 666},   {0, 4, false, true, 762},    {1, 0, false, true, 752},
      {1, 4, false, true, 542},   {2, 2, false, true, 564},    {2, 3, false, true, 442},
      {3, 0, false, true, 500},   {9, 4, false, true, 352},    {0, 0, true, true, 2000},
      {2, 4, true, true, 844},    {0, 0, false, false, 16000}, {0, 4, false, false, 1168},
      {1, 2, false, false, 5974}, {2, 3, false, false, 2212},  {3, 1, false, false, 5644},
      {5, 3, true, false, 3688},  {0, 7, false, true, 762},  // past the table: the 9 x 9 column
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(LineLength12CD(c.level, c.resolution, c.deep, c.usb3), c.line)
        << "level " << c.level << " res " << int(c.resolution) << " deep " << c.deep << " usb3 " << c.usb3;
  }
}

TEST(Model12CDArithmetic, ReadoutTablesHaveTheirRowsAndTellingValues) {
  const struct {
    uint8_t resolution;
    uint16_t mode;
    size_t rows;
    std::vector<Pair> head;
  } kCases[] = {
      {0, 0, 55, {{0x0201, 0x01}, {0x0234, 0xF9}, {0x023B, 0x10}, {0x023C, 0x03}, {0x0256, 0x00}}},
      {1, 0, 55, {{0x0201, 0x01}, {0x0234, 0xF9}, {0x023B, 0x10}, {0x023C, 0x03}, {0x0256, 0x00}}},
      {2, 2, 55, {{0x0201, 0x01}, {0x0234, 0xF9}, {0x023B, 0x10}, {0x023C, 0x03}, {0x0256, 0x00}}},
      {3, 3, 51, {{0x0201, 0x0B}, {0x0234, 0xF3}, {0x023C, 0x00}, {0x0256, 0x05}, {0x0257, 0x01}}},
      {4, 4, 51, {{0x0201, 0x0F}, {0x0234, 0xF3}, {0x023C, 0x00}, {0x0256, 0x05}, {0x0257, 0x01}}},
      {5, 0, 55, {{0x0201, 0x01}, {0x0234, 0xF9}, {0x023B, 0x10}, {0x023C, 0x03}, {0x0256, 0x00}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "resolution " << int(c.resolution));
    EXPECT_EQ(ReadoutMode12CD(c.resolution), c.mode);
    const std::vector<Pair> rows = RowsOf(ReadoutTable12CD(c.resolution));
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(std::vector<Pair>(rows.begin(), rows.begin() + 5), c.head);
    // The low conversion-gain rows close the table; nothing else touches a register the
    // driver writes (gain, shutter, window, black level, run mode).
    EXPECT_EQ(std::vector<Pair>(rows.end() - 6, rows.end()),
              (std::vector<Pair>{{0x0500, 0}, {0x0502, 0}, {0x050A, 0}, {0x050B, 0}, {0x050C, 0}, {0x050D, 0}}));
    EXPECT_EQ(rows[c.rows - 7], Pair(0x03DF, 0x01));
    if (c.rows == 55) {
      EXPECT_EQ(rows[c.rows - 8], Pair(0x03DE, 0x84));
    }
    for (const Pair& r : rows) {
      EXPECT_FALSE(r.first == 0x0200 || (r.first >= 0x0207 && r.first <= 0x0211) ||
                   (r.first >= 0x024A && r.first <= 0x024B) || (r.first >= 0x0275 && r.first <= 0x0278))
          << std::hex << r.first;
    }
  }
}

TEST(Model12CDArithmetic, TheTrailerCarriesCounterAndTimeStamp) {
  const TrailerForm* form = TrailerFor(kCModel12CD.frame.trailer, 0x0300);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->length, 68u);
  std::vector<uint8_t> read(100 + 68, 0);
  const size_t end = read.size();
  read[end - 20] = 0x34, read[end - 19] = 0x12;              // counter 0x1234
  read[end - 12] = 1099 & 0xFF, read[end - 11] = 1099 >> 8;  // 1099 ticks: 10, truncated
  PlbFrameInfo info{};
  ASSERT_TRUE(DecodeTrailer(*form, read, 100, 0, info));
  EXPECT_EQ(info.seq, 0x1234u);
  EXPECT_EQ(info.timestamp, 10u);
  EXPECT_EQ(info.flag & 3u, 3u);
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M12CD", 746, "SIM-M12CD", true},
    {"M12CD_USB2", 747, "SIM-M12CD-USB2", false},
};

constexpr uint8_t kDeepFormat = 2;
constexpr RoiRect kRegion{1024, 512, 1664, 992};

class Model12CDDriverTest : public cooled_a::testing::SensorWindowSimTest<CModel12CD, Row12CD>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CModel12CD& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel12CD); }
  CModel12CD& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CModel12CD& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  CModel12CD& StartTriggered(uint8_t resolution, uint32_t time_us) {
    CModel12CD& d = Started(resolution, 0, 1);
    EXPECT_EQ(d.SetExpoTime(time_us), S_OK);
    EXPECT_EQ(d.PlbGetExpoTime(), time_us);
    return d;
  }
  bool Usb3() const { return GetParam().usb3; }
  uint32_t NoUnknown() const { return uint32_t(cam->trace().CountSince(0, OpKind::kUnknown)); }
};

TEST_P(Model12CDDriverTest, OpensOnItsChipIdAndReadsTheVersionAtEachQuery) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_STREQ(r.family, "M12CD");
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, Usb3());
  CModel12CD& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // no version word at open
  EXPECT_EQ(d.line_length(), 1000u);
  EXPECT_EQ(d.frame_height(), 3956u);
  uint16_t version = 0;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_GE(Reads(mark, 0xFEFF), 1u);
  EXPECT_EQ(version, 0x0300);
  EXPECT_EQ(NoUnknown(), 0u);
  // A wrong chip id (the cooled board's neighbour too) times out with 0x8007001F and
  // writes nothing.
  for (const uint16_t wrong : {uint16_t(0x1259), uint16_t(0x269A)}) {
    EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel12CD, wrong, 0xFFFF), HRESULT(0x8007001F));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
  }
}

TEST_P(Model12CDDriverTest, StartsAtEveryReadoutAndDepthAndStreamsItsWindow) {
  for (uint8_t index = 0; index < 5; ++index) {
    for (const uint8_t format : {uint8_t(0), kDeepFormat}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      CModel12CD& d = Started(index, format);
      const ResolutionEntry& res = Models().at(GetParam().record)->restab[index];
      uint32_t w = res.width, h = res.height;
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{ReadoutMode12CD(index)});
      EXPECT_EQ(SensorValues(0, 0x0201), Values{index == 3 ? 0x0Bu : index == 4 ? 0x0Fu : 0x01u});
      EXPECT_EQ(Sensor(0x0256), index >= 3 ? 0x05u : 0x00u);
      EXPECT_EQ(Sensor(0x02EC), 0x95u);  // the 21 rows
      EXPECT_EQ(Sensor(0x0458), 0x12u);  // the 9 rows
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(ValuesOf(0, 0x0600), Values{d.PlbGetCG() != 0 ? 1u : 0u});
      // The conversion-gain rows after the table only on the three large readouts.
      EXPECT_EQ(SensorValues(0, 0x03DE).size(), index <= 2 ? 2u : 1u);
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(d.frame_height(), h);
      EXPECT_EQ(d.line_length(), LineLength12CD(d.m_speed, index, deep, Usb3()));
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(ValuesOf(0, 0x0800), Values{0});
      EXPECT_EQ(Sensor(0x0200), 0x04u);                 // the sensor streaming
      EXPECT_EQ(ValuesOf(0, 0xEE00), (Values{1, 1}));    // end of the start-up and of the start
      EXPECT_EQ(ValuesOf(0, 0x0A00).back(), 0xFFFFu);
      EXPECT_EQ(ValuesOf(0, 0xE800).size() % 2, 0u);     // every hold released
      EXPECT_TRUE(ValuesOf(0, 0x0C00).empty());          // the start sets no fan
      if (index <= 1) {
        d.WriteRoiRegisters(d.AlignRoi(kRegion));
        w = uint32_t(kRegion.right - kRegion.left);
        h = uint32_t(kRegion.bottom - kRegion.top);
      }
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, w, h, deep ? 2 : 1, buffer_);
      cooled_a::testing::ExpectFramesInSequence(frames, double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 36.0);
      EXPECT_EQ(frames[0].info.flag & 3u, 3u);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x0A00, 0}, {0x0C00, 0}}));
      EXPECT_EQ(SensorValues(mark, 0x0200), Values{0x01});  // standby
      EXPECT_EQ(NoUnknown(), 0u);
      Unplug();
    }
  }
}

// The full window of resolution 0 at 8 bits: the sensor's vertical start and line
// count, the output window and the 512-byte line packing inside the hold.
TEST_P(Model12CDDriverTest, TheWindowWordsOfTheFullReadout) {
  CModel12CD& d = Started();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetWindow(5280, 3956, 0, 0), S_OK);
  EXPECT_EQ(Sensor(0x020E, mark), 0x33u);
  EXPECT_EQ(Sensor(0x020F, mark), 0x00u);
  EXPECT_EQ(Sensor(0x0210, mark), 0x74u);
  EXPECT_EQ(Sensor(0x0211, mark), 0x0Fu);
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{1320});
  EXPECT_EQ(ValuesOf(mark, 0xA400), Values{3956});
  EXPECT_EQ(ValuesOf(mark, 0xA600), Values{18});
  EXPECT_EQ(ValuesOf(mark, 0xA800), Values{23});
  EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{0x140A});
  EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{11u * 3956u});
  EXPECT_EQ(ValuesOf(mark, 0x5E00), Values{0});
  // The window's hold, then that of the restarted stream.
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0, 1, 0}));
  // In video mode the stream runs again, then the speed and the exposure follow.
  EXPECT_EQ(ValuesOf(mark, 0x0A00).back(), 0xFFFFu);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{d.line_length()});
  // Deep: 256-pixel blocks; the 2 x 2 readout counts its lines twice and from 2y + 51.
  d.StopCamera();
  d.m_pixel_format = kDeepFormat;
  ASSERT_EQ(d.StartCamera(2), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetWindow(2640, 1978, 8, 10), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{(((2640u >> 2) & 0x3F) << 8) + (2640u >> 8)});
  EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{((2640u >> 8) + 1) * 1978u});
  EXPECT_EQ(Sensor(0x020E, mark), (2u * 10 + 51) & 0xFF);
  EXPECT_EQ(Sensor(0x0210, mark), (2u * 1978) & 0xFF);
  EXPECT_EQ(Sensor(0x0211, mark), (2u * 1978) >> 8);
  EXPECT_EQ(ValuesOf(mark, 0xA600), Values{(8u + 36) / 4});
  EXPECT_EQ(ValuesOf(mark, 0xA800), Values{11});
  EXPECT_EQ(NoUnknown(), 0u);
}

TEST_P(Model12CDDriverTest, ExposureGainSpeedAndTheCameraControls) {
  CModel12CD& d = Started();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  const uint32_t l = Usb3() ? 1000u : 16000u;
  EXPECT_EQ(d.line_length(), l);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const Exposure12CD e = ExposureOf12CD(1000, l, 3956, 0);
  EXPECT_EQ(Sensor(0x0207, mark), e.shutter & 0xFF);
  EXPECT_EQ(Sensor(0x0208, mark), (e.shutter >> 8) & 0x0F);
  EXPECT_EQ(ValuesOf(mark, 0x4000), Values{e.frame >> 16});
  EXPECT_EQ(ValuesOf(mark, 0x5000), Values{e.frame & 0xFFFF});
  // 1000 s: the frame grows past 16 bits.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000000000), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x4000), Values{ExposureOf12CD(1000000000, l, 3956, 0).frame >> 16});
  EXPECT_EQ(Sensor(0x0207, mark), 2u);
  for (const uint16_t gain : {uint16_t(200), uint16_t(1000), uint16_t(0)}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
    const uint32_t code = gain == 200 ? 2048 : gain == 1000 ? 3686 : 0;
    EXPECT_EQ(SensorValues(mark, 0x0275), Values{code & 0xFF}) << gain;
    EXPECT_EQ(SensorValues(mark, 0x0276), Values{code >> 8}) << gain;
    EXPECT_EQ(SensorValues(mark, 0x0278), Values{code >> 8}) << gain;
  }
  for (const uint16_t level : {uint16_t(1), uint16_t(2), uint16_t(3), uint16_t(7)}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength12CD(level, 0, false, Usb3())}) << level;
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(5), S_OK);
  EXPECT_EQ(Sensor(0x024A, mark), 0x58u);  // 5 x 16 + 8
  EXPECT_EQ(Sensor(0x024B, mark), 0x00u);
  ASSERT_EQ(d.SetBlackLevel(100), S_OK);
  EXPECT_EQ(Sensor(0x024A), (100u * 16 + 8) & 0xFF);
  EXPECT_EQ(Sensor(0x024B), ((100u * 16 + 8) >> 8) & 7);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(1), S_OK);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), (Values{1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEA00), (Values{1, 0}));
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NE(tenths, 1234);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(NoUnknown(), 0u);
}

TEST_P(Model12CDDriverTest, ConversionGainRowsOnlyOnTheLargeReadouts) {
  CModel12CD& d = Started(3);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x0600, 1}}));
  d.StopCamera();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0600), Values{1});
  EXPECT_EQ(Sensor(0x03DE, mark), 0xDAu);
  EXPECT_EQ(Sensor(0x0502, mark), 0xADu);
  EXPECT_EQ(Sensor(0x050D, mark), 0x11u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(Sensor(0x03DE, mark), 0x84u);
  EXPECT_EQ(Sensor(0x03DF, mark), 0x01u);
  EXPECT_EQ(Sensor(0x050D, mark), 0x00u);
  // A refused row is no failure of the switch.
  camsim::Faults faults;
  faults.stall_after = 1;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_EQ(d.SetConversionGain(1), S_OK);
  cam->SetFaults({});
}

TEST_P(Model12CDDriverTest, DepthSwitchAndRegionWithFrames) {
  CModel12CD& d = Started();
  size_t mark = cam->trace().Mark();
  d.m_pixel_format = kDeepFormat;
  d.SetHighBitDepth(true);
  // Stopped, the depth, the window again (its packing for two-byte samples), running.
  EXPECT_EQ(ValuesOf(mark, 0x0A00).front(), 0u);
  EXPECT_EQ(ValuesOf(mark, 0x0A00).back(), 0xFFFFu);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{(((5280u >> 2) & 0x3F) << 8) + (5280u >> 8)});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength12CD(d.m_speed, 0, true, Usb3())});
  // The region: rows even, columns on 8, at least 32 x 32 toward the larger side.
  const struct {
    RoiRect in, out;
  } kRegions[] = {
      {{1001, 501, 1661, 991}, {1000, 500, 1664, 992}},
      {{0, 0, 0, 0}, {0, 0, 5280, 3956}},
      {{5270, 3950, 5280, 3956}, {5248, 3924, 5280, 3956}},
      {{10, 11, 20, 13}, {8, 10, 40, 42}},
  };
  for (const auto& c : kRegions) {
    const RoiRect r = d.AlignRoi(c.in);
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int32_t>{c.out.left, c.out.top, c.out.right, c.out.bottom}))
        << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
  }
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({1001, 501, 1661, 991}));
  EXPECT_EQ(Reg(0xA200), 664u / 4);
  EXPECT_EQ(Reg(0xA400), 492u);
  EXPECT_EQ(Reg(0xA600), (1000u + 72) / 4);
  EXPECT_EQ(Sensor(0x020E, mark), (500u + 51) & 0xFF);
  EXPECT_EQ(d.frame_height(), 492u);
  // The exposure counts back from the window's height.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x5000), Values{ExposureOf12CD(1000, d.line_length(), 492, 0).frame});
  EXPECT_EQ(ReadFrames(d, 2, 664, 492, 2, buffer_).size(), 2u);
  // All zero: the readout's full size; at 9 x 9 its own.
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 1320u);
  EXPECT_EQ(Reg(0xA400), 3956u);
  d.StopCamera();
  ASSERT_EQ(d.StartCamera(4), S_OK);
  const RoiRect small = d.AlignRoi({0, 0, 0, 0});
  EXPECT_EQ((std::vector<int32_t>{small.right, small.bottom}), (std::vector<int32_t>{584, 440}));
  EXPECT_EQ(NoUnknown(), 0u);
}

// A start in trigger mode sends one dummy frame of 100 us, gives the caller's exposure
// back and flushes the frame memory.
TEST_P(Model12CDDriverTest, TriggerModeStartsWithADummyFrame) {
  CModel12CD& d = Started();
  size_t mark = cam->trace().Mark();
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));  // TriggerFrames(0): stop, then the count
  EXPECT_EQ(StreamResets(mark), 2u);
  d.StopCamera();
  stream_.reset();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);  // L 1000 on USB 3, 16000 on USB 2
  ASSERT_EQ(d.SetExpoTime(20000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  const auto ops = cam->trace().Since(mark, OpKind::kRegisterWrite);
  const Exposure12CD dummy = ExposureOf12CD(100, d.line_length(), 3956, 0);
  EXPECT_EQ(dummy.lines, Usb3() ? 4u : 1u);
  ASSERT_GE(ops.size(), 7u);
  EXPECT_EQ(ops[3].address, 0x5000u);
  EXPECT_EQ(ops[3].value, dummy.frame & 0xFFFF);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x5000).back(), ExposureOf12CD(20000, d.line_length(), 3956, 0).frame & 0xFFFF);
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0}));
  EXPECT_EQ(ops.back().address, 0xEE00u);
  EXPECT_EQ(d.FrameRead().wait_ms, kWaitForever);  // a triggered frame has no time limit
  // Counted triggers: 0x0A00 = 0 first, then the count; a single frame pulses 0xB800.
  for (const uint16_t count : {uint16_t(3), uint16_t(1), uint16_t(0)}) {
    SCOPED_TRACE(count);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(count), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, count}));
    EXPECT_EQ(ValuesOf(mark, 0xB600), Values{0});
    EXPECT_EQ(Sensor(0x0202, mark), 0xA1u);
    EXPECT_EQ(ValuesOf(mark, 0xB800), (count == 1 ? Values{1, 0} : Values{}));
    EXPECT_FALSE(d.long_exposure());
  }
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  const std::vector<PlbFrame> frames = ReadFrames(d, 3, 5280, 3956, 1, buffer_);
  EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
  mark = cam->trace().Mark();
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(d.FrameRead().wait_ms, d.m_expo_max / 1000 + 3000);
  EXPECT_EQ(NoUnknown(), 0u);
}

// Exactly 5 s is an ordinary single frame; one microsecond more runs the long sequence,
// which leaves the flag set; the next trigger clears it with the 0xB800 pulse.
TEST_P(Model12CDDriverTest, TheLongSingleFrameStartsAbove5Seconds) {
  struct Case {
    uint32_t time_us;
    Values counts;
    uint32_t sensor_0202;
    bool long_flag;
  };
  for (const Case& c : {Case{5000000, {0, 1}, 0xA1, false}, Case{5000001, {0, 1, 0, 1}, 0xA5, true}}) {
    SCOPED_TRACE(c.time_us);
    CModel12CD& d = StartTriggered(2, c.time_us);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0A00), c.counts);
    EXPECT_EQ(Sensor(0x0202, mark), c.sensor_0202);
    EXPECT_EQ(d.long_exposure(), c.long_flag);
    if (c.long_flag) {
      EXPECT_EQ(Sensor(0x0200, mark), 0x06u);
      EXPECT_EQ(ValuesOf(mark, 0xE600), (Values{0, 1}));
      EXPECT_EQ(ValuesOf(mark, 0xB600), (Values{1, 1}));
      const auto ops = cam->trace().Since(mark, OpKind::kRegisterWrite);
      EXPECT_EQ(ops.back().address, 0xB600u);
      const std::vector<PlbFrame> frames = ReadFrames(d, 1, 2640, 1978, 1, buffer_);
      EXPECT_EQ(frames[0].info.flag & 3u, 3u);
      mark = cam->trace().Mark();
      ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
      EXPECT_EQ(ValuesOf(mark, 0xB800), (Values{1, 0}));
      EXPECT_FALSE(d.long_exposure());
    }
    EXPECT_EQ(NoUnknown(), 0u);
    Unplug();
  }
}

// A refused write of the start-up's first rows fails the start before the readout.
TEST_P(Model12CDDriverTest, ARefusedStartUpRowFailsTheStart) {
  CModel12CD& d = OpenRecord();
  for (const uint32_t after : {0u, 20u, 25u}) {
    SCOPED_TRACE(::testing::Message() << "stall after " << after);
    camsim::Faults faults;
    faults.stall_after = after;  // the 21 rows, then the 9
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    cam->SetFaults({});
    EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
    EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  }
}

// A refused write ends a counted trigger with its failure, the count never sent; a
// refused dummy frame ends the triggered start before the frame memory is flushed.
TEST_P(Model12CDDriverTest, ARefusedWriteEndsTheTriggerAndTheTriggeredStart) {
  CModel12CD& d = StartTriggered(0, 10000);
  const struct {
    uint32_t after;
    const char* what;
  } kCases[] = {{0, "0xB600"}, {3, "0x0A00 = 0"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    camsim::Faults faults;
    faults.stall_after = c.after;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(3)));
    cam->SetFaults({});
    EXPECT_TRUE(ValuesOf(mark, 0xE800).empty());
    for (const uint32_t v : ValuesOf(mark, 0x0A00)) EXPECT_NE(v, 3u);
  }
  camsim::Faults faults;
  faults.stall_after = 4;  // the exposure's four rows, then the dummy frame's first count
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xE800).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model12CDDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
