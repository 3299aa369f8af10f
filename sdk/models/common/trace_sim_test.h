// Fixture of driver tests on simulated cameras: the frame's DriverSimTest with the trace
// queries and frame reads the tests of most groups share (Group2SimTest keeps the name of
// the group whose tests used it first).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/plbase/frame_step.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::group2::testing {

using WriteList = std::vector<std::pair<uint32_t, uint32_t>>;

// Frames with sequence number and time stamp, numbered one after the other and stamped in
// microseconds of the trailer's clock: the virtual clock moves in whole milliseconds, so
// the frames come the programmed period `period_us` rounded up to a millisecond apart,
// which a wrong divisor would not give.
inline void ExpectFramesStampedAtThePeriod(const std::vector<PlbFrame>& frames, double period_us) {
  for (size_t i = 1; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].info.flag & 0x3u, 0x3u);
    EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
    const uint64_t apart = frames[i].info.timestamp - frames[i - 1].info.timestamp;
    EXPECT_EQ(apart % 1000, 0u);
    EXPECT_NEAR(double(apart), period_us, 1000.0);
  }
}

template <class Driver, class Row>
class Group2SimTest : public ostrel::testing::DriverSimTest<Driver, Row> {
 protected:
  using Base = ostrel::testing::DriverSimTest<Driver, Row>;

  // Register writes of one space since `mark`, in order.
  WriteList Writes(size_t mark, camsim::Space space = camsim::Space::kRegister) const {
    WriteList out;
    for (const camsim::Op& op : Base::cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      if (op.space == space) out.emplace_back(op.address, op.value);
    }
    return out;
  }
  size_t Reads(size_t mark, uint32_t reg) const {
    size_t n = 0;
    for (const camsim::Op& op : Base::cam->trace().Since(mark, camsim::OpKind::kRegisterRead)) {
      n += op.address == reg ? 1 : 0;
    }
    return n;
  }
  // A frame source that sends the window the registers program. These tests check the
  // frames' size, trailer and timing, never their pixels: one picture serves every frame,
  // where building a sensor-sized picture per frame was most of their time.
  std::unique_ptr<camsim::FrameStream> Stream() {
    camsim::FrameStream::Settings settings;
    settings.frame = *Base::cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    settings.pattern_period = 1;
    return std::make_unique<camsim::FrameStream>(*Base::cam, settings);
  }
  // Reads `count` frames of `width` x `height` at `bytes` per pixel into one buffer.
  std::vector<PlbFrame> ReadFrames(Driver& d, size_t count, uint32_t width, uint32_t height, uint32_t bytes,
                                   std::vector<uint8_t>& buffer, uint32_t trailer = 68) {
    buffer.assign(size_t(width) * height * bytes + trailer, 0);
    std::vector<PlbFrame> frames(count);
    for (PlbFrame& f : frames) {
      f.data = buffer.data();
      f.pixel_format = d.m_pixel_format;
      EXPECT_EQ(d.ReadFrame(f, width, height, nullptr), 1);
    }
    return frames;
  }
  // The driver of `record` on a camera of `model` whose chip-id register answers
  // `wrong`, opened: its answer.
  HRESULT OpenWithChipId(size_t record, const char* model, const Row& row, uint16_t wrong,
                         uint32_t chip_register = 0xFF00) {
    wrong_chip_[0] = {camsim::Space::kRegister, chip_register, camsim::ResponderKind::kConstant, wrong};
    camsim::Profile profile = *camsim::FindProfile(model);
    profile.responders = wrong_chip_;
    Base::cam = &Base::sim.Plug(profile);
    Base::config = std::make_unique<Implcfg>("TestCam", "ini=" + (Base::dir / "cam.ini").string());
    Base::driver = std::make_unique<Driver>(row, Models().at(record), Base::config.get(), Base::sim.Path(*Base::cam));
    return Base::driver->OpenUSB(nullptr);
  }

 private:
  camsim::Responder wrong_chip_[1] = {};  // the camera keeps a view of it
};

}  // namespace ostrel::models::group2::testing
