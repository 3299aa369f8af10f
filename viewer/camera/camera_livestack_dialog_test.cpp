// The live stacking group as a user drives it: a small simulated camera sending one
// scene (the test chart; a second one a fine noise pattern without a star), opened by the capture engine through the real camera
// library, whose frames go through the engine's frame path into pixwork's stacker and
// whose stacked results come back to the engine. The library streams on its own
// clock, so the waits are for its frames; the group's counter timer is fired by the
// test.
#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "camera_bin_dialogs.h"
#include "camera_livestack_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "dialog_texts.h"
#include "pixwork/live/live_stack.h"
#include "profile_store.h"
#include "test_message_sink.h"
#include "up_down_control.h"
#include "vgrab/vgrab_additions.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

namespace lg = livestack_group;

// Counts the status messages reaching the group.
class StatusPosts : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == lg::kStatusEvent) ++count;
    return false;
  }
  int count = 0;
};

// The mean of the green samples, each multiplied by `gain` and clamped to white.
double MeanGrey(const QImage& image, int gain) {
  double sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) sum += std::min(255, gain * qGreen(image.pixel(x, y)));
  return sum / double(image.width() * image.height());
}

class LiveStackGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    ids_ = testing::StartEngine(sink_, OSTREL_LIBRARY);
    testing::RegisterStandIns(registry_);
    RegisterBinningDialogs(registry_);
    RegisterLiveStackDialog(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.astronomy = true;
  }
  void TearDown() override {
    // As the live frame ends a camera: the pane loses it, then the engine goes.
    if (pane_ != nullptr) pane_->AttachCamera(LiveCameraInfo{});
    camera_.Close();
    pane_.reset();
    vgrab_fini();
  }
  // The pane with the camera `model` attached, built after the profile was written.
  void Open(const std::string& model = "M155A") {
    if (camera_.handle == nullptr) {
      ASSERT_TRUE(camera_.Open(ids_, [&model](IcamCameraCalls& c) {
        const ModelInfo* m = c.query_Model();
        return m != nullptr && m->name == model;
      })) << "OSTREL_SIMULATE names " << model;
      // The engine started the stream at the open: auto exposure goes off at once, or on
      // a slow machine the exposure climbs until the pane is built and one frame is
      // already near white.
      ASSERT_EQ(camera_.calls->put_AutoExpoEnable(0), 0);
    }
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    testing::AttachEngineOstrel(*pane_, camera_);
    // The camera starts with auto exposure on, and its picture follows the exposure: the
    // live picture would brighten frame by frame, and a stack could not be told from it.
    ASSERT_EQ(camera_.calls->put_AutoExpoEnable(0), 0);
    dlg_ = dynamic_cast<CCameraLiveStackDlg*>(pane_->Dialog("CCameraLiveStackDlg"));
    ASSERT_TRUE(dlg_ != nullptr && dlg_->HasWindow());
  }
  HVgrab Engine() const { return camera_.handle.get(); }
  QAbstractButton* Button(int id) const { return Control<QAbstractButton>(*dlg_, id); }
  QLineEdit* Edit() const { return Control<QLineEdit>(*dlg_, lg::kNumber); }
  QString Text(int id) const { return ItemText(TemplateControlOf(*dlg_, id)); }
  void TypeNumber(const QString& text) {
    Edit()->setText(text);
    QTest::keyClick(Edit(), Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  // Lets the camera's frames come (taking them as the live view does) until `done`;
  // false when frames stop coming first.
  bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 600 && !done(); ++i) {
      if (!sink_.WaitAfter(seen_, std::chrono::seconds(30))) break;
      seen_ = sink_.Events();
      (void)vgrab_take_frames(Engine());
    }
    QCoreApplication::processEvents();
    return done();
  }
  // The picture the engine shows at the top left of the frame.
  QImage Shown() const {
    FrameInfo info{};
    EXPECT_EQ(vgrab_get_frameinfo(Engine(), &info), 0);
    const VgrabRect area{0, 0, 48, 24};
    VgrabDrawRecord record;
    record.area = record.destination = &area;
    record.live_width = int32_t(info.width);
    record.live_height = int32_t(info.height);
    record.zoom_numerator = record.zoom_denominator = 1;
    QImage out(48, 24, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    EXPECT_EQ(vgrab_draw_gdi(Engine(), &p, &record, nullptr), 0);
    return out;
  }

  win::VirtualClockScope clock_;  // before any thread starts
  testing::FrameSink sink_;
  std::vector<std::string> ids_;
  testing::EngineOstrelCamera camera_;
  uint64_t seen_ = 0;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  CCameraLiveStackDlg* dlg_ = nullptr;
  RecordingMessageSink boxes_;
};

