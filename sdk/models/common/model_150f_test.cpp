// Camera 150F: its arithmetic against the camera's numbers (exposure with the 5 us
// offset, the 12-line margin and the 24-bit frame length, precise 0 and line length 0,
// ticks that saturate; strobe delay and duration; line lengths; windows and the ring;
// the start tables), then the driver on its simulated camera over both records: open on
// chip id 0x432A (a wrong one times out), start, frames with geometry and time stamps,
// bandwidth and the precise frame rate, exposure, gain, depth, region, software and
// external trigger with counts, strobe, the sequencer, the thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/bridge_test_support.h"
#include "models/common/model_150f.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// The last words of a register pair in a list, high half first.
uint64_t Pair32(const HwList& l, uint16_t high, uint16_t low) {
  uint64_t h = 0, lo = 0;
  for (const HwTriple& t : l.triples()) {
    if (t.reg == high) h = t.value;
    if (t.reg == low) lo = t.value;
  }
  return h << 16 | lo;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model150FArithmetic, ExposureCountsBackFromTheFrameThePreciseValueAsks) {
  const struct {
    const char* name;
    ExposureInputs150F in;
    uint32_t lines, vmax, shs;
    uint64_t expo, frame, period;  // as the registers carry them
  } cases[] = {
      {"10 ms at 30 fps", {10000, 640, 300, 1176, 1200}, 1156, 3856, 2700, 499750, 518658, 1666650},
      {"5 us: 0 lines raised to 1, shs = vmax - 1, no ticks", {5, 640, 300, 1176, 1200}, 1, 3856, 3855, 0, 518658,
       1666650},
      {"below the offset: not t - 5 wrapped, the shortest exposure", {3, 640, 300, 1176, 1200}, 1, 3856, 3855, 0,
       518658, 1666650},
      {"0 us", {0, 640, 300, 1176, 1200}, 1, 3856, 3855, 0, 518658, 1666650},
      {"longer than the frame: lines + 12, shs 12, the period stays", {2000000, 640, 300, 1176, 1200}, 231365, 231377,
       12, 99999750, 518658, 1666650},
      {"at the margin: lines = frame - 12", {1000000, 3200, 10, 1176, 1200}, 23136, 23148, 12, 49999750, 2593294,
       50000000},
      {"precise 0: the shortest frame and no period", {10000, 640, 0, 1176, 1200}, 1156, 1176, 20, 499750, 518658, 0},
      {"line length 0: one line, no division", {10000, 0, 300, 1176, 1200}, 1, 1176, 1175, 499750, 0, 1666650},
      {"the frame length stops at 24 bits, the ticks at 32", {0xFFFFFFFFu, 640, 300, 1176, 1200}, 496854567,
       0xFFFFFF, 12, 0xFFFFFFFFu, 518658, 1666650},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure150F e = ExposureOf150F(c.in);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    const HwList engine = EngineList150F(e);
    ASSERT_EQ(engine.triples().size(), 9u);
    EXPECT_EQ(Pair32(engine, 0xEC05, 0xEC06), c.expo);
    EXPECT_EQ(Pair32(engine, 0, 0xEC26), 250u);  // 5 us of offset
    EXPECT_EQ(Pair32(engine, 0xEC0C, 0xEC25), c.frame);
    EXPECT_EQ(Pair32(engine, 0xEC35, 0xEC36), c.period);
    EXPECT_EQ(Pair32(engine, 0xEC30, 0xEC31), c.shs);
  }
  // The sensor rows inside the hold, low byte first; the engine's in the camera's order.
  EXPECT_EQ(PairsOf(ShutterList150F(0x0A8C, 0x123456)),
            (Pairs{{0x1002, 0x3401}, {0x1004, 0x408C}, {0x1004, 0x410A}, {0x1004, 0x4200}, {0x1002, 0xD456},
                   {0x1002, 0xD534}, {0x1002, 0xD612}, {0x1002, 0x3400}}));
  std::vector<uint32_t> regs;
  const HwList engine = EngineList150F(ExposureOf150F({10000, 640, 300, 1176, 1200}));
  for (const HwTriple& t : engine.triples()) regs.push_back(t.reg);
  EXPECT_EQ(regs, (Values{0xEC05, 0xEC06, 0xEC26, 0xEC0C, 0xEC25, 0xEC35, 0xEC36, 0xEC30, 0xEC31}));
}

