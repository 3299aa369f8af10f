// The bodies the later CMOS drivers take from the cameras already here, pinned by what
// they write for given inputs, under the names those drivers know them by:
//   - the 16-bit-register sensor bodies of camera 1375 (exposure in lines at 0x3012 with
//     the doubled line length at 0x300C, the 0x305E gain law, the line length by speed
//     in its USB 2 and USB 3 forms) and its flag-only bin/skip change;
//   - the register body of the conversion gain (0x3019, camera 149B);
//   - the FPGA bodies of camera 1381 (the version read at FPGA 0xFEFF, the real-time
//     word at FPGA 0xB600);
//   - the two opens that only open the device, with and without the legacy start;
//   - the USB base's guide pulse in 30 ms units and the register form of the version;
//   - the camera object's guide pulse, which is the sensor part's own.
// The values are worked out by hand from the documented laws, never taken from the bodies.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/sensor/sensor_service.h"
#include "base/sensor/sensor_test_support.h"
#include "catalogue/model_catalogue.h"
#include "models/cmos_a/model_1381.h"
#include "models/cmos_a/model_149b.h"
#include "models/common/c2630_test_support.h"
#include "models/common/frame_row_named.h"
#include "models/common/model_1375.h"
#include "models/frame/camera_fixture.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/open_form.h"
#include "ostrel.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::Space;
using testing::Pairs;
using testing::Requests;
using testing::SensorWrites;
using testing::WritesIn;

// The driver of product `pid`'s record on a copy of the simulated camera `profile`, whose
// FPGA reads answer `fpga_status` (8: done); the open's result is the caller's to judge.
template <class Driver, class Row>
class BorrowedOn : public ostrel::testing::DriverSimTest<Driver, Row> {
 protected:
  Driver& OpenPid(uint16_t pid, const char* profile, const Row& row, HRESULT* opened = nullptr,
                  uint8_t fpga_status = 8) {
    profile_ = *camsim::FindProfile(profile);
    profile_.fpga_status = fpga_status;
    this->cam = &this->sim.Plug(profile_);
    this->config = std::make_unique<Implcfg>("TestCam", "ini=" + (this->dir / "cam.ini").string());
    const ModelRecord* record = Models().FindByProductId(pid);
    EXPECT_NE(record, nullptr) << std::hex << pid;
    this->driver = std::make_unique<Driver>(row, record, this->config.get(), this->sim.Path(*this->cam));
    const HRESULT hr = this->driver->OpenUSB(nullptr);
    if (opened != nullptr) *opened = hr;
    else EXPECT_EQ(hr, S_OK);
    this->driver->m_status = S_OK;
    this->driver->PlbFirstOpen2();
    return *this->driver;
  }
  camsim::Profile profile_;
};

using Borrowed1375 = BorrowedOn<CModel1375, Row0457>;
using Borrowed149B = BorrowedOn<CModel149B, Row149B>;
using Borrowed1381 = BorrowedOn<CModel1381, DirectRow>;

// ---- 16-bit-register sensor bodies -----------------------------------------------------

// lines = trunc(t x 191.325 / L); past 0xFFFF the lines halve and a copy of L doubles
// until they fit, 0x300C taking the doubled length first. Each case starts at speed 2 on
// the USB 3 camera: L = 5880 x 10 / 10 = 5880.
TEST_F(Borrowed1375, ExposureWritesTheLinesAndTheDoubledLineLengthBeforeThem) {
  struct Case {
    uint32_t time_us;
    Pairs writes;
  };
  const Case cases[] = {
      {0, {{0x3012, 0}}},
      {100000, {{0x3012, 3253}}},      // 19,132,500 / 5880 = 3253.8
      {2014120, {{0x3012, 65535}}},    // 65,535.97: the most lines at 5880
      {2014121, {{0x300C, 11760}, {0x3012, 32768}}},  // 65,536.003 lines: one halving
      {10000000, {{0x300C, 47040}, {0x3012, 40672}}},  // 325,382 lines: three halvings
  };
  CModel1375& d = OpenPid(0x1375, "SIM-M1375", RowCModel1375());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time_us);
    ASSERT_EQ(d.SetSpeedInternal(2, true), S_OK);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetExpoTimeInternal(c.time_us), S_OK);
    EXPECT_EQ(SensorWrites(*cam, mark), c.writes);
  }
  // The doubled length is stored: the next exposure counts in it without writing it.
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x3012, 406}}));  // 19,132,500 / 47,040
}

