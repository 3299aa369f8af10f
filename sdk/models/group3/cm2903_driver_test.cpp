// CM2903 and CM2907 on their simulated cameras, every record (USB 3, USB 2, and the
// receiver variants of each): open, start at each resolution with frames of the
// applied window and the footer of the variant (132 bytes with the GPS flag where a
// receiver answers, 68 otherwise), exposure and gain, pixel formats, region, the
// trigger forms (count 3, loop, cancel), cooler and fan, and a chip id that never
// matches.
#include "models/group3/cm2903_driver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/frame_trailer.h"
#include "catalogue/model_pixel_format.h"
#include "models/common/group3_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::group3 {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::WriteList;

// The record field is an index into the model catalogue, model names the simulated camera, and gps
// tells which footer and GPS word to expect.
struct Record {
  const char* name;
  const Cm2903Row* row;
  size_t record;
  const char* model;
  bool gps;
};
// GoogleTest finds this by argument lookup and prints the record's name in failures instead of its
// raw bytes.
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

// Each model comes as USB 3 and USB 2, with and without a receiver. The catalogue indexes
// interleave the variants, so 105 and 107 are receiver records, 104 and 106 plain ones.
const Record kRecords[] = {
    {"M14FD", &kCM2903, 104, "SIM-M14FD", false},
    {"M14FD_USB2", &kCM2903, 106, "SIM-M14FD-USB2", false},
    {"M14FD_GPS", &kCM2903, 105, "SIM-M14FD-GPS", true},
    {"M14FD_GPS_USB2", &kCM2903, 107, "SIM-M14FD-GPS-USB2", true},
    {"M159E", &kCM2907, 114, "SIM-M159E", false},
    {"M159E_USB2", &kCM2907, 116, "SIM-M159E-USB2", false},
    {"M159E_GPS", &kCM2907, 115, "SIM-M159E-GPS", true},
    {"M159E_GPS_USB2", &kCM2907, 117, "SIM-M159E-GPS-USB2", true},
};

class Cm2903DriverTest : public testing::Group3SimTest<Cm2903Driver, Cm2903Row>,
                         public ::testing::WithParamInterface<Record> {
 protected:
  using Base = testing::Group3SimTest<Cm2903Driver, Cm2903Row>;
  Cm2903Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  uint32_t Footer() const { return GetParam().gps ? 132 : 68; }
  std::vector<PlbFrame> Frames(Cm2903Driver& d, size_t count, uint32_t w, uint32_t h, uint32_t footer) {
    // The frames land in the fixture's buffer, whose size the tests then compare with the length
    // of the transfer.
    return group2::testing::Group2SimTest<Cm2903Driver, Cm2903Row>::ReadFrames(d, count, w, h, 1, buffer, footer);
  }
  // A receiver variant's camera without its receiver: 0x6F00 answers 0x9999 and the
  // footer is the plain one (the first record's answers and frames under this id).
  Cm2903Driver& OpenWithoutReceiver() {
    // Works on a copy of the profile, so that the answers and frames can be swapped while the
    // camera keeps its receiver variant's identity.
    profile_ = *camsim::FindProfile(GetParam().model);
    // Nine characters cut the name down to the plain USB 3 camera: SIM-M14FD-GPS-USB2 becomes
    // SIM-M14FD.
    const camsim::Profile* plain = camsim::FindProfile(std::string(GetParam().model).substr(0, 9));
    profile_.responders = plain->responders;
    profile_.frame = plain->frame;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<Cm2903Driver>(*GetParam().row, Models().at(GetParam().record), config.get(),
                                            sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }

 private:
  // Kept in the fixture so that the altered profile lives as long as the simulated camera made
  // from it.
  camsim::Profile profile_;
};

TEST_P(Cm2903DriverTest, OpenReadsChipIdAndVersion) {
  // Variant 2 is the value on which the driver reads the receiver register, so the catalogue has
  // to agree with the table above.
  EXPECT_EQ(Models().at(GetParam().record)->variant, GetParam().gps ? 2 : 1);
  Cm2903Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0100);
  // The mask leaves out bit 16, which is not part of the row's own capabilities; the other bits
  // must match exactly.
  EXPECT_EQ(d.GetCaps() & 0xFFFEFFFFu, 0x3000446Bu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2903DriverTest, StartsAtEachResolutionWithTheFooterOfTheVariant) {
  for (uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    Cm2903Driver& d = OpenRecord();
    Stream();
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    // A plain record must not touch the receiver register at all, while a receiver record must
    // read it during the start.
    EXPECT_EQ(Reads(mark, 0x6F00) != 0, GetParam().gps);
    EXPECT_EQ(d.gps_word(), GetParam().gps ? 1u : 0u);
    EXPECT_EQ(Reg(0x0400), index);
    // The format is RAW8 after opening, hence 8 bits per sample.
    EXPECT_EQ(Reg(0x0200), 8u);
    EXPECT_EQ(Reg(0x8000), 8u);
    EXPECT_FALSE(ValuesOf(mark, 0x1F0C).empty());
    // The region is written between StartCamera and StartSensor, so the first frames already have
    // the expected size.
    d.WriteRoiRegisters({0, 0, 0, 0});
    ASSERT_EQ(d.StartSensor(), S_OK);
    const uint32_t side = index == 0 ? 4096 : 2048;
    EXPECT_EQ(Reg(0x0800), side);
    EXPECT_EQ(Reg(0x0900), side);
    EXPECT_EQ(d.window_height(), side);
    const std::vector<PlbFrame> frames = Frames(d, 2, side, side, Footer());
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    // Neighbouring frames lie about 33,000 time-stamp units apart, which also checks the stamp's
    // offset and divisor in both footers.
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
    EXPECT_EQ(frames[0].info.flag & kFrameInfoGps, GetParam().gps ? kFrameInfoGps : 0u);
    EXPECT_EQ(frames[0].info.flag & 3u, 3u);
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) EXPECT_EQ(op.length, buffer.size());
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    // The stream ends before the driver it belongs to, and the next pass opens the camera afresh.
    stream.reset();
    driver.reset();
  }
}

