// Fixture of the uncooled group-A driver tests on one parameterised record: the sensor
// window fixture plus a start with a frame source, unplugging between cases, vendor
// request counts, writes by sensor page, the frame length the camera holds, and the
// checks the group's classes pass alike (a refused start table, the thermometer's law, a
// start's window and its frames stamped 33 ms apart).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/sensor/cio.h"
#include "camsim/profile.h"
#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"

namespace ostrel::models::uncooled_a::testing {

inline void ExpectRect(const RoiRect& got, const RoiRect& want) {
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.top, want.top);
  EXPECT_EQ(got.right, want.right);
  EXPECT_EQ(got.bottom, want.bottom);
}

template <class Driver, class Row>
class UncooledSimTest : public cooled_a::testing::SensorWindowSimTest<Driver, Row> {
 protected:
  using Base = cooled_a::testing::SensorWindowSimTest<Driver, Row>;
  using Base::cam;

  // Started at `resolution` in pixel format `format` with a frame source for the window
  // the registers program; StartSensor answers `sensor` (the base's answers S_FALSE).
  Driver& Started(Driver& d, uint8_t resolution, uint8_t format = 0, HRESULT sensor = S_OK) {
    Base::stream_ = Base::Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), sensor);
    return d;
  }
  // The camera gone with its driver and frame source, for the next case's own camera.
  void Unplug() {
    Base::stream_.reset();
    Base::driver.reset();
    Base::sim.Unplug(*cam);
    cam = nullptr;
  }
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) n += op.request == request;
    return n;
  }
  // Writes to sensor page `page` since `mark`, in whichever space the simulator keeps them.
  size_t PageWrites(size_t mark, uint16_t page) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      n += (op.space == camsim::Space::kSensor && op.address >> 8 == page) ||
           (op.space == camsim::Space::kRegister && op.address == 0x1000u + page);
    }
    return n;
  }
  // A refused write inside the main start table ends the start with its code: no depth
  // word, no closing table (whose sensor register `closing` keeps its reset value), no
  // frame count.
  void ExpectARefusedStartTableWriteEndsTheStart(Driver& d, uint32_t closing) {
    const size_t mark = cam->trace().Mark();
    camsim::Faults faults;
    faults.stall_after = 10;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.InitSensor()));
    cam->SetFaults({});
    EXPECT_TRUE(Base::ValuesOf(mark, 0x0200).empty());
    EXPECT_EQ(Base::Sensor(closing, mark), 0xFFFFu);
    EXPECT_TRUE(Base::ValuesOf(mark, 0x0A00).empty());
  }
  // The thermometer at `low` (low byte) and `low` + 1 (high byte) after page 2 address 0x1D
  // is pulsed, against the sensor's readings: (246.312 - raw x 0.304) x 10 truncated
  // toward zero, saturated; an unreadable one fails and leaves the caller's value; a null
  // output is refused. With `refuses_below_absolute_zero` a reading below -273.0 degrees
  // fails with E_FAIL and leaves the caller's value too.
  void ExpectThermometerReadings(size_t record, const char* model, const Row& row, uint16_t low,
                                 bool refuses_below_absolute_zero = false) {
    const camsim::Profile* base = camsim::FindProfile(model);
    ASSERT_NE(base, nullptr);
    const struct {
      uint16_t raw;
      int16_t want;
    } cases[] = {{600, 639}, {0, 2463}, {1000, -576}, {1708, -2729}, {1709, -2732}, {0xFFFF, -32768}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.raw);
      const bool refused = refuses_below_absolute_zero && c.want < -2730;
      // The readings first: they answer before a thermometer the profile has of its own.
      answers_ = {{camsim::Space::kRegister, low, camsim::ResponderKind::kConstant, uint16_t(c.raw & 0xFF)},
                  {camsim::Space::kRegister, uint16_t(low + 1), camsim::ResponderKind::kConstant, uint16_t(c.raw >> 8)}};
      answers_.insert(answers_.end(), base->responders.begin(), base->responders.end());
      profile_ = *base;
      profile_.responders = answers_;
      cam = &Base::sim.Plug(profile_);
      Base::config = std::make_unique<Implcfg>("TestCam", "ini=" + (Base::dir / "cam.ini").string());
      Base::driver = std::make_unique<Driver>(row, Models().at(record), Base::config.get(), Base::sim.Path(*cam));
      ASSERT_EQ(Base::driver->OpenUSB(nullptr), S_OK);
      const size_t mark = cam->trace().Mark();
      int16_t tenths = 1234;
      ASSERT_EQ(Base::driver->GetTemperature(&tenths), refused ? E_FAIL : S_OK);
      EXPECT_EQ(tenths, refused ? 1234 : c.want);
      EXPECT_EQ(Base::SensorValues(mark, 0x021D), (std::vector<uint32_t>{1, 0}));
      EXPECT_EQ(Base::Reads(mark, low), 2u);  // a read is two requests
      EXPECT_EQ(Base::Reads(mark, low + 1), 2u);
      camsim::Faults faults;
      faults.stall_next = 64;
      cam->SetFaults(faults);
      tenths = 1234;
      EXPECT_TRUE(FAILED(Base::driver->GetTemperature(&tenths)));
      cam->SetFaults({});
      EXPECT_EQ(tenths, 1234);
      EXPECT_EQ(Base::driver->GetTemperature(nullptr), E_POINTER);
      Unplug();
    }
  }
  // The values sensor register `reg` received by request 0x26 (or 0xDB) since `mark`, in order.
  std::vector<uint32_t> I2cValues(size_t mark, uint32_t reg) const {
    std::vector<uint32_t> out;
    for (const auto& [address, value] : Base::Writes(mark, camsim::Space::kSonyI2c))
      if (address == reg) out.push_back(value);
    return out;
  }
  // The I/O mix-in's lines through the camera's I/O interface on a clock of
  // `ticks_per_us`: the trigger source remembered and written, a trigger delay and the
  // strobe delay in ticks, the frames per trigger (0 refused, nothing written).
  void ExpectTheIoLinesRunOnTheClock(CIo& io, uint8_t& source, uint32_t ticks_per_us) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(io.IoControl(0, 14, 1, nullptr), S_OK);
    EXPECT_EQ(source, 1);
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC01), std::vector<uint32_t>{1});
    ASSERT_EQ(io.IoControl(0, 16, 100, nullptr), S_OK);
    uint32_t delays = 0;
    for (const uint16_t high : {0xEC11, 0xEC13, 0xEC15, 0xEC17}) delays += Base::Reg(high) << 16 | Base::Reg(high + 1);
    EXPECT_EQ(delays, 100u * ticks_per_us);
    ASSERT_EQ(io.IoControl(1, 36, 20, nullptr), S_OK);
    EXPECT_EQ(Base::Reg(0xEC1C) << 16 | Base::Reg(0xEC1D), 20u * ticks_per_us);
    ASSERT_EQ(io.IoControl(0, 18, 3, nullptr), S_OK);
    EXPECT_EQ(Base::Reg(0xEC03), 3u);
    const size_t refused = cam->trace().Mark();
    EXPECT_TRUE(FAILED(io.IoControl(0, 18, 0, nullptr)));
    EXPECT_TRUE(Base::Writes(refused).empty());
  }
  // V as the camera holds it in 0x4000 (high half) and 0x5000.
  uint32_t Frame() const { return Base::Reg(0x4000) << 16 | Base::Reg(0x5000); }

  // The started window w x h at depth `format` (0 or 2) and 0xEE00 set.
  void ExpectTheStartedWindow(uint32_t w, uint32_t h, uint8_t format) {
    EXPECT_EQ(Base::Reg(0x0800), w / 4);
    EXPECT_EQ(Base::Reg(0x0900), h);
    EXPECT_EQ(Base::Reg(0x0200), format != 0 ? 1u : 0u);
    EXPECT_EQ(Base::Reg(0xEE00), 1u);
  }
  // Two frames of w x h at depth `format`, counted one after the other and stamped in
  // microseconds (the trailer's clock over its divisor) 33 ms apart.
  void ExpectTwoStampedFrames(Driver& d, uint32_t w, uint32_t h, uint8_t format) {
    const std::vector<PlbFrame> frames = Base::ReadFrames(d, 2, w, h, format != 0 ? 2 : 1, Base::buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_EQ(frames[1].info.timestamp - frames[0].info.timestamp, 33000u);
  }
  // The started camera's two stamped frames, no unknown request; stopped and unplugged.
  void ExpectFramesThenStop(Driver& d, uint32_t w, uint32_t h, uint8_t format) {
    ExpectTwoStampedFrames(d, w, h, format);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    d.StopCamera();
    Unplug();
  }

 private:
  // The camera keeps a view of its profile and answers: the fixture holds them.
  std::vector<camsim::Responder> answers_;
  camsim::Profile profile_{};
};

}  // namespace ostrel::models::uncooled_a::testing
