// The I/O-line camera on the 0x174A sensor (Ua08): its arithmetic against the camera's
// numbers (the exposure's ticks and lines on both sides of the fixed frame, below the
// 14 us offset, at line length 0 and past 32 bits; the line length by level, link and
// depth; gain; window; trigger and set-up words), then the driver on its simulated
// camera over both records: open on the chip id with the version word kept, start at
// both depths with counted, time-stamped frames, exposure (precise value 0 included),
// gain, speed, depth, region, realtime, the trigger start, counts and modes, the
// sequencer, stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/uncooled_a/ua08.h"
#include "models/common/uncooled_sim_test.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using testing::Pairs;
using testing::PairsOf;
using testing::ExpectRect;
using testing::Values;
using WriteList = group2::testing::WriteList;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Ua08Arithmetic, ExposureTicksAndLinesAgainstTheFixedFrame) {
  const struct {
    const char* name;
    uint32_t t, l, h;
    TimingUa08 want;
  } cases[] = {
      {"14 us: no ticks, one line", 14, 484, 1200, {0, {1, 1254, 1253}}},
      {"below the offset: no ticks", 0, 484, 1200, {0, {1, 1254, 1253}}},
      {"10,000 us at L 484", 10000, 484, 1200, {499300, {1032, 1254, 222}}},
      {"1243 lines stay inside the 1254-line frame", 12042, 484, 1200, {601400, {1243, 1254, 11}}},
      {"from 1244 lines the frame is lines + 10", 12052, 484, 1200, {601900, {1244, 1254, 10}}},
      {"1245 lines", 12062, 484, 1200, {602400, {1245, 1255, 10}}},
      {"a smaller window shortens the frame", 10000, 484, 500, {499300, {1032, 1042, 10}}},
      {"line length 0 never divides", 10000, 0, 1200, {499300, {1, 1254, 1253}}},
      {"close to 32 bits of lines", 0xFFFFFFFFu, 50, 1200, {214748364050ull, {0xFFFFFFF1u, 0xFFFFFFFBu, 10}}},
      {"lines past 32 bits count as 0", 0xFFFFFFFFu, 1, 1200, {214748364050ull, {1, 1254, 1253}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureUa08(c.t, c.l, c.h), c.want);
  }
}

TEST(Ua08Arithmetic, ExposureListCarriesLinesInsideTheHoldAndTicksAfterIt) {
  EXPECT_EQ(PairsOf(ExposureListUa08(ExposureUa08(10000, 484, 1200), 484)),
            (Pairs{{0x1002, 0x0C01},
                   {0x1002, 0x9ADE},
                   {0x1002, 0x9B00},
                   {0x4000, 0},
                   {0x5000, 1254},
                   {0x1002, 0x0C00},
                   {0xEC05, 0x0007},
                   {0xEC06, 0x9E64},
                   {0xEC26, 700},
                   {0xEC24, 0x0009},
                   {0xEC25, 0x42D8}}));
  // A minute and more: the 32-bit tick pair saturates instead of wrapping to a short
  // exposure; the frame length keeps 32 bits.
  const Pairs longest = PairsOf(ExposureListUa08(ExposureUa08(0xFFFFFFFFu, 50, 1200), 50));
  ASSERT_EQ(longest.size(), 11u);
  EXPECT_EQ(longest[3], (std::array<uint32_t, 2>{0x4000, 0xFFFF}));
  EXPECT_EQ(longest[4], (std::array<uint32_t, 2>{0x5000, 0xFFFB}));
  EXPECT_EQ(longest[6], (std::array<uint32_t, 2>{0xEC05, 0xFFFF}));
  EXPECT_EQ(longest[7], (std::array<uint32_t, 2>{0xEC06, 0xFFFF}));
  // 86 s is past 32 bits of ticks (2^32 / 50 us): saturated as well.
  const Pairs past = PairsOf(ExposureListUa08(ExposureUa08(86000000, 660, 1200), 660));
  EXPECT_EQ(past[6][1] << 16 | past[7][1], 0xFFFFFFFFu);
  // The start line's high bits keep four bits.
  const Pairs start = PairsOf(ExposureListUa08({0, {1, 0x2000, 0x1FFF}}, 484));
  EXPECT_EQ(start[1], (std::array<uint32_t, 2>{0x1002, 0x9AFF}));
  EXPECT_EQ(start[2], (std::array<uint32_t, 2>{0x1002, 0x9B0F}));
}

TEST(Ua08Arithmetic, LineLengthByLevelLinkAndDepth) {
  const struct {
    uint16_t level;
    bool usb3, deep;
    uint32_t want;
  } cases[] = {{0, true, false, 484},  {0, true, true, 968},   {0, false, false, 5704}, {0, false, true, 11408},
               {1, true, false, 322},  {1, true, true, 644},   {1, false, true, 7588},  {2, true, true, 484},
               {2, false, false, 2852}, {3, true, false, 660}, {3, false, true, 660},   {0xFFFF, true, true, 660}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " other")
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLengthUa08(c.level, c.usb3, c.deep), c.want);
  }
}