// A receiver variant whose receiver is absent (0x6F00 answering 0x9999) sends the
// plain footer, and the driver reads it so.
TEST_P(Cm2903DriverTest, AnAbsentReceiverMeansThePlainFooter) {
  if (!GetParam().gps) GTEST_SKIP() << "no receiver register read on this record";
  Cm2903Driver& d = OpenWithoutReceiver();
  Stream();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  EXPECT_NE(Reads(mark, 0x6F00), 0u);
  EXPECT_EQ(d.gps_word(), 0u);
  // 256 x 64 already lies on the grid and above the minimum, so alignment leaves it unchanged.
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 64}));
  ASSERT_EQ(d.StartSensor(), S_OK);
  // The length is given as 68 outright because Footer() would answer 132 for a receiver record.
  const std::vector<PlbFrame> frames = Frames(d, 2, 256, 64, 68);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
  EXPECT_EQ(frames[0].info.flag & kFrameInfoGps, 0u);
  EXPECT_EQ(cam->trace().Since(mark, OpKind::kFrame).back().length, buffer.size());
}

TEST_P(Cm2903DriverTest, ExposureGainAndFrameRate) {
  Cm2903Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.WriteRoiRegisters({0, 0, 0, 0});
  // The frame rate first: the exposure goes with it (the bandwidth-mode records send
  // none before a frame rate is set).
  ASSERT_EQ(d.SetPrecise(140), S_OK);
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  // 5,000,000 us is 0x4C4B40, sent in two halves with the rate of 140 set just before.
  EXPECT_EQ(Reg(0x1F05), 0x4Cu);
  EXPECT_EQ(Reg(0x1F06), 0x4B40u);
  EXPECT_EQ(Reg(0x5100), 140u);
  const size_t mark = cam->trace().Mark();
  const HRESULT gain = d.SetExpoGainInternal(200);
  if (GetParam().row->model.gain_register) {
    EXPECT_EQ(gain, S_OK);
    EXPECT_EQ(Reg(0x5000), 200u);
  } else {
    EXPECT_EQ(gain, E_NOTIMPL);
    // A model without the gain register must refuse before anything is sent.
    EXPECT_TRUE(Writes(mark).empty());
  }
  EXPECT_EQ(d.GetMinFrameRate(), 10u);
  EXPECT_EQ(d.GetMaxFrameRate(), 200u);  // RAW8, whole window, full bandwidth
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), 100u);
  // The rate of 140 set earlier no longer fits and must have been lowered.
  EXPECT_LE(d.m_precise, 100u);
}

TEST_P(Cm2903DriverTest, PixelFormatsSetBitsAndConversionGain) {
  Cm2903Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  int switched = 0;
  // Formats the record does not offer are skipped. RAW8 is set after the loop, which also tests
  // the way back to 8 bits.
  for (uint8_t format = 1; format < 19; ++format) {
    if (!d.IsSupported(format)) continue;
    SCOPED_TRACE(int(format));
    ++switched;
    const size_t mark = cam->trace().Mark();
    d.PutPixelFormat(format, true);
    EXPECT_EQ(Reg(0x0200), Cm2903SampleBits(format));
    if (Cm2903DualGain(format)) {
      EXPECT_EQ(Reg(0x0C00), 2u);
      EXPECT_FALSE(ValuesOf(mark, 0x1F0C).empty());
    }
    // A format change must pause the stream once and release it once, in that order.
    EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
  }
  // Keeps the test from passing with an empty loop if no format were offered.
  EXPECT_GE(switched, 1);
  d.PutPixelFormat(RAW8, true);
  EXPECT_EQ(Reg(0x0200), 8u);
}

