// The capture-and-resolution group on a simulated Ostrel camera with still
// resolutions, opened by the capture engine through the real camera library and
// attached to the pane: what it lists, what it posts to the live window and which
// commands it gives the main frame.
#include "camera_preview_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "camera_attach.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "profile_store.h"
#include "shell/live_frame_fakes.h"
#include "vgrab/engine.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

using Posted = std::tuple<int, uint64_t, int64_t>;

// Fixture that puts the real preview group into a real pane. The pane's outlets are lambdas that
// record what they are given, so a test changes a control and then reads posted_ or commands_. No
// live frame stands behind them: a posted resolution never reaches the camera, which keeps the
// size it was opened with.
class PreviewGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    ids_ = testing::StartEngine(sink_, OSTREL_LIBRARY);
    testing::RegisterStandIns(registry_);
    RegisterPreviewDialog(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.postToLiveWindow = [this](int m, uint64_t w, int64_t l) { posted_.emplace_back(m, w, l); };
    setup_.frameCommand = [this](int command) { commands_.push_back(command); };
    // Read at the moment of the call, so a test may change liveSizes_ after the pane has been
    // built.
    setup_.liveSizes = [this] { return liveSizes_; };
  }
  void TearDown() override {
    // The pane goes first because its dialogs work on the camera's handle; the camera is closed
    // next, and the engine is shut down last.
    pane_.reset();
    camera_.Close();
    vgrab_fini();
  }
  // Attaches the first listed camera with still resolutions.
  bool AttachStillCamera() {
    // More than one still size is required, so that the tests have a second index to switch to.
    return AttachOstrel([](IcamCameraCalls& c) { return c.get_StillResolutionNumber() > 1; });
  }
  // Attaches the first listed camera that `wanted` accepts, in the preview group's variant.
  bool AttachOstrel(const std::function<bool(IcamCameraCalls&)>& wanted) {
    if (!camera_.Open(ids_, wanted)) return false;
    // The pane is built from setup_ here and not in SetUp, so a derived fixture can still add to
    // setup_ beforehand.
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    IcamCameraCalls& c = *camera_.calls;
    const CCameraPane::AttachInput in{uint64_t(reinterpret_cast<uintptr_t>(camera_.handle.get())), camera_.object,
                                      kOstrelCamera, 0, c.query_Model()};
    // The camera is asked before attaching; the callback below then only copies the answers into
    // the pane's state.
    const OstrelAnswers answers = GatherOstrelAnswers(c, false);
    pane_->AttachCamera(in, [&answers](CameraPaneState& s) {
      ApplyOstrelProbe(answers, s);
      // Set after the probe's answers, so the preview group's variant stands whatever they wrote.
      s.panelVariant = 0;
    });
    // False also covers a dialog that exists but has no window, in which case looking up its
    // controls would make no sense.
    return Preview() != nullptr && Preview()->HasWindow();
  }
  CCameraPreviewDlg* Preview() const {
    return dynamic_cast<CCameraPreviewDlg*>(pane_->Dialog("CCameraPreviewDlg"));
  }
  QComboBox* Combo(int id) const { return Control<QComboBox>(*Preview(), id); }
  IcamCameraCalls& Camera() { return *camera_.calls; }
  // Builds the expected entry with the translated multiplication sign, so the comparison holds in
  // whichever language is loaded.
  static QString SizeText(int32_t w, int32_t h) {
    return QStringLiteral("%1 %2 %3").arg(w).arg(xlate_qstring("ids_mul")).arg(h);
  }
  uint32_t ESize() {
    // Starts at 99, not 0, so that a failed read is not mistaken for the first resolution.
    uint32_t index = 99;
    EXPECT_GE(Camera().get_eSize(&index), 0);
    return index;
  }
  uint32_t EStillSize() {
    uint32_t index = 99;
    EXPECT_GE(Camera().get_eStillSize(&index), 0);
    return index;
  }

  // Handed to the engine at its start. TearDown shuts the engine down before the members are
  // destroyed, so the sink outlives it.
  vgrab::testing::RecordingEventSink sink_;
  std::vector<std::string> ids_;
  testing::EngineOstrelCamera camera_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  // Message, wparam and lparam in the order posted. Tests clear it between steps so that each
  // comparison sees one step alone.
  std::vector<Posted> posted_;
  std::vector<int> commands_;
  // What the pane is told about the running still and video sizes; all unset until a test fills
  // it.
  LiveStillVideoSizes liveSizes_;
};

