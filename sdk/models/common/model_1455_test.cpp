// Camera 1455's driver on its simulated camera over both records (USB 3 and its USB 2
// twin): open on chip id 0x264B (a wrong one times out), start at both resolutions in 8
// bits and deep with the 194-row set-up, frames with geometry and time stamps, bandwidth
// and the precise bounds, exposure with the strobe following it, gain, depth, region,
// realtime, the thermometer, software and external trigger with counts and the cancel,
// strobe delay and duration, the sequencer, stop; and the failures the camera answers
// (a refused set-up, line-length list, timing bulk or cancel step).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_1209.h"
#include "models/common/model_1455.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using uncooled_a::testing::ExpectRect;
using Values = std::vector<uint32_t>;

// The set-up goes out as one bulk of 194 triples whose (port, word) rows are 1262's
// table B, and the fixed rows after it are 1262's too.
TEST(Model1455StartList, SendsTheSetUpOf1262AsOneBulk) {
  std::vector<std::span<const ListTriple>> bulks;
  for (const Step& s : StartList1455())
    if (s.kind == StepKind::kTriples) bulks.push_back(s.table);
  ASSERT_EQ(bulks.size(), 5u);  // clocks, set-up, fixed rows, the two readout modes
  const auto same_rows = [](std::span<const ListTriple> bulk, std::span<const ListTriple> pairs) {
    if (bulk.size() != pairs.size()) return false;
    for (size_t i = 0; i < bulk.size(); ++i) {
      if (bulk[i].target != kTargetFpga || bulk[i].reg != pairs[i].reg || bulk[i].value != pairs[i].value)
        return false;
    }
    return true;
  };
  EXPECT_EQ(bulks[1].size(), 194u);
  EXPECT_TRUE(same_rows(bulks[0], uncooled_a::kPrefix264a));
  EXPECT_TRUE(same_rows(bulks[1], tables1209::kSetUpB1262));
  EXPECT_TRUE(same_rows(bulks[2], tables1209::kFixedC1260));
}

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"M1455", 910, "SIM-M1455", true}, {"M1455_USB2", 911, "SIM-M1455-USB2", false}};

class Model1455DriverTest : public uncooled_a::testing::UncooledSimTest<CModel1455, Row1455>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CModel1455& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel1455); }
  // Started at `resolution` in pixel format `format`; the start itself is the sensor
  // base's, which has nothing to do for this camera.
  CModel1455& Begin(CModel1455& d, uint8_t resolution, uint8_t format) {
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    return d;
  }
  CModel1455& StartedAt(uint8_t resolution, uint8_t format) { return Begin(OpenRecord(), resolution, format); }

  // The sensor's 20-bit values on port 0x1002, low byte first.
  uint32_t Bytes3(uint16_t first) const {
    return Sensor(first) | Sensor(first + 1) << 8 | (Sensor(first + 2) & 0x0F) << 16;
  }
  uint32_t Shutter() const { return Bytes3(0x028D); }
  uint32_t FrameLength() const { return Bytes3(0x0210); }
  uint32_t LineLength() const { return Sensor(0x0214) | Sensor(0x0215) << 8; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  // The steps of the legacy start/stop request since `mark`, in order.
  Values LegacySteps(size_t mark) const {
    Values out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
      if (op.request == 0x01) out.push_back(op.wire_value);
    return out;
  }
  void ExpectExposureOnTheWire(const CModel1455& d, uint32_t t) {
    const Exposure150F e = ExposureOf1455(t, d.line_length(), d.m_precise, d.vmax_min(), d.trigger_frame_lines());
    EXPECT_EQ(Shutter(), e.shs);
    EXPECT_EQ(FrameLength(), e.vmax);
    EXPECT_EQ(Engine(0xEC06, 0xEC10), std::min<uint64_t>(e.expo_ticks, 0xFFFFFFFFu));
    EXPECT_EQ(Reg(0xEC26), 700u);  // 14 us of offset
    EXPECT_EQ(Engine(0xEC0C, 0xEC25), e.frame_ticks);
    EXPECT_EQ(Engine(0xEC35, 0xEC36), e.period_ticks);
    EXPECT_EQ(Engine(0xEC30, 0xEC31), e.shs);
    EXPECT_EQ(d.vmax(), e.vmax);
    EXPECT_EQ(d.shs(), e.shs);
  }
};

