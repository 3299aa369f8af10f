// The overclocked short-wave infrared three on their simulated cameras, every record
// (USB 3 and USB 2): open, the sensor start at each readout with its identity check,
// frames of a region with consecutive sequence numbers and the footer's time stamps,
// line length by bandwidth, the trigger forms (primed start, count 3, loop, cancel),
// multi-region windows, the thermometer and CM2918's cooler, and ids that never match.
#include "models/group3/cm2919_driver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "models/common/group3_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::group3 {
namespace {

using camsim::OpKind;
using testing::WriteList;

// One test case: `record` is the index into Models(), `model` names the simulator profile, and
// `row` is the driver row that should serve both.
struct Record {
  const char* name;
  const Cm2919Row* row;
  size_t record;
  const char* model;
};
// Found by googletest through its name, so a failure shows the record's name instead of raw bytes.
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

// The names carry meaning. Their first five characters must equal the record's family, and a name
// of exactly five characters marks a USB 3 record, which the bandwidth test relies on.
const Record kRecords[] = {
    {"M1562", &kCM2914, 130, "SIM-M1562"}, {"M1562_USB2", &kCM2914, 131, "SIM-M1562-USB2"},
    {"M1548", &kCM2918, 138, "SIM-M1548"}, {"M1548_USB2", &kCM2918, 139, "SIM-M1548-USB2"},
    {"M1535", &kCM2919, 140, "SIM-M1535"}, {"M1535_USB2", &kCM2919, 141, "SIM-M1535-USB2"},
};

class Cm2919DriverTest : public testing::Group3SimTest<Cm2919Driver, Cm2919Row>,
                         public ::testing::WithParamInterface<Record> {
 protected:
  Cm2919Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  const Cm2919Model& Model() const { return GetParam().row->model; }
  // Bytes per pixel, used to work out the size of the frames to read.
  uint32_t Bytes(Cm2919Driver& d) const { return d.PlbIsHighDepth() ? 2 : 1; }
  // A 256 x 64 region streamed (the full frames are large).
  void SmallRegion(Cm2919Driver& d) { d.WriteRoiRegisters(d.AlignRoi({256, 128, 512, 192})); }
  // Compares each frame with the one before it, so it needs at least two frames to check anything.
  static void ExpectConsecutive(const std::vector<PlbFrame>& frames) {
    for (size_t i = 1; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      // A frame every 33 ms; the footer's ticks divided by the model's divisor.
      EXPECT_NEAR(double(frames[i].info.timestamp - frames[i - 1].info.timestamp), 33000.0, 1000.0);
    }
  }
  // A camera whose sensor identity reads `id`.
  void PlugWithSensorId(uint16_t id) {
    // The id is split the way InitSensor joins it: low byte in 0x1315, the rest in 0x1316.
    answers_[0] = {camsim::Space::kRegister, 0x1315, camsim::ResponderKind::kConstant, uint32_t(id & 0xFF)};
    answers_[1] = {camsim::Space::kRegister, 0x1316, camsim::ResponderKind::kConstant, uint32_t(id >> 8)};
    // The open needs this chip id, otherwise it would fail before the sensor check is reached.
    answers_[2] = {camsim::Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0x992B};
    // Version 0x0101 is the lowest at which InitSensor reads the sensor id; with a lower one the
    // start would succeed whatever the id.
    answers_[3] = {camsim::Space::kRegister, 0xFE00, camsim::ResponderKind::kConstant, 0x0101};
    profile_ = *camsim::FindProfile(GetParam().model);
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<Cm2919Driver>(*GetParam().row, Models().at(GetParam().record), config.get(),
                                            sim.Path(*cam));
    // An ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
  }

 private:
  camsim::Profile profile_;
  camsim::Responder answers_[4] = {};
};

// The open must read the chip id, ask for the feature byte exactly once and send nothing the
// simulator does not know.
TEST_P(Cm2919DriverTest, OpenReadsChipIdFeatureByteAndVersion) {
  Cm2919Driver& d = OpenRecord();
  EXPECT_EQ(std::string(Models().at(GetParam().record)->family), std::string(GetParam().name).substr(0, 5));
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  size_t feature = 0;
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest)) feature += op.request == 0x10 ? 1 : 0;
  EXPECT_EQ(feature, 1u);
  EXPECT_EQ(d.version(), 0x0101);
  // Bits 0x10000 and 0x20000 depend on the record's flags and the feature level, so they are
  // masked out; the rest must equal the row's capabilities.
  EXPECT_EQ(d.GetCaps() & ~0x30000u, GetParam().row->frame.caps);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2919DriverTest, StartsEachReadoutChecksTheSensorAndStreams) {
  // Each readout gets its own open, and the stream and driver are torn down at the end of the pass
  // so that the second start inherits nothing.
  for (uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    Cm2919Driver& d = OpenRecord();
    Stream();
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    EXPECT_GE(Reads(mark, 0x1315), 1u);
    EXPECT_GE(Reads(mark, 0x1316), 1u);
    EXPECT_TRUE(Wrote(mark, 0x101C, 0xD1CC));  // the end of start table B
    // Exactly one write of 1, the one in the closing table.
    EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{1}));
    EXPECT_EQ(Reg(0x0400), index);
    // On rows that drop the closing table's last triple the register is never written and keeps
    // the simulator's 0.
    EXPECT_EQ(Reg(0x8000), Model().denoise_off_at_start ? 8u : 0u);
    const uint32_t w = index == 0 ? Models().at(GetParam().record)->restab[0].width : Models().at(GetParam().record)->restab[1].width;
    // The FPGA takes the width in units of four pixels, so the 256-pixel region below reads back
    // as 64, while the height register counts single rows.
    EXPECT_EQ(Reg(0x0800), w / 4);
    EXPECT_EQ(d.window_width(), w);
    SmallRegion(d);
    EXPECT_EQ(Reg(0x0800), 256u / 4);
    EXPECT_EQ(Reg(0x0900), 64u);
    ASSERT_EQ(d.StartSensor(), S_OK);
    const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 64, Bytes(d));
    ExpectConsecutive(frames);
    EXPECT_EQ(cam->trace().Since(mark, OpKind::kFrame).back().length, buffer.size());
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    stream.reset();
    driver.reset();
  }
}

