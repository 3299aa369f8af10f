// CM2908 on its simulated cameras (USB 3, USB 2 and the receiver variant): open with the
// revision byte and version word, start with the receiver asked for and small frames
// carrying the footer of the variant (132 bytes with the GPS flag where a receiver
// answers, 68 where 0x6F00 answers 0x9999), bandwidth, exposure, gain and frame rate,
// pixel formats, the trigger forms (count 3, loop, cancel) and the scheduled trigger,
// real time, cooler, fan and the sensor's thermometer, stop, and a chip id that never
// matches.
#include "models/group3/cm2908_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/model_pixel_format.h"
#include "models/common/group3_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::group3 {
namespace {

using camsim::OpKind;
using testing::WriteList;

// One simulated camera: its record number and simulator model, plus the two traits the
// expectations branch on, the port and the receiver.
struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
  bool gps;
};
// GoogleTest finds this by overload and prints the name instead of the raw bytes of the struct.
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

// The first and third entries share record 118 and differ only in the simulated model, so the
// receiver has to be detected at run time and cannot come from the record.
const Record kRecords[] = {{"M15CA", 118, "SIM-M15CA", true, false},
                           {"M15CA_USB2", 119, "SIM-M15CA-USB2", false, false},
                           {"M15CA_GPS", 118, "SIM-M15CA-GPS", true, true}};

// Each test runs once per record, on a fresh fixture; tests that expect frames must call
// SmallStream before StartCamera.
class Cm2908DriverTest : public testing::Group3SimTest<Cm2908Driver, Cm2908Row>,
                         public ::testing::WithParamInterface<Record> {
 protected:
  Cm2908Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, kCM2908); }
  uint32_t Footer() const { return GetParam().gps ? 132 : 68; }
  // The full 8900 x 9120 frame passes 64 MB: the camera sends small frames here.
  void SmallStream() {
    stream = std::make_unique<camsim::FrameStream>(*cam, SmallFrames({256, 64, camsim::PixelEncoding::kRaw8, 8}));
  }
  std::vector<PlbFrame> Frames(Cm2908Driver& d, size_t count) {
    // Width, height and one byte per sample must match SmallStream, and the footer length must
    // match the variant, or the reads would not line up with the frames sent.
    return group2::testing::Group2SimTest<Cm2908Driver, Cm2908Row>::ReadFrames(d, count, 256, 64, 1, buffer,
                                                                               Footer());
  }
  // The sensor's bridged writes (page registers 0x1000-0x1007) since `mark`.
  WriteList BridgeWrites(size_t mark) const {
    // Keeps the writes in sending order, so back() is the last sensor write of a sequence.
    WriteList out;
    for (const auto& w : Writes(mark)) {
      if (w.first >= 0x1000 && w.first <= 0x1007) out.push_back(w);
    }
    return out;
  }
};