// Control 1143 is the live list, 1147 the still list and 1152 the capture format. The expected
// entries are read from the camera itself, so the test does not depend on which simulated model
// was opened.
TEST_F(PreviewGroup, ListsTheCamerasVideoAndStillResolutionsAndSelectsTheCurrentOnes) {
  ASSERT_TRUE(AttachStillCamera()) << "no model with still resolutions among " << ids_.size();
  QComboBox* live = Combo(1143);
  QComboBox* still = Combo(1147);
  const uint32_t videoCount = Camera().get_ResolutionNumber();
  ASSERT_GT(videoCount, 1u);
  // The counts are asserted, not just expected, because the loop below indexes the list by the
  // camera's own numbering.
  ASSERT_EQ(uint32_t(live->count()), videoCount);
  for (uint32_t i = 0; i < videoCount; ++i) {
    int32_t w = 0, h = 0;
    ASSERT_GE(Camera().get_Resolution(i, &w, &h), 0);
    EXPECT_EQ(live->itemText(int(i)), SizeText(w, h)) << i;
  }
  const uint32_t stillCount = Camera().get_StillResolutionNumber();
  ASSERT_EQ(uint32_t(still->count()), stillCount);
  for (uint32_t i = 0; i < stillCount; ++i) {
    int32_t w = 0, h = 0;
    ASSERT_GE(Camera().get_StillResolution(i, &w, &h), 0);
    EXPECT_EQ(still->itemText(int(i)), SizeText(w, h)) << i;
  }
  EXPECT_EQ(live->currentIndex(), int(ESize()));
  EXPECT_EQ(still->currentIndex(), int(EStillSize()));
  // Compared as a whole value: neither the single-still bit nor the Varnix bit may be set
  // alongside.
  EXPECT_EQ(Preview()->stillFlags(), kStillResolutions);
  EXPECT_TRUE(live->isEnabled());
  EXPECT_TRUE(still->isEnabled());
  EXPECT_TRUE(Combo(1152)->isEnabled());
  EXPECT_TRUE(posted_.empty()) << "filling the lists posts nothing";
}

// The group compares a choice with the camera's current index, not with the previous choice. If
// the camera runs index 0, choosing 1 posts {1153, 1, 0}; going back to 0 posts nothing, because
// the recorded message never changed the camera.
TEST_F(PreviewGroup, AChangedResolutionIsPostedToTheLiveWindowOnlyWhenItDiffersFromTheCameras) {
  ASSERT_TRUE(AttachStillCamera());
  QComboBox* live = Combo(1143);
  QComboBox* still = Combo(1147);
  const int current = int(ESize());
  const int other = current == 0 ? 1 : 0;
  live->setCurrentIndex(other);
  EXPECT_EQ(posted_, (std::vector<Posted>{{kResolutionMessage, uint64_t(other), 0}}));
  EXPECT_EQ(still->currentIndex(), int(EStillSize())) << "the still list is the camera's own";
  posted_.clear();
  live->setCurrentIndex(current);  // back to what the camera runs with
  EXPECT_TRUE(posted_.empty());

  // The same round trip for the still list, told apart from the live one by an lparam of 1.
  const int currentStill = int(EStillSize());
  const int otherStill = currentStill == 0 ? 1 : 0;
  still->setCurrentIndex(otherStill);
  EXPECT_EQ(posted_, (std::vector<Posted>{{kResolutionMessage, uint64_t(otherStill), 1}}));
  posted_.clear();
  still->setCurrentIndex(currentStill);
  EXPECT_TRUE(posted_.empty());
}

