// Cameras 107D and 107C on their simulated camera: the identity poll of the open, the
// start's wake, readout mode and forced speed at every index on both links, the still
// switch to another index, the deep-sample line length, stop, frames of the format's
// bytes plus four, and 107C's version word. Sensor registers show in the sensor space,
// camera registers in the register space.
#include "models/cmos_b/model_107d.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/frame/driver_test_support.h"
#include "models/common/variant_sim_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using camsim::Space;
using Write107D = std::tuple<Space, uint32_t, uint32_t>;
using Writes107D = std::vector<Write107D>;

constexpr Space kSensor107D = Space::kSensor;
constexpr Space kCamera107D = Space::kRegister;

Writes107D WritesSince107D(camsim::SimCamera& cam, size_t mark) { return cam.trace().WritesSince(mark); }

// The exposure rows of `e` as the camera sees them.
Writes107D ExposureWrites107D(const Exposure107D& e) {
  return {{kSensor107D, 0x0056, 0},
          {kSensor107D, 0x0057, e.shutter & 0x1FFF},
          {kCamera107D, 0x4000, e.frame >> 16},
          {kCamera107D, 0x5000, e.frame & 0xFFFF}};
}

struct Record107D {
  size_t record;
  const char* model;
  const Row107D& (*row)();
  bool usb3;
};
const Record107D kRecords107D[] = {
    {1035, "SIM-M107D", &RowCModel107D, true},
    {1036, "SIM-M107D-USB2", &RowCModel107D, false},
    {1173, "SIM-M107C", &RowCModel107C, true},
    {1174, "SIM-M107C-USB2", &RowCModel107C, false},
};

class Model107DSimTest : public ostrel::testing::DriverSimTest<CModel107D, Row107D> {
 protected:
  CModel107D& Open107D(const Record107D& r = kRecords107D[0]) { return Open(r.record, r.model, r.row()); }
  // The camera with another identity answer at 0xFFFF; the driver's open result.
  HRESULT OpenWithIdentity(uint16_t identity) {
    profile_ = *camsim::FindProfile("SIM-M107D");
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& a : answers_) {
      if (a.space == kCamera107D && a.address == kChipReg107D) a.value = identity;
    }
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel107D>(RowCModel107D(), Models().at(1035), config.get(), sim.Path(*cam));
    return driver->OpenUSB(nullptr);
  }
  std::vector<uint64_t> IdentityReadTimes(size_t mark) {
    std::vector<uint64_t> at;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterRead)) {
      if (op.space == kCamera107D && op.address == kChipReg107D) at.push_back(op.time_ns);
    }
    return at;
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Model107DSimTest, TheOpenFindsTheIdentityAtOnce) {
  Open107D();
  EXPECT_EQ(IdentityReadTimes(0).size(), 2u) << "one primed read of 0xFFFF";
}

