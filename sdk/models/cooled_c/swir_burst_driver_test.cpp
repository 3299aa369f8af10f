// The later short-wave infrared board on its simulated cameras (M14E9, M14E7 and their
// USB 2 twins): open on the chip id at 0xFF00, the capability word and the mechanical
// shutter of the 1280 x 1024 camera, start at both resolutions and depths through
// camera-side bursts with their pauses and the model number checked (skipped by the
// 1280 x 1024 camera's oldest boards), frames, an exposure of no lines, the synchronised
// trigger held with Pause, the stop's re-synchronisation, the thermometer only read.
#include "models/cooled_c/swir_burst.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camsim/profile.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/group_c_sim_test.h"
#include "models/common/io_family_timing.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using testing::Record;
using testing::Values;

const Record kRecords[] = {
    {"M14E9", 674, "SIM-M14E9", true},
    {"M14E9_USB2", 675, "SIM-M14E9-USB2", false},
    {"M14E7", 680, "SIM-M14E7", true},
    {"M14E7_USB2", 681, "SIM-M14E7-USB2", false},
};

constexpr double kSimPeriodUs = 33000.0;

class SwirBurstDriverTest : public testing::GroupCSimTest<CCooledC19, SwirRow> {
 protected:
  const SwirRow& TheRow() const override { return Small() ? kC22 : kC19; }
  double Clock() const override { return 74.25; }
  bool Small() const { return std::string(GetParam().name).substr(0, 5) == "M14E7"; }
  uint32_t Width() const { return Small() ? 640 : 1280; }
  uint32_t Height() const { return Small() ? 512 : 1024; }
  size_t CameraWaits(size_t mark, uint32_t ms) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kCameraWait)) n += op.value == ms ? 1 : 0;
    return n;
  }
  // The record's camera whose answer at `address` reads `value`, opened.
  CCooledC19& OpenAnswering(uint32_t address, uint32_t value) {
    const camsim::Profile* base = camsim::FindProfile(GetParam().model);
    EXPECT_NE(base, nullptr);
    answers_.assign(base->responders.begin(), base->responders.end());
    size_t changed = 0;
    for (camsim::Responder& r : answers_)
      if (r.address == address) r.value = value, ++changed;
    EXPECT_EQ(changed, 1u);
    profile_ = *base;
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CCooledC19>(TheRow(), Models().at(GetParam().record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    return *driver;
  }
  std::vector<camsim::Responder> answers_;
  camsim::Profile profile_{};

  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) n += op.request == request ? 1 : 0;
    return n;
  }
};

TEST_P(SwirBurstDriverTest, OpensWithItsCapabilitiesAndShutter) {
  CCooledC19& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(d.version(), 0x0A00);
  EXPECT_EQ(d.HasOverClock(), 1);
  const uint32_t caps = d.GetCaps() & 0xFFF0FFFFu;
  if (Small()) {
    EXPECT_EQ(caps & 0x3200096Bu, 0x30000963u);
    EXPECT_EQ(d.SetMechanicalShutter(1), E_NOTIMPL);
  } else {
    // The open cleared the shutter; from version 0x0A00 it is announced.
    EXPECT_EQ(ValuesOf(0, 0x3900).front(), 0u);
    EXPECT_EQ(caps & 0x3200096Bu, 0x32000963u);
    ASSERT_EQ(d.SetMechanicalShutter(1), S_OK);
    EXPECT_EQ(Reg(0x3900), 1u);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirBurstDriverTest, StartsThroughBurstsAtBothResolutionsAndDepths) {
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << " format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = resolution == 1 ? Width() / 2 : Width(), h = resolution == 1 ? Height() / 2 : Height();
      CCooledC19& d = Started(resolution, format);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Sensor(0x0206), 0x80u);  // the start-up table's first row
      EXPECT_EQ(Sensor(0x19C2), 0x46u);  // and its last
      EXPECT_EQ(Sensor(0x0426), 0x93u);  // the closing table
      EXPECT_EQ(Sensor(0x0304), resolution == 1 ? 0x00u : 0x03u);
      EXPECT_EQ(Reg(0x0400), resolution == 1 ? 1u : 0u);
      EXPECT_EQ(Reg(0x8000), 0u);
      EXPECT_EQ(Reg(0x0800), w / 4);
      EXPECT_EQ(Reg(0x0900), h);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Reg(0x1F02), 0u);
      // The pauses went to the camera: 10 ms after the clock rows, 80 ms in the closing table.
      EXPECT_GE(CameraWaits(0, 10), 1u);
      EXPECT_EQ(CameraWaits(0, 80), 1u);
      EXPECT_GE(Reads(0, 0x1316), 1u);
      EXPECT_GE(Reads(0, 0x1317), 1u);
      const uint32_t base = Usb3() ? (deep ? 970 : 516) : (Small() ? 1363 : 2786) * (deep ? 2 : 1);
      EXPECT_EQ(d.min_line(), base);
      EXPECT_EQ(Sensor(0x02D8) | Sensor(0x02D9) << 8, d.line_length());
      EXPECT_EQ(Reg(0xB600), d.ring_frames());
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, w, h, deep ? 2 : 1, buffer_), kSimPeriodUs);
      ASSERT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(SwirBurstDriverTest, TheModelNumberCheck) {
  {
    CCooledC19& d = OpenAnswering(0xFE00, 0x0100);
    this->stream_ = this->Stream();
    // The 1280 x 1024 camera's oldest boards are not asked; the other always is.
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(Reads(0, 0x1316) > 0, Small());
    // Below 0x0A00 the shutter is not announced.
    EXPECT_EQ(d.GetCaps() & 0x2000000u, 0u);
    ASSERT_EQ(d.StopCamera(), S_OK);
    Unplug();
  }
  {
    // Another model number (985: neither sensor) fails the start.
    CCooledC19& d = OpenAnswering(0x1316, 0x20);
    this->stream_ = this->Stream();
    EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
    Unplug();
  }
}