TEST(Model150FArithmetic, StrobeFollowsTheExposure) {
  // Video mode: the exposure starts (shs + 4) x L / 74.0371 us into the frame.
  EXPECT_EQ(StrobeDelayTicks150F(false, 100, 2700, 640, 50), uint64_t(23374 - 100) * 50);
  EXPECT_EQ(StrobeDelayTicks150F(false, 23373, 2700, 640, 50), 50u);
  EXPECT_EQ(StrobeDelayTicks150F(false, 23374, 2700, 640, 50), 1u);  // past the exposure start
  EXPECT_EQ(StrobeDelayTicks150F(false, 1000000, 2700, 640, 50), 1u);
  EXPECT_EQ(StrobeDelayTicks150F(false, 0, 12, 0, 50), 1u);           // line length 0
  EXPECT_EQ(StrobeDelayTicks150F(true, 100, 2700, 640, 50), 5000u);   // trigger mode: the delay itself
  EXPECT_EQ(StrobeDelayTicks150F(true, 0xFFFFFFFFu, 2700, 640, 50), 0xFFFFFFFFull * 50);  // saturated on the wire
  // Duration: at most the frame less 1 us in video mode (33332 us at 3856 lines).
  EXPECT_EQ(StrobeDurationTicks150F(false, 1000, 3856, 640, 50), 50000u);
  EXPECT_EQ(StrobeDurationTicks150F(false, 33331, 3856, 640, 50), 33331u * 50);
  EXPECT_EQ(StrobeDurationTicks150F(false, 33332, 3856, 640, 50), 33331u * 50);
  EXPECT_EQ(StrobeDurationTicks150F(false, 5000000, 3856, 640, 50), 33331u * 50);
  EXPECT_EQ(StrobeDurationTicks150F(false, 1000, 3856, 0, 50), 0u);  // no frame yet: no strobe, no wrap
  EXPECT_EQ(StrobeDurationTicks150F(true, 5000000, 3856, 640, 50), 250000000u);
}

