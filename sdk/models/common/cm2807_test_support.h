// Fixture of the drivers on the 0x585A sensor (the 3840 x 2160 pair and the cooled
// CM2901) on simulated cameras: the group's fixture with the frame source and buffer
// held for the test, and the trigger re-arm under a stall.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "models/common/trace_sim_test.h"

namespace ostrel::models::group2::testing {

// Group2SimTest with one frame source and one frame buffer held by the fixture.
template <class Driver, class Row>
class SensorPairSimTest : public Group2SimTest<Driver, Row> {
 protected:
  using Base = Group2SimTest<Driver, Row>;
  using Base::cam;

  // Frames of the window the driver programmed.
  void Stream() { stream = Base::Stream(); }
  // Reads `count` frames of `width` x `height` at `bytes` per pixel into `buffer`.
  std::vector<PlbFrame> ReadFrames(Driver& d, size_t count, uint32_t width, uint32_t height, uint32_t bytes) {
    return Base::ReadFrames(d, count, width, height, bytes, buffer);
  }
  // Trigger count 0 with the frame-memory flush stalling: the failure is answered and
  // the stream is paused and resumed all the same.
  void ExpectAFailedRearmResumesTheStream(Driver& d) {
    d.m_trigger_mode = 1;
    ASSERT_GE(d.StartCamera(0), 0);
    camsim::Faults faults;
    faults.stall_request = 0x2A;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
    std::vector<uint32_t> pauses;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      if (op.request == 0x89) pauses.push_back(op.wire_value);
    }
    EXPECT_EQ(pauses, (std::vector<uint32_t>{1, 0}));
  }
  void TearDown() override {
    stream.reset();
    Base::TearDown();
  }

  std::unique_ptr<camsim::FrameStream> stream;
  std::vector<uint8_t> buffer;
};

}  // namespace ostrel::models::group2::testing