TEST_P(Cm2919DriverTest, AnotherSensorFailsTheStart) {
  // Flipping the lowest bit gives the nearest wrong id, 0x3E1 for 0x3E0, so a check that ignored
  // that bit would be noticed.
  PlugWithSensorId(Model().sensor_id ^ 1);
  EXPECT_EQ(driver->StartCamera(0), HRESULT(0x8007001F));
}

// Follows one bandwidth change through base line, line length, frame minimum and rate limits, then
// sets an exposure and a gain on top of it.
TEST_P(Cm2919DriverTest, BandwidthSetsTheLineLengthAndFrameRate) {
  Cm2919Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const bool usb3 = std::string(GetParam().name).size() == 5;
  const uint32_t base = Cm2919BaseLine(Model(), {.resolution = 0, .format = d.m_pixel_format,
                                                 .deep = d.PlbIsHighDepth(), .usb3 = usb3});
  size_t mark = cam->trace().Mark();
  // With `apply` false the frame rate is not set again here; the SetPrecise call further down does
  // that with the new maximum.
  ASSERT_EQ(d.SetBandwidth(50, false), S_OK);
  EXPECT_EQ(d.base_line(), base);
  EXPECT_EQ(d.line_length(), Cm2919LineLength(base, 50));
  // Only the low byte of the length fits in this write, which puts it into sensor register 0x02D8.
  EXPECT_TRUE(Wrote(mark, 0x1002, 0xD800 | (d.line_length() & 0xFF)));
  EXPECT_EQ(d.min_frame(), d.window_height() + 92);
  // The lower bound is one tenth of a frame per second.
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  const uint32_t max = d.GetMaxFrameRate();
  EXPECT_GT(max, 0u);
  ASSERT_EQ(d.SetPrecise(max), S_OK);
  mark = cam->trace().Mark();
  // (1008 - 8) x 50 = 50,000 ticks, which still fits in the low 16-bit register.
  ASSERT_EQ(d.SetExpoTimeInternal(1008), S_OK);
  EXPECT_TRUE(Wrote(mark, 0xEC26, 400));
  EXPECT_EQ(Reg(0xEC06), 50000u & 0xFFFF);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  // Gain 200 means 20.0 dB and code 60, so 0x3C goes to sensor register 0x0714.
  EXPECT_TRUE(Wrote(mark, 0x1007, 0x1400 | 60));
}

TEST_P(Cm2919DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  Cm2919Driver& d = OpenRecord();
  Stream();
  // Set before the start because StartSensor primes the sensor only in a trigger mode.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  SmallRegion(d);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  // Sensor in trigger mode, the priming pair fired and the count put back.
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  // The first count written is the priming pair; the user's count follows later in the same burst.
  EXPECT_EQ(ValuesOf(mark, 0xEC03).front(), 2u);
  // Gives the priming frames time to pass, so they do not fall after the new mark.
  win::SleepMs(200);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // The whole list is compared: the count must come before the pulse, and nothing else may be
  // written.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  ExpectConsecutive(ReadFrames(d, 3, 256, 64, Bytes(d)));
  // Waits long enough for further frames at 33 ms each to show up, then checks that there were
  // still only three.
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
}

TEST_P(Cm2919DriverTest, LoopCancelAndBackToVideo) {
  Cm2919Driver& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 0xFFFF}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  // Source 0 is not the software source, so the next loop request writes the count but sends no
  // pulse.
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 0xFFFF}}));
  // A burst count of 0 is refused, which is why SoftwareTrigger handles its cancel before it gets
  // to SetBurstCount.
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  // The gate goes off and on again. The first wait is 10 ms on all rows, the second comes from the
  // row.
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(CameraWaits(mark), (std::vector<uint32_t>{10, Model().stop_second_wait}));
  EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  // The argument is the previous mode and is ignored; the 0 stored above is what selects video.
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x1006), 0u);  // sensor free-running (0x0600 = 0)
  EXPECT_EQ(ValuesOf(mark, 0xEC50), (std::vector<uint32_t>{0}));
  EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
}