// An identity that never comes or comes wrong: read at once, then every 30 ms; after 2 s
// the time-out line and 0x8007001F.
TEST_F(Model107DSimTest, AnIdentityThatNeverComesFailsTheOpen) {
  for (const uint16_t identity : {uint16_t(0x1201), uint16_t(0x0000), uint16_t(0xFFFF)}) {
    SCOPED_TRACE(identity);
    const ostrel::testing::CollectedTrace lines;
    const size_t mark = cam != nullptr ? cam->trace().Mark() : 0;
    EXPECT_EQ(OpenWithIdentity(identity), HRESULT(0x8007001F));
    // Each poll is a primed read: two requests 1 ms apart.
    const std::vector<uint64_t> at = IdentityReadTimes(mark);
    const size_t polls = at.size() / 2;
    ASSERT_GE(polls, 60u);
    EXPECT_LE(polls, 67u);
    EXPECT_EQ(at[2] - at[0], 31'000'000u) << "30 ms between polls";
    EXPECT_GE(at.back() - at.front(), 1'990'000'000u);
    char timeout[96];
    std::snprintf(timeout, sizeof timeout, "OpenUSB: chipid timeout, chipid = 0x%04x, id = 0x1200", identity);
    EXPECT_EQ(lines.Count(timeout), 1u);
    EXPECT_EQ(lines.Count("OpenUSB: chipid mismatch"), polls - 1);
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
}

// Every index on both links of both models: wake, readout mode, gain stage, depth, the
// forced speed (line length, then the exposure), the mode finish and the frame output.
TEST_F(Model107DSimTest, StartAtEveryIndexOnEveryRecord) {
  for (const Record107D& r : kRecords107D) {
    for (uint8_t index = 0; index < 3; ++index) {
      SCOPED_TRACE(::testing::Message() << r.model << " index " << int(index));
      CModel107D& d = Open107D(r);
      EXPECT_EQ(d.usb3(), r.usb3);
      d.m_speed = 1;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(index), S_OK);
      const uint32_t line = SpeedLine107D(r.usb3, 1, index, false);
      EXPECT_EQ(d.line_length(), line);
      Writes107D want = {{kSensor107D, 0x0011, 0x3C40}, {kSensor107D, 0x0011, 0x3C43}, {kCamera107D, 0x2000, index},
                         {kCamera107D, 0x1200, index + 1u}, {kSensor107D, 0x0054, 0x0100}, {kCamera107D, 0x0200, 0},
                         {kCamera107D, 0x8000, line}};
      const Writes107D expo = ExposureWrites107D(ExposureOf107D(index, d.PlbGetExpoTime(), line));
      want.insert(want.end(), expo.begin(), expo.end());
      want.insert(want.end(), {{kSensor107D, 0x002D, 0x1041}, {kCamera107D, 0x0A00, 0xFFFF}});
      EXPECT_EQ(WritesSince107D(*cam, mark), want);
      EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
      driver.reset();
      sim.Unplug(*cam);
    }
  }
}

TEST_F(Model107DSimTest, AFailedWakeEndsTheStart) {
  CModel107D& d = Open107D();
  const size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(WritesSince107D(*cam, mark).empty());
  EXPECT_EQ(IdentityReadTimes(mark).size(), 0u);
}

// A still from index 0 to 2 holds the output, selects index 2's mode, writes its line
// length at the level in use and then the exposure again.
TEST_F(Model107DSimTest, StillSwitchKeepsTheLevelAndRewritesTheLineLength) {
  CModel107D& d = Open107D();
  d.m_speed = 0;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  Writes107D want = {{kCamera107D, 0x0A00, 0}, {kCamera107D, 0x2000, 2}, {kCamera107D, 0x1200, 3},
                     {kCamera107D, 0x8000, 1930}};
  const Writes107D expo = ExposureWrites107D(ExposureOf107D(2, d.PlbGetExpoTime(), 1930));
  want.insert(want.end(), expo.begin(), expo.end());
  want.emplace_back(kCamera107D, 0x0A00, 0xFFFF);
  EXPECT_EQ(WritesSince107D(*cam, mark), want);
  EXPECT_EQ(d.line_length(), 1930u);
}

// Deep samples double the line length on USB 2 only; the depth register follows.
TEST_F(Model107DSimTest, DeepSamplesDoubleTheLineLengthOnUsb2) {
  for (const Record107D& r : {kRecords107D[0], kRecords107D[1]}) {
    SCOPED_TRACE(r.model);
    CModel107D& d = Open107D(r);
    d.m_speed = 3;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    d.m_pixel_format = 2;  // RAW16
    d.SetHighBitDepth(true);
    ASSERT_TRUE(d.PlbIsHighDepth());
    EXPECT_EQ(Reg(0x0200), 1u);
    EXPECT_EQ(Reg(0x8000), r.usb3 ? 2600u : 5200u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(Model107DSimTest, StopHoldsTheOutputAndSleepsTheSensor) {
  CModel107D& d = Open107D();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(WritesSince107D(*cam, mark), (Writes107D{{kCamera107D, 0x0A00, 0}, {kSensor107D, 0x0000, 0}}));
}

TEST_F(Model107DSimTest, OnlyModel107CAnswersTheVersionWord) {
  uint16_t version = 0;
  EXPECT_EQ(Open107D(kRecords107D[0]).ReadFpgaVersion(&version), HRESULT(0x80004001));
  driver.reset();
  sim.Unplug(*cam);
  EXPECT_EQ(Open107D(kRecords107D[2]).ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100);
}

TEST_F(Model107DSimTest, FramesOfTheFormatPlusFourBytes) {
  CModel107D& d = Open107D();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  camsim::FrameStream stream(*cam);
  stream.Start();
  ASSERT_EQ(stream.FrameBytes(), size_t(4648) * 3506 + 4);
  std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
  for (int i = 0; i < 2; ++i) {
    PlbFrame f;
    f.data = buffer.data();
    ASSERT_EQ(d.ReadFrame(f, 4648, 3506, nullptr), 1);
  }
  EXPECT_EQ(d.FrameRead().still_reads, 2u);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