// Covers two things: which controls each activity locks, and the pending mark that keeps a second
// press of Record from sending the command again before recording has started.
TEST_F(PreviewGroup, ActivityDisablesTheListsAndRecordIsAskedForOnceUntilRecordingChanges) {
  ASSERT_TRUE(AttachStillCamera());
  QComboBox* live = Combo(1143);
  QComboBox* still = Combo(1147);
  QComboBox* format = Combo(1152);
  struct Case {
    uint32_t bits;
    // A pending still and batch recording lock the whole group. Stitching and video recording lock
    // the live size but leave Record usable, which a running recording needs in order to be
    // stopped. A broadcast locks the live size and Record.
    bool live, still, format, snap, record;
  } const cases[] = {
      {kActivityStillPending, false, false, false, false, false},
      {kActivityBatchRecording, false, false, false, false, false},
      {kActivityLiveStitching, false, true, true, true, true},
      {kActivityVideoRecording, false, true, true, true, true},
      {kActivityBroadcast, false, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    pane_->SetActivityFlags(true, c.bits);
    EXPECT_EQ(live->isEnabled(), c.live);
    EXPECT_EQ(still->isEnabled(), c.still);
    EXPECT_EQ(format->isEnabled(), c.format);
    EXPECT_EQ(Control<QWidget>(*Preview(), 1092)->isEnabled(), c.snap);
    EXPECT_EQ(Control<QWidget>(*Preview(), 1101)->isEnabled(), c.record);
    // Each bit is cleared again before the next case, so the cases do not add up and the lists are
    // seen to come back.
    pane_->SetActivityFlags(false, c.bits);
    EXPECT_TRUE(live->isEnabled());
    EXPECT_TRUE(still->isEnabled());
    EXPECT_TRUE(format->isEnabled());
  }

  Control<QAbstractButton>(*Preview(), 1092)->click();
  Control<QAbstractButton>(*Preview(), 1101)->click();
  // The second press falls while the first request is still pending and sends nothing, hence one
  // record command in the list below.
  Control<QAbstractButton>(*Preview(), 1101)->click();
  EXPECT_EQ(commands_, (std::vector<int>{kSnapCommand, kRecordCommand}));
  // The button's own text is kept to check that it returns once the recording ends.
  const QString own = Control<QAbstractButton>(*Preview(), 1101)->text();
  // The change of the recording state ends the pending request, so the next press goes through as
  // a third command.
  pane_->SetActivityFlags(true, kActivityVideoRecording);
  EXPECT_EQ(Control<QAbstractButton>(*Preview(), 1101)->text(), xlate_qstring("ids_stop")) << "a press stops it";
  Control<QAbstractButton>(*Preview(), 1101)->click();
  EXPECT_EQ(commands_, (std::vector<int>{kSnapCommand, kRecordCommand, kRecordCommand}));
  pane_->SetActivityFlags(false, kActivityVideoRecording);
  EXPECT_EQ(Control<QAbstractButton>(*Preview(), 1101)->text(), own);
}

// A chosen format has to arrive in three places: the pane's answer, the stored profile and the
// engine handle. Loading the defaults must reset all three.
TEST_F(PreviewGroup, TheFormatChoiceReachesThePaneAndDefaultsBringBackRgb24) {
  ASSERT_TRUE(AttachStillCamera());
  QComboBox* format = Combo(1152);
  // Looked up by its data, since the row of the raw format depends on which formats the camera
  // offers.
  const int raw = format->findData(int(kCaptureFormatRaw));
  ASSERT_GE(raw, 0);
  format->setCurrentIndex(raw);
  EXPECT_EQ(pane_->GetCaptureFormat(), 1);
  // The fallback of -1 tells a value that was never stored from a stored 0, which matters for the
  // check after the defaults.
  EXPECT_EQ(profile_.GetProfileInt("CameraPreview", "eCapture", -1), 1);
  EXPECT_EQ(camera_.handle.get()->capture_format(), 1);

  // Moves both lists away from the camera's sizes, which gives the defaults something to restore.
  // These two choices post messages, so the record is cleared before the step under test.
  Combo(1143)->setCurrentIndex(int(ESize()) == 0 ? 1 : 0);
  Combo(1147)->setCurrentIndex(int(EStillSize()) == 0 ? 1 : 0);
  posted_.clear();
  Preview()->OnSettingsLoaded(true);
  EXPECT_EQ(Combo(1143)->currentIndex(), int(ESize()));
  EXPECT_EQ(Combo(1147)->currentIndex(), int(EStillSize()));
  EXPECT_EQ(format->currentData().toInt(), 0);
  EXPECT_EQ(pane_->GetCaptureFormat(), 0);
  EXPECT_EQ(profile_.GetProfileInt("CameraPreview", "eCapture", -1), 0);
  EXPECT_EQ(camera_.handle.get()->capture_format(), 0);
  EXPECT_TRUE(posted_.empty()) << "reselecting the camera's sizes asks for no change";
}

// An engine device has no camera library behind it, so its sizes come from the engine's
// capabilities, which repeat a size for each codec. The item data is height x 65536 + width: 64 x
// 48 becomes 48 x 65536 + 64 = 3145792.
TEST_F(PreviewGroup, AnEngineDeviceListsEachSizeOnceWithItsPackedSizeAndRgb24Only) {
  const CaptureSource record{"simulated:sam:64x48", "Simulated device", 3, 0, nullptr};
  camera_.handle.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, 0, &record));
  ASSERT_NE(camera_.handle, nullptr);
  ASSERT_EQ(vgrab_start(camera_.handle.get(), 4, 3, 0), 0);
  const EngineCalls engine(uint64_t(reinterpret_cast<uintptr_t>(camera_.handle.get())));
  ASSERT_GE(engine.Capabilities(false).size(), 2u) << "several codecs of one size";
  ASSERT_FALSE(engine.HasStill());
  pane_ = std::make_unique<CCameraPane>(setup_);
  pane_->Create();
  // Attached through the overload that takes the live camera's description, with no camera object
  // to pass.
  LiveCameraInfo live;
  live.engine = camera_.handle.get();
  live.kind = int(kEngineDevice);
  pane_->AttachCamera(live);
  ASSERT_TRUE(Preview() != nullptr && Preview()->HasWindow());
  // The sizes the engine lists, each once, in its order.
  std::vector<FrameSize> sizes;
  // A linear search keeps the engine's order, which a sorted set would lose.
  for (const EngineCapability& cap : engine.Capabilities(false))
    if (std::find(sizes.begin(), sizes.end(), cap.size) == sizes.end()) sizes.push_back(cap.size);
  // Without a repeated size the test would pass even if the group did not merge duplicates.
  ASSERT_LT(sizes.size(), engine.Capabilities(false).size()) << "the device repeats a size";
  for (int id : {1143, 1147}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(size_t(Combo(id)->count()), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
      EXPECT_EQ(Combo(id)->itemText(int(i)), SizeText(sizes[i].width, sizes[i].height));
      EXPECT_EQ(Combo(id)->itemData(int(i)).toUInt(), uint32_t(sizes[i].height) * 65536u + uint32_t(sizes[i].width));
    }
    EXPECT_EQ(Combo(id)->currentText(), SizeText(64, 48)) << "the engine's video size";
  }
  const int other = Combo(1143)->currentIndex() == 0 ? 1 : 0;
  // Taken before the choice is made; the message must carry this packed size where an Ostrel
  // camera's carries the index.
  const uint32_t kPacked = Combo(1143)->itemData(other).toUInt();
  EXPECT_TRUE(Combo(1143)->isEnabled());
  EXPECT_FALSE(Combo(1147)->isEnabled()) << "no still support";
  ASSERT_EQ(Combo(1152)->count(), 1);
  EXPECT_EQ(Combo(1152)->itemText(0), QStringLiteral("RGB24"));
  EXPECT_EQ(pane_->GetCaptureFormat(), 0);
  EXPECT_FALSE(pane_->IsStillSnapNeeded());
  // A live choice of an engine device always goes to the live window, as its size.
  Combo(1143)->setCurrentIndex(other);
  EXPECT_EQ(posted_, (std::vector<Posted>{{kResolutionMessage, kPacked, 0}}));
}