TEST_P(SwirBurstDriverTest, AnExposureOfNoLinesShutsAtTheFramesLastLine) {
  CCooledC19& d = Started();
  ASSERT_EQ(d.SetExpoTimeInternal(8), S_OK);
  const uint32_t shutter = Sensor(0x0440) | Sensor(0x0441) << 8 | Sensor(0x0442) << 16;
  const uint32_t vmax = Sensor(0x02D4) | Sensor(0x02D5) << 8 | Sensor(0x02D6) << 16;
  EXPECT_GT(vmax, 16u);
  EXPECT_EQ(shutter, vmax - 1);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_LT(Sensor(0x0440) | Sensor(0x0441) << 8 | Sensor(0x0442) << 16, vmax - 1);
}

TEST_P(SwirBurstDriverTest, SynchronisedTriggerHeldWithPause) {
  CCooledC19& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Sensor(0x0600), 1u);
  EXPECT_EQ(Sensor(0x0430), 0x13u);
  EXPECT_EQ(ValuesOf(0, 0xEC03).front(), 2u);  // the settling triggers
  EXPECT_GE(CameraWaits(0, 15), 1u);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, Width(), Height(), 1, buffer_), kSimPeriodUs);
  // The stop: held, the trigger block (and on the 1280 x 1024 camera the sensor) again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Requests(mark, 0x89), 2u);  // Pause 1 and 0
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  // The 640 x 512 camera waits on its own side; the other runs free between two syncs.
  EXPECT_EQ(CameraWaits(mark, 10), Small() ? 2u : 0u);
  EXPECT_EQ(ValuesOf(mark, 0xEC00).size(), 2u);
  // Back to video: free running, the sequencer and mixed trigger off, no legacy hold.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(Requests(mark, 0x89), 2u);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Sensor(0x0600), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirBurstDriverTest, TheThermometerIsOnlyRead) {
  CCooledC19& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  int16_t t = 0;
  ASSERT_EQ(d.GetTemperature(&t), S_OK);
  EXPECT_EQ(t, 200);  // 0xA0 eighths
  EXPECT_TRUE(Writes(mark).empty());
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
}

TEST_P(SwirBurstDriverTest, RefusedBurstsAndWritesAreAnswered) {
  CCooledC19& d = Started();
  ExpectRefusalsAnswered(d, {{"exposure", RefusedBulk(), [](CCooledC19& c) { return c.SetExpoTimeInternal(1000); }},
                             {"gain", RefusedBulk(), [](CCooledC19& c) { return c.SetExpoGainInternal(200); }},
                             {"denoise", RefusedBulk(), [](CCooledC19& c) { return c.SetDenoise(3); }},
                             {"sync", RefusedBulk(), [](CCooledC19& c) { return c.SetSyncMode(1); }},
                             {"bandwidth", RefusedBulk(), [](CCooledC19& c) { return c.SetBandwidth(80, true); }},
                             {"step gain", RefusedBulk(), [](CCooledC19& c) { return c.SetSequencerGain(1, 200); }},
                             {"overclock", RefusedNext(), [](CCooledC19& c) { return c.SetOverclock(1); }},
                             {"trigger stop", RefusedNext(), [](CCooledC19& c) { return c.SoftwareTrigger(0); }}});
  // An unreadable thermometer leaves the caller's value.
  camsim::Faults unreadable;
  unreadable.stall_next = 64;
  cam->SetFaults(unreadable);
  int16_t tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  EXPECT_EQ(tenths, 1234);
  cam->SetFaults({});
  ASSERT_EQ(d.StopCamera(), S_OK);
  Unplug();
  // A start whose start-up burst is refused fails.
  CCooledC19& again = OpenRecord();
  this->stream_ = this->Stream();
  cam->SetFaults(RefusedBulk());
  EXPECT_TRUE(FAILED(again.StartCamera(0)));
  cam->SetFaults({});
}

INSTANTIATE_TEST_SUITE_P(Records, SwirBurstDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c
