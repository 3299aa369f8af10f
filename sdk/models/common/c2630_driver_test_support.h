// Fixtures of the C2630 sensor drivers' tests: the driver opened on a simulated camera
// (the standard one or one with another chip id), and the camera through the exported
// C API (open, no trigger input, start, frames of the full resolution, exposure, gain,
// stop; the start failing on a wrong chip id without a sensor write).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/model_pixel_format.h"
#include "models/common/c2630_sensor_driver.h"
#include "models/common/c2630_test_support.h"
#include "models/frame/camera_fixture.h"
#include "models/frame/driver_test_support.h"
#include "ostrel.h"

namespace ostrel::models::cmos_a::testing {

inline constexpr HRESULT kIdTimeout = HRESULT(0x8007001F);

// The simulated camera `model` whose sensor answers `id` at `chip_reg`; the profile and
// its answers live in the fixture that asks.
struct ChipIdVariant {
  camsim::Profile profile;
  std::vector<camsim::Responder> answers;
  const camsim::Profile& Of(const char* model, uint32_t chip_reg, uint32_t id) {
    profile = *camsim::FindProfile(model);
    answers.assign(profile.responders.begin(), profile.responders.end());
    for (camsim::Responder& r : answers) {
      if (r.space == camsim::Space::kSensor && r.address == chip_reg) r.value = id;
    }
    profile.responders = answers;
    return profile;
  }
};

// The fixture of the CMOS groups' drivers on the simulated camera, whatever their row.
template <class Driver, class Row>
class CmosDriverTest : public ostrel::testing::DriverSimTest<Driver, Row> {
 protected:
  // Opens the driver of `record` on `profile` (kept by the caller: the camera refers to it).
  Driver& OpenOn(const camsim::Profile& profile, size_t record, const Row& row) {
    this->cam = &this->sim.Plug(profile);
    this->config = std::make_unique<Implcfg>("TestCam", "ini=" + (this->dir / "cam.ini").string());
    this->driver = std::make_unique<Driver>(row, Models().at(record), this->config.get(), this->sim.Path(*this->cam));
    EXPECT_EQ(this->driver->OpenUSB(nullptr), S_OK);
    this->driver->m_status = S_OK;
    this->driver->PlbFirstOpen2();
    return *this->driver;
  }
  void Replug() {
    this->driver.reset();
    this->sim.Unplug(*this->cam);
  }
  // The legacy steps (request 0x01 values) since `mark`.
  std::vector<uint16_t> LegacySteps(size_t mark) {
    std::vector<uint16_t> steps;
    for (const camsim::Op& op : Requests(*this->cam, mark, 0x01)) steps.push_back(op.wire_value);
    return steps;
  }

  // A frame of w x h read whole from the started camera, byte for byte.
  void ExpectAFrameOf(Driver& d, uint16_t w, uint16_t h) {
    camsim::FrameStream stream(*this->cam, this->SmallFrames({w, h, camsim::PixelEncoding::kRaw8, 8}));
    stream.Start();
    std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
    PlbFrame f;
    f.data = buffer.data();
    f.pixel_format = RAW8;
    ASSERT_EQ(d.ReadFrame(f, w, h, nullptr), 1);
    EXPECT_EQ(buffer, stream.ExpectedFrame(0, 0, 0));
  }
};

// `Row`: what the driver is built over (the C2630 frame's row, or a model's own).
template <class Driver, class Row = C2630Row>
class C2630DriverTest : public CmosDriverTest<Driver, Row> {
 protected:
  ChipIdVariant variant_;
};

// What the C API flow sets and expects.
struct CameraFlow {
  size_t record;
  const char* model;
  uint32_t width, height;
  uint16_t gain;
  Pairs gain_writes;
  uint32_t chip_reg;
  uint32_t wrong_id;
  uint32_t exposure_reg = 0x3012;
};

class C2630CameraTest : public DriverCameraFixture {
 protected:
  static void IgnoreEvent(unsigned, void*) {}

  void ExpectOpensStreamsAndStops(const CameraFlow& c) {
    SCOPED_TRACE(c.model);
    camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile(c.model));
    camsim::FrameStream stream(cam);
    const std::optional<std::string> id = EnumeratedId(*Models().at(c.record));
    ASSERT_TRUE(id.has_value());
    HOstrel h = Ostrel_Open(id->c_str());
    ASSERT_NE(h, nullptr);
    std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);
    // No trigger input.
    EXPECT_EQ(Ostrel_put_Option(h, 11, 2), HRESULT(0x80004001));
    ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
    std::vector<uint8_t> image(size_t(c.width) * c.height * 4);
    FrameInfo info{};
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image.data(), 0, 8, 0, &info), S_OK) << i;
      EXPECT_EQ(info.width, c.width);
      EXPECT_EQ(info.height, c.height);
    }
    (void)Ostrel_put_AutoExpoEnable(h, 0);
    size_t mark = cam.trace().Mark();
    ASSERT_EQ(Ostrel_put_ExpoTime(h, 10000), S_OK);
    EXPECT_EQ(SensorWrites(cam, mark).back().first, c.exposure_reg) << "the exposure in lines";
    mark = cam.trace().Mark();
    ASSERT_EQ(Ostrel_put_ExpoAGain(h, c.gain), S_OK);
    EXPECT_EQ(SensorWrites(cam, mark), c.gain_writes);
    ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image.data(), 0, 8, 0, &info), S_OK);
    EXPECT_EQ(Ostrel_Stop(h), S_OK);
    closer.reset();
    EXPECT_GE(stream.FramesSent(), 4u);
    EXPECT_EQ(cam.trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    sim.Unplug(cam);
  }

  // The open checks no id; the start fails with the time-out and writes no sensor register.
  void ExpectAWrongChipIdFailsTheStart(const CameraFlow& c) {
    camsim::SimCamera& cam = sim.Plug(variant_.Of(c.model, c.chip_reg, c.wrong_id));
    const std::optional<std::string> id = EnumeratedId(*Models().at(c.record));
    ASSERT_TRUE(id.has_value());
    HOstrel h = Ostrel_Open(id->c_str());
    ASSERT_NE(h, nullptr) << "the open checks no id";
    std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);
    const size_t mark = cam.trace().Mark();
    EXPECT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), kIdTimeout);
    EXPECT_TRUE(SensorWrites(cam, mark).empty());
    closer.reset();
    sim.Unplug(cam);
  }

  ChipIdVariant variant_;
};

}  // namespace ostrel::models::cmos_a::testing