// x = g / 100: above 200 % trunc(32 x) x 128 + 16, at 200 % 0x2010, below it 0x2000 +
// trunc((x - 1) x 16.666666); gains under 100 % count as 100 % (the frame's gain floor).
TEST_F(Borrowed1375, GainWritesThe0x305ECode) {
  struct Case {
    uint16_t gain;
    uint16_t code;
  };
  const Case cases[] = {
      {0, 0x2000},   {50, 0x2000},  {100, 0x2000}, {150, 0x2008}, {199, 0x2010},
      {200, 0x2010}, {201, 0x2010}, {250, 0x2810}, {300, 0x3010}, {1000, 0xA010},
  };
  CModel1375& d = OpenPid(0x1375, "SIM-M1375", RowCModel1375());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const Case& c : cases) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetExpoGainInternal(c.gain), S_OK);
    EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x305E, c.code}})) << c.gain;
  }
}

// L = base x F / 10 at 0x300C: F = 20, 13, 10 on the USB 3 camera (second form), 44, 28,
// 22 on the USB 2 one (first form); levels above 2 take level 2's. Base 5880 at index 0.
TEST_F(Borrowed1375, SpeedWritesTheLineLengthOfBothForms) {
  struct Case {
    uint16_t pid;
    const char* profile;
    const Row0457& row;
    uint16_t lengths[4];  // at levels 0, 1, 2, 5
  };
  const Case cases[] = {
      {0x1375, "SIM-M1375", RowCModel1375(), {11760, 7644, 5880, 5880}},
      {0x1396, "SIM-M1396", RowCModel1396(), {25872, 16464, 12936, 12936}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    CModel1375& d = OpenPid(c.pid, c.profile, c.row);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const uint16_t levels[] = {0, 1, 2, 5};
    for (size_t i = 0; i < 4; ++i) {
      const size_t mark = cam->trace().Mark();
      EXPECT_EQ(d.SetSpeedInternal(levels[i], true), S_OK);
      EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x300C, c.lengths[i]}})) << levels[i];
      EXPECT_EQ(d.line_length(), c.lengths[i]);
    }
    driver.reset();
    sim.Unplug(*cam);
  }
}

// The flag body: the region is marked for rewriting and nothing goes to the camera.
TEST_F(Borrowed1375, BinSkipOnlyMarksTheRegion) {
  CModel1375& d = OpenPid(0x1375, "SIM-M1375", RowCModel1375());
  ASSERT_EQ(d.StartCamera(1), S_OK);
  for (int32_t mode : {1, 0}) {
    d.m_roi_changed.store(0);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetBinSkipMode(mode), S_OK);
    EXPECT_EQ(d.m_roi_changed.load(), 1) << mode;
    EXPECT_TRUE(cam->trace().Since(mark, camsim::OpKind::kVendorRequest).empty()) << mode;
  }
}

// ---- Conversion gain, register body ----------------------------------------------------

TEST_F(Borrowed149B, ConversionGainWrites0x3019) {
  CModel149B& d = OpenPid(0x149B, "SIM-M149B", kCModel149B);
  struct Case {
    int32_t flag;
    uint16_t value;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{0, 0}}) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetConversionGain(c.flag), S_OK);
    EXPECT_EQ(SensorWrites(*cam, mark), (Pairs{{0x3019, c.value}})) << c.flag;
  }
}

// ---- FPGA bodies ---------------------------------------------------------------------

