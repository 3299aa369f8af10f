// Fixture of the driver tests of the cooled classes whose sensor sits behind the FPGA
// sensor window: the group-2 fixture's trace queries plus the data a sensor register
// last received (by single write or as a row of a bulk list), the values one register
// received, the stream resets, and a frame source torn down before the camera.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "camsim/profile.h"
#include "models/group2/group2_sim_test.h"

namespace ostrel::models::cooled_a::testing {

template <class Driver, class Row>
class SensorWindowSimTest : public group2::testing::Group2SimTest<Driver, Row> {
 protected:
  using Base = group2::testing::Group2SimTest<Driver, Row>;
  using Base::cam;

  // The data last written to sensor `reg` since `mark` (0xFFFF: none). Single writes
  // reach the sensor through the request's window; rows of a bulk request are FPGA rows
  // 0x10PP = offset << 8 | data, which the simulator keeps as they came.
  uint32_t Sensor(uint32_t reg, size_t mark = 0) const {
    uint32_t data = 0xFFFF;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      if (op.space == camsim::Space::kSensor && op.address == reg) data = op.value;
      if (op.space == camsim::Space::kRegister && op.address == 0x1000 + (reg >> 8) &&
          (op.value >> 8) == (reg & 0xFF))
        data = op.value & 0xFF;
    }
    return data;
  }
  // The values written to `reg` since `mark`, in order.
  std::vector<uint32_t> ValuesOf(size_t mark, uint32_t reg) const {
    std::vector<uint32_t> out;
    for (const auto& [address, value] : Base::Writes(mark))
      if (address == reg) out.push_back(value);
    return out;
  }
  // Stream resets (request 0x2A) since `mark`.
  size_t StreamResets(size_t mark) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest))
      n += op.request == 0x2A;
    return n;
  }
  // The driver of `record` on a camera of `model` whose version word reads `version`,
  // opened; the camera keeps its answers in the fixture until the next such open.
  Driver& OpenWithVersion(size_t record, const char* model, const Row& row, uint16_t version) {
    const camsim::Profile* base = camsim::FindProfile(model);
    EXPECT_NE(base, nullptr);
    responders_.assign(base->responders.begin(), base->responders.end());
    size_t changed = 0;
    for (camsim::Responder& r : responders_) {
      if (r.address == 0xFEFF) r.value = version, ++changed;
    }
    EXPECT_EQ(changed, 1u);
    // The camera keeps a reference to its profile: the fixture holds it.
    profile_ = *base;
    profile_.responders = responders_;
    cam = &Base::sim.Plug(profile_);
    Base::config = std::make_unique<Implcfg>("TestCam", "ini=" + (Base::dir / "cam.ini").string());
    Base::driver = std::make_unique<Driver>(row, Models().at(record), Base::config.get(),
                                            Base::sim.Path(*cam));
    EXPECT_EQ(Base::driver->OpenUSB(nullptr), S_OK);
    return *Base::driver;
  }
  void TearDown() override {
    stream_.reset();
    Base::TearDown();
  }

  std::unique_ptr<camsim::FrameStream> stream_;
  std::vector<uint8_t> buffer_;

 private:
  std::vector<camsim::Responder> responders_;
  camsim::Profile profile_{};
};

}  // namespace ostrel::models::cooled_a::testing
