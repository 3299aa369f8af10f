// The CcdB driver on the simulated cameras of its rows: one full scenario per start-up
// form (open, start and a frame at every resolution the record offers, speed, exposure,
// gain, a trigger of three frames, bit depth, black level, temperature, stop), and what
// only the joined driver shows: an identification that never answers, the variant chips,
// trigger mode 1 at the start, the default exposure and settle, the line length on USB 3
// and USB 2 records, CcdB03's cooler, AD offset and trailer, CcdB13's PWM lines and a
// reading below absolute zero.
#include "models/ccd/ccd_b_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/sensor_personality.h"
#include "models/ccd/ccd_b_driver_test_support.h"
#include "win/clock.h"

namespace ostrel::models::ccd {
namespace {

using camsim::OpKind;

constexpr uint8_t kRaw8 = 0;

// A deep format the record offers besides RAW8; 0 when none.
template <class D>
uint8_t DeepFormatOf(const D& d) {
  for (uint8_t f = 1; f < 19; ++f) {
    if (d.IsSupported(f) && f != 12) return f;
  }
  return 0;
}

// Reads one frame of w x h in the current format; the read must ask for exactly the bytes
// the camera sends.
template <class D>
void ExpectOneFrame(D& d, camsim::FrameStream& stream, uint32_t w, uint32_t h, size_t trailer) {
  const size_t sample = d.PlbIsHighDepth() ? 2 : 1;
  ASSERT_EQ(stream.FrameBytes(), size_t(w) * h * sample + trailer);
  std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
  PlbFrame f;
  f.pixel_format = d.m_pixel_format;
  f.data = buffer.data();
  ASSERT_EQ(d.ReadFrame(f, w, h, nullptr), 1);
  EXPECT_EQ(stream.FramesSent(), 1u);
}

struct FrameSize {
  uint32_t width;
  uint32_t height;
};

// One row of each start-up form, with its constants at speed 0 on its USB 3 record.
struct FormScenario {
  const char* label;
  uint32_t line_speed0;   // base line length + the USB 3 padding of speed 0
  uint32_t frame_length;  // lines per frame at index 0
  uint32_t shutter_10ms;  // register 0x0075 after an exposure of 10 ms at that line length
  uint32_t gain_register;
  uint32_t gain_100;      // the gain code of 100 %
  bool black_level;
  bool thermometer;
  CcdBWrites stop;        // the stop's 32-bit writes
  std::vector<FrameSize> frames;  // the frame of each resolution index
};

const CcdBWrites kPlainStop = {{0x1500, 0}, {0x1500, 0}};

const FormScenario kForms[] = {
    {"CcdB01", 3184 + 800, 2261, (2261 - 135) << 14, 0x0105, 89, true, true, kPlainStop,
     {{2748, 2200}, {2748, 1092}}},
    {"CcdB15", 2366 + 1020, 1521, (1521 - 159) << 14, 0x0105, 89, false, true, kPlainStop,
     {{1938, 1460}, {1610, 1212}, {1930, 1092}}},
    {"CcdB12", 1790 + 900, 1055, (1055 - 112) << 14, 0x0105, 51, false, true, kPlainStop, {{1360, 1024}}},
    {"CcdB08", 1830 + 2070, 1200, (1200 - 138) << 14, 0x0105, 30, false, false,
     {{0x0000, 3}, {0x1500, 0}, {0x1500, 0}}, {{1376, 1040}}},
    // Forms five and six bin 2 x 2 at index 1 (0x2800 = 1) in the full window.
    {"CcdB04", 1829 + 2070, 1181, (1181 - 142) << 14, 0x0005, 30, false, true, kPlainStop,
     {{1376, 1040}, {688, 520}}},
    {"CcdB10", 3872 + 800, 3139, (3139 - 115) << 14, 0x0105, 97, false, false, kPlainStop,
     {{3388, 2712}, {1694, 1356}}},
};

class CcdBFormTest : public CcdBDriverTest, public ::testing::WithParamInterface<FormScenario> {};

TEST_P(CcdBFormTest, OpensStartsStreamsAndTakesEverySetting) {
  const FormScenario& s = GetParam();
  CcdBDriver<IoMixin::kNone>& d = OpenCcdB(s.label);
  ASSERT_TRUE(d.state().usb3);
  const ModelRecord& record = *d.Cam::m_model;
  ASSERT_EQ(record.info.preview, s.frames.size());
  for (uint8_t index = 0; index < record.info.preview; ++index) {
    SCOPED_TRACE("resolution " + std::to_string(index));
    const FrameSize want = s.frames[index];
    EXPECT_EQ(record.restab[index].width, want.width);
    EXPECT_EQ(record.restab[index].height, want.height);
    camsim::FrameStream& stream = StrictStream(want.width, want.height, d.PlbIsHighDepth(), 0x2800);
    ASSERT_EQ(d.StartCamera(index), S_OK);
    EXPECT_EQ(Reg32(0x1500), 0xFFFFu) << "running in video mode";
    ExpectOneFrame(d, stream, want.width, want.height, 4);
    ASSERT_EQ(d.StopCamera(), S_OK);
  }

  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.state().frame_length, s.frame_length);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(d.state().line, s.line_speed0);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Reg32(0x0075), s.shutter_10ms);
  EXPECT_EQ(Reg32(0x4000), s.frame_length);
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(Reg32(s.gain_register), s.gain_100);

  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes32(mark), (CcdBWrites{{0x1500, 0}, {0x1500, 3}}));

  // Bit depth both ways: the depth switch, and the speed's line list again.
  const uint8_t deep = DeepFormatOf(d);
  ASSERT_NE(deep, 0) << "the record offers a deep format";
  for (const uint8_t format : {kRaw8, deep, kRaw8}) {
    mark = cam->trace().Mark();
    d.PutPixelFormat(format, true);
    EXPECT_EQ(d.m_pixel_format, format);
    EXPECT_EQ(Reg32(0x5000), format == kRaw8 ? 0u : 1u);
    EXPECT_FALSE(ValuesOf(Writes32(mark), 0x0562).empty()) << "the line list follows the depth";
  }

  // Black level in 8-bit units: level 10 is 640 at the sensor.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBlackLevel(10), s.black_level ? S_OK : E_NOTIMPL);
  EXPECT_EQ(Writes32(mark), s.black_level ? (CcdBWrites{{0x0106, 640}}) : CcdBWrites{});

  int16_t tenths = 0;
  EXPECT_EQ(d.GetTemperature(&tenths), s.thermometer ? S_OK : E_NOTIMPL);
  if (s.thermometer) {
    EXPECT_EQ(tenths, 250) << "the simulated sensor's 25.0 C";
  }

  // The stop holds the frames 10 ms after it was asked (CcdB08: after its reset write).
  mark = cam->trace().Mark();
  const uint64_t asked = win::SteadyNs() / 1'000'000;
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Writes32(mark), s.stop);
  const std::vector<uint64_t> at = WriteTimesMs(mark);
  ASSERT_EQ(at.size(), s.stop.size());
  EXPECT_GE(at[s.stop.size() - 2] - asked, 10u);
  EXPECT_EQ(Reg32(0x1500), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Forms, CcdBFormTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormScenario>& info) { return info.param.label; });