TEST_F(LiveStackGroup, TheStoredNumberIsShownWithinOneTo99) {
  const struct {
    int stored;
    int shown;
  } cases[] = {{250, 99}, {100, 99}, {99, 99}, {42, 42}, {1, 1}, {0, 1}, {-7, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    profile_.WriteProfileInt("LiveStack", "Number", c.stored);
    Open();
    EXPECT_EQ(Edit()->text(), QString::number(c.shown));
    EXPECT_EQ(Control<CUpDownCtrl>(*dlg_, lg::kSpin)->Pos(), c.shown);
    EXPECT_EQ(profile_.GetProfileInt("LiveStack", "Number", -1), c.stored) << "showing it stores nothing";
  }
}

TEST_F(LiveStackGroup, TheProfileChoosesTheRadiosAndTheDefaultsAreAdditivePlanetAligned) {
  Open();
  EXPECT_EQ(Edit()->text(), "10");
  EXPECT_TRUE(Button(lg::kAdditive)->isChecked());
  EXPECT_TRUE(Button(lg::kPlanet)->isChecked());
  EXPECT_TRUE(Button(lg::kAlign)->isChecked());
  EXPECT_EQ(dlg_->CounterTimer()->interval(), 1000);
  EXPECT_TRUE(dlg_->CounterTimer()->isActive());
  Button(lg::kAverage)->click();
  Button(lg::kDeepSky)->click();
  Button(lg::kAlign)->click();
  EXPECT_EQ(profile_.GetProfileInt("LiveStack", "Mode", -1), 1);
  EXPECT_EQ(profile_.GetProfileInt("LiveStack", "Type", -1), 1);
  EXPECT_EQ(profile_.GetProfileInt("LiveStack", "Align", -1), 0);
  Open();
  EXPECT_TRUE(Button(lg::kAverage)->isChecked());
  EXPECT_TRUE(Button(lg::kDeepSky)->isChecked());
  EXPECT_FALSE(Button(lg::kAlign)->isChecked());
  Button(lg::kAdditive)->click();
  Button(lg::kPlanet)->click();
  EXPECT_EQ(profile_.GetProfileInt("LiveStack", "Mode", -1), 0);
  EXPECT_EQ(profile_.GetProfileInt("LiveStack", "Type", -1), 0);
}

TEST_F(LiveStackGroup, TheStartChecksTheTypedNumberStoresAndSendsIt) {
  profile_.WriteProfileInt("LiveStack", "Number", 99);
  Open();
  TypeNumber("0");
  Button(lg::kEnable)->click();
  ASSERT_TRUE(dlg_->Stacking());
  ASSERT_EQ(boxes_.texts.size(), 1u);
  EXPECT_EQ(boxes_.texts[0], xlate_qformat("ids_intminmax", 1, 99));
  EXPECT_EQ(boxes_.icons[0], MessageIcon::Warning);
  EXPECT_EQ(profile_.GetProfileInt("LiveStack", "Number", -1), 99) << "the count is kept";
  EXPECT_FALSE(Edit()->isEnabled()) << "the count is closed while stacking";
  Button(lg::kEnable)->click();
  ASSERT_FALSE(dlg_->Stacking());
  ASSERT_TRUE(Edit()->isEnabled());
  TypeNumber("x");
  Button(lg::kEnable)->click();
  EXPECT_EQ(boxes_.texts.size(), 2u) << "not a number";
  Button(lg::kEnable)->click();

  TypeNumber("15");
  Button(lg::kEnable)->click();
  ASSERT_TRUE(dlg_->Stacking());
  EXPECT_EQ(boxes_.texts.size(), 2u);
  EXPECT_EQ(profile_.GetProfileInt("LiveStack", "Number", -1), 15);
  // At 99 two results need 198 frames; at 15 they come after 30.
  ASSERT_TRUE(WaitFor([this] { return dlg_->OutputCount() >= 2; }));
  EXPECT_LT(dlg_->InputCount(), 150u) << "the stacker was given 15";
}

TEST_F(LiveStackGroup, ANumberTypedWhileIdleWaitsForTheNextStart) {
  profile_.WriteProfileInt("LiveStack", "Number", 99);
  Open();
  TypeNumber("2");
  EXPECT_TRUE(boxes_.texts.isEmpty());
  EXPECT_EQ(profile_.GetProfileInt("LiveStack", "Number", -1), 99) << "not stored while idle";
  EXPECT_EQ(Edit()->text(), "2") << "the edit keeps it";
  TypeNumber("0");
  EXPECT_TRUE(boxes_.texts.isEmpty()) << "nothing is checked while idle";
  TypeNumber("2");
  Button(lg::kEnable)->click();
  EXPECT_EQ(profile_.GetProfileInt("LiveStack", "Number", -1), 2) << "the start applies it";
  ASSERT_TRUE(WaitFor([this] { return dlg_->OutputCount() >= 2; }));
  EXPECT_LT(dlg_->InputCount(), 150u);
}

TEST_F(LiveStackGroup, EnableSetsTheActivityBitAndResultsComeBackThroughTheFramePath) {
  profile_.WriteProfileInt("LiveStack", "Number", 2);
  profile_.WriteProfileInt("LiveStack", "Align", 0);
  Open();
  auto* bin = pane_->Dialog("CCameraDigitalBinDlg");
  ASSERT_TRUE(bin != nullptr && bin->HasWindow());
  auto* factors = Control<QWidget>(*bin, bin_group::kFactorList);
  ASSERT_TRUE(factors->isEnabled());
  ASSERT_TRUE(WaitFor([this] {
    FrameInfo info{};
    return vgrab_get_frameinfo(Engine(), &info) == 0;
  })) << "a first frame";
  const QImage live = Shown();

  Button(lg::kEnable)->click();
  ASSERT_TRUE(dlg_->Stacking());
  EXPECT_TRUE(Button(lg::kEnable)->isChecked());
  EXPECT_EQ(pane_->State().activity & kActivityLiveStacking, kActivityLiveStacking);
  EXPECT_FALSE(factors->isEnabled()) << "the pane's dialogs were told";
  for (int id : {lg::kAdditive, lg::kAverage, lg::kPlanet, lg::kDeepSky, lg::kNumber, lg::kSpin})
    EXPECT_FALSE(Control<QWidget>(*dlg_, id)->isEnabled()) << id;
  EXPECT_TRUE(Control<QWidget>(*dlg_, lg::kAlign)->isEnabled());

  ASSERT_TRUE(WaitFor([this] { return dlg_->OutputCount() >= 2; }));
  EXPECT_TRUE(Text(lg::kInput).isEmpty()) << "the texts wait for the timer";
  dlg_->OnCounterTimer();
  EXPECT_GE(Text(lg::kInput).toUInt(), 4u);
  EXPECT_GE(Text(lg::kOutput).toUInt(), 2u);
  EXPECT_LE(Text(lg::kOutput).toUInt(), Text(lg::kInput).toUInt());
  EXPECT_EQ(Text(lg::kStatus), xlate_qstring("ids_livestacknormal"));
  // Two frames of the same scene added: the engine shows a picture well brighter
  // than one frame and no brighter than one frame doubled up to white.
  const QImage stacked = Shown();
  EXPECT_GT(MeanGrey(stacked, 1), MeanGrey(live, 1) + 30.0);
  EXPECT_LE(MeanGrey(stacked, 1), MeanGrey(live, 2) + 12.0);
  Button(lg::kEnable)->click();
  EXPECT_FALSE(dlg_->Stacking());
  EXPECT_FALSE(Button(lg::kEnable)->isChecked());
  EXPECT_EQ(pane_->State().activity & kActivityLiveStacking, 0u);
  EXPECT_TRUE(factors->isEnabled());
  EXPECT_EQ(dlg_->InputCount(), 0u);
  EXPECT_EQ(dlg_->OutputCount(), 0u);
  for (int id : {lg::kInput, lg::kOutput, lg::kStatus}) EXPECT_TRUE(Text(id).isEmpty()) << id;
  EXPECT_EQ(dlg_->StatusKey(), nullptr);
  EXPECT_NEAR(MeanGrey(Shown(), 1), MeanGrey(live, 1), 12.0) << "unhooked: the live picture again";
}

// The second camera's scene is a fine noise pattern without a star (the chart's
// features would pass for stars): stacked as deep sky it gives results only while
// frames are not aligned, since aligning needs stars.
TEST_F(LiveStackGroup, AlignFramesWhileStackingReachesTheRunningStackerAtOnce) {
  profile_.WriteProfileInt("LiveStack", "Number", 2);
  profile_.WriteProfileInt("LiveStack", "Type", 1);
  profile_.WriteProfileInt("LiveStack", "Align", 0);
  Open("M15C8");
  Button(lg::kEnable)->click();
  ASSERT_TRUE(dlg_->Stacking());
  void* const stacker = dlg_->Stacker();
  for (int id : {lg::kAdditive, lg::kAverage, lg::kPlanet, lg::kDeepSky})
    EXPECT_FALSE(Control<QWidget>(*dlg_, id)->isEnabled()) << id;
  ASSERT_TRUE(Button(lg::kAlign)->isEnabled());
  // The stacker's thread counts a result before it stores its status.
  const auto key = [this] { return std::string(dlg_->StatusKey() != nullptr ? dlg_->StatusKey() : ""); };
  // The status as the group shows it once the post of its change came.
  const auto shows = [&](const char* status) {
    QCoreApplication::processEvents();
    return key() == status && Text(lg::kStatus) == xlate_qstring(status);
  };
  ASSERT_TRUE(WaitFor([&] { return dlg_->OutputCount() >= 1 && key() == "ids_livestacknormal"; }))
      << "unaligned deep-sky frames stack: " << key();

  Button(lg::kAlign)->click();
  EXPECT_EQ(profile_.GetProfileInt("LiveStack", "Align", -1), 1);
  ASSERT_EQ(dlg_->Stacker(), stacker) << "the running stacker is told, not restarted";
  ASSERT_TRUE(WaitFor([&] { return shows("ids_livestacknostars"); })) << key();
  // Every frame is left out now: no further result, however many frames come.
  const uint32_t results = dlg_->OutputCount();
  const uint32_t frames = dlg_->InputCount();
  ASSERT_TRUE(WaitFor([&] { return dlg_->InputCount() >= frames + 8; }));
  EXPECT_EQ(dlg_->OutputCount(), results);

  Button(lg::kAlign)->click();
  EXPECT_EQ(profile_.GetProfileInt("LiveStack", "Align", -1), 0);
  ASSERT_TRUE(WaitFor([&] { return dlg_->OutputCount() > results && shows("ids_livestacknormal"); })) << key();
  EXPECT_EQ(dlg_->Stacker(), stacker);
}

TEST_F(LiveStackGroup, DetachingTheCameraWhileStackingDeletesTheStacker) {
  profile_.WriteProfileInt("LiveStack", "Number", 2);
  Open();
  Button(lg::kEnable)->click();
  ASSERT_TRUE(WaitFor([this] { return dlg_->OutputCount() >= 1; }));
  dlg_->OnCounterTimer();
  ASSERT_FALSE(Text(lg::kInput).isEmpty());
  pane_->AttachCamera(LiveCameraInfo{});
  EXPECT_FALSE(dlg_->Stacking());
  EXPECT_FALSE(Button(lg::kEnable)->isChecked());
  EXPECT_FALSE(Button(lg::kEnable)->isEnabled());
  EXPECT_FALSE(Button(lg::kAlign)->isEnabled());
  for (int id : {lg::kInput, lg::kOutput, lg::kStatus}) EXPECT_TRUE(Text(id).isEmpty()) << id;
  EXPECT_EQ(pane_->State().activity & kActivityLiveStacking, 0u);
  // The engine was not told (its camera is gone) and goes on delivering frames: they
  // reach no stacker.
  const uint64_t events = sink_.Events();
  ASSERT_TRUE(WaitFor([&] { return sink_.Events() >= events + 3; }));
  EXPECT_EQ(dlg_->InputCount(), 0u);
  EXPECT_EQ(dlg_->OutputCount(), 0u);
}

TEST_F(LiveStackGroup, ThreeFailuresInARowPostOneStatusAndTheNextResultAnother) {
  Open();
  Button(lg::kEnable)->click();
  ASSERT_TRUE(dlg_->Stacking());
  // The stacker takes no frame meanwhile: the events below are the only ones.
  pixwork::live::HoldLivestackForTest(dlg_->Stacker(), true);
  StatusPosts posts;
  dlg_->installEventFilter(&posts);
  std::vector<uint8_t> rows(16 * 2, 90);
  const pixwork_frame frame{rows.data(), 4, 2, 16, 8, 3};
  const auto fromStackerThread = [&](int32_t kind, const pixwork_frame* stacked) {
    std::thread([&] { CCameraLiveStackDlg::OnResult(dlg_, &frame, 7, 8, kind, stacked); }).join();
    QCoreApplication::processEvents();
  };
  for (int i = 0; i < 3; ++i) fromStackerThread(PIXWORK_LIVESTACK_FEW_STARS, nullptr);
  EXPECT_EQ(posts.count, 1);
  EXPECT_EQ(Text(lg::kStatus), xlate_qstring("ids_livestacknostars"));
  fromStackerThread(PIXWORK_LIVESTACK_STACKED, nullptr);
  fromStackerThread(17, nullptr);
  EXPECT_EQ(posts.count, 1) << "a result without a frame and an unknown kind change nothing";
  EXPECT_EQ(dlg_->OutputCount(), 0u);
  fromStackerThread(PIXWORK_LIVESTACK_STACKED, &frame);
  EXPECT_EQ(posts.count, 2);
  EXPECT_EQ(dlg_->OutputCount(), 1u);
  EXPECT_EQ(Text(lg::kStatus), xlate_qstring("ids_livestacknormal"));
  const struct {
    int32_t kind;
    const char* key;
  } failures[] = {{PIXWORK_LIVESTACK_FORMAT_CHANGED, "ids_livestackvalfail"},
                  {PIXWORK_LIVESTACK_NOT_ALIGNED, "ids_livestacknomatches"},
                  {PIXWORK_LIVESTACK_FEW_STARS, "ids_livestacknostars"}};
  for (const auto& f : failures) {
    fromStackerThread(f.kind, nullptr);
    EXPECT_EQ(Text(lg::kStatus), xlate_qstring(f.key)) << f.key;
  }
  EXPECT_EQ(posts.count, 5);
  EXPECT_TRUE(dlg_->Stacking()) << "failures are only reported";
  pixwork::live::HoldLivestackForTest(dlg_->Stacker(), false);
  dlg_->removeEventFilter(&posts);
}

TEST_F(LiveStackGroup, StoppingWhileFramesArriveIsClean) {
  profile_.WriteProfileInt("LiveStack", "Number", 1);
  Open();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Button(lg::kEnable)->click();
    ASSERT_TRUE(WaitFor([this] { return dlg_->InputCount() >= 3 && dlg_->OutputCount() >= 1; }));
    Button(lg::kEnable)->click();
    ASSERT_FALSE(dlg_->Stacking());
    const uint64_t events = sink_.Events();
    ASSERT_TRUE(WaitFor([&] { return sink_.Events() >= events + 2; }));
    EXPECT_EQ(dlg_->InputCount(), 0u) << "unhooked before the stop";
  }
}

}  // namespace
}  // namespace kestrix::camera
