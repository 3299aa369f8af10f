// The camera object on the drivers of this group, through the exported open and the
// catalogue's own records: each family key opens on a simulated camera of its model
// (chip id checked at first open), a wrong chip id is kept as the open result that
// start reports without touching the sensor, and models stream consecutive frames of
// their geometry through the pipeline base.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/log/global_options.h"
#include "base/usb/usb_test_support.h"
#include "camsim/frame_stream.h"
#include "camsim/group1_profiles.h"
#include "catalogue/model_catalogue.h"
#include "device/camera/base_impl.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"

namespace ostrel {
namespace {

using camsim::OpKind;

void IgnoreEvent(unsigned, void*) {}

struct Group1CameraTest : DriverCameraFixture {
  BaseImpl* Open(camsim::SimCamera& cam) {
    return static_cast<BaseImpl*>(reinterpret_cast<ICam*>(Ostrel_Open(sim.Path(cam).c_str())));
  }
  static void Close(BaseImpl* camera) { Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera))); }
  camsim::Profile profile;
};

struct Key {
  size_t record;
  const char* model;
};
// Both registrations of each model (the second under its twin product id).
constexpr Key kKeys[] = {{0, "SIM-M15D3"},  {1, "SIM-M15D3"},  {2, "SIM-M12A9"},  {3, "SIM-M12A9"},
                         {4, "SIM-M15CE"},  {5, "SIM-M15CE"},  {6, "SIM-M157C"},  {7, "SIM-M157C"},
                         {8, "SIM-M15BA"},  {9, "SIM-M15BA"},  {10, "SIM-M1556"}, {11, "SIM-M1556"},
                         {12, "SIM-M15B2"}, {13, "SIM-M15B2"}, {14, "SIM-M1558"}, {15, "SIM-M1558"},
                         {16, "SIM-M157E"}, {17, "SIM-M157E"}, {20, "SIM-M15D0"}, {21, "SIM-M1541"}};

TEST_F(Group1CameraTest, EveryRecordOpensOnItsModel) {
  for (const Key& k : kKeys) {
    const ModelRecord* record = Models().at(k.record);
    ASSERT_NE(record, nullptr);
    SCOPED_TRACE(record->cls);
    profile = *camsim::FindProfile(k.model);
    profile.product_id = record->pid0;
    camsim::SimCamera& cam = sim.Plug(profile);
    BaseImpl* camera = Open(cam);
    ASSERT_NE(camera, nullptr);
    Cam* sensor = dynamic_cast<Cam*>(static_cast<ICam*>(camera));
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->m_status.load(), S_OK);
    Close(camera);
    sim.Unplug(cam);
  }
}

TEST_F(Group1CameraTest, WrongChipIdIsReportedByStartWithoutSensorWrites) {
  constexpr camsim::Responder kWrong[] = {{camsim::Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0x1111}};
  profile = *camsim::FindProfile("SIM-M15B2");
  profile.responders = kWrong;
  camsim::SimCamera& cam = sim.Plug(profile);
  BaseImpl* camera = Open(cam);
  ASSERT_NE(camera, nullptr);  // the handle exists; the open result is kept
  const size_t mark = cam.trace().Mark();
  EXPECT_EQ(camera->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                          nullptr, 0),
            E_GEN_FAILURE);
  EXPECT_EQ(cam.trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  Close(camera);
}

TEST_F(Group1CameraTest, MonochromeModelsStreamTheirGeometry) {
  struct Case {
    const char* model;
    uint32_t width, height;
    bool counted;  // family A numbers its frames in the trailer; C1 and C2 send none
  };
  for (const Case& c : {Case{"SIM-M15B2", 1920, 1080, true}, Case{"SIM-M1541", 720, 544, false}}) {
    SCOPED_TRACE(c.model);
    camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile(c.model));
    camsim::FrameStream stream(cam);
    BaseImpl* camera = Open(cam);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                            nullptr, 0),
              S_OK);
    std::vector<uint8_t> image(size_t(c.width) * c.height * 8);
    FrameInfo info{};
    uint32_t first = 0;
    for (uint32_t i = 0; i < 3; ++i) {
      ASSERT_EQ(camera->PullImageWait(5000, image.data(), 24, 0, &info), S_OK) << i;
      if (i == 0) first = info.seq;
      if (c.counted) {
        EXPECT_EQ(info.seq, first + i);
      }
      EXPECT_EQ((info.flag & 3u) != 0, c.counted);
      EXPECT_EQ(info.width, c.width);
      EXPECT_EQ(info.height, c.height);
    }
    EXPECT_EQ(camera->Stop(), S_OK);
    Close(camera);
    sim.Unplug(cam);
  }
}

TEST_F(Group1CameraTest, TriggeredFramesOnASingleTriggerModel) {
  camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile("SIM-M15B2"));
  // The camera sends as many frames as the count register asks for (1 here).
  camsim::FrameStream::Settings settings;
  settings.frame = *cam.profile().frame;
  settings.delivery = camsim::Delivery::kCount;
  settings.frame_count = 1;
  camsim::FrameStream stream(cam, settings);
  BaseImpl* camera = Open(cam);
  ASSERT_NE(camera, nullptr);
  // Software trigger mode, as the trigger option stores it in the sensor part.
  dynamic_cast<Cam*>(static_cast<ICam*>(camera))->m_trigger_mode = 1;
  ASSERT_EQ(camera->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                          nullptr, 0),
            S_OK);
  EXPECT_EQ(cam.Register(camsim::Space::kRegister, 0x0100), 0u);  // armed, not streaming
  // The record is a single-trigger model (flag 0x200000): a count of 3 is refused
  // before it reaches the camera.
  size_t mark = cam.trace().Mark();
  EXPECT_EQ(camera->Trigger(3), E_INVALIDARG);
  EXPECT_EQ(cam.trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  mark = cam.trace().Mark();
  ASSERT_EQ(camera->Trigger(1), S_OK);
  uint32_t count_written = 0;
  for (const camsim::Op& op : cam.trace().Since(mark, OpKind::kRegisterWrite)) {
    if (op.address == 0x0100) count_written = op.value;
  }
  EXPECT_EQ(count_written, 1u);
  std::vector<uint8_t> image(size_t(1920) * 1080 * 8);
  FrameInfo info{};
  ASSERT_EQ(camera->PullImageWait(5000, image.data(), 24, 0, &info), S_OK);
  EXPECT_NE(camera->PullImageWait(3000, image.data(), 24, 0, &info), S_OK);  // no second frame
  EXPECT_EQ(stream.FramesSent(), 1u);
  EXPECT_EQ(camera->Stop(), S_OK);
  Close(camera);
}

}  // namespace
}  // namespace ostrel