TEST_P(Cm2908DriverTest, OpenReadsChipIdRevisionAndVersion) {
  Cm2908Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.version(), 0x0100);
  size_t revision_requests = 0;
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest)) revision_requests += op.request == 0x10;
  EXPECT_EQ(revision_requests, 1u);
  // Bits 16 and 17 are masked out of the comparison. Bit 31 is still compared and must be 0 even
  // for the receiver variant, since no start has read the receiver word yet.
  EXPECT_EQ(d.GetCaps() & 0xFFFCFFFFu, 0x30000843u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2908DriverTest, StartsWithTheFooterOfTheReceiver) {
  Cm2908Driver& d = OpenRecord();
  SmallStream();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_GE(Reads(mark, 0x6F00), 1u);
  EXPECT_EQ(d.gps_word(), GetParam().gps ? 1u : 0u);
  EXPECT_EQ(d.GetCaps() & 0x80000000u, GetParam().gps ? 0x80000000u : 0u);
  EXPECT_EQ(Reg(0x0200), d.m_pixel_format == RAW8 ? 8u : 16u);
  EXPECT_EQ(Reg(0x0800), 0x08B1u);
  EXPECT_EQ(Reg(0x0900), 0x23A0u);
  EXPECT_EQ(Reg(0x0B00), 0x18u);
  EXPECT_EQ(Reg(0x1F22), 1u);
  EXPECT_EQ(Reg(0xEE00), 1u);
  const std::vector<uint32_t> waits = CameraWaits(mark);
  // The waits embedded in the lists: 20 and twice 100 ms from the start table, then 80 ms from the
  // tail.
  EXPECT_EQ(waits, (std::vector<uint32_t>{20, 100, 100, 80}));
  ASSERT_EQ(d.StartSensor(), S_OK);
  // Trigger mode is off, so StartSensor must leave the gate closed.
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(d.line_length(), Cm2908LineLength(GetParam().usb3, d.m_pixel_format == RAW8, false, d.m_bandwidth));
  const std::vector<PlbFrame> frames = Frames(d, 3);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
  EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
  // Consecutive timestamps should lie about 33000 units apart; the tolerance of 1000 absorbs
  // simulator jitter.
  EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
  EXPECT_EQ(frames[0].info.flag & 3u, 3u);
  EXPECT_EQ(frames[0].info.flag & kFrameInfoGps, GetParam().gps ? kFrameInfoGps : 0u);
  // Each transferred frame must fill the buffer exactly, so a footer of the wrong length shows up
  // here.
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) EXPECT_EQ(op.length, buffer.size());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2908DriverTest, BandwidthExposureGainAndFrameRate) {
  Cm2908Driver& d = OpenRecord();
  // The 8-bit format is set before the start, which halves the base line: 8624 / 2 = 4312 on USB 3
  // and 101460 / 2 = 50730 on USB 2.
  d.PutPixelFormat(RAW8, false);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  const uint32_t line = GetParam().usb3 ? 4312 : 50730;
  EXPECT_EQ(d.line_length(), line);
  EXPECT_EQ(d.frame_length(), 2140u);
  // The line-length list must end by writing 0x08 to page-2 register 0x34, the closing half of its
  // bracket.
  EXPECT_EQ(BridgeWrites(0).back(), (std::pair<uint32_t, uint32_t>{0x1002, 0x3408}));
  // Works out to 80 on USB 3 and 6 on USB 2, in tenths of a frame per second; the second figure is
  // what limits the request for 40 below.
  EXPECT_EQ(d.GetMaxFrameRate(), 742500000u / (2140u * line));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  ASSERT_EQ(d.SetPrecise(40), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // (1000 - 8) * 50 = 49600, small enough that the high word is 0.
  EXPECT_EQ(Reg(0xEC06), 49600u);
  EXPECT_EQ(Reg(0xEC26), 400u);
  // USB 2 bounds the frame rate below 4 frames per second.
  EXPECT_EQ(d.m_precise, GetParam().usb3 ? 40u : 6u);
  // The period follows the limited value: 10000000 / 40 = 250000 us, and 10000000 / 6 = 1666666
  // us, each times 50 ticks.
  EXPECT_EQ(Reg(0xEC35) << 16 | Reg(0xEC36), GetParam().usb3 ? 12500000u : 83333300u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1550), S_OK);
  // Code 32 has its low five bits clear and the sixth set, so only the second register departs
  // from its fixed bits.
  EXPECT_EQ(Writes(mark), (WriteList{{0x1000, 0x1204}, {0x1000, 0x13FB}}));
  // In trigger mode the line halves and the bound is one line.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  // Half of 50730 is the odd 25365, which must round up to 25366; half of 4312 is 2156 and stays.
  EXPECT_EQ(d.line_length(), line / 2 + (line / 2) % 2);
}

TEST_P(Cm2908DriverTest, PixelFormatChangesDepthUnderTheHeldFrameMemory) {
  Cm2908Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (uint8_t format : {RAW16, RAW8}) {
    // Formats the model does not list are skipped, so the loop may check fewer than two.
    if (!d.IsSupported(format)) continue;
    SCOPED_TRACE(int(format));
    const size_t mark = cam->trace().Mark();
    d.PutPixelFormat(format, true);
    EXPECT_EQ(Reg(0x0200), format == RAW8 ? 8u : 16u);
    // Exactly one hold and one release of the frame memory, inside a single pause and resume,
    // although the format change also rewrites the bandwidth.
    EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(d.line_length(), Cm2908LineLength(GetParam().usb3, format == RAW8, false, d.m_bandwidth));
  }
}

TEST_P(Cm2908DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  Cm2908Driver& d = OpenRecord();
  SmallStream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The field is set by hand because SetTriggerMode reads the new mode from it and ignores its
  // argument, the previous mode.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  // Two settling frames of 50 us through the software line, then the caller's count.
  EXPECT_EQ(ValuesOf(mark, 0xEC03).front(), 2u);
  // A single pulse yields both settling frames, as the count register holds 2 when it arrives.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (std::vector<uint32_t>{0, 1, 0}));
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
  ASSERT_EQ(d.StartSensor(), S_OK);
  // Lets the settling frames pass before the mark, so they are not counted among the three
  // requested.
  win::SleepMs(500);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (std::vector<uint32_t>{0, 1, 0}));
  (void)Frames(d, 3);
  // The extra wait gives a surplus frame time to appear; without it the count below could pass too
  // early.
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
}

