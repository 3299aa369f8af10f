// Fixture of the driver tests of the 0x178B cameras (1386, 1408): the FPGA's frame length
// and line length as the camera holds them, stamped frames of the programmed period, and
// the start checks both cameras pass alike.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/uncooled_c/trigger_scenario_test_support.h"

namespace ostrel::models::uncooled_e::testing {

template <class Driver, class Row>
class Sim178bTest : public uncooled_c::testing::IoTriggerSimTest<Driver, Row> {
 protected:
  using Base = uncooled_c::testing::IoTriggerSimTest<Driver, Row>;
  using Values = std::vector<uint32_t>;
  using Base::cam;

  uint32_t Pair(uint16_t high, uint16_t low) const { return this->Reg(high) << 16 | this->Reg(low); }
  // The frame period the I/O block counts (bits 32-47, 16-31, 0-15).
  uint64_t Period() const {
    return uint64_t(this->Reg(0xEC24)) << 32 | uint64_t(this->Reg(0xEC29)) << 16 | this->Reg(0xEC25);
  }
  // Frames of the window, numbered one after the other and stamped in microseconds of the
  // trailer's clock: the virtual clock moves in whole milliseconds, so the frames come the
  // programmed period (frame length x line length at 27 clocks a microsecond) rounded up
  // to a millisecond apart, which a wrong divisor would not give.
  void ExpectStampedFrames(Driver& d, uint32_t w, uint32_t h, uint32_t bytes) {
    const std::vector<PlbFrame> frames = this->ReadFrames(d, 3, w, h, bytes, this->buffer_, 68);
    ASSERT_EQ(frames.size(), 3u);
    const double period_us = double(Pair(0x4000, 0x5000)) * this->Reg(0x8000) / 27.0;
    for (size_t i = 1; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      const uint64_t apart = frames[i].info.timestamp - frames[i - 1].info.timestamp;
      EXPECT_EQ(apart % 1000, 0u);
      EXPECT_NEAR(double(apart), period_us, 1000.0);
    }
  }
  // An opened camera started in external trigger mode with source 1: the trigger armed
  // with the kept source after 0xEE00.
  void ExpectAStartInTriggerModeArmsTheTrigger(Driver& d) {
    d.m_trigger_mode = 2;
    d.m_trigger_source = 1;
    this->stream_ = this->Stream();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(this->ValuesOf(0, 0x0A00), (Values{0xFFFF, 0, 2}));
    EXPECT_EQ(this->ValuesOf(0, 0xEC00), (Values{0, 1}));
    EXPECT_EQ(this->ValuesOf(0, 0xEC01), Values{1});
  }
  // An opened camera whose sensor writes (request `request`) are refused: the start
  // fails with no readout mode and no 0xEE00.
  void ExpectARefusedSensorTableEndsTheStart(Driver& d, uint8_t request) {
    this->stream_ = this->Stream();
    camsim::Faults faults;
    faults.stall_request = request;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    cam->SetFaults({});
    EXPECT_TRUE(this->ValuesOf(0, 0x2000).empty());
    EXPECT_TRUE(this->ValuesOf(0, 0xEE00).empty());
  }
};

}  // namespace ostrel::models::uncooled_e::testing