TEST_P(Model1455DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M1455"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel1455& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);  // the feature byte
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0110);
  EXPECT_EQ(d.GetCaps() & kCaps1455, kCaps1455);
  EXPECT_EQ(d.line_length(), 996u);
  EXPECT_EQ(d.vmax_min(), 2094u);
  EXPECT_EQ(d.trigger_frame_lines(), 2108u);
  EXPECT_EQ(d.shs(), 10u);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // 1262's sensor id is not this camera's: the open times out and writes nothing.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel1455, 0x264A), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1455DriverTest, StartsAtEveryResolutionInBothDepthsWithStampedFrames) {
  for (const uint8_t res : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(res) << " format " << int(format));
      const bool deep = format != 0, binned = res == 1;
      const uint32_t w = binned ? 1216 : 2448, h = binned ? 1018 : 2048;
      CModel1455& d = StartedAt(res, format);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(SensorValues(0, 0x0201), Values{0xD0});  // the set-up's first row
      EXPECT_EQ(PageWrites(0, 0x11), 188u);              // and its placeholder rows
      EXPECT_EQ(Sensor(0x0289), 0x16u);                  // the clocks
      EXPECT_EQ(Sensor(0x0236), 0xC0u);                  // the fixed rows
      EXPECT_EQ(ValuesOf(0, 0x0400), Values{binned ? 1u : 0u});
      EXPECT_EQ(Sensor(0x020D), binned ? 0x11u : 0x00u);
      EXPECT_EQ(Reg(0x0800), w / 4);
      EXPECT_EQ(Reg(0x0900), h);
      EXPECT_EQ(Reg(0x0A00), 1u);  // (0 + 4) / 4 binned
      EXPECT_EQ(Reg(0x0B00), 9u);
      EXPECT_EQ(Reg(0xB600), 512000000u / (w * h * (deep ? 2 : 1) + 4096) - 1);
      EXPECT_EQ(ValuesOf(0, 0x8000), Values{8});
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      EXPECT_EQ(ValuesOf(0, 0x1F01), Values{1});
      EXPECT_EQ(ValuesOf(0, 0x1F02), Values{0});
      EXPECT_EQ(SensorValues(0, 0x020A), Values{0});  // the sensor runs
      EXPECT_TRUE(ValuesOf(0, 0xEC00).empty());       // video mode: no trigger switch
      // The pipeline's bandwidth step: the line length at 100 %.
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      EXPECT_EQ(d.line_length(), LineLengthBase1455(GetParam().usb3, binned, deep));
      EXPECT_EQ(LineLength(), d.line_length());
      EXPECT_EQ(d.vmax_min(), binned ? 1070u : 2094u);
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      EXPECT_EQ(d.trigger_frame_lines(), binned ? 1080u : 2108u);
      ExpectExposureOnTheWire(d, 10000);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      // 100 MHz ticks divided by 100: microseconds, one 33 ms frame apart.
      EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
      const size_t stop = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1455DriverTest, BandwidthPreciseBoundsExposureGainAndDepth) {
  CModel1455& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  const uint32_t base = d.line_length();
  EXPECT_EQ(d.GetMaxFrameRate(), kFrameNumerator1455 / (2094 * base));
  EXPECT_EQ(d.GetMinFrameRate(), uint32_t(kFrameNumerator1455 / (uint64_t(base) * 0xFFFFE) + 1));
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(33, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLength1455(base, 33));
  EXPECT_EQ(LineLength(), d.line_length());
  // Inside the hold, then the exposure again at the new line length inside its own.
  EXPECT_EQ(SensorValues(mark, 0x0208), (Values{1, 0, 1, 0}));
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  // Longer than the frame: lines + 15 with the shutter at 10.
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(Shutter(), 10u);
  EXPECT_EQ(Engine(0xEC35, 0xEC36), uint64_t(10000000 / d.m_precise) * 50);  // the precise period
  // At the offset: one line, no ticks.
  ASSERT_EQ(d.SetExpoTimeInternal(14), S_OK);
  EXPECT_EQ(Shutter(), FrameLength() - 1);
  EXPECT_EQ(Engine(0xEC06, 0xEC10), 0u);
  // Gain 200 %: code 60 on port 0x1004 inside the hold.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0404), Values{60});
  EXPECT_EQ(SensorValues(mark, 0x0405), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0208), (Values{1, 0}));
  // The depth under the legacy stop and the 0xB200 hold, with the deep line length.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), LineLengthBase1455(GetParam().usb3, false, true));
  EXPECT_EQ(Reg(0x5A00), (2448u >> 3 & 0x3F) << 8 | 2448u >> 9);
  EXPECT_EQ(ReadFrames(d, 1, 2448, 2048, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  EXPECT_EQ(Reg(0x5A00), 0x1902u);
  EXPECT_EQ(Reg(0x5C00), 6144u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused line-length list is answered and the exposure is not applied for a line
// length the sensor never took; a refused timing bulk is answered while the strobe still
// follows the new shutter.
TEST_P(Model1455DriverTest, ARefusedBulkIsAnsweredNotReportedAsSuccess) {
  CModel1455& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  camsim::Faults faults;
  faults.stall_request = 0x22;  // every bulk triple request
  cam->SetFaults(faults);
  size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  EXPECT_TRUE(ValuesOf(mark, 0xEC1C).empty());  // no exposure, so no strobe after it
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  EXPECT_EQ(ValuesOf(mark, 0xEC1C).size(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xEC21).size(), 1u);
  cam->SetFaults({});
  EXPECT_EQ(d.SetExpoTimeInternal(1000), S_OK);
}

TEST_P(Model1455DriverTest, RegionsAndRealtime) {
  CModel1455& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, 2448, 2048});
  ExpectRect(d.AlignRoi({10, 10, 20, 20}), {0, 10, 256, 42});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 1024, 1024});
  // The sensor counts rows from the bottom edge: y = 2048 - 1024.
  EXPECT_EQ(Sensor(0x0510) | Sensor(0x0511) << 8, 0u);
  EXPECT_EQ(Sensor(0x0512) | Sensor(0x0513) << 8, 1024u);
  EXPECT_EQ(Sensor(0x0514) | Sensor(0x0515) << 8, 1044u);
  EXPECT_EQ(Sensor(0x0516) | Sensor(0x0517) << 8, 1034u);
  EXPECT_EQ(Reg(0x0800), 256u);
  EXPECT_EQ(Reg(0x0900), 1024u);
  EXPECT_EQ(d.vmax_min(), 1070u);
  EXPECT_EQ(Reg(0xB600), 512000000u / (1024 * 1024 + 4096) - 1);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());  // the exposure follows the new frame
  EXPECT_EQ(ReadFrames(d, 1, 1024, 1024, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({0, 0, 1024, 2048});
  EXPECT_EQ(Sensor(0x0512) | Sensor(0x0513) << 8, 0u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 612u);
  EXPECT_EQ(d.window_height(), 2048u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  EXPECT_EQ(d.ring_count(), 101u);
  Unplug();
  // Binned: the crop alone, from x + 4 in units of 4 and y + 9; the region's rows as given.
  CModel1455& b = StartedAt(1, 0);
  ExpectRect(b.AlignRoi({1000, 1000, 1216, 1018}), {960, 986, 1216, 1018});
  b.WriteRoiRegisters({16, 100, 528, 400});
  EXPECT_EQ(Reg(0x0800), 128u);
  EXPECT_EQ(Reg(0x0900), 300u);
  EXPECT_EQ(Reg(0x0A00), 5u);
  EXPECT_EQ(Reg(0x0B00), 109u);
  EXPECT_EQ(ReadFrames(b, 1, 512, 300, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Below absolute zero (no sensor answering) the reading is refused.
TEST_P(Model1455DriverTest, TheThermometerReadsTheSensorAt121E) {
  ExpectThermometerReadings(GetParam().record, GetParam().model, kCModel1455, 0x121E, true);
}

// This camera's row has no later capability bits, no image block, and its I/O block's
// lists go as bulk triples: the word is the same at a later revision, sharpen and denoise
// are refused with nothing sent, and a software pulse never goes as register pairs.
TEST_P(Model1455DriverTest, NoLaterCapabilitiesNoImageBlockAndTripleIoLists) {
  const uint32_t caps = OpenRecord().GetCaps();
  Unplug();
  for (const uint16_t revision : {uint16_t(0x0500), uint16_t(0x0510)}) {
    SCOPED_TRACE(revision);
    EXPECT_EQ(OpenWithVersion(GetParam().record, GetParam().model, kCModel1455, revision, 0xFE00).GetCaps(), caps);
    Unplug();
  }
  CModel1455& d = StartedAt(0, 0);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSharpen(800), E_NOTIMPL);
  EXPECT_EQ(d.SetDenoise(50), E_NOTIMPL);
  EXPECT_TRUE(Writes(mark).empty());
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_GE(Requests(mark, 0x22), 1u);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
}

// In trigger mode a strobe delay or duration past the 32-bit tick range (85.9 s) keeps
// the low 32 bits of its tick count, where the pair-list cameras of this sensor saturate.
TEST_P(Model1455DriverTest, ATriggerStrobePastTheTickRangeKeepsItsLow32Bits) {
  CModel1455& d = StartedAt(0, 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  constexpr uint32_t kLow = uint32_t(100'000'000ull * 50);  // 100 s at 50 ticks a microsecond
  ASSERT_EQ(d.SetStrobeDelayTime(100'000'000), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), kLow);
  ASSERT_EQ(d.SetStrobeDuration(100'000'000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), kLow);
}

TEST_P(Model1455DriverTest, StrobeTriggerCountsAndTheSequencer) {
  CModel1455& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // Video mode: counted back from the exposure start (shs + 4 lines); past it, 1 tick.
  const uint32_t start = uint32_t(double(d.shs() + 4) * d.line_length() / kPixelClock1455);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), uint64_t(start - 100) * 50);
  ASSERT_EQ(d.SetStrobeDelayTime(int32_t(start) + 10), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 1u);
  // A duration past the frame: the frame less 1 us.
  const uint32_t frame = uint32_t(double(d.vmax()) * d.line_length() / kPixelClock1455);
  ASSERT_EQ(d.SetStrobeDuration(int32_t(frame) + 1000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), uint64_t(frame - 1) * 50);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  // The strobe follows the exposure: a shorter exposure moves the start.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), StrobeDelayTicks1455(false, 100, d.shs(), d.line_length()));
  EXPECT_EQ(ValuesOf(mark, 0xEC21).size(), 1u);

  // Software trigger under the legacy stop: the sensor's trigger bytes, 0xEC00, source 5.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x020B), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x02AE), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x020A), (Values{1, 0}));
  const uint32_t max = MaxPrecise1455(true, 2108, d.line_length(), 0);
  EXPECT_EQ(d.GetMaxFrameRate(), max);
  if (GetParam().usb3) {
    EXPECT_EQ(max, 353u);  // 10,000,000 / (2108 x 996 / 74.25 + 1)
  }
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
  EXPECT_EQ(ReadFrames(d, 3, 2448, 2048, 1, buffer_, 68).size(), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // Cancel: under the legacy stop the switch off, one frame per trigger, on again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  // External without the mixed flag: the count alone.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 3}}));
  // The sequencer: step exposure of t - 14 us in ticks, gain code + 1; off applies the
  // ordinary exposure again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 19986u * 50);
  EXPECT_EQ(ValuesOf(mark, 0xEC42), Values{0});
  EXPECT_EQ(Reg(0xEC43), 61u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
  // Video again: the stream restarts first, then mixed flag and sequencer off and the
  // sensor free running.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x020B), Values{0});
  EXPECT_EQ(ReadFrames(d, 1, 2448, 2048, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A cancel whose step fails answers the failure, and the legacy start still runs: the
// stream never stays stopped.
TEST_P(Model1455DriverTest, AFailedCancelStillRestartsTheStream) {
  CModel1455& d = StartedAt(0, 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  camsim::Faults faults;
  faults.stall_request = 0x0B;  // register writes: the trigger switch's 0xEC00
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
}

// A start in trigger mode switches the sensor to triggered readout and keeps the source.
TEST_P(Model1455DriverTest, AStartInTriggerModeKeepsTheSource) {
  CModel1455& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  Begin(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), Values{1});
  EXPECT_EQ(Sensor(0x020B), 1u);  // after the fixed rows' 0
  EXPECT_EQ(d.m_trigger_source, 1);
}

// The I/O mix-in's other lines on the 50-tick clock (in trigger mode, where the strobe
// delay goes out as given).
TEST_P(Model1455DriverTest, TheIoLinesRunOnTheFiftyTickClock) {
  CModel1455& d = StartedAt(0, 0);
  d.m_trigger_mode = 1;
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 50);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused set-up bulk ends the start: no window, no run, no processor.
TEST_P(Model1455DriverTest, ARefusedSetUpEndsTheStart) {
  CModel1455& d = OpenRecord();
  stream_ = Stream();
  camsim::Faults faults;
  faults.stall_request = 0x22;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x0800).empty());
  EXPECT_TRUE(ValuesOf(0, 0x8000).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1455DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
