// The IO Control page and the guide port on a simulated camera with I/O lines,
// through the real camera library and the capture engine: the camera answers the line
// reads and keeps what Apply wrote, and its guide port answers.
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <string>

#include "capture/io_control_page.h"
#include "capture/st4_dialog.h"
#include "foundation/profile_store.h"
#include "foundation/test_message_sink.h"
#include "icam_camera_calls.h"
#include "ostrel.h"
#include "testing/engine_test_env.h"

namespace kestrix {
namespace {

class IoControlSimTest : public testing::Test {
 protected:
  void SetUp() override {
    VgrabInitRecord r{};
    std::copy(std::begin(vgrab::testing::kMessages), std::end(vgrab::testing::kMessages), r.messages);
    r.sink = &sink;
    r.camera_library = OSTREL_LIBRARY;
    vgrab_init(&r);
    std::string id;
    VgrabDevice* devices = vgrab_enum_device();
    for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d) {
      if (d->kind == 1 && id.empty()) id = d->id;
    }
    vgrab_free_dsvi(devices);
    ASSERT_FALSE(id.empty()) << "no simulated camera in the library's list";
    const CaptureSource record{id.c_str(), "camera", 1, 0, nullptr};
    handle.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, -1, &record));
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(vgrab_start(handle.get(), 4, 3, 0), 0);
    object = vgrab_get_interface(handle.get(), nullptr);
    ASSERT_NE(object, nullptr);
  }
  void TearDown() override {
    if (object != nullptr) IcamCameraCalls(object).ReleaseHandle();
    handle.reset();
    vgrab_fini();
  }

  vgrab::testing::RecordingEventSink sink;
  vgrab::testing::Handle handle;
  void* object = nullptr;
  MemoryProfileStore profile;
  RecordingMessageSink boxes;
};

TEST_F(IoControlSimTest, TheCameraAnswersTheLinesAndKeepsWhatApplyWrote) {
  IcamCameraCalls camera(object);
  const ModelInfo* model = camera.query_Model();
  ASSERT_NE(model, nullptr);
  ASSERT_GT(model->ioctrol, 0u) << "the simulated model has I/O lines";
  CIoControlPage page(camera, model->ioctrol, &profile);
  page.show();
  EXPECT_EQ(page.Line()->count(), model->ioctrol > 3 ? 4 : 3);
  // Line 0 is the isolated input: the camera says it has no output.
  EXPECT_FALSE(page.GpioMode()->isEnabled());
  EXPECT_EQ(page.GpioMode()->currentIndex(), 0);
  EXPECT_TRUE(page.Activation()->isEnabled());

  // The isolated output with the strobe mode and its times.
  page.Line()->setCurrentIndex(1);
  EXPECT_EQ(page.GpioMode()->currentIndex(), 1);
  page.Inverter()->setCurrentIndex(1);
  page.OutputMode()->setCurrentIndex(2);
  page.StrobeDuration()->setText("1500");
  page.StrobeDelay()->setText("250");
  page.CounterValue()->setText("9");
  ASSERT_TRUE(page.OnApply());
  EXPECT_TRUE(boxes.texts.isEmpty());
  int32_t value = -1;
  ASSERT_GE(camera.IoControl(1, 7, 0, &value), 0);
  EXPECT_EQ(value, 1);

  // A page opened anew reads the line's setting back from the camera.
  CIoControlPage again(camera, model->ioctrol, &profile);
  EXPECT_EQ(again.Inverter()->currentIndex(), 0) << "line 0 shows its own";
  again.Line()->setCurrentIndex(1);
  EXPECT_EQ(again.Inverter()->currentIndex(), 1);
  EXPECT_FALSE(again.GpioMode()->isEnabled());
  EXPECT_TRUE(again.Inverter()->isEnabled());
}

// The guide port is asked of the camera object each time, through the engine.
TEST_F(IoControlSimTest, TheGuidePortAnswersThroughTheEngine) {
  std::unique_ptr<St4Port> port = EngineSt4Port(handle.get());
  const std::optional<int32_t> state = port->State();
  ASSERT_TRUE(state.has_value()) << "the simulated camera has a guide port";
  EXPECT_TRUE(port->Guide(CSt4Dlg::kStop, 0));
  const std::optional<int32_t> after = port->State();
  ASSERT_TRUE(after.has_value());
  EXPECT_NE(*after, 0) << "idle after the stop";
  EXPECT_FALSE(EngineSt4Port(nullptr)->State().has_value());
}

}  // namespace
}  // namespace kestrix