TEST(Model150FArithmetic, GainLineLengthWindowRingAndStartTables) {
  EXPECT_EQ(PairsOf(GainList150F(100)), (Pairs{{0x1002, 0x3401}, {0x1007, 0x1400}, {0x1007, 0x1500}, {0x1002, 0x3400}}));
  EXPECT_EQ(PairsOf(GainList150F(0)), PairsOf(GainList150F(100)));  // no logarithm of 0
  EXPECT_EQ(PairsOf(GainList150F(5000)),
            (Pairs{{0x1002, 0x3401}, {0x1007, 0x1400 | (339 & 0xFF)}, {0x1007, 0x1501}, {0x1002, 0x3400}}));
  const struct {
    bool usb3, deep;
    uint8_t percent;
    uint32_t want;
  } lines[] = {{true, false, 100, 640}, {true, true, 100, 640},  {false, false, 100, 3200},
               {false, true, 100, 6400}, {false, true, 1, 0xFFFE}, {true, false, 33, 1940}};
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << (c.deep ? " deep " : " ") << int(c.percent));
    EXPECT_EQ(LineLengthFor(BaseLine150F(c.usb3, c.deep), c.percent), c.want);
  }
  EXPECT_EQ(PairsOf(LineLengthList150F(0x1234)),
            (Pairs{{0x1002, 0x3401}, {0x1002, 0xD834}, {0x1002, 0xD912}, {0x1002, 0x3400}}));
  // The window: x from the right edge is the caller's; w + 16 and h + 8 on the sensor.
  EXPECT_EQ(PairsOf(SensorWindowList150F(800, 600, 800, 0)),
            (Pairs{{0x1003, 0x0403}, {0x1003, 0x2020}, {0x1003, 0x2103}, {0x1003, 0x2200}, {0x1003, 0x2300},
                   {0x1003, 0x2430}, {0x1003, 0x2503}, {0x1003, 0x2660}, {0x1003, 0x2702}, {0x0800, 200},
                   {0x0900, 600}, {0x0A00, 1}, {0x0B00, 0x0022}}));
  EXPECT_EQ(PairsOf(TriggerSyncList150F(true)),
            (Pairs{{0x1002, 0x0001}, {0x1002, 0x0C01}, {0x1002, 0x3401}, {0x1006, 0x0001}, {0x1004, 0x3033},
                   {0x1002, 0x3400}, {0x1002, 0x0000}}));
  EXPECT_EQ(PairsOf(TriggerSyncList150F(false, 0x61))[4], (std::array<uint32_t, 2>{0x1004, 0x3061}));
  // The ring of 1600 x 1100 frames: (1,760,000 + 4096) bytes a slot, 289 slots less one.
  const Ring ring = ComputeRing(RingForm::kA, {.width = 1600, .height = 1100});
  EXPECT_EQ(ring.count, 512000000u / 1764096 - 1);
  EXPECT_EQ(PairsOf(ring.bulk)[1], (std::array<uint32_t, 2>{0xB800, 1764096 & 0xFFF8}));
  EXPECT_EQ((*ring.packing[0])[1], uint16_t((1600 * 1100 / 16 + 4) % 64 << 8));
  EXPECT_EQ((*ring.packing[1])[1], uint16_t((1600 * 1100 / 16 + 4) / 64));

  // Start tables: sizes, the rows the camera is known to receive, and no placeholder row
  // on a register the driver writes elsewhere.
  const std::span<const HwTriple> t = StartTable150F();
  ASSERT_EQ(t.size(), 165u);
  EXPECT_EQ(t[0], BridgeTriple(4, 0x00, 0x05));
  EXPECT_EQ(t[1], BridgeTriple(0x17, 0x03, 0x0F));
  EXPECT_EQ(t[2], BridgeTriple(2, 0x05, 0x55));
  EXPECT_EQ(t.back(), (HwTriple{kTargetWait, kTargetWait, 5}));
  for (size_t i = 3; i + 1 < t.size(); ++i) {
    EXPECT_GE(t[i].reg, 0x1002);
    EXPECT_LE(t[i].reg, 0x1019);
    EXPECT_GE(t[i].value >> 8, 0xF0u);
  }
  EXPECT_EQ(t[t.size() - 2].reg, 0x1019);
  ASSERT_EQ(StartClocks150F().size(), 5u);
  EXPECT_EQ(StartClocks150F().back(), (HwTriple{kTargetWait, kTargetWait, 10}));
  EXPECT_EQ(PairsOf(StartFixedList150F(true)).front(), (std::array<uint32_t, 2>{0x0200, 1}));
  EXPECT_EQ(PairsOf(StartFixedList150F(false)).size(), 12u);
  EXPECT_EQ(StartTail150F().size(), 5u);
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"M150F", 462, "SIM-M150F", true}, {"M150F_USB2", 463, "SIM-M150F-USB2", false}};

class Model150FDriverTest : public testing::BridgeSimTest<CModel150F>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CModel150F& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel150F); }
  CModel150F& StartedAt(uint8_t format) { return Started(OpenRecord(), 0, format); }
  Exposure150F Expected(const CModel150F& d, uint32_t t) const {
    return ExposureOf150F({.time_us = t,
                           .line_length = d.line_length(),
                           .precise = d.m_precise,
                           .vmax_min = d.vmax_min(),
                           .trigger_frame_lines = d.window_height() + 100});
  }
  void ExpectExposureOnTheWire(const CModel150F& d, uint32_t t) {
    const Exposure150F e = Expected(d, t);
    EXPECT_EQ(FrameLines(), e.vmax);
    EXPECT_EQ(StartLine(), e.shs);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), std::min<uint64_t>(e.expo_ticks, 0xFFFFFFFFu));
    EXPECT_EQ(Engine(0xEC30, 0xEC31), e.shs);
    EXPECT_EQ(Engine(0xEC35, 0xEC36), e.period_ticks);
    EXPECT_EQ(Engine(0xEC0C, 0xEC25), e.frame_ticks);
    EXPECT_EQ(Reg(0xEC26), 250u);
    EXPECT_EQ(d.vmax(), e.vmax);
    EXPECT_EQ(d.shs(), e.shs);
  }
};