// A cancel whose frame-memory flush fails answers the failure and still releases the
// pause, so the stream is not left held.
TEST_P(Cm2919DriverTest, AFailedCancelReleasesThePause) {
  Cm2919Driver& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  camsim::Faults faults;
  // Makes the flush request fail. Rows that flush first stop before the gate is touched, the
  // others after the stop table, and both have to release the pause.
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
}

TEST_P(Cm2919DriverTest, SequencerEntries) {
  Cm2919Driver& d = OpenRecord();
  struct Case {
    uint32_t time;
    WriteList writes;
  } const cases[] = {
      {1008, {{0xEC52, 2}, {0xEC44, 0}, {0xEC46, 50000}}},
      {1000008, {{0xEC52, 2}, {0xEC44, 762}, {0xEC46, 61568}}},  // 50,000,000 ticks
      {3, {{0xEC52, 2}, {0xEC44, 0}, {0xEC46, 0}}},              // below 8 us: none, not 86 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerExpoTime(2, c.time), S_OK);
    EXPECT_EQ(Writes(mark), c.writes);
  }
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 200), S_OK);
  // Code 60 plus one, while the direct gain write uses the plain code.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC43, 61}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), (std::vector<uint32_t>{0}));
}

TEST_P(Cm2919DriverTest, MultiRegionWindowsAndTheirLimit) {
  Cm2919Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  RoiRect bounding{};
  const RoiRect nine[9] = {};
  size_t mark = cam->trace().Mark();
  // Nine regions are one too many. Both the check and the write path must refuse them by
  // themselves, the latter without touching a register.
  EXPECT_EQ(d.CheckRoiList(&bounding, nine, 9), E_INVALIDARG);
  d.WriteRoiListRegisters(nine, 9, bounding);
  EXPECT_TRUE(Writes(mark).empty());
  const RoiRect two[] = {{0, 0, 256, 100}, {512, 200, 768, 300}};
  mark = cam->trace().Mark();
  d.WriteRoiListRegisters(two, 2, {0, 0, 768, 300});
  // Two enable bits per region: two regions give 0x0F in sensor register 0x0304.
  EXPECT_TRUE(Wrote(mark, 0x1003, 0x040F));
  // The second region's left edge is sent with an offset of 96: 512 + 96 = 608 (0x260), of which
  // this write carries the low byte, 0x60.
  EXPECT_TRUE(Wrote(mark, 0x1003, 0x2800 + ((512 + 96) & 0xFF)));
  // Width, height and ring follow the 768 x 300 bounding box and not the two regions of 256 x 100.
  EXPECT_EQ(Reg(0x0800), 768u / 4);
  EXPECT_EQ(Reg(0x0900), 300u);
  EXPECT_EQ(d.window_width(), 768u);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
}

TEST_P(Cm2919DriverTest, ThermometerAndCooler) {
  Cm2919Driver& d = OpenRecord();
  int16_t tenths = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  // The simulated thermometer stands at 25.5 degrees.
  EXPECT_EQ(tenths, 255);
  WriteList read{{0x1007, 0x8832}, {0x1007, 0x8833}};
  if (Model().cooler) read.emplace_back(0x4000, 255);  // the cooler regulates on it
  EXPECT_EQ(Writes(mark), read);
  if (!Model().cooler) {
    // No cooler: nothing reaches the camera.
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SetTecEnable(1), E_NOTIMPL);
    EXPECT_EQ(d.SetFanSpeed(0), E_NOTIMPL);
    EXPECT_EQ(d.SetTECTarget(-100), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
    return;
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  // The leading 0x4000 = 0 comes from CoolerOff, and the same register gets 1 only after the three
  // start-up writes.
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 50}, {0x4000, 1}}));
  EXPECT_TRUE(d.cooler_on());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  // Stopping the fan shuts the cooler down first, which also clears its flag.
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0x4A00, 0}, {0x4500, 0}}));
  EXPECT_FALSE(d.cooler_on());
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  // Negative targets travel as 16-bit two's complement: -100 becomes 65,436.
  EXPECT_EQ(Reg(0x4300), uint32_t(uint16_t(-100)));
  // A refused start-up write is answered and leaves the cooler flag clear.
  camsim::Faults faults;
  faults.stall_after = 1;  // 0x4000 = 0 goes through, 0x4900 = 0 stalls
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
  EXPECT_FALSE(d.cooler_on());
  // The start must break off at the stalled write and never reach the one that switches the cooler
  // on.
  EXPECT_FALSE(Wrote(mark, 0x4000, 1));
}

TEST_P(Cm2919DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  // One below the expected chip id. The open must give up before it reads the version or writes
  // anything.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x992A), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

// The record names become part of the test names, so they must be unique and limited to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, Cm2919DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::group3
