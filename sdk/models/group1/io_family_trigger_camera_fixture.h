// The camera object on an I/O-family member's simulated camera, for the tests of its
// triggered capture: the camera plugged with a frame stream that follows the
// programmed size, a small region, and the checks those tests share (frames in
// sequence, no frame without a trigger, the count and pulses a trigger wrote).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/io_family_profiles.h"
#include "device/camera/base_impl.h"
#include "models/frame/camera_fixture.h"
#include "models/common/io_family_driver.h"
#include "ostrel.h"

namespace ostrel::testing {

// A small region keeps every frame cheap.
constexpr uint32_t kRoiWidth = 512, kRoiHeight = 256;
constexpr uint32_t kTriggerOption = 11;
constexpr uint32_t kSetTriggerSource = 14;  // I/O control type; source 5 is the software pulse
constexpr uint32_t kNoFrameMs = 200;  // virtual time in which no frame may come

inline void IgnoreEvent(unsigned, void*) {}

class TriggerCameraFixture : public DriverCameraFixture {
 protected:
  void TearDown() override {
    TearDownCamera();
    DriverCameraFixture::TearDown();
  }
  // Closes the camera and unplugs its simulated device (also between cameras of a test).
  void TearDownCamera() {
    if (camera_ != nullptr) Ostrel_Close(handle());
    camera_ = nullptr;
    driver_ = nullptr;
    stream_.reset();
    if (cam_ != nullptr) sim.Unplug(*cam_);
    cam_ = nullptr;
  }

  // Plugs the camera with a frame stream that follows the programmed size, opens it
  // and selects the small region.
  void OpenCamera(const std::string& model) {
    const camsim::Profile* profile = camsim::FindProfile(model);
    ASSERT_NE(profile, nullptr);
    cam_ = &sim.Plug(*profile);
    camsim::FrameStream::Settings settings;
    settings.pattern_period = 1;  // sizes, trailers and timing are checked, not pixels
    settings.frame = *profile->frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    stream_ = std::make_unique<camsim::FrameStream>(*cam_, settings);
    camera_ = static_cast<BaseImpl*>(reinterpret_cast<ICam*>(Ostrel_Open(sim.Path(*cam_).c_str())));
    ASSERT_NE(camera_, nullptr);
    driver_ = dynamic_cast<IoFamilyDriver*>(static_cast<ICam*>(camera_));
    ASSERT_NE(driver_, nullptr);
    ASSERT_EQ(Ostrel_put_Roi(handle(), 0, 0, kRoiWidth, kRoiHeight), S_OK);
    image_.resize(size_t(kRoiWidth) * kRoiHeight * 3);
  }
  HOstrel handle() const { return reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)); }
  HRESULT StartCamera() {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                          nullptr, 0);
  }
  // Pulls `n` frames; their sequence numbers must follow each other.
  void ExpectFrames(uint32_t n) {
    FrameInfo info{};
    uint32_t first = 0;
    for (uint32_t i = 0; i < n; ++i) {
      ASSERT_EQ(camera_->PullImageWait(5000, image_.data(), 24, 0, &info), S_OK) << "frame " << i << " of " << n;
      if (i == 0) first = info.seq;
      EXPECT_EQ(info.seq, first + i);
      EXPECT_EQ(info.width, kRoiWidth);
    }
  }
  void ExpectNoFrame() {
    FrameInfo info{};
    EXPECT_NE(camera_->PullImageWait(kNoFrameMs, image_.data(), 24, 0, &info), S_OK) << "a frame without a trigger";
  }
  // FPGA register writes to `reg` since `mark`, in order.
  std::vector<uint32_t> WritesTo(size_t mark, uint32_t reg) const {
    std::vector<uint32_t> out;
    for (const camsim::Op& op : cam_->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      if (op.space == camsim::Space::kRegister && op.address == reg) out.push_back(op.value);
    }
    return out;
  }
  // Software pulses (0xEC0A written 0, 1, 0) since `mark`.
  size_t Pulses(size_t mark) const {
    const std::vector<uint32_t> w = WritesTo(mark, 0xEC0A);
    EXPECT_EQ(w.size() % 3, 0u);
    size_t n = 0;
    for (size_t i = 0; i + 2 < w.size(); i += 3) n += w[i] == 0 && w[i + 1] == 1 && w[i + 2] == 0 ? 1 : 0;
    return n;
  }
  uint32_t LastPause(size_t mark) const {
    uint32_t value = 0xFFFF;
    for (const camsim::Op& op : cam_->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      if (op.request == 0x89) value = op.wire_value;
    }
    return value;
  }
  uint16_t CameraRegister(uint32_t reg) const { return uint16_t(cam_->Register(camsim::Space::kRegister, reg)); }
  // A trigger of `count` answered S_OK that wrote the count and sent `pulses` pulses.
  void Trigger(uint16_t count, size_t pulses) {
    const size_t mark = cam_->trace().Mark();
    ASSERT_EQ(Ostrel_Trigger(handle(), count), S_OK) << count;
    EXPECT_EQ(WritesTo(mark, 0xEC03), std::vector<uint32_t>{count});
    EXPECT_EQ(Pulses(mark), pulses);
  }
  void SetTriggerOption(int32_t value) {
    ASSERT_EQ(Ostrel_put_Option(handle(), kTriggerOption, value), S_OK) << value;
    int32_t read = -1;
    EXPECT_EQ(Ostrel_get_Option(handle(), kTriggerOption, &read), S_OK);
    EXPECT_EQ(read, value);
  }

  camsim::SimCamera* cam_ = nullptr;
  std::unique_ptr<camsim::FrameStream> stream_;
  BaseImpl* camera_ = nullptr;
  IoFamilyDriver* driver_ = nullptr;
  std::vector<uint8_t> image_;
};

}  // namespace ostrel::testing
