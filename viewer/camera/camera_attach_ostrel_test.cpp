// Simulated Ostrel cameras, opened through the real camera library by the capture
// engine as the live frame opens them, attached to the pane: what the probe reads
// of them and what it leaves in the profile.
#include <QMenu>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "camera_attach.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "icam_camera_calls.h"
#include "profile_store.h"
#include "camera_test_engine.h"

namespace kestrix::camera {
namespace {

// The same values as the masks the probe tests; either kCoolA or kCoolB marks a cooled camera.
constexpr uint64_t kMono = 0x10, kCoolA = 0x80, kCoolB = 0x10000;

// Each test opens a simulated camera with OpenModel, builds its own pane from setup_ and connects
// the two with Attach. Because setup_ points to profile_, what a pane stores can be read back
// there. A test must assert that OpenModel succeeded before going on, since Attach dereferences
// calls_.
class OstrelAttach : public ::testing::Test {
 protected:
  void SetUp() override {
    ids_ = testing::StartEngine(sink_, OSTREL_LIBRARY);
    testing::RegisterStandIns(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
  }
  void TearDown() override {
    // The camera is closed before the engine shuts down; a pane local to a test body is already
    // destroyed by then.
    Close();
    vgrab_fini();
  }

  // Opens the first listed camera whose model flags satisfy `wanted`.
  bool OpenModel(const std::function<bool(uint64_t)>& wanted) {
    return camera_.Open(ids_, [&wanted](IcamCameraCalls& calls) {
      const ModelInfo* model = calls.query_Model();
      return model != nullptr && wanted(model->flag);
    });
  }
  void Close() { camera_.Close(); }
  bool Attach(CCameraPane& pane) {
    const CCameraPane::AttachInput in{uint64_t(reinterpret_cast<uintptr_t>(handle_.get())), object_, kOstrelCamera,
                                      0, calls_->query_Model()};
    // The answers are gathered before the pane is called, and the callback only applies them to
    // the state it is handed. The false says that no filter wheel is connected. The returned value
    // tells whether the pane rebuilt its groups.
    const OstrelAnswers answers = GatherOstrelAnswers(*calls_, false);
    return pane.AttachCamera(in, [&answers](CameraPaneState& s) { ApplyOstrelProbe(answers, s); });
  }

  vgrab::testing::RecordingEventSink sink_;
  testing::EngineOstrelCamera camera_;
  // These three are references into camera_, so they must be declared after it, and they show
  // whatever camera it currently holds.
  vgrab::testing::Handle& handle_ = camera_.handle;
  void*& object_ = camera_.object;
  std::optional<IcamCameraCalls>& calls_ = camera_.calls;
  std::vector<std::string> ids_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
};

TEST_F(OstrelAttach, AMonochromeCooledCameraIsStoredAsSuchWithVignettingOff) {
  ASSERT_TRUE(OpenModel([](uint64_t f) { return (f & kMono) && (f & (kCoolA | kCoolB)); }))
      << "no monochrome cooled model among " << ids_.size() << " simulated cameras";
  int32_t vignetting = -1;
  // Switched on and read back first, so that the 0 read at the end shows that the attach turned it
  // off.
  ASSERT_GE(calls_->put_VignetEnable(1), 0);
  ASSERT_GE(calls_->get_VignetEnable(&vignetting), 0);
  ASSERT_EQ(vignetting, 1);
  CCameraPane pane(setup_);
  pane.Create();
  EXPECT_TRUE(Attach(pane));
  EXPECT_EQ(profile_.GetProfileInt("CameraPane", "ColorMode", -1), 0);
  EXPECT_EQ(profile_.GetProfileInt("CameraPane", "IsCool", -1), 1);
  EXPECT_EQ(pane.State().isColor, 0);
  EXPECT_EQ(pane.State().kind, kOstrelCamera);
  EXPECT_EQ(pane.State().modelInfo.flag, calls_->query_Model()->flag);
  ASSERT_GE(calls_->get_VignetEnable(&vignetting), 0);
  EXPECT_EQ(vignetting, 0);
  const std::vector<int> ids = pane.GroupIds();
  // Group 3 must be absent for a monochrome camera; the colour test below expects it exactly once.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 3), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 17), 1);
}

TEST_F(OstrelAttach, TheSameColourCameraTwiceRebuildsOnlyOnce) {
  ASSERT_TRUE(OpenModel([](uint64_t f) { return !(f & kMono); })) << "no colour model";
  CCameraPane pane(setup_);
  pane.Create();
  Attach(pane);  // the first attach rebuilds when the camera differs from the stored defaults
  const std::vector<int> groups = pane.GroupIds();
  // Nothing that decides the groups has changed, so the second attach must return false and leave
  // the ids as they were.
  EXPECT_FALSE(Attach(pane));
  EXPECT_EQ(pane.GroupIds(), groups);
  // As the live frame hands it over: the pane asks the camera itself.
  CameraPaneClient& client = pane;
  // Detaching first puts the kind back to kNoCamera, so the kOstrelCamera seen after the next call
  // must come from that call.
  client.AttachCamera({nullptr, nullptr, 0, 0, {}});
  EXPECT_EQ(pane.State().kind, kNoCamera);
  client.AttachCamera({handle_.get(), object_, kOstrelCameraSource, 0, QStringLiteral("model")});
  EXPECT_EQ(pane.State().kind, kOstrelCamera);
  EXPECT_EQ(pane.State().camera, object_);
  EXPECT_EQ(pane.State().modelInfo.flag, calls_->query_Model()->flag);
  EXPECT_EQ(pane.State().isColor, 1);
  EXPECT_EQ(std::count(groups.begin(), groups.end(), 3), 1);
}

// Looks only at the menu's own entries and compares the whole title, ampersand included; null when
// none matches.
QMenu* SubMenu(const QMenu& menu, const QString& title) {
  for (QAction* action : menu.actions())
    if (action->menu() != nullptr && action->text() == title) return action->menu();
  return nullptr;
}
// An action's object name is its command number as text. findChild also searches nested children
// and returns null when nothing matches.
QAction* Command(const QMenu& menu, int command) {
  return menu.findChild<QAction*>(QString::number(command));
}

TEST_F(OstrelAttach, TheCameraMenuComesWithAnAttachedCameraAndItsEngine) {
  ASSERT_TRUE(OpenModel([](uint64_t f) { return (f & 0x400) != 0; })) << "no model with a temperature history";
  CCameraPane pane(setup_);
  pane.Create();
  QMenu none;
  pane.AppendPaneMenu(none);
  EXPECT_EQ(SubMenu(none, QStringLiteral("&Camera")), nullptr);
  EXPECT_NE(Command(none, 30241), nullptr);
  EXPECT_NE(Command(none, 30240), nullptr);

  Attach(pane);
  QMenu menu;
  pane.AppendPaneMenu(menu);
  QMenu* camera = SubMenu(menu, QStringLiteral("&Camera"));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(Command(*camera, 31673)->text(), QStringLiteral("Export Settings to File..."));
  EXPECT_NE(Command(*camera, 31674), nullptr);
  EXPECT_EQ(Command(*camera, 31679), nullptr);  // no device names, no network transport
  ASSERT_NE(Command(*camera, 31231), nullptr);
  EXPECT_FALSE(Command(*camera, 31231)->isEnabled());  // nothing recorded yet
  pane.AppendTemperature(1, 2);
  {
    // The enabled state is checked on a newly filled menu, not on the one filled before the
    // temperature was added.
    QMenu again;
    pane.AppendPaneMenu(again);
    EXPECT_TRUE(Command(*SubMenu(again, QStringLiteral("&Camera")), 31231)->isEnabled());
  }
  int32_t pattern = 0;
  ASSERT_GE(calls_->get_Option(40, &pattern), 0) << "the simulated camera offers test patterns";
  {
    QMenu* patterns = SubMenu(*camera, QStringLiteral("Test Pattern"));
    ASSERT_NE(patterns, nullptr);
    EXPECT_EQ(Command(*patterns, 30713)->text(), QStringLiteral("Monochrome &Horizontal Stripes"));
    // Command 30713 must set option 40 to 7. The value is read back from the camera itself, and
    // the tick is then looked for in a newly filled menu.
    pane.OnPaneMenuCommand(30713);
    ASSERT_GE(calls_->get_Option(40, &pattern), 0);
    EXPECT_EQ(pattern, 7);
    QMenu again;
    pane.AppendPaneMenu(again);
    EXPECT_TRUE(Command(*SubMenu(*SubMenu(again, QStringLiteral("&Camera")), QStringLiteral("Test Pattern")), 30713)
                    ->isChecked());
  }

  pane.AttachCamera({}, nullptr);  // detached: no camera menu
  QMenu detached;
  pane.AppendPaneMenu(detached);
  EXPECT_EQ(SubMenu(detached, QStringLiteral("&Camera")), nullptr);
}

}  // namespace
}  // namespace kestrix::camera