TEST(Ua08Arithmetic, GainCodeInsideTheSensorsHold) {
  const struct {
    uint32_t gain;
    Pairs want;
  } cases[] = {
      {100, {{0x1002, 0x0C01}, {0x1004, 0x0400}, {0x1004, 0x0500}, {0x1002, 0x0C00}}},
      {200, {{0x1002, 0x0C01}, {0x1004, 0x043C}, {0x1004, 0x0500}, {0x1002, 0x0C00}}},
      {4800, {{0x1002, 0x0C01}, {0x1004, 0x0450}, {0x1004, 0x0501}, {0x1002, 0x0C00}}},
      {0, {{0x1002, 0x0C01}, {0x1004, 0x0400}, {0x1004, 0x0500}, {0x1002, 0x0C00}}},  // the gain floor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(GainListUa08(c.gain)), c.want);
  }
}

TEST(Ua08Arithmetic, WindowWordsAndCrop) {
  EXPECT_EQ(PairsOf(SensorWindowList15(1920, 1200, 0, 0)),
            (Pairs{{0x1003, 0x0003}, {0x1003, 0x0100}, {0x1003, 0x0200}, {0x1003, 0x0300}, {0x1003, 0x0400},
                   {0x1003, 0x0590}, {0x1003, 0x0607}, {0x1003, 0x07B8}, {0x1003, 0x0804}, {0xA200, 480},
                   {0xA400, 1200}, {0xA600, 2}, {0xA800, 10}}));
  // 1000 x 500 at 904 from the right edge and 4 from the top.
  EXPECT_EQ(PairsOf(SensorWindowList15(1000, 500, 904, 4)),
            (Pairs{{0x1003, 0x0003}, {0x1003, 0x0188}, {0x1003, 0x0203}, {0x1003, 0x0304}, {0x1003, 0x0400},
                   {0x1003, 0x05F8}, {0x1003, 0x0603}, {0x1003, 0x07FC}, {0x1003, 0x0801}, {0xA200, 250},
                   {0xA400, 500}, {0xA600, 2}, {0xA800, 10}}));
  // High bits masked: x and w keep 5, y and h 4.
  const Pairs masked = PairsOf(SensorWindowList15(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF));
  EXPECT_EQ(masked[2][1], 0x021Fu);
  EXPECT_EQ(masked[4][1], 0x040Fu);
  EXPECT_EQ(masked[6][1], 0x0600u);  // 0xFFFF + 16 = 0x1000F
  EXPECT_EQ(masked[8][1], 0x0800u);  // 0xFFFF + 8 = 0x10007
}

