// Camera 1189 on its simulated camera: the FPGA identity poll of the open (wrong
// identities and bad status bytes time out), the start's tables, readout mode, forced
// speed and frame output, a failed second table ending the start, the still switch at
// the level-0 line length with the exposure carried over and its end restoring the
// level, stop, frames of exactly width x height bytes. Sensor registers show in the
// sensor space, camera registers in the register space.
#include "models/cmos_b/model_1189.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/frame/driver_test_support.h"
#include "models/common/variant_sim_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using camsim::Space;
using Write1189 = std::tuple<Space, uint32_t, uint32_t>;
using Writes1189 = std::vector<Write1189>;

constexpr size_t kRecord1189 = 1050;

Writes1189 WritesSince1189(camsim::SimCamera& cam, size_t mark) { return cam.trace().WritesSince(mark); }
Writes1189 Camera1189(std::span<const HwTriple> rows) {
  Writes1189 out;
  for (const HwTriple& t : rows) {
    if (t.target == kTargetFpga) out.emplace_back(Space::kRegister, t.reg, t.value);
  }
  return out;
}
Writes1189 Sensor1189(std::span<const HwTriple> rows) {
  Writes1189 out;
  for (const HwTriple& t : rows) {
    if (t.target == kTargetSensor34) out.emplace_back(Space::kSensor, t.reg, t.value);
  }
  return out;
}
void Append1189(Writes1189& to, const Writes1189& rows) { to.insert(to.end(), rows.begin(), rows.end()); }

class Model1189SimTest : public ostrel::testing::DriverSimTest<CModel1189, Row1189> {
 protected:
  CModel1189& Open1189() { return Open(kRecord1189, "SIM-M1189", RowCModel1189()); }
  HRESULT OpenWithIdentity(uint16_t identity, uint8_t status) {
    profile_ = *camsim::FindProfile("SIM-M1189");
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& a : answers_) {
      if (a.space == Space::kFpga && a.address == 0xFFFF) a.value = identity;
    }
    profile_.responders = answers_;
    profile_.fpga_status = status;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel1189>(RowCModel1189(), Models().at(kRecord1189), config.get(), sim.Path(*cam));
    return driver->OpenUSB(nullptr);
  }
  size_t IdentityReads(size_t mark) {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterRead)) {
      if (op.space == Space::kFpga && op.address == 0xFFFF) ++n;
    }
    return n;
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Model1189SimTest, TheOpenFindsTheFpgaIdentity) {
  CModel1189& d = Open1189();
  EXPECT_EQ(IdentityReads(0), 1u);
  uint16_t version = 0;
  EXPECT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100);
}