// CcdB03's own protocol through the same steps: its four windows with frames and the
// 68-byte trailer, exposure in units of 4 us, gain by its FPGA generation, the speed
// switch, a burst of three, depth, temperature and the stop.
TEST_F(CcdBDriverTest, CcdB03OpensStartsStreamsAndTakesEverySetting) {
  CcdBDriver<IoMixin::kIoUsb>& d = OpenCcdB<IoMixin::kIoUsb>("CcdB03");
  EXPECT_EQ(d.b03().fpga_version, 0x0210);
  const ModelRecord& record = *d.Cam::m_model;
  const FrameSize frames[] = {{2688, 2200}, {1344, 1100}, {896, 732}, {672, 550}};
  ASSERT_EQ(record.info.preview, std::size(frames));
  for (uint8_t index = 0; index < record.info.preview; ++index) {
    SCOPED_TRACE("resolution " + std::to_string(index));
    const FrameSize want = frames[index];
    EXPECT_EQ(record.restab[index].width, want.width);
    EXPECT_EQ(record.restab[index].height, want.height);
    camsim::FrameStream& stream = StrictStream(want.width, want.height, d.PlbIsHighDepth());
    ASSERT_EQ(d.StartCamera(index), S_OK);
    EXPECT_EQ(Reg16(0x0100), 0xFFFFu);
    const size_t sample = d.PlbIsHighDepth() ? 2 : 1;
    std::vector<uint8_t> buffer(size_t(want.width) * want.height * sample + 68, 0);
    ASSERT_EQ(stream.FrameBytes(), buffer.size());
    PlbFrame f;
    f.pixel_format = d.m_pixel_format;
    f.data = buffer.data();
    ASSERT_EQ(d.ReadFrame(f, want.width, want.height, nullptr), 1);
    EXPECT_EQ(f.info.flag & 3u, 3u) << "sequence and time stamp from the trailer";
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Reg16(0x0100), 0u);
  }

  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(400000), S_OK);
  EXPECT_EQ(Writes16(mark), (CcdBWrites{{0xEC05, 1}, {0xEC06, 0x86A0}, {0xEC25, 0x1000}}));
  ASSERT_EQ(d.SetExpoGainInternal(600), S_OK);
  EXPECT_EQ(Reg16(0xEC80), 63u);
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  EXPECT_EQ(Reg16(0x0700), 0u);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(Reg16(0x0700), 1u);
  EXPECT_EQ(d.b03().ddr_frames, d.PlbIsHighDepth() ? 42 : 85);

  // A burst of three from the software source (the handle's open stores it from its
  // configuration, default 5) pulses the trigger line once; from another source the
  // burst count alone goes out.
  CIoUsb& io = d;
  ASSERT_EQ(io.SetTriggerSourceStored(5), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes16(mark), (CcdBWrites{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  ASSERT_EQ(io.SetTriggerSourceStored(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes16(mark), (CcdBWrites{{0xEC03, 3}}));

  const uint8_t deep = DeepFormatOf(d);
  ASSERT_NE(deep, 0);
  for (const uint8_t format : {kRaw8, deep}) {
    d.PutPixelFormat(format, true);
    EXPECT_EQ(Reg16(0x0200), format == kRaw8 ? 0u : 1u);
    EXPECT_EQ(Reg16(0xB200), 0u) << "the frame memory released";
    EXPECT_EQ(d.b03().ddr_frames, format == kRaw8 ? 85 : 42);
  }
  int16_t tenths = 0;
  EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Writes16(mark), (CcdBWrites{{0x0100, 0}}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// An identification register that never answers: the start polls for 3 s, answers
// 0x8007001F and writes nothing after the identification value; the next start on a
// camera that answers again succeeds.
TEST_F(CcdBDriverTest, AnIdentificationThatNeverAnswersEndsTheStart) {
  struct Case {
    const char* label;
    CcdBWrites identification;
  } cases[] = {{"CcdB01", {{0xFFFB, 0x694}}}, {"CcdB04", {{0xFFF9, 0x825}}}, {"CcdB10", {{0xFFFD, 0x814}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CcdBDriver<IoMixin::kNone>& d = OpenCcdB(c.label);
    cam->SetFaults({.stall_request = 0x0C});  // every 32-bit read stalls
    const size_t mark = cam->trace().Mark();
    const uint64_t began = win::SteadyNs() / 1'000'000;
    EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
    EXPECT_GE(win::SteadyNs() / 1'000'000 - began, 3000u);
    EXPECT_EQ(Writes32(mark), c.identification);
    cam->SetFaults({});
    EXPECT_EQ(d.StartCamera(0), S_OK);
  }
}

// The chips that answer either of two words: CcdB12's variant writes the other timing
// table and keeps its variant, CcdB23 chooses its clock by the answer, CcdB22 not.
TEST_F(CcdBDriverTest, TheChipsAnswerDecidesTheTablesItTakes) {
  const auto timing_of = [&](size_t mark) {
    CcdBWrites out;
    bool in_timing = true;
    for (const auto& w : Writes32(mark)) {
      if (w.first == 0x1000) in_timing = false;  // the window table follows the timing table
      if (in_timing) out.push_back(w);
    }
    return out;
  };
  {
    CcdBDriver<IoMixin::kNone>& d = OpenCcdB("CcdB12");
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.state().chip_variant, 1);
    const CcdBWrites variant1 = timing_of(mark);
    CcdBDriver<IoMixin::kNone>& d0 = OpenCcdB("CcdB12", "-ID0285");
    mark = cam->trace().Mark();
    ASSERT_EQ(d0.StartCamera(0), S_OK);
    EXPECT_EQ(d0.state().chip_variant, 0);
    const CcdBWrites variant0 = timing_of(mark);
    // Both begin with the identification and the set-up (0x0000 = 0x14, the depth).
    ASSERT_EQ(variant1.size(), 3u + 19u);
    ASSERT_EQ(variant0.size(), 3u + 55u);
    const CcdBWrites table1(variant1.end() - 19, variant1.end());
    const CcdBWrites table0(variant0.end() - 55, variant0.end());
    EXPECT_EQ(table1[0], std::make_pair(0x04E2u, 0x5000Fu));
    EXPECT_EQ(table1[2], std::make_pair(0x04E3u, 0x33C010u));
    EXPECT_EQ(table0[0], std::make_pair(0x001Cu, 0xFF8000u));
    EXPECT_EQ(table0[1], std::make_pair(0x0138u, 0xA2A03u));
    EXPECT_EQ(table0[2], std::make_pair(0x04C0u, 3u));
    EXPECT_EQ(table0.back().first, 0x056Fu);
    EXPECT_EQ(table1.back().first, 0x056Fu);
  }
  struct Case {
    const char* label;
    const char* suffix;
    uint32_t clock;
  } cases[] = {{"CcdB23", "", 0xA2504}, {"CcdB23", "-ID0695", 0xA2F07}, {"CcdB22", "", 0xA2F07},
               {"CcdB22", "-ID0695", 0xA2F07}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + c.suffix);
    CcdBDriver<IoMixin::kNone>& d = OpenCcdB(c.label, c.suffix);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(ValuesOf(Writes32(mark), 0x0138), std::vector<uint32_t>{c.clock});
  }
}

// The start in a trigger mode holds the frames (0x1500 = 0) after the settle; video mode
// runs them. CcdB10 without a settle writes nothing to 0x1500 in a trigger mode.
TEST_F(CcdBDriverTest, AStartInTriggerModeHoldsTheFrames) {
  for (const char* label : {"CcdB01", "CcdB10"}) {
    for (const uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
      SCOPED_TRACE(std::string(label) + " mode " + std::to_string(mode));
      CcdBDriver<IoMixin::kNone>& d = OpenCcdB(label);
      d.m_trigger_mode = mode;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(0), S_OK);
      EXPECT_EQ(Reg32(0x1500), mode == 0 ? 0xFFFFu : 0u);
      const bool settles = std::string(label) != "CcdB10";
      const std::vector<uint32_t> want = settles ? (mode == 0 ? std::vector<uint32_t>{0, 0xFFFF, 0, 0, 0, 0xFFFF}
                                                              : std::vector<uint32_t>{0, 0xFFFF, 0, 0})
                                                 : (mode == 0 ? std::vector<uint32_t>{0, 0xFFFF} : std::vector<uint32_t>{});
      EXPECT_EQ(ValuesOf(Writes32(mark), 0x1500), want);
    }
  }
}

// The default exposure of 10 ms follows the speed's exposure push and the settle pause
// holds the frames running for the row's time; CcdB10 and CcdB11 have neither. On
// CcdB01 at speed 1 (line 3184) 10 ms are 169 lines.
TEST_F(CcdBDriverTest, TheDefaultExposureAndTheSettleByRow) {
  struct Case {
    const char* label;
    uint32_t settle_ms;  // 0: none
    uint32_t shutter;    // the default's 0x0075; 0: not checked
  } cases[] = {{"CcdB01", 800, (2261 - 169) << 14}, {"CcdB04", 300, 0}, {"CcdB05", 600, 0}, {"CcdB10", 0, 0},
               {"CcdB11", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CcdBDriver<IoMixin::kNone>& d = OpenCcdB(c.label);
    d.m_speed = 1;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const CcdBWrites w = Writes32(mark);
    const std::vector<uint32_t> shutters = ValuesOf(w, 0x0075);
    ASSERT_EQ(shutters.size(), c.settle_ms != 0 ? 2u : 1u) << "the push, then the default";
    if (c.shutter != 0) {
      EXPECT_EQ(shutters.back(), c.shutter);
    }
    const std::vector<uint64_t> at = WriteTimesMs(mark);
    ASSERT_EQ(at.size(), w.size());
    // The settle: 0x1500 = 0xFFFF, the row's pause, then 0x1500 = 0.
    std::vector<size_t> gates;
    for (size_t i = 0; i < w.size(); ++i) {
      if (w[i].first == 0x1500) gates.push_back(i);
    }
    if (c.settle_ms == 0) {
      ASSERT_EQ(gates.size(), 2u);
      EXPECT_EQ(at[gates[1]] - at[gates[0]], 0u);
      continue;
    }
    ASSERT_EQ(gates.size(), 6u);
    EXPECT_GE(at[gates[2]] - at[gates[1]], c.settle_ms);
    EXPECT_LT(at[gates[2]] - at[gates[1]], c.settle_ms + 20u);
  }
}

// The start's speed leaves the line length at the base plus the padding of the speed
// level, by the record's USB 3 flag and the depth, and writes it to the camera.
TEST_F(CcdBDriverTest, TheLineLengthAfterTheStartIsBasePlusPadding) {
  struct Case {
    const char* label;
    const char* suffix;
    uint16_t speed;
    bool deep;
    uint32_t line;
  } cases[] = {
      {"CcdB01", "", 1, false, 3184 + 0},       {"CcdB01", "-USB2", 1, false, 3184 + 900},
      {"CcdB01", "-USB2", 1, true, 3184 + 4000}, {"CcdB01", "-USB2", 0, false, 3184 + 1400},
      {"CcdB22", "", 1, false, 3184 + 800},     {"CcdB22", "", 0, true, 3184 + 30},
      {"CcdB15", "-USB2", 2, false, 2366 + 1020}, {"CcdB16", "-USB2", 2, false, 2366 + 0},
      {"CcdB13", "-USB2", 1, true, 1830 + 3000}, {"CcdB04", "-USB2", 2, true, 1829 + 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + c.suffix + " speed " + std::to_string(c.speed) + (c.deep ? " deep" : ""));
    CcdBDriver<IoMixin::kNone>& d = OpenCcdB(c.label, c.suffix);
    EXPECT_EQ(d.state().usb3, std::string(c.suffix).empty());
    d.PutPixelFormat(c.deep ? DeepFormatOf(d) : kRaw8, false);
    ASSERT_EQ(d.PlbIsHighDepth(), c.deep);
    d.m_speed = c.speed;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.state().line, c.line);
    EXPECT_EQ(Reg32(0x2000), c.line) << "the line list's length";
  }
}

// CcdB03's cooler on the virtual clock: switched on it cools towards -10.0 C, its
// voltage reads without priming; a failing switch-on write is answered and leaves the
// cooler unmarked.
TEST_F(CcdBDriverTest, CcdB03CoolsOnTheVirtualClock) {
  CcdBDriver<IoMixin::kIoUsb>& d = OpenCcdB<IoMixin::kIoUsb>("CcdB03");
  camsim::SensorPersonality* sensor = sim.Personality(*cam);
  ASSERT_NE(sensor, nullptr);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  int16_t before = 0;
  ASSERT_EQ(d.GetTemperature(&before), S_OK);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.b03().cooler_on);
  EXPECT_TRUE(sensor->Thermal().cooler_on);
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg16(0x4300), 0xFF9Cu);
  win::SleepMs(120000);
  int16_t after = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&after), S_OK);
  EXPECT_LT(after, before);
  EXPECT_GE(after, -100);
  EXPECT_GT(d.GetTecVoltage(), 0);
  EXPECT_TRUE(Writes16(mark).empty()) << "no priming while the cooler is on";

  ASSERT_EQ(d.SetTecEnable(0), S_OK);
  EXPECT_FALSE(d.b03().cooler_on);
  cam->SetFaults({.stall_next = 1, .stall_after = 3});  // the drive write of the switch-on
  EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
  EXPECT_FALSE(d.b03().cooler_on);
  EXPECT_EQ(Reg16(0x4200), 0u);
}

