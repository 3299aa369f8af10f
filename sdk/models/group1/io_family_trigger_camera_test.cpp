// Triggered capture of the I/O-family records through the camera object, each on its
// simulated camera (which releases a burst of frames per trigger and holds them
// otherwise): started in software-trigger mode the camera sends nothing until a
// trigger of 3, then exactly three frames in sequence; in external mode a trigger sets
// the count without a pulse and the next trigger on the input line releases it; with
// the combined flag a software pulse also triggers in external mode; a cancel drops
// the pending frames and re-arms; the continuous count keeps frames coming (loop
// trigger) or leaves trigger mode in the camera (gated members) while the stored mode
// stays; back in video mode frames flow again and the stream is never left paused.
//
// A camera-object session costs most of a second under the sanitizers: each runs the
// whole story on a small region, the twins are sampled and the program is sharded.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/io_family_profiles.h"
#include "device/camera/base_impl.h"
#include "models/group1/group1_camera_fixture.h"
#include "models/group1/io_family_driver.h"
#include "ostrel.h"

namespace ostrel {
namespace {

// A small region keeps every frame cheap.
constexpr uint32_t kRoiWidth = 512, kRoiHeight = 256;
constexpr uint32_t kTriggerOption = 11;
constexpr uint32_t kSetTriggerSource = 14;  // I/O control type; source 5 is the software pulse
constexpr uint32_t kNoFrameMs = 200;  // virtual time in which no frame may come

void IgnoreEvent(unsigned, void*) {}

// Every key's first registration, and the USB 2 twins of one member per trigger switch
// form (a twin differs only by its USB 2 line lengths, which the driver tests cover).
std::vector<std::string> Registrations() {
  constexpr std::string_view kTwins[] = {"SIM-M15B4-USB2", "SIM-M155C-USB2", "SIM-M10C6-USB2",
                                         "SIM-M157A-USB2", "SIM-M1570-USB2", "SIM-M158C-USB2",
                                         "SIM-M153D-USB2", "SIM-M1453-USB2", "SIM-M152F-USB2"};
  std::vector<std::string> out;
  for (const camsim::Profile& p : camsim::IoFamilyProfiles()) {
    const std::string_view name = p.model;
    if (name.ends_with("-NOHDR") || name.ends_with("-OLDFW")) continue;
    if (p.usb3 || std::find(std::begin(kTwins), std::end(kTwins), name) != std::end(kTwins)) out.emplace_back(name);
  }
  return out;
}

class TriggerCameraTest : public Group1CameraFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(handle());
    camera_ = nullptr;
    stream_.reset();
    if (cam_ != nullptr) sim.Unplug(*cam_);
    cam_ = nullptr;
    Group1CameraFixture::TearDown();
  }