TEST_P(Cm2903DriverTest, RegionStreamsItsWindow) {
  Cm2903Driver& d = OpenRecord();
  Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect r = d.AlignRoi({100, 200, 200, 210});
  // Left 100 drops to 96 on the 16-pixel grid, and width 104 grows to 128, so right is 224. Top
  // 200 already fits, and 10 lines grow to 16.
  EXPECT_EQ(r, (RoiRect{96, 200, 224, 216}));
  d.WriteRoiRegisters(r);
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(Reg(0x0B00), 200u);
  EXPECT_EQ(Reg(0x0A00), 96u);
  EXPECT_EQ(d.window_height(), 16u);
  const std::vector<PlbFrame> frames = Frames(d, 2, 128, 16, Footer());
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
  EXPECT_EQ(cam->trace().Since(0, OpKind::kFrame).back().length, buffer.size());
}

TEST_P(Cm2903DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  Cm2903Driver& d = OpenRecord();
  Stream();
  // Set before the start so that StartSensor arms the trigger instead of running in video mode.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(1), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 64}));
  ASSERT_EQ(d.StartSensor(), S_OK);
  // No burst count has been set yet, so the gate stays closed until the trigger call below.
  EXPECT_EQ(Reg(0x1F04), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  EXPECT_EQ(Reg(0x1F04), 3u);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (std::vector<uint32_t>{0, 1, 0}));
  (void)Frames(d, 3, 256, 64, Footer());
  // Gives a fourth frame time to appear, so that the count below proves the burst ended at three.
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
}

TEST_P(Cm2903DriverTest, LoopAndCancelTriggers) {
  Cm2903Driver& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(1), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  // The loop with the software source: the counter, then the pulse.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  // The burst count has to be in place before the pulse that starts the loop.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 0xFFFF}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  // An external source without the mix: the counter only.
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  // A new mark keeps the writes of SetTriggerSource out of the comparison.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 0xFFFF}}));
  // Cancel: the gate off and on again inside a pause.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  // 0xFFFF and 0 close trigger mode, then 0 and 1 arm it again, which drops the pending frames.
  EXPECT_EQ(Writes(mark), (WriteList{{0x1F04, 0xFFFF}, {0xEC00, 0}, {0x1F04, 0}, {0xEC00, 1}}));
  EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  ASSERT_EQ(d.SetBurstCount(7), S_OK);
  EXPECT_EQ(Reg(0xEC03), 7u);
  // In trigger mode the count reaches the gate register as well as the counter.
  EXPECT_EQ(Reg(0x1F04), 7u);
  // Back to video: the gate open for good, the sequencer off.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  // The argument is the previous mode; the new one was stored in m_trigger_mode above.
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0x1F04), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), (std::vector<uint32_t>{0}));
}

TEST_P(Cm2903DriverTest, CoolerFanAndTemperature) {
  Cm2903Driver& d = OpenRecord();
  ASSERT_EQ(d.SetTECTarget(-150), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  // The cooler is first written off, then the fan and power registers are set, and the enabling
  // write comes last.
  EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 0x30}, {0x4200, 1}}));
  EXPECT_TRUE(d.cooler_on());
  // Ten minutes on the clock let the simulated sensor settle at the target of -15.0 degrees, given
  // in tenths.
  win::SleepMs(600000);
  int16_t tenths = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_TRUE(Writes(mark).empty());  // no priming while the cooler runs
  EXPECT_NEAR(tenths, -150, 5);
  ASSERT_EQ(d.SetFanSpeed(2), S_OK);
  EXPECT_EQ(Reg(0x4C00), 300u);
  ASSERT_EQ(d.SetHeat(4), S_OK);
  // Heater level 4 maps to 0 on these cameras.
  EXPECT_EQ(Reg(0x4E00), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  // Fan level 0 takes the cooler down first, then the fan and the power stage.
  EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
  EXPECT_FALSE(d.cooler_on());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  // With the cooler off, the reading is primed by exactly two zero writes.
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0x4000, 0}}));
}

TEST_P(Cm2903DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  // The expected id is 0x4040. The error is the HRESULT form of Win32 error 31, a general device
  // failure.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x4041), HRESULT(0x8007001F));
  // The open must stop at the id, before the version is read or any register is written.
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

// GoogleTest accepts only letters, digits and underscores in these suffixes, so record names must
// keep to them and be unique.
INSTANTIATE_TEST_SUITE_P(Records, Cm2903DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::group3
