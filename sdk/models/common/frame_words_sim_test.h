// Fixture of the frame-words check on the 0x230B sensor's newer firmware, for every
// class that reads it: the camera with version byte 1 sends a word in front of the
// pixels and the same word (or, while `torn_`, another) as the last of the transfer.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"

namespace ostrel::models::uncooled_a::testing {

template <class Driver, class Row>
class FrameWordsSimTest : public cooled_a::testing::SensorWindowSimTest<Driver, Row> {
 protected:
  using Base = cooled_a::testing::SensorWindowSimTest<Driver, Row>;

  Driver& OpenNewFirmware(size_t record, const char* model, const Row& row) {
    profile_ = *camsim::FindProfile(model);
    profile_.feature_level = 1;
    Base::cam = &Base::sim.Plug(profile_);
    Base::config = std::make_unique<Implcfg>("TestCam", "ini=" + (Base::dir / "cam.ini").string());
    Base::driver = std::make_unique<Driver>(row, Models().at(record), Base::config.get(), Base::sim.Path(*Base::cam));
    EXPECT_EQ(Base::driver->OpenUSB(nullptr), S_OK);
    Base::driver->m_status = S_OK;
    Base::driver->PlbFirstOpen2();
    camsim::FrameStream::Settings settings;
    settings.pattern_period = 1;  // sizes, trailers and timing are checked, not pixels
    settings.frame = *Base::cam->profile().frame;
    settings.frame.trailer.length = 8;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    Base::stream_ = std::make_unique<camsim::FrameStream>(*Base::cam, settings);
    Base::cam->SetFrameSource([this](uint8_t* data, uint32_t length, uint32_t& transferred, win::Event& cancel) {
      const usb::SimResult r = Base::stream_->Serve(data, length, transferred, cancel);
      Mark(data, transferred);
      return r;
    });
    return *Base::driver;
  }

  // Started at index 0: a whole frame starts the buffer with its pixels, a torn one
  // answers 0 and stays where it came, and the next whole one is read again. The read
  // names the eight bytes after the pixels and stays inside the buffer.
  void ExpectWholeFramesKeptAndTornDropped(Driver& d) {
    ASSERT_EQ(d.StartCamera(0), S_OK);
    std::vector<uint8_t> buffer(size_t(1920) * 1200 + 8, 0);
    PlbFrame f;
    f.data = buffer.data();
    f.pixel_format = 0;
    const auto head = [&] { return std::vector<uint8_t>(buffer.begin(), buffer.begin() + 4); };
    ASSERT_EQ(d.ReadFrame(f, 1920, 1200, nullptr), 1);
    EXPECT_EQ(head(), std::vector<uint8_t>(kept_.begin(), kept_.end()));  // the pixels moved to the start
    torn_.store(true);
    EXPECT_EQ(d.ReadFrame(f, 1920, 1200, nullptr), 0);
    EXPECT_EQ(buffer[buffer.size() - 1], 0xB3);  // the torn frame's bytes, left where they came
    torn_.store(false);
    ASSERT_EQ(d.ReadFrame(f, 1920, 1200, nullptr), 1);
    EXPECT_EQ(head(), std::vector<uint8_t>(kept_.begin(), kept_.end()));
    d.StopCamera();
    EXPECT_EQ(Base::cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }

  void TearDown() override {
    if (Base::cam != nullptr) Base::cam->SetFrameSource({});
    Base::TearDown();
  }

 private:
  // Writes the words over the frame's first and last four bytes, keeping the pixels the
  // leading word covered (bytes 4-7) for the check after the move.
  void Mark(uint8_t* data, uint32_t n) {
    const size_t frame = Base::stream_->FrameBytes();
    for (uint32_t i = 0; i < n; ++i, ++at_) {
      if (at_ == frame) at_ = 0;
      const bool torn = torn_.load();
      if (at_ >= 4 && at_ < 8) kept_[at_ - 4] = data[i];
      if (at_ < 4) data[i] = uint8_t(0xA0 + at_);
      if (at_ >= frame - 4) data[i] = uint8_t((torn ? 0xB0 : 0xA0) + (at_ - (frame - 4)));
    }
  }

  camsim::Profile profile_{};
  size_t at_ = 0;  // in the frame being sent
  std::atomic<bool> torn_{false};
  std::array<uint8_t, 4> kept_{};
};

}  // namespace ostrel::models::uncooled_a::testing