TEST_P(Cm2908DriverTest, LoopCancelAndScheduledTriggers) {
  Cm2908Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  // With the software source selected, the loop count is followed by the full pulse.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 0xFFFF}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  // With source 0 the count alone is written, since the pulse is left to that source.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 0xFFFF}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  // The gate closes and reopens, then the frame memory is flushed; the two 10 ms waits in the list
  // precede each gate write.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC00, 0}, {0xEC00, 1}, {0xB200, 1}, {0xB200, 0}}));
  EXPECT_EQ(CameraWaits(mark), (std::vector<uint32_t>{10, 10}));
  EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
  // Scheduled triggers: the count and its switch, then a time without its nanoseconds.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTimedTriggerNum(2), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC80, 1}, {0xEC78, 2}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTimedTriggerHigh(1, 1798000000ull * 1000000000ull + 123456789ull), S_OK);
  // 1798000000 s is 2026-12-23 04:26:40 UTC. The remaining 123456789 ns split into 123 ms and 456
  // us, and the last 789 ns are dropped.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC79, 1}, {0xEC77, 2026}, {0xEC76, 12}, {0xEC75, 23}, {0xEC70, 4},
                                     {0xEC71, 26}, {0xEC72, 40}, {0xEC73, 123}, {0xEC74, 456}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTimedTriggerNum(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC80, 0}, {0xEC78, 0}}));
  // Back to video: the sensor's trigger switch off, the sequencer off.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), (std::vector<uint32_t>{0}));
  // A single write to page 6 with register 0 and data 0: the sensor's trigger switch is thrown
  // once, to off.
  EXPECT_EQ(ValuesOf(mark, 0x1006), (std::vector<uint32_t>{0x0000}));
}

TEST_P(Cm2908DriverTest, RealTimeSequencerCoolerAndThermometer) {
  Cm2908Driver& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xB000, 1}, {0xB200, 1}, {0xB200, 0}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(3, 5), S_OK);  // below the camera's 8 us: no ticks
  ASSERT_EQ(d.SetSequencerGain(3, 1000), S_OK);
  // Each call selects step 3 again through 0xEC52 before its values, so exposure and gain can be
  // set independently.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 3}, {0xEC44, 0}, {0xEC46, 0}, {0xEC52, 3}, {0xEC43, 201}}));
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  // Levels 3 and 5 are both expected to give 150, so the two requests must land on the same fan
  // setting.
  for (int level : {3, 5}) {
    ASSERT_EQ(d.SetFanSpeed(level), S_OK);
    EXPECT_EQ(Reg(0x4C00), 150u);
  }
  // The thermometer: two page-7 strobes and the select, its two bytes, and the reading
  // written to the target register twice.
  mark = cam->trace().Mark();
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  // A negative reading checks both the sign bit and truncation; as a 16-bit word -333 is 0xFEB3,
  // the value expected in the target register.
  EXPECT_EQ(tenths, -333);
  EXPECT_EQ(Writes(mark), (WriteList{{0x1007, 0x8832}, {0x1007, 0x8833}, {0x1F01, 4}, {0x4300, 0xFEB3},
                                     {0x4300, 0xFEB3}}));
  EXPECT_GE(Reads(mark, 0x1590), 1u);
  EXPECT_GE(Reads(mark, 0x1591), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  // Fan speed 0 must write the same three power registers, in the same order, as StopCamera does
  // below.
  EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
  EXPECT_FALSE(d.cooler_on());
  // The cooler is switched on again so that the stop has a set flag to clear.
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x1002, 0x0001}, {0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
  EXPECT_FALSE(d.cooler_on());
}

TEST_P(Cm2908DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  // The simulated id 0x1082 differs from the row's 0x1081. The expected result is the HRESULT form
  // of Win32 error 31, ERROR_GEN_FAILURE.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCM2908, 0x1082, 0xFFFF), HRESULT(0x8007001F));
  // The open must give up before its tail: no version word read and no register written to a
  // camera it does not recognise.
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

// The record name becomes the test suffix, so names must be unique and limited to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Records, Cm2908DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::group3