TEST_P(Model150FDriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M150F"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel150F& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);  // the feature byte
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0120);
  EXPECT_EQ(d.GetCaps() & kCaps150F, kCaps150F);
  EXPECT_EQ(d.line_length(), 640u);
  EXPECT_EQ(d.vmax_min(), 1172u);
  EXPECT_EQ(d.trigger_frame_lines(), 1200u);
  EXPECT_EQ(d.shs(), 12u);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // The neighbour's chip id is not this camera's.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel150F, 0x425A), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model150FDriverTest, StartsAtItsResolutionInBothDepthsWithStampedFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CModel150F& d = StartedAt(format);
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Sensor(0x0400), 0x05u);  // the start table's first row
    EXPECT_EQ(Sensor(0x0420), 0x50u);
    EXPECT_EQ(Sensor(0x02E2), 0x0Cu);
    EXPECT_EQ(Reg(0x0800), 400u);
    EXPECT_EQ(Reg(0x0900), 1100u);
    EXPECT_EQ(Reg(0xEC32), 1u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(SensorValues(0, 0x0200), Values{0});  // standby released
    EXPECT_EQ(Sensor(0x020C), 0u);
    EXPECT_EQ(Reg(0xB600), 512000000u / (1600 * 1100 * (deep ? 2 : 1) + 4096) - 1);
    // The pipeline's bandwidth step: the line length at 100 %.
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.line_length(), BaseLine150F(GetParam().usb3, deep));
    EXPECT_EQ(LineLength(), d.line_length());
    EXPECT_EQ(d.vmax_min(), 1176u);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    ExpectExposureOnTheWire(d, 10000);
    ExpectStampedFramesThenStop(d, deep ? 2 : 1);
    Unplug();
  }
}

