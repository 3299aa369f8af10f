// Fixture of the driver tests of the cooled classes whose sensor sits behind the FPGA
// sensor window: the trace fixture's queries (trace_sim_test.h) plus the data a sensor register
// last received (by single write or as a row of a bulk list), the values one register
// received, the stream resets, the cooler failure checks every class passes the same
// way, and a frame source torn down before the camera.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "camsim/profile.h"
#include "models/common/trace_sim_test.h"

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
    const std::vector<uint32_t> data = SensorValues(mark, reg);
    return data.empty() ? 0xFFFF : data.back();
  }
  // The data sensor `reg` received since `mark`, in order, by either road.
  std::vector<uint32_t> SensorValues(size_t mark, uint32_t reg) const {
    std::vector<uint32_t> out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      if (op.space == camsim::Space::kSensor && op.address == reg) out.push_back(op.value);
      if (op.space == camsim::Space::kRegister && op.address == 0x1000 + (reg >> 8) &&
          (op.value >> 8) == (reg & 0xFF))
        out.push_back(op.value & 0xFF);
    }
    return out;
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
  // The driver of `record` on a camera of `model` whose version word (at `version_register`)
  // reads `version`, opened; the camera keeps its answers in the fixture until the next
  // such open.
  Driver& OpenWithVersion(size_t record, const char* model, const Row& row, uint16_t version,
                          uint16_t version_register = 0xFEFF) {
    const camsim::Profile* base = camsim::FindProfile(model);
    EXPECT_NE(base, nullptr);
    responders_.assign(base->responders.begin(), base->responders.end());
    size_t changed = 0;
    for (camsim::Responder& r : responders_) {
      if (r.address == version_register) r.value = version, ++changed;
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

  // A refused switch-on write (after the switch-off and the three start-up writes) is
  // answered and leaves the cooler flag clear, so the next reading primes
  // `thermometer` again.
  void ExpectARefusedCoolerSwitchLeavesTheFlagClear(Driver& d, uint16_t thermometer) {
    camsim::Faults faults;
    faults.stall_after = 4;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
    cam->SetFaults({});
    EXPECT_FALSE(d.cooler_on());
    const size_t mark = cam->trace().Mark();
    int16_t tenths = 0;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(ValuesOf(mark, thermometer), (std::vector<uint32_t>{0, 0}));
  }

  // A thermometer that cannot be read answers E_FAIL and leaves the caller's value.
  void ExpectAnUnreadableTemperatureLeavesTheValue(Driver& d) {
    camsim::Faults faults;
    faults.stall_next = 64;
    cam->SetFaults(faults);
    int16_t tenths = 1234;
    EXPECT_EQ(d.GetTemperature(&tenths), E_FAIL);
    cam->SetFaults({});
    EXPECT_EQ(tenths, 1234);
  }

  // The frame source, the driver and the camera gone, so a case can plug the next one.
  void Unplug() {
    stream_.reset();
    Base::driver.reset();
    Base::sim.Unplug(*cam);
    cam = nullptr;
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