// A separate still is needed when both still dimensions are set and at least one differs from the
// video size. Thus 1280 x 720 against 1280 x 960 counts, while 2560 x 0 does not.
TEST_F(PreviewGroup, AStillIsSnappedWhenTheLiveStillSizeIsSetAndIsNotTheVideoSize) {
  ASSERT_TRUE(AttachStillCamera());
  ASSERT_EQ(Preview()->stillFlags(), kStillResolutions);
  ASSERT_FALSE(Preview()->duplicateSizes());
  struct Case {
    const char* name;
    // In the order video width, video height, still width, still height.
    LiveStillVideoSizes sizes;
    bool still;
  } const cases[] = {
      {"nothing known", {}, false},
      {"still size as the video size", {1280, 960, 1280, 960}, false},
      {"larger still size", {1280, 960, 2560, 1920}, true},
      {"other height only", {1280, 960, 1280, 720}, true},
      {"still width without a height", {1280, 960, 2560, 0}, false},
      {"still height without a width", {1280, 960, 0, 1920}, false},
  };
  // The capture commands take a view of the running results; nothing is being stitched or stacked
  // here, so both stops are empty.
  struct NoResults : LiveResultViews {
    void StopLiveStitching() override {}
    void StopLiveFocusStacking() override {}
  } results;
  Log log;
  FakeLive live(log);
  LiveCameraCommands commands(profile_, *pane_, results);
  commands.SetCurrentCameraView(&live);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes effect without attaching again, because the pane asks for the sizes through the
    // callback.
    liveSizes_ = c.sizes;
    EXPECT_EQ(pane_->IsStillSnapNeeded(), c.still);
    // The main frame's capture command asks the pane the same.
    log.lines.clear();
    commands.CaptureImage();
    // The same answer decides the command's path: a still is snapped with index 0, otherwise the
    // current live image is captured.
    EXPECT_EQ(log.lines, std::vector<std::string>{c.still ? "snap 0" : "capture"});
  }
}