// The start writes the AD offset the camera's storage holds (-5: 0x50FB); a broken
// record skips the write and the start goes on.
TEST_F(CcdBDriverTest, CcdB03StartsWithTheStoredAdOffset) {
  CcdBDriver<IoMixin::kIoUsb>& d = OpenCcdB<IoMixin::kIoUsb>("CcdB03");
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(ValuesOf(Writes16(mark), 0xEC81), std::vector<uint32_t>{0x50FB});

  broken_eeprom_.assign(profile_.eeprom_image.begin(), profile_.eeprom_image.end());
  ASSERT_GT(broken_eeprom_.size(), 77u);
  broken_eeprom_[77] = '*';  // the record's tail
  profile_.eeprom_image = broken_eeprom_;
  CcdBDriver<IoMixin::kIoUsb>& broken = OpenProfile<IoMixin::kIoUsb>("CcdB03");
  mark = cam->trace().Mark();
  ASSERT_EQ(broken.StartCamera(0), S_OK);
  const CcdBWrites w = Writes16(mark);
  EXPECT_TRUE(ValuesOf(w, 0xEC81).empty());
  EXPECT_EQ(ValuesOf(w, 0xEE00), std::vector<uint32_t>{1}) << "the start went on";
}

// CcdB13's two PWM lines through the driver's I/O part: 1000 Hz at the initial duty of
// 500 programs 100000 and 50000 ticks; line 1 has its own pair; line 2 and other types
// are refused without a write.
TEST_F(CcdBDriverTest, CcdB13DrivesItsPwmLinesThroughIoControl) {
  CcdBDriver<IoMixin::kIo>& d = OpenCcdB<IoMixin::kIo>("CcdB13");
  CIo& io = d;
  size_t mark = cam->trace().Mark();
  int32_t out = 0;
  ASSERT_EQ(io.IoControl(0, 26, 1000, &out), S_OK);
  EXPECT_EQ(Writes32(mark), (CcdBWrites{{0x2A01, 100000}, {0x2B01, 50000}}));
  ASSERT_EQ(io.IoControl(1, 28, 250, &out), S_OK);
  EXPECT_EQ(Reg32(0x2A02), 50000000u) << "line 1 at its initial 2 Hz";
  EXPECT_EQ(Reg32(0x2B02), 12500000u);
  ASSERT_EQ(io.IoControl(0, 25, 0, &out), S_OK);
  EXPECT_EQ(out, 1000);
  mark = cam->trace().Mark();
  EXPECT_EQ(io.IoControl(2, 26, 1000, &out), E_INVALIDARG);
  EXPECT_EQ(io.IoControl(0, 29, 1000, &out), E_NOTIMPL);
  EXPECT_TRUE(Writes32(mark).empty());
}