// The version by request 0x0C at 0xFEFF; an answer without its done status is refused
// and the caller's value stays as it was.
TEST_F(Borrowed1381, TheVersionIsTheFpgaReadOf0xFEFF) {
  struct Case {
    uint8_t status;
    HRESULT result;
    uint16_t version;  // what the caller holds afterwards
  };
  const Case cases[] = {{8, S_OK, 0x0103}, {5, E_FAIL, 0xBEEF}, {0, E_FAIL, 0xBEEF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.status));
    HRESULT opened = S_OK;
    CModel1381& d = OpenPid(0x1381, "SIM-M1381", kCModel1381, &opened, c.status);
    EXPECT_EQ(opened, c.result) << "the open answers its version read";
    uint16_t version = 0xBEEF;
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.ReadFpgaVersion(&version), c.result);
    EXPECT_EQ(version, c.version);
    const std::vector<camsim::Op> reads = Requests(*cam, mark, 0x0C);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_TRUE(reads[0].in);
    EXPECT_EQ(reads[0].wire_value, 0u);
    EXPECT_EQ(reads[0].wire_index, 0xFEFFu);
    EXPECT_EQ(reads[0].length, 4u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

// FPGA 0xB600 = 1 off, 0 on (frames bypass the frame memory).
TEST_F(Borrowed1381, RealtimeWritesFpga0xB600) {
  CModel1381& d = OpenPid(0x1381, "SIM-M1381", kCModel1381);
  struct Case {
    uint8_t mode;
    uint16_t value;
  };
  for (const Case c : {Case{1, 0}, Case{0, 1}, Case{1, 0}}) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetRealtime(c.mode), S_OK);
    EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga), (Pairs{{0xB600, c.value}})) << int(c.mode);
  }
}

// ---- Opens that only open the device ---------------------------------------------------

// The legacy-start open (camera 1106's) and the plain one (camera 1375's): on firmware
// below 0x0100 only the first sends the legacy steps 1, 0, 1 (request 0x01, index 15);
// from 0x0100 on both send the new-open request 0x87 instead. Neither reads an identity.
class BorrowedOpens : public CUsbSimTest {};

TEST_F(BorrowedOpens, TheOpenOnlyFormsSendTheLegacyStepsOrTheNewOpen) {
  struct Case {
    const char* label;
    uint16_t bcd;
    std::vector<uint16_t> legacy_steps;
    size_t new_opens;
  };
  const Case cases[] = {
      {"CModel1106", 0x00FF, {1, 0, 1}, 0},
      {"CModel1106", 0x0100, {}, 1},
      {"CModel1375", 0x00FF, {}, 0},
      {"CModel1375", 0x0100, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.label << " at 0x" << std::hex << c.bcd);
    camsim::Profile profile = *camsim::FindProfile("SIMCMOS");
    profile.bcd_device = c.bcd;
    camsim::SimCamera& cam = sim.Plug(profile);
    auto usb = Make(sim.Path(cam));
    const OpenForm* form = FrameRowNamed(c.label).open;
    ASSERT_NE(form, nullptr);
    OpenOutcome out;
    EXPECT_EQ(RunOpen(*usb, *form, 0, out), S_OK);
    std::vector<uint16_t> steps;
    for (const camsim::Op& op : Requests(cam, 0, 0x01)) {
      EXPECT_EQ(op.wire_index, 15u);
      steps.push_back(op.wire_value);
    }
    EXPECT_EQ(steps, c.legacy_steps);
    EXPECT_EQ(Requests(cam, 0, 0x87).size(), c.new_opens);
    EXPECT_EQ(cam.trace().CountSince(0, camsim::OpKind::kRegisterRead), 0u);
    usb.reset();
    sim.Unplug(cam);
  }
}

// ---- USB base bodies -------------------------------------------------------------------