// Varnix cameras of the simulated library, loaded as the program loads it, shown by
// the preview group.
class VarnixPreview : public PreviewGroup {
 protected:
  void SetUp() override {
    // The base fills setup_ first. The Varnix calls are added afterwards, but before Attach builds
    // a pane from it.
    PreviewGroup::SetUp();
    lib_ = dlopen(VARNIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    open_ = reinterpret_cast<decltype(open_)>(dlsym(lib_, "Varnix_Open"));
    stop_ = reinterpret_cast<decltype(stop_)>(dlsym(lib_, "Varnix_Stop"));
    ASSERT_TRUE(open_ && stop_);
    // The calls are looked up by bare name and the prefix is added here. The temporary string
    // lives until dlsym has returned, so its pointer stays valid for the lookup.
    setup_.varnix = VarnixCalls([this](const char* name) { return dlsym(lib_, ("Varnix_" + std::string(name)).c_str()); });
  }
  void TearDown() override {
    pane_.reset();
    // Null when a test did not get as far as opening the camera. The pane is already gone by now,
    // so nothing in it still uses the handle being stopped.
    if (varnixCamera_ != nullptr) stop_(varnixCamera_);
    PreviewGroup::TearDown();
  }
  bool Attach(const char* id) {
    varnixCamera_ = open_(id);
    // The device block is copied into the fixture, and the attach callback fills the pane's state
    // from that copy.
    if (varnixCamera_ == nullptr || !setup_.varnix.CopyDevice(varnixCamera_, block_)) return false;
    // The engine device stands for the live source's engine handle.
    const CaptureSource record{"simulated:sam:64x48", "Simulated device", 3, 0, nullptr};
    camera_.handle.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, 0, &record));
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    const CCameraPane::AttachInput in{uint64_t(reinterpret_cast<uintptr_t>(camera_.handle.get())), varnixCamera_,
                                      kVarnixCamera, 0, nullptr};
    pane_->AttachCamera(in, [this](CameraPaneState& s) {
      ApplyVarnixProbe(block_, s);
      s.panelVariant = 0;
    });
    return Preview() != nullptr && Preview()->HasWindow();
  }

  void* lib_ = nullptr;
  HVarnix (*open_)(const char*) = nullptr;
  int32_t (*stop_)(HVarnix) = nullptr;
  HVarnix varnixCamera_ = nullptr;
  VarnixDeviceInfo block_{};
};