// A reading below absolute zero (-273.0 C) fails on the standard rows and on CcdB03;
// just above it is a reading.
TEST_F(CcdBDriverTest, ATemperatureBelowAbsoluteZeroFails) {
  struct Case {
    int32_t eighths;
    HRESULT answer;
    int16_t tenths;
  } cases[] = {{-2180, S_OK, -2725}, {-2200, E_FAIL, 0}, {-8000, E_FAIL, 0}, {80, S_OK, 100}};
  CcdBDriver<IoMixin::kNone>& d = OpenCcdB("CcdB01");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eighths);
    cam->SetTemperatureEighths(c.eighths);
    int16_t tenths = 1234;
    EXPECT_EQ(d.GetTemperature(&tenths), c.answer);
    EXPECT_EQ(tenths, c.answer == S_OK ? c.tenths : 1234);
  }
  CcdBDriver<IoMixin::kIoUsb>& b03 = OpenCcdB<IoMixin::kIoUsb>("CcdB03");
  camsim::SensorPersonality* sensor = sim.Personality(*cam);
  ASSERT_NE(sensor, nullptr);
  sensor->SetSensorTemperature(-280.0);
  int16_t tenths = 1234;
  EXPECT_EQ(b03.GetTemperature(&tenths), E_FAIL);
  EXPECT_EQ(tenths, 1234);
  sensor->SetSensorTemperature(-272.5);
  EXPECT_EQ(b03.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, -2725);
}

}  // namespace
}  // namespace ostrel::models::ccd