// 20 polls 100 ms apart, then the time-out line and 0x8007001F; a status byte other
// than 8 is logged and counts as a mismatch even with the right identity.
TEST_F(Model1189SimTest, AnIdentityThatNeverComesFailsTheOpen) {
  const struct {
    const char* what;
    uint16_t identity;
    uint8_t status;
    const char* timeout;
  } cases[] = {{"wrong identity", 0x1601, 8, "OpenUSB: chipid timeout, chipid = 0x1601, id = 0x1600"},
               {"bad status byte", 0x1600, 0x18, "OpenUSB: chipid timeout, chipid = 0x0000, id = 0x1600"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ostrel::testing::CollectedTrace lines;
    EXPECT_EQ(OpenWithIdentity(c.identity, c.status), HRESULT(0x8007001F));
    EXPECT_EQ(IdentityReads(0), 20u);
    EXPECT_EQ(lines.Count(c.timeout), 1u);
    EXPECT_EQ(lines.Count("OpenUSB: chipid mismatch"), 19u);
    if (c.status != 8) {
      EXPECT_EQ(lines.Count("bReadFPGA: err, 0x16"), 20u);
    }
    driver.reset();
    sim.Unplug(*cam);
  }
}

// The tables, the start table, 0x003B, the index's FPGA mode table, the forced speed
// (line length, then the exposure) and the frame output, at every index.
TEST_F(Model1189SimTest, StartAtEveryIndex) {
  for (uint8_t index = 0; index < 3; ++index) {
    SCOPED_TRACE(int(index));
    CModel1189& d = Open1189();
    d.m_speed = 1;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    const uint32_t line = SpeedLine1189(1, index);
    EXPECT_EQ(d.line_length(), line);
    Writes1189 want = Sensor1189(FirstTable113C());
    Append1189(want, Sensor1189(ModeRows113C(index)));
    Append1189(want, Sensor1189(SecondTable113C()));
    Append1189(want, Sensor1189(StartTable1189()));
    want.emplace_back(Space::kSensor, 0x003B, 0);
    Append1189(want, Camera1189(ModeTable1189(index)));
    want.emplace_back(Space::kRegister, 0x8000, line);
    const Exposure113C e = ExposureOf113C(index, IntegerLines113C(d.PlbGetExpoTime(), line), 0xFFFFFFFFu);
    want.insert(want.end(), {{Space::kSensor, 0x0063, 0},
                             {Space::kSensor, 0x0064, e.shutter & 0x1FFF},
                             {Space::kRegister, 0x4000, e.frame >> 16},
                             {Space::kRegister, 0x5000, e.frame & 0xFFFF},
                             {Space::kRegister, 0x0A00, 1}});
    EXPECT_EQ(WritesSince1189(*cam, mark), want);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

// The second table's failure ends the start before the start table; a failed first
// table goes on.
TEST_F(Model1189SimTest, TheTablesThatEndTheStart) {
  CModel1189& d = Open1189();
  size_t mark = cam->trace().Mark();
  // A pair write is two requests: the first table's first row fails.
  cam->SetFaults({.stall_next = 1, .stall_after = 0});
  EXPECT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(cam->trace().WritesSince(mark, Space::kRegister).back(), (Write1189{Space::kRegister, 0x0A00, 1}));
  (void)d.StopCamera();
  mark = cam->trace().Mark();
  // The second table's first row: after the first table's 6 rows and 2 mode rows.
  cam->SetFaults({.stall_next = 1, .stall_after = 2 * 8});
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  const Writes1189 w = WritesSince1189(*cam, mark);
  EXPECT_EQ(w.size(), 8u) << "nothing after the failed row";
  EXPECT_TRUE(cam->trace().WritesSince(mark, Space::kRegister).empty());
}

// A still begun at level 2 from index 2 to 0: the level-0 line length of index 0 and 9
// times the exposure; its end restores level 2's line length and the pipeline's exposure.
TEST_F(Model1189SimTest, StillSwitchAtTheLevel0LineLengthAndBack) {
  CModel1189& d = Open1189();
  d.m_speed = 2;
  ASSERT_EQ(d.StartCamera(2), S_OK);
  const uint32_t wanted = d.PlbGetExpoTime();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  Writes1189 cams = cam->trace().WritesSince(mark, Space::kRegister);
  const Exposure113C still = ExposureOf113C(0, IntegerLines113C(wanted * 9, 14832), 0xFFFFFFFFu);
  Writes1189 want = {{Space::kRegister, 0x0A00, 0}};
  Append1189(want, Camera1189(ModeTable1189(0)));
  want.insert(want.end(), {{Space::kRegister, 0x8000, 14832},
                           {Space::kRegister, 0x4000, still.frame >> 16},
                           {Space::kRegister, 0x5000, still.frame & 0xFFFF},
                           {Space::kRegister, 0x0A00, 1}});
  EXPECT_EQ(cams, want);
  EXPECT_EQ(cam->Register(Space::kSensor, 0x0064), still.shutter & 0x1FFF);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  cams = cam->trace().WritesSince(mark, Space::kRegister);
  EXPECT_NE(std::find(cams.begin(), cams.end(), Write1189{Space::kRegister, 0x8000, 7416}), cams.end());
  EXPECT_EQ(d.line_length(), 7416u);
}

TEST_F(Model1189SimTest, StopAndFramesOfWidthTimesHeight) {
  CModel1189& d = Open1189();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  camsim::FrameStream stream(*cam);
  stream.Start();
  ASSERT_EQ(stream.FrameBytes(), size_t(4632) * 3488);
  std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
  for (int i = 0; i < 2; ++i) {
    PlbFrame f;
    f.data = buffer.data();
    ASSERT_EQ(d.ReadFrame(f, 4632, 3488, nullptr), 1);
  }
  stream.Stop();
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(WritesSince1189(*cam, mark), (Writes1189{{Space::kRegister, 0x0A00, 0}, {Space::kSensor, 0x0000, 0}}));
}

}  // namespace
}  // namespace ostrel::models::cmos_b