// With a capture size of its own, the camera gets one fixed still entry. Choosing live entry 2
// posts index 2 and must leave the 3840 x 2160 entry selected.
TEST_F(VarnixPreview, ACaptureSizeIsTheOnlyStillEntryAndTheLiveChoiceLeavesIt) {
  ASSERT_TRUE(Attach("sim0-v1080"));
  QComboBox* live = Combo(1143);
  QComboBox* still = Combo(1147);
  ASSERT_EQ(live->count(), 3);
  EXPECT_EQ(live->itemText(0), SizeText(1920, 1080));
  EXPECT_EQ(live->itemText(2), SizeText(640, 360));
  EXPECT_EQ(live->currentIndex(), 0) << "the camera's live size";
  ASSERT_EQ(still->count(), 1);
  EXPECT_EQ(still->itemText(0), SizeText(3840, 2160));
  EXPECT_EQ(still->currentIndex(), 0);
  EXPECT_TRUE(still->isEnabled());
  EXPECT_EQ(Preview()->stillFlags(), kVarnixCaptureSize);
  ASSERT_EQ(Combo(1152)->count(), 1);
  EXPECT_EQ(Combo(1152)->itemText(0), QStringLiteral("RGB24"));

  live->setCurrentIndex(2);
  EXPECT_EQ(posted_, (std::vector<Posted>{{kResolutionMessage, 2, 0}}));
  EXPECT_EQ(still->count(), 1);
  EXPECT_EQ(still->currentIndex(), 0) << "the capture size stays";
  posted_.clear();
  live->setCurrentIndex(0);
  EXPECT_TRUE(posted_.empty()) << "the size the camera runs with";
}

// With no capture size the still list mirrors the live one: same count, same selection, and
// disabled. None of the still flags is set in this case.
TEST_F(VarnixPreview, WithoutACaptureSizeTheStillListFollowsTheLiveList) {
  ASSERT_TRUE(Attach("sim1-vmono"));
  QComboBox* live = Combo(1143);
  QComboBox* still = Combo(1147);
  ASSERT_GT(live->count(), 0);
  ASSERT_EQ(still->count(), live->count());
  EXPECT_EQ(Preview()->stillFlags(), 0u);
  EXPECT_FALSE(still->isEnabled()) << "nothing of its own to choose";
  // A camera with a single live size has nothing to switch to, so the following step is left out
  // for it.
  if (live->count() > 1) {
    live->setCurrentIndex(live->count() - 1);
    EXPECT_EQ(still->currentIndex(), live->count() - 1);
  }
}

}  // namespace
}  // namespace kestrix::camera