  // Plugs the camera with a frame stream that follows the programmed size, opens it
  // and selects the small region.
  void OpenCamera(const std::string& model) {
    const camsim::Profile* profile = camsim::FindProfile(model);
    ASSERT_NE(profile, nullptr);
    cam_ = &sim.Plug(*profile);
    camsim::FrameStream::Settings settings;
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

TEST_P(TriggerCameraTest, TriggersReleaseExactlyTheirFrames) {
  ASSERT_NO_FATAL_FAILURE(OpenCamera(GetParam()));
  const uint16_t gate = driver_->row().gate;  // 0: a port-programmed member with the loop trigger
  SetTriggerOption(1);
  const size_t start = cam_->trace().Mark();
  ASSERT_EQ(StartCamera(), S_OK);
  ExpectNoFrame();
  EXPECT_EQ(cam_->trace().CountSince(start, camsim::OpKind::kFrame), 0u);

  // Software trigger: the count, one pulse, exactly three frames.
  size_t mark = cam_->trace().Mark();
  ASSERT_NO_FATAL_FAILURE(Trigger(3, 1));
  ASSERT_NO_FATAL_FAILURE(ExpectFrames(3));
  ExpectNoFrame();
  EXPECT_EQ(cam_->trace().CountSince(mark, camsim::OpKind::kFrame), 3u);

  // External trigger on input line 0: no pulse; the line's next trigger releases the count.
  SetTriggerOption(2);
  EXPECT_EQ(CameraRegister(0xEC29), 0u);
  ASSERT_EQ(Ostrel_IoControl(handle(), 0, kSetTriggerSource, 0, nullptr), S_OK);
  EXPECT_EQ(CameraRegister(0xEC01), 0u);
  ASSERT_NO_FATAL_FAILURE(Trigger(2, 0));
  ExpectNoFrame();
  mark = cam_->trace().Mark();
  stream_->ExternalTrigger();
  ASSERT_NO_FATAL_FAILURE(ExpectFrames(2));
  ExpectNoFrame();
  EXPECT_EQ(cam_->trace().CountSince(mark, camsim::OpKind::kFrame), 2u);

  // External and software together: a pulse in external mode triggers too.
  SetTriggerOption(3);
  EXPECT_EQ(CameraRegister(0xEC29), 1u);
  ASSERT_NO_FATAL_FAILURE(Trigger(1, 1));
  ASSERT_NO_FATAL_FAILURE(ExpectFrames(1));
  ExpectNoFrame();

  // Cancel: of a burst of four, the three still pending are dropped; the camera is
  // armed again and the next trigger gives its own count.
  ASSERT_NO_FATAL_FAILURE(Trigger(4, 1));
  ASSERT_NO_FATAL_FAILURE(ExpectFrames(1));
  mark = cam_->trace().Mark();
  ASSERT_EQ(Ostrel_Trigger(handle(), 0), S_OK);
  EXPECT_EQ(LastPause(mark), 0u);
  ExpectNoFrame();
  EXPECT_EQ(cam_->trace().CountSince(mark, camsim::OpKind::kFrame), 0u);
  EXPECT_EQ(CameraRegister(0xEC00), 1u);
  ASSERT_NO_FATAL_FAILURE(Trigger(2, 1));
  ASSERT_NO_FATAL_FAILURE(ExpectFrames(2));
  ExpectNoFrame();

  // Continuous: a loop-trigger member keeps triggering itself in trigger mode; a gated
  // member leaves trigger mode in the camera. The stored mode stays either way.
  mark = cam_->trace().Mark();
  ASSERT_EQ(Ostrel_Trigger(handle(), 0xFFFF), S_OK);
  ASSERT_NO_FATAL_FAILURE(ExpectFrames(4));
  if (gate == 0) {
    EXPECT_EQ(WritesTo(mark, 0xEC03), std::vector<uint32_t>{0xFFFF});
    EXPECT_EQ(CameraRegister(0xEC00), 1u);
  } else {
    EXPECT_EQ(CameraRegister(gate), 0xFFFFu);
    EXPECT_EQ(CameraRegister(0xEC00), 0u);
  }
  int32_t stored = -1;
  EXPECT_EQ(Ostrel_get_Option(handle(), kTriggerOption, &stored), S_OK);
  EXPECT_EQ(stored, 3);

  // Video again: the camera leaves trigger mode and frames flow without triggers.
  mark = cam_->trace().Mark();
  SetTriggerOption(0);
  EXPECT_EQ(CameraRegister(0xEC00), 0u);
  EXPECT_EQ(CameraRegister(0xEC29), 0u);
  EXPECT_EQ(CameraRegister(0xEC50), 0u);
  EXPECT_EQ(LastPause(mark), 0u);
  ASSERT_NO_FATAL_FAILURE(ExpectFrames(3));
  EXPECT_EQ(camera_->Stop(), S_OK);
  EXPECT_EQ(cam_->UnknownRequests(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Registrations, TriggerCameraTest, ::testing::ValuesIn(Registrations()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(4);  // without "SIM-"
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

}  // namespace
}  // namespace ostrel