TEST(Ua08Arithmetic, TriggerAndSetUpWords) {
  EXPECT_EQ(PairsOf(TriggerModeList5(true)),
            (Pairs{{0x1002, 0x0001}, {0x1002, 0x0C01}, {0x1002, 0x1301}, {0x1002, 0x0C00}, {0x1002, 0x0000}}));
  EXPECT_EQ(PairsOf(TriggerModeList5(false))[2], (std::array<uint32_t, 2>{0x1002, 0x1300}));
  for (const bool deep : {false, true}) {
    SCOPED_TRACE(deep);
    const Pairs set_up = PairsOf(SetUpListUa08(deep));
    ASSERT_EQ(set_up.size(), 37u);
    for (size_t i = 0; i < 12; ++i) {
      const DepthPair& p = kDepthPairsUa08[i];
      EXPECT_EQ(set_up[i], (std::array<uint32_t, 2>{p.address, deep ? p.deep : p.shallow})) << i;
    }
    EXPECT_EQ(set_up[12], (std::array<uint32_t, 2>{0x1002, 0x0500}));
    EXPECT_EQ(set_up[36], (std::array<uint32_t, 2>{0x1008, 0x3110}));
    const Pairs depth = PairsOf(DepthSwitchListUa08(deep));
    ASSERT_EQ(depth.size(), 15u);
    EXPECT_EQ(depth[0], (std::array<uint32_t, 2>{0x1002, 0x0001}));
    EXPECT_EQ(depth[1], (std::array<uint32_t, 2>{0x0200, deep ? 1u : 0u}));
    EXPECT_EQ(depth[2], set_up[0]);
    EXPECT_EQ(depth[13], set_up[11]);
    EXPECT_EQ(depth[14], (std::array<uint32_t, 2>{0x1002, 0x0000}));
  }
  EXPECT_EQ(kDepthPairsUa08[0].deep, 0x1401);
  EXPECT_EQ(kDepthPairsUa08[11].shallow, 0x750B);
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"Ua08_M14D2", 289, "SIM-M14D2", true}, {"Ua08_M14D2_USB2", 290, "SIM-M14D2-USB2", false}};

constexpr uint8_t kDeepFormat = 2;  // 12 bits

class Ua08DriverTest : public testing::UncooledSimTest<CUa08, RowUa08>, public ::testing::WithParamInterface<Record> {
 protected:
  CUa08& OpenRecord() { return Open(GetParam().record, GetParam().model, kUa08); }
  CUa08& StartedIn(uint8_t format, uint8_t trigger = 0) {
    CUa08& d = OpenRecord();
    d.m_trigger_mode = trigger;
    return Started(d, 0, format);
  }
  uint32_t StartLine() const { return Sensor(0x029A) | Sensor(0x029B) << 8; }
  uint32_t Ticks(uint32_t high) const { return Reg(high) << 16 | Reg(high + 1); }
  size_t Pulses(size_t mark) const { return ValuesOf(mark, 0xEC0A).size(); }
};

