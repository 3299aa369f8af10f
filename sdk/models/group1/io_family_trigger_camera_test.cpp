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

#include "models/group1/io_family_trigger_camera_fixture.h"

namespace ostrel {
namespace {

using testing::kSetTriggerSource;
using testing::kTriggerOption;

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

class TriggerCameraTest : public testing::TriggerCameraFixture, public ::testing::WithParamInterface<std::string> {};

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
