// Fixture of the bridge-triple cameras' driver tests (150F and its family members): the
// uncooled fixture plus what the sensor pages and the timing engine hold, and the check
// every start ends with: two full frames with counters and rising time stamps, then the
// stop form's one write and no request the camera does not know.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/common/uncooled_sim_test.h"
#include "models/common/model_150f.h"

namespace ostrel::models::uncooled_c::testing {

// `Row`: the row type the driver is built over (a family member's row may hold more).
template <class Driver, class Row = Row150F>
class BridgeSimTest : public uncooled_a::testing::UncooledSimTest<Driver, Row> {
 protected:
  using Base = uncooled_a::testing::UncooledSimTest<Driver, Row>;

  uint32_t FrameLines() const { return this->Sensor(0x02D4) | this->Sensor(0x02D5) << 8 | this->Sensor(0x02D6) << 16; }
  uint32_t StartLine() const { return this->Sensor(0x0440) | this->Sensor(0x0441) << 8 | this->Sensor(0x0442) << 16; }
  uint32_t LineLength() const { return this->Sensor(0x02D8) | this->Sensor(0x02D9) << 8; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(this->Reg(high)) << 16 | this->Reg(low); }

  void ExpectStampedFramesThenStop(Driver& d, uint32_t bytes) {
    const std::vector<PlbFrame> frames = this->ReadFrames(d, 2, kWidth150F, kHeight150F, bytes, this->buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
    const size_t stop = this->cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(this->Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
};

}  // namespace ostrel::models::uncooled_c::testing