// Request 0x82 + direction, value = duration / 30, index = duration mod 30; a duration
// whose count of 30 ms does not fit the 16-bit value is refused before anything is sent.
TEST_F(Borrowed1375, GuidePulseGoesIn30MsUnits) {
  CModel1375& d = OpenPid(0x1375, "SIM-M1375", RowCModel1375());
  struct Case {
    uint32_t direction, duration;
    HRESULT result;
    uint8_t request;
    uint16_t value, index;
  };
  const Case cases[] = {
      {0, 100, S_OK, 0x82, 3, 10},
      {3, 45, S_OK, 0x85, 1, 15},
      {1, 29, S_OK, 0x83, 0, 29},
      {2, 30 * 0xFFFF + 29, S_OK, 0x84, 0xFFFF, 29},
      {4, 0, S_OK, 0x86, 0, 0},
      {0, 30 * 0x10000, E_INVALIDARG, 0, 0, 0},
      {5, 100, E_INVALIDARG, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.direction << " " << c.duration);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.St4PlusGuide(c.direction, c.duration), c.result);
    const std::vector<camsim::Op> sent = cam->trace().Since(mark, camsim::OpKind::kVendorRequest);
    if (FAILED(c.result)) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].request, c.request);
    EXPECT_FALSE(sent[0].in);
    EXPECT_EQ(sent[0].wire_value, c.value);
    EXPECT_EQ(sent[0].wire_index, c.index);
  }
}

// The register form: ReadRegister of 0xFEFF; its failure is the answer.
TEST(BorrowedVersionRegisterForm, ReadsRegister0xFEFF) {
  ostrel::testing::FakePort port;
  port.regs[0xFEFF] = 0x0207;
  port.regs[0xFE00] = 0x1111;
  uint16_t version = 0;
  EXPECT_EQ(ReadFpgaVersion(port, &version), S_OK);
  EXPECT_EQ(version, 0x0207);
  ASSERT_EQ(port.ops.size(), 1u);
  EXPECT_EQ(port.ops[0].reg, 0xFEFF);
  ostrel::testing::FakePort refusing;
  refusing.fail_at = 0;
  EXPECT_TRUE(FAILED(ReadFpgaVersion(refusing, &version)));
}

// ---- The camera object's guide pulse ---------------------------------------------------

// Through the exported API the pulse is the sensor part's: camera 14FF counts in half
// milliseconds (100 ms -> 200 / 30 = 6 steps, 20 left over), camera 1375 keeps the USB
// base's 30 ms units (3 steps, 10 left over). A direction the camera object refuses sends
// nothing.
class BorrowedGuideThroughApi : public DriverCameraFixture {};

TEST_F(BorrowedGuideThroughApi, ThePulseIsTheSensorPartsOwn) {
  struct Case {
    uint16_t pid;
    const char* profile;
    uint8_t request;
    uint16_t value, index;
  };
  const Case cases[] = {{0x14FF, "SIM-M14FF", 0x83, 6, 20}, {0x1375, "SIM-M1375", 0x83, 3, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile(c.profile));
    const ModelRecord* record = Models().FindByProductId(c.pid);
    ASSERT_NE(record, nullptr);
    const std::optional<std::string> id = EnumeratedId(*record);
    ASSERT_TRUE(id.has_value());
    CameraHandle h(Ostrel_Open(id->c_str()), Ostrel_Close);
    ASSERT_NE(h, nullptr);
    size_t mark = cam.trace().Mark();
    ASSERT_EQ(Ostrel_ST4PlusGuide(h.get(), 1, 100), S_OK);
    const std::vector<camsim::Op> sent = Requests(cam, mark, c.request);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wire_value, c.value);
    EXPECT_EQ(sent[0].wire_index, c.index);
    mark = cam.trace().Mark();
    EXPECT_EQ(Ostrel_ST4PlusGuide(h.get(), 0, 0), E_INVALIDARG);
    EXPECT_EQ(Ostrel_ST4PlusGuide(h.get(), 5, 100), E_INVALIDARG);
    EXPECT_TRUE(cam.trace().Since(mark, camsim::OpKind::kVendorRequest).empty());
    h.reset();
    sim.Unplug(cam);
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_a