TEST_P(Ua08DriverTest, OpensOnItsChipIdAndKeepsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M14D2"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CUa08& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 0u);  // no version byte: no 0x20000
  EXPECT_EQ(d.GetCaps(), 0x30000003u);
  const size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100);
  EXPECT_EQ(Reads(mark, 0xFEFF), 0u);  // the word kept at open
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_EQ(d.line_length(), kInitialLineUa08);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  Unplug();
  // The sibling board's id is not this one's: 2 s of polling, then the time-out, nothing written.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kUa08, 0x541A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Ua08DriverTest, StartsAtBothDepthsWithCountedTimeStampedFrames) {
  for (const uint8_t format : {uint8_t(0), kDeepFormat}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CUa08& d = StartedIn(format);
    // Standby first: sensor page 2 address 0 = 1 (written through the window).
    const std::vector<camsim::Op> writes = cam->trace().Since(0, OpKind::kRegisterWrite);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0].space, camsim::Space::kSensor);
    EXPECT_EQ(writes[0].address, 0x0200u);
    EXPECT_EQ(writes[0].value, 1u);
    EXPECT_EQ(SensorValues(0, 0x0292), Values{0x10});
    EXPECT_EQ(SensorValues(0, 0x0295), Values{0x02});
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Sensor(0x0214), deep ? 1u : 0u);  // the first depth word
    EXPECT_EQ(Sensor(0x0831), 0x10u);            // the set-up list's last word
    EXPECT_EQ(Sensor(0x02A5), 0x08u);            // the second list
    EXPECT_EQ(Reg(0x2000), 0u);
    EXPECT_EQ(Reg(0xA200), 480u);
    EXPECT_EQ(Reg(0xA400), 1200u);
    EXPECT_EQ(Reg(0xA600), 2u);
    EXPECT_EQ(Reg(0xA800), 10u);
    EXPECT_EQ(Sensor(0x0305) | Sensor(0x0306) << 8, 1936u);
    EXPECT_EQ(Reg(0xB600), deep ? 110u : 220u);
    EXPECT_EQ(Reg(0x5C00), deep ? 48u * 256 + 3 : 56u * 256 + 1);
    EXPECT_EQ(Reg(0x5E00), deep ? 4800u : 2400u);
    const uint32_t l = LineLengthUa08(d.m_speed, GetParam().usb3, deep);
    EXPECT_EQ(Reg(0x8000), l);
    EXPECT_EQ(Sensor(0x0458), 0x10u);
    EXPECT_EQ(ValuesOf(0, 0x0A00), Values{0xFFFF});
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_TRUE(ValuesOf(0, 0xEC00).empty());  // video mode: the engine's trigger untouched
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    const TimingUa08 t = ExposureUa08(10000, l, 1200);
    EXPECT_EQ(Frame(), t.lines.frame);
    EXPECT_EQ(StartLine(), t.lines.shutter);
    EXPECT_EQ(Ticks(0xEC05), 499300u);
    EXPECT_EQ(Reg(0xEC26), 700u);
    EXPECT_EQ(Ticks(0xEC24), l * 1254);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 1920, 1200, deep ? 2 : 1, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 1u);
    EXPECT_EQ(SensorValues(mark, 0x0200), Values{1});
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Ua08DriverTest, ExposureGainSpeedDepthRegionAndRealtime) {
  CUa08& d = StartedIn(0);
  const uint32_t base = GetParam().usb3 ? 484 : 5704;
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(Reg(0x8000), base);
  // The frame length follows the window alone: a precise value of 0 changes nothing.
  d.m_precise = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(14), S_OK);
  EXPECT_EQ(Frame(), 1254u);
  EXPECT_EQ(StartLine(), 1253u);
  EXPECT_EQ(Ticks(0xEC05), 0u);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);  // one list of pairs
  ASSERT_EQ(d.SetExpoTimeInternal(100000000), S_OK);
  EXPECT_EQ(Ticks(0xEC05), 0xFFFFFFFFu);  // saturated, not wrapped
  EXPECT_EQ(StartLine(), 10u);
  EXPECT_EQ(Frame(), ExposureUa08(100000000, base, 1200).lines.frame);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Sensor(0x0404), 60u);
  EXPECT_EQ(SensorValues(mark, 0x020C), (Values{1, 0}));
  // Speed 3 is 660 whatever the record and depth; the exposure follows the line length.
  ASSERT_EQ(d.SetSpeed(3, true), S_OK);
  EXPECT_EQ(Reg(0x8000), 660u);
  EXPECT_EQ(Ticks(0xEC24), 660u * 1254);
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  EXPECT_EQ(Reg(0x8000), GetParam().usb3 ? 242u : 2852u);
  // Deep samples while the stream is held.
  d.m_pixel_format = kDeepFormat;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x0214), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x5E00), Values{4800});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{GetParam().usb3 ? 484u : 5704u});
  EXPECT_EQ(ReadFrames(d, 1, 1920, 1200, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // A region: 16 x 4 steps, at least 256 x 32, the sensor's x counted from the right edge.
  ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, 1920, 1200});
  ExpectRect(d.AlignRoi({100, 50, 200, 60}), {96, 48, 352, 80});
  ExpectRect(d.AlignRoi({1820, 1190, 1920, 1200}), {1664, 1168, 1920, 1200});
  d.WriteRoiRegisters(d.AlignRoi({16, 4, 1040, 504}));
  EXPECT_EQ(Reg(0xA200), 256u);
  EXPECT_EQ(Reg(0xA400), 500u);
  EXPECT_EQ(Sensor(0x0301) | Sensor(0x0302) << 8, 880u);
  EXPECT_EQ(Sensor(0x0303), 4u);
  EXPECT_EQ(d.window_height(), 500u);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(Frame(), 554u);
  EXPECT_EQ(ReadFrames(d, 1, 1024, 500, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 480u);
  EXPECT_EQ(Sensor(0x0301), 0u);
  // Realtime bypasses the ring; off restores the ring's count.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), 220u);
  // The still switch keeps the running mode: nothing sent.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kVendorRequest), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Ua08DriverTest, TriggerStartCountsAndModes) {
  CUa08& d = StartedIn(0, 1);
  // The trigger start: the engine armed, one pulse on the software source at 100 us,
  // the caller's source back, then the stream enable.
  EXPECT_EQ(Sensor(0x0213), 1u);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), (Values{5, 5}));
  const Values ticks = ValuesOf(0, 0xEC06);
  EXPECT_NE(std::find(ticks.begin(), ticks.end(), uint32_t((100 - 14) * 50)), ticks.end());
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(Reg(0xEE00), 1u);
  // Five frames in software trigger mode: the count, then the pulse register by register.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  EXPECT_EQ(ReadFrames(d, 5, 1920, 1200, 1, buffer_, 68).size(), 5u);
  // A refused count is answered and sends no pulse.
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  EXPECT_EQ(Pulses(mark), 0u);
  // 0xFFFF leaves trigger mode instead of writing a continuous count.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_TRUE(ValuesOf(mark, 0xEC03).empty());
  EXPECT_EQ(SensorValues(mark, 0x0213), Values{0});
  // 0 stops a running count: out of trigger mode and back between the legacy steps.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  // External trigger without the mixed flag: the count alone.
  d.m_trigger_mode = 2;
  ASSERT_EQ(d.CIoUsb::SetTriggerSource(1), S_OK);
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());  // a trigger mode keeps exposure and gain
  EXPECT_TRUE(ValuesOf(mark, 0x4000).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});
  EXPECT_EQ(Pulses(mark), 0u);
  // With the mixed flag the pulse comes back.
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Pulses(mark), 3u);
  d.m_mixed_trigger = 0;
  // Software trigger mode: the source 5 again, exposure and gain kept.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
  // Video: trigger off, mixed flag and sequencer off, exposure and gain again.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  EXPECT_FALSE(SensorValues(mark, 0x0404).empty());
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Ua08DriverTest, SequencerStepsOnTheBoardsOwnRegisters) {
  CUa08& d = StartedIn(0, 1);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{1});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(3, 1014), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 3}, {0xEC41, 0}, {0xEC42, 50000}}));
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10), S_OK);  // below the offset: no ticks
  EXPECT_EQ(Reg(0xEC42), 0u);
  ASSERT_EQ(d.SetSequencerExpoTime(2, 100000000), S_OK);  // saturated
  EXPECT_EQ(Reg(0xEC41) << 16 | Reg(0xEC42), 0xFFFFFFFFu);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 200), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC40, 61}}));
  // Off: the ordinary exposure and gain again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The record lists no I/O lines; the mix-in's lines run on the board's 50-tick clock.
TEST_P(Ua08DriverTest, TheIoLinesRunOnTheFiftyTickClock) {
  CUa08& d = StartedIn(0);
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 50);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Stopping a count whose first step is refused still leaves and re-enters trigger mode
// and restarts the stream, and answers the refusal.
TEST_P(Ua08DriverTest, AStoppedCountRearmsEvenAfterARefusedStep) {
  CUa08& d = StartedIn(0, 1);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  const std::vector<camsim::Op> requests = cam->trace().Since(mark, OpKind::kVendorRequest);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().request, 0x01);
  EXPECT_EQ(requests.back().wire_value, 3);
}

// A refused first write ends the start: no set-up list, window or stream enable.
TEST_P(Ua08DriverTest, ARefusedStandbyEndsTheStart) {
  CUa08& d = OpenRecord();
  stream_ = Stream();
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_EQ(Requests(0, 0xDA), 0u);
  EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
  EXPECT_TRUE(ValuesOf(0, 0x0A00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Ua08DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