TEST_P(Model150FDriverTest, BandwidthPreciseExposureGainAndDepth) {
  CModel150F& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), kFrameNumerator150F / (1176 * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ExpectExposureOnTheWire(d, d.PlbGetExpoTime());
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(1, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthFor(BaseLine150F(GetParam().usb3, false), 1));
  EXPECT_EQ(LineLength(), d.line_length());
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure again at the new line length
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  // Longer than the frame: lines + 12, shs 12; the period registers keep the precise period.
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(StartLine(), 12u);
  EXPECT_EQ(Engine(0xEC35, 0xEC36), 100000u * 50);  // 10 fps
  // 5 us: one line.
  ASSERT_EQ(d.SetExpoTimeInternal(5), S_OK);
  EXPECT_EQ(StartLine(), FrameLines() - 1);
  EXPECT_EQ(Engine(0xEC05, 0xEC06), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0714), Values{60});
  EXPECT_EQ(SensorValues(mark, 0x0715), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0234), (Values{1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0710), (Values{1, 0}));
  // The depth: stream paused and held, 0x0200, the deep line length.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), BaseLine150F(GetParam().usb3, true));
  EXPECT_EQ(Reg(0x5A00), uint32_t((1600 * 1100 / 8 + 4) % 64) << 8);
  EXPECT_EQ(ReadFrames(d, 1, 1600, 1100, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // A refused exposure list is answered, not hidden behind the strobe writes after it.
  camsim::Faults faults;
  faults.stall_request = 0x22;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC1C).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model150FDriverTest, RegionsRealtimeAndTheThermometer) {
  CModel150F& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, 1600, 1100});
  uncooled_a::testing::ExpectRect(d.AlignRoi({10, 10, 20, 20}), {0, 8, 256, 40});
  uncooled_a::testing::ExpectRect(d.AlignRoi({1500, 1090, 1600, 1100}), {1344, 1068, 1600, 1100});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 800, 600});
  EXPECT_EQ(Sensor(0x0320) | Sensor(0x0321) << 8, 800u);  // x from the right edge
  EXPECT_EQ(Sensor(0x0322), 0u);
  EXPECT_EQ(Sensor(0x0324) | Sensor(0x0325) << 8, 816u);
  EXPECT_EQ(Sensor(0x0326) | Sensor(0x0327) << 8, 608u);
  EXPECT_EQ(Reg(0x0800), 200u);
  EXPECT_EQ(Reg(0x0900), 600u);
  EXPECT_EQ(d.vmax_min(), 676u);
  EXPECT_EQ(Reg(0xB600), 512000000u / (800 * 600 + 4096) - 1);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure follows the new frame
  EXPECT_EQ(ReadFrames(d, 1, 800, 600, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 400u);
  EXPECT_EQ(d.window_height(), 1100u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  cam->SetTemperatureEighths(200);
  int16_t tenths = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0788), (Values{0x31, 0x30}));
  EXPECT_NEAR(tenths, 250, 4);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model150FDriverTest, TriggerCountsStrobeAndTheSequencer) {
  CModel150F& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // Strobe in video mode: counted back from the exposure start; past it, 1 tick.
  const uint32_t start = uint32_t(double(d.shs() + 4) * d.line_length() / kPixelClock150F);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), uint64_t(start - 100) * 50);
  ASSERT_EQ(d.SetStrobeDelayTime(int32_t(start) + 10), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 1u);
  const uint32_t frame = uint32_t(double(d.vmax()) * d.line_length() / kPixelClock150F);
  ASSERT_EQ(d.SetStrobeDuration(int32_t(frame) + 1000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), uint64_t(frame - 1) * 50);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  // The strobe follows the exposure: a shorter exposure moves the start.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), StrobeDelayTicks150F(false, 100, d.shs(), d.line_length(), 50));
  EXPECT_EQ(ValuesOf(mark, 0xEC21).size(), 1u);

  // Software trigger: the sensor into trigger readout, source 5, counts with the pulse.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x0430), Values{0x33});
  EXPECT_EQ(SensorValues(mark, 0x0600), Values{1});
  EXPECT_EQ(d.GetMaxFrameRate(), uncooled_a::TriggerPreciseMax(kPixelClock150F, 1200, d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 0u);
  // In trigger mode the strobe takes the delay and duration as given.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  ASSERT_EQ(d.SetStrobeDuration(int32_t(frame) + 1000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), uint64_t(frame + 1000) * 50);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ReadFrames(d, 3, 1600, 1100, 1, buffer_, 68).size(), 3u);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);  // cancel: re-armed with a count of 1
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  // External without the mixed flag: the count alone.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());  // already in trigger mode: no re-sync
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 3}}));
  // The sequencer: step exposure from t - 5 in ticks, gain code + 1; off re-applies.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 19995u * 50);
  EXPECT_EQ(Reg(0xEC43), 61u);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 3), S_OK);  // below the offset: 0 ticks, not wrapped
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  // Video again: trigger, mixed and sequencer off, the sensor in free-run readout.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0430), Values{0x31});
  EXPECT_EQ(ReadFrames(d, 1, 1600, 1100, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A start in trigger mode sends one dummy frame of 100 us with the software source, then
// the remembered source, and flushes it.
TEST_P(Model150FDriverTest, AStartInTriggerModeTakesADummyFrame) {
  CModel150F& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  Started(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), (Values{5, 1}));
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(d.m_trigger_source, 1);
}

// The I/O mix-in's other lines on the 50-tick clock (in trigger mode, where the strobe
// delay goes out as given); a count of 0 through the I/O interface is refused and
// writes nothing.
TEST_P(Model150FDriverTest, TheIoLinesRunOnTheFiftyTickClock) {
  CModel150F& d = StartedAt(0);
  d.m_trigger_mode = 1;
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 50);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused start table ends the start: no clocks, no window, no run.
TEST_P(Model150FDriverTest, ARefusedStartTableEndsTheStart) {
  CModel150F& d = OpenRecord();
  stream_ = Stream();
  camsim::Faults faults;
  faults.stall_request = 0x22;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x0800).empty());
  EXPECT_TRUE(SensorValues(0, 0x0200).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model150FDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
