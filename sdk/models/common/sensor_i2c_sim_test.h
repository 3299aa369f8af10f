// Fixture of the driver tests of the uncooled group-A cameras whose sensor sits on its
// own I2C addresses without a window: the group fixture plus the values one sensor
// register received, and a frame source of the size and depth the host chose (no window
// register tells the camera).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camsim/frame_stream.h"
#include "models/common/uncooled_sim_test.h"

namespace ostrel::models::uncooled_a::testing {

template <class Driver, class Row>
class SensorI2cSimTest : public UncooledSimTest<Driver, Row> {
 protected:
  using Base = UncooledSimTest<Driver, Row>;

  // The values sensor register `reg` received by request 0x26 since `mark`, in order.
  std::vector<uint32_t> I2cValues(size_t mark, uint32_t reg) const {
    std::vector<uint32_t> out;
    for (const auto& [address, value] : Base::Writes(mark, camsim::Space::kSonyI2c))
      if (address == reg) out.push_back(value);
    return out;
  }
  void SendFrames(uint32_t w, uint32_t h, bool deep) {
    camsim::FrameStream::Settings settings;
    settings.pattern_period = 1;  // sizes, trailers and timing are checked, not pixels
    settings.frame = *Base::cam->profile().frame;
    settings.frame.geometry = {w, h, deep ? camsim::PixelEncoding::kRaw16 : camsim::PixelEncoding::kRaw8,
                               uint8_t(deep ? 16 : 8)};
    Base::stream_.reset();
    Base::stream_ = std::make_unique<camsim::FrameStream>(*Base::cam, settings);
    Base::stream_->Start();
  }
};

}  // namespace ostrel::models::uncooled_a::testing
