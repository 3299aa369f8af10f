// The live frame end to end, no fake on the road: a simulated camera through the
// camera library and the capture engine into a real video frame of an offscreen
// main window, opened by the device command as a user would. The library streams
// on its own steady clock, so the waits are real, with generous bounds.
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <cstring>
#include <mutex>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/keep_awake.h"
#include "capture/live_event_router.h"
#include "capture/live_events.h"
#include "shell/child_command_states.h"
#include "shell/status_bar_more_click.h"
#include "xlate_qt.h"
#include "capture/live_frame.h"
#include "foundation/profile_store.h"
#include "mediaio/media_fixtures.h"
#include "ostrel.h"
#include "shell/app.h"
#include "shell/auto_save_path.h"
#include "shell/program_save_road.h"
#include "capture/still_quick_save.h"
#include "rastio/rastio.h"
#include "shell/capture_engine_start.h"
#include "shell/drop_target.h"
#include "shell/image_frames.h"
#include "shell/frame_live_commands.h"
#include "shell/frame_open_handlers.h"
#include "shell/library_binding.h"
#include "shell/main_frame.h"
#include "shell/main_frame_open.h"
#include "shell/maintenance_dialogs.h"
#include "shell/recording_message_sink.h"
#include "view/edit_commands.h"
#include "view/open_path.h"
#include "view/view_save.h"
#include "view/grid_draw.h"
#include "view/grid_modes.h"
#include "view/live_areas.h"
#include "imaging/dib_mime.h"
#include "view/live_geometry.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "vgrab/dialog_registry.h"
#include "vgrab/overlay_marker.h"
#include "vgrab/vgrab_additions.h"
#include "varnix.h"
#include "win/clock.h"

namespace kestrix {
namespace {

constexpr uint64_t kRealWaitMs = 60000;

template <class Ready>
bool WaitReal(Ready ready) {
  const uint64_t until = win::SteadyMs() + kRealWaitMs;
  while (!ready()) {
    if (win::SteadyMs() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    win::SleepMs(2);
  }
  return true;
}

// What the camera pane would have been handed.
class RecordingCameraPane : public QWidget, public CameraPaneClient {
 public:
  void AttachCamera(const LiveCameraInfo& camera) override { attached.push_back(camera); }
  void OnCameraEvent(int code, int64_t) override { events.push_back(code); }
  std::vector<LiveCameraInfo> attached;
  std::vector<int> events;
};

// The camera pane's operations the live frame calls, in order.
class RecordingPaneOps : public CameraPaneOps {
 public:
  // Asked once per capture a frame event decides on.
  bool IsStillSnapNeeded() const override {
    ++stillSnapQuestions;
    return stillSnapNeeded;
  }
  bool HasTriggerDialog() const override { return true; }
  void OnTriggeredFrame(bool frameArrived) override { triggeredFrames += frameArrived ? 1 : 0; }
  void ReadWbGains() override { log.push_back("wb gains"); }
  void SetActivityFlag(uint32_t bit, bool on) override {
    log.push_back("activity " + std::to_string(bit) + "=" + std::to_string(on));
  }
  bool RegionDialogHasWindow() const override { return regionDialog; }
  void ShowRegionSize() override { log.push_back("region size"); }
  void UpdateNoseCalibrateButton() override {}
  void OnDarkFieldProgress(uint64_t, int64_t) override {}
  void OnFlatFieldProgress(uint64_t, int64_t) override {}
  void RefreshTempTint() override { log.push_back("temp tint"); }
  void AppendTemperature(int64_t, int16_t tenths) override { log.push_back("temperature " + std::to_string(tenths)); }
  int GetCaptureFormat() const override { return captureFormat; }
  bool IsAfGroupFlagSet() const override { return afGroup; }
  int GetAfFeedback() const override { return afFeedback; }
  std::vector<std::string> log;
  int captureFormat = 0;
  bool afGroup = false;
  int afFeedback = 0;
  bool regionDialog = false;
  mutable int stillSnapQuestions = 0;
  int triggeredFrames = 0;
  bool stillSnapNeeded = false;
};

// The program's clock in real time, noting how long the user-interface thread
// sleeps and what `onSleep` sees at that moment.
class SleepRecordingClock final : public win::Clock {
 public:
  uint64_t SteadyNs() override {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
  }
  int64_t SystemTicks() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() /
           100;
  }
  void SleepNs(uint64_t ns) override {
    if (std::this_thread::get_id() == ui_) {
      std::lock_guard lock(mu_);
      slept.push_back(ns);
      if (onSleep) onSleep();
    }
    win::Clock::SleepNs(ns);
  }
  std::vector<uint64_t> slept;
  std::function<void()> onSleep;

 private:
  std::thread::id ui_ = std::this_thread::get_id();
  std::mutex mu_;
};

class NoInhibitors : public AwakeInhibitors {
 public:
  bool TakeSleep() override { return held = true; }
  void ReleaseSleep() override { held = false; }
  bool TakeScreenSaver() override { return true; }
  void ReleaseScreenSaver() override {}
  bool held = false;
};

class LiveFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    main = std::make_unique<CMainFrame>(Branding{}, QStringLiteral("en"), MainFrameOptions{});
    main->setAttribute(Qt::WA_DontShowOnScreen);
    main->resize(1600, 1200);
    main->show();
    pane = new RecordingCameraPane;
    main->Pane(kCameraPane)->setWidget(pane);
    LiveCommandHooks hooks;
    hooks.pane = &paneOps;
    commands = new FrameLiveCommands(main.get(), Edition::kStandard, profile, hooks);
    sink = std::make_unique<EngineEventSink>(main.get());
    VgrabInitRecord r{};
    std::copy(std::begin(kEngineMessages), std::end(kEngineMessages), r.messages);
    r.sink = sink.get();
    r.camera_library = OSTREL_LIBRARY;
    r.sibling_library = VARNIX_LIBRARY;
    r.sibling_enabled = 1;
    r.uvc_devices = 1;  // the engine's own devices are listed too
    vgrab_init(&r);

    FrameOpenServices services;
    services.devices = [] {
      std::vector<CaptureDeviceEntry> entries;
      VgrabDevice* list = vgrab_enum_device();
      for (VgrabDevice* d = list; d != nullptr && d->id != nullptr; ++d) {
        entries.push_back({QString::fromUtf8(d->id), QString::fromUtf8(d->displayname), d->kind, d->subkind, d->value});
      }
      vgrab_free_dsvi(list);
      return entries;
    };
    startup.front_end = 6;
    startup.back_end = 5;
    startup.video_interp = 0;
    services.startup = &startup;
    services.profile = &profile;
    services.inhibitors = [this] { return &inhibitors; };
    services.metadata = [this] { return metadataFields; };
    services.quick_save = [this](Dib& picture, ImageInfo& info, std::vector<uint8_t>& block) {
      return quickSave ? quickSave(picture, info, block) : std::nullopt;
    };
    services.open_external = [this](const std::string& path) {
      if (openExternal) openExternal(path);
    };
    services.ask_raw_capture = [this] { return askRawCapture ? askRawCapture() : std::nullopt; };
    services.save_dng = [this](const std::string& path, std::span<const uint8_t> frame, ImageInfo& info) {
      return saveDng && saveDng(path, frame, info);
    };
    handlers = new FrameOpenHandlers(main.get(), std::move(services));
  }
  void TearDown() override {
    main.reset();  // the frames, and with them their engines, go first
    TheViewServices().live.varnixEntry = nullptr;
    TheViewServices().capture = {};
    TheTriggerState().mode = 0;
    TheTriggerState().run = 0;
    if (app) StopImageViews(app.get());
    app.reset();
    vgrab_fini();
    ResetLiveGeometry();
  }

  // Device command 31201: the first camera of the list.
  CScopeFrame* OpenFirstDevice() {
    main->Action(kFirstDeviceCmd)->trigger();
    if (!WaitReal([&] { return commands->CurrentCameraView() != nullptr || !messages.shown.empty(); })) return nullptr;
    LiveFrameOps* live = commands->CurrentCameraView();
    return live ? qobject_cast<CScopeFrame*>(live->Window()) : nullptr;
  }
  // The one device of `kind` the engine lists while `variable` names it, opened as
  // the main window opens a chosen device; null when there is not exactly one or it
  // does not start.
  CScopeFrame* OpenListed(int32_t kind, const char* variable, const char* value) {
    setenv(variable, value, 1);
    std::vector<CaptureDeviceEntry> devices;
    VgrabDevice* list = vgrab_enum_device();
    for (VgrabDevice* d = list; d != nullptr && d->id != nullptr; ++d) {
      if (d->kind == kind) devices.push_back({QString::fromUtf8(d->id), QString::fromUtf8(d->displayname), d->kind, d->subkind, d->value});
    }
    vgrab_free_dsvi(list);
    bool started = false;
    if (devices.size() == 1) {
      QCoreApplication::postEvent(main.get(), new DeviceRequestEvent(kOpenDeviceMessage, devices[0]));
      started = WaitReal([&] { return commands->CurrentCameraView() != nullptr || !messages.shown.empty(); });
    }
    unsetenv(variable);
    if (!started || !messages.shown.empty()) return nullptr;
    return qobject_cast<CScopeFrame*>(commands->CurrentCameraView()->Window());
  }
  // The program's binding of the sibling library, as start-up hands it to the views.
  void BindSiblingLibrary() {
    QString message;
    varnix = BindVarnix(QString::fromUtf8(VARNIX_LIBRARY), &message);
    ASSERT_TRUE(varnix.has_value()) << message.toStdString();
    TheViewServices().live.varnixEntry = [this](const char* name) { return varnix->Entry(name); };
  }
  int32_t VarnixPara(void* device, int32_t id) const {
    auto get = reinterpret_cast<decltype(&Varnix_get_Para)>(varnix->Entry("get_Para"));
    int32_t value = -1;
    EXPECT_GE(get(static_cast<HVarnix>(device), id, &value), 0) << id;
    return value;
  }
  void PutVarnixPara(void* device, int32_t id, int32_t value) const {
    auto put = reinterpret_cast<decltype(&Varnix_put_Para)>(varnix->Entry("put_Para"));
    ASSERT_GE(put(static_cast<HVarnix>(device), id, value), 0) << id;
  }
  // The client point of a live picture point at the view's current zoom of 1:1.
  static QPoint ClientOf(CScopeView* view, int x, int y) {
    const RECT r = view->GetImageRect();
    const ViewPoint s = view->ScrollPosition();
    return {r.left - s.x + x, r.top - s.y + y};
  }
  std::string FirstMessage() const {
    return messages.shown.empty() ? std::string() : messages.shown.front().text.toStdString();
  }
  bool CloseFrame(CScopeFrame* frame) {
    QPointer<CScopeFrame> gone = frame;
    return main->TabGroups()->CloseChild(frame) && WaitReal([&] { return gone.isNull(); });
  }

  static LiveFrameSource* SourceOf(CScopeFrame* frame) {
    return static_cast<LiveFrameSource*>(frame->LiveHolder());
  }

  RecordingPaneOps paneOps;
  NoInhibitors inhibitors;
  RecordingMessageSink messages;
  MemoryProfileStore profile;
  StartupSettings startup;
  std::unique_ptr<CMainFrame> main;
  std::unique_ptr<EngineEventSink> sink;
  RecordingCameraPane* pane = nullptr;
  FrameLiveCommands* commands = nullptr;
  FrameOpenHandlers* handlers = nullptr;
  std::unique_ptr<AppState> app;  // the program's view hooks, where a test starts them
  std::optional<VarnixBinding> varnix;
  std::shared_ptr<const MetadataFields> metadataFields;  // what captures record
  // The program's quick save of stills and its external program, where a test sets them.
  std::function<std::optional<std::string>(Dib&, ImageInfo&, std::vector<uint8_t>&)> quickSave;
  std::function<void(const std::string&)> openExternal;
  std::function<std::optional<RawCaptureTarget>()> askRawCapture;
  RawDngWriter saveDng;
};

// The newest frame as the engine hands it out: bottom-up rows of blue, green, red.
struct Grabbed {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;
  QRgb At(int x, int y) const {
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    const uint8_t* p = bytes.data() + 40 + size_t(height - 1 - y) * stride + size_t(x) * 3;
    return qRgb(p[2], p[1], p[0]);
  }
};
Grabbed GrabNewest(HVgrab engine) {
  Grabbed g;
  vgrab_video_size(engine, &g.width, &g.height);
  g.bytes.resize(40 + ((size_t(g.width) * 3 + 3) & ~size_t(3)) * size_t(g.height));
  if (vgrab_grab(engine, g.bytes.data(), nullptr, g.bytes.size(), kVgrabRgb24, 0, 0, 0, 0, 0) == 0) g.bytes.clear();
  return g;
}

TEST_F(LiveFrameTest, TheDeviceCommandOpensTheCameraShowsItsPictureAndClosingFreesIt) {
  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr) << "no live frame started"
                            << FirstMessage();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(frame->property(kFrameClassProperty).toString(), "CVideoFrame");
  EXPECT_EQ(frame->Kind(), kVideoKind);
  EXPECT_EQ(main->TabGroups()->ActiveChild(), frame.data());
  LiveFrameSource* source = SourceOf(frame);
  HVgrab engine = source->Engine();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(vgrab_fpreviewing(engine));
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Video [%1]").arg(source->SourceTitleText()));
  EXPECT_FALSE(source->SourceTitleText().isEmpty());
  // The engine started with the start-up settings' queues and interpolation.
  EXPECT_EQ(source->StartedWith().front, startup.front_end);
  EXPECT_EQ(source->StartedWith().back, startup.back_end);
  EXPECT_EQ(source->StartedWith().interpolation, startup.video_interp);
  EXPECT_EQ(source->StartedWith().trigger, source->TriggerMode());

  // The camera pane was handed the started camera.
  ASSERT_FALSE(pane->attached.empty());
  const LiveCameraInfo& attached = pane->attached.back();
  EXPECT_EQ(attached.kind, kOstrelCameraSource);
  EXPECT_EQ(attached.engine, engine);
  EXPECT_NE(attached.camera, nullptr);
  EXPECT_FALSE(attached.model.isEmpty());
  EXPECT_EQ(commands->CurrentCameraView()->Snapshot().source_kind, kSourceOstrel);
  EXPECT_EQ(commands->LiveOstrelCamera(), source->Camera());

  // The geometry was read from the started camera and the engine shows that size.
  int32_t width = 0, height = 0;
  ASSERT_EQ(vgrab_video_size(engine, &width, &height), 0);
  EXPECT_EQ(GetLiveWidth(), width);
  EXPECT_EQ(GetLiveHeight(), height);
  EXPECT_EQ(PublishedLiveGeometry()->videoWidth, width);

  // At 1:1 the view shows the camera's pixels; every frame of the static camera is alike.
  CScopeView* view = frame->View();
  ASSERT_TRUE(WaitReal([&] { return !GrabNewest(engine).bytes.empty(); }));
  view->SetLiveZoom(1, 1, true);
  const Grabbed first = GrabNewest(engine);
  ASSERT_TRUE(WaitReal([&] { return vgrab_take_frames(engine) > 0; }));
  const Grabbed later = GrabNewest(engine);
  ASSERT_FALSE(later.bytes.empty());
  EXPECT_EQ(first.bytes, later.bytes) << "a static camera's frames differ";

  QImage shown(view->viewport()->size(), QImage::Format_RGB32);
  view->viewport()->render(&shown);
  const RECT r = view->GetImageRect();
  const ViewPoint s = view->ScrollPosition();
  const int visibleW = std::min<int>(width, shown.width() - (r.left - s.x));
  const int visibleH = std::min<int>(height, shown.height() - (r.top - s.y));
  ASSERT_GT(visibleW, 8);
  ASSERT_GT(visibleH, 8);
  // The corners and the middle, and the white marker's stem and top arm, which the
  // camera's chart puts at the top left (visible in any view): the ground alone is
  // one colour.
  const QPoint stem(width * 7 / 100, height * 20 / 100), arm(width * 15 / 100, height * 8 / 100);
  ASSERT_TRUE(stem.x() < visibleW && stem.y() < visibleH && arm.x() < visibleW) << visibleW << "x" << visibleH;
  const QPoint points[] = {{0, 0}, {visibleW - 1, 0}, {0, visibleH - 1}, {visibleW / 2, visibleH / 2},
                           {visibleW / 3, 2 * visibleH / 3}, {visibleW - 1, visibleH - 1}, stem, arm};
  std::vector<QRgb> colours;
  for (const QPoint& p : points) {
    SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
    const QRgb drawn = shown.pixel(r.left - s.x + p.x(), r.top - s.y + p.y()) & 0xFFFFFF;
    EXPECT_EQ(drawn, later.At(p.x(), p.y()) & 0xFFFFFF);
    colours.push_back(drawn);
  }
  std::sort(colours.begin(), colours.end());
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 1) << "the pattern is one colour";

  // Closing frees the engine and hands the pane nulls; the camera opens again.
  const uint64_t frameTarget = source->FrameTarget();
  const uint64_t viewTarget = source->ViewTarget();
  const size_t attachments = pane->attached.size();
  ASSERT_TRUE(main->TabGroups()->CloseChild(frame));
  ASSERT_TRUE(WaitReal([&] { return frame.isNull(); }));
  EXPECT_EQ(commands->CurrentCameraView(), nullptr);
  ASSERT_GT(pane->attached.size(), attachments);
  EXPECT_EQ(pane->attached.back().engine, nullptr);
  EXPECT_EQ(pane->attached.back().camera, nullptr);
  EXPECT_EQ(GetLiveWidth(), 0);

  // What the engine posted for the frame and its view before they went is dropped.
  for (const uint64_t target : {frameTarget, viewTarget}) {
    for (const uint32_t message : {kFrameEventMessage, kLiveSizeMessage, kCameraEventMessage}) {
      QCoreApplication::postEvent(main.get(), new EngineEvent(message, 1, 1, target));
    }
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(handlers->Router().Deliver(EngineEvent(kFrameEventMessage, 1, 1, viewTarget)));

  QPointer<CScopeFrame> again = OpenFirstDevice();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(vgrab_fpreviewing(SourceOf(again)->Engine()));
}

// Capture Image (30835) end to end: the engine's grab of the live frame opens in a new
// image window, and its record carries the exposure and gain of the grabbed frame.
TEST_F(LiveFrameTest, CaptureImageOpensTheGrabbedFrameInANewImageWindow) {
  auto fields = std::make_shared<MetadataFields>();
  for (const char* key : {"exptime", "gain", "model"}) {
    MetadataField f;
    f.key = key;
    f.en = true;
    fields->push_back(f);
  }
  metadataFields = fields;
  app = std::make_unique<AppState>();
  StartImageViews(app.get(), main.get());
  main->SetChildFrameFactory(ImageFrameFactory(app.get()));
  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr) << FirstMessage();
  LiveFrameSource* source = SourceOf(frame);
  HVgrab engine = source->Engine();
  ASSERT_TRUE(WaitReal([&] { return !GrabNewest(engine).bytes.empty(); }));

  // The record of a grab: exposure and gain from the frame information when it has
  // them, else from the camera; the model's name.
  CaptureInfo info;
  const GrabResult grab = source->GrabImage(false, kCaptureRgb24, &info, false);
  ASSERT_TRUE(grab.picture);
  EXPECT_EQ(info.exposureDenominator, 1000000);
  if ((grab.frameInfo.flag & 0x4) != 0) {
    EXPECT_EQ(uint32_t(info.exposureNumerator), grab.frameInfo.valueB);
  }
  uint32_t us = 0;
  if ((grab.frameInfo.flag & 0x4) == 0 && source->Camera()->get_RealExpoTime(&us) >= 0) {
    EXPECT_EQ(uint32_t(info.exposureNumerator), us);
  }
  if ((grab.frameInfo.flag & 0x8) != 0) {
    EXPECT_EQ(info.gain, grab.frameInfo.valueC);
  }
  EXPECT_GT(info.exposureNumerator, 0);
  EXPECT_STRNE(info.cameraModel, "");

  // The command is enabled by the snapshot's rule and opens the picture.
  commands->UpdateStates();
  QAction* capture = main->Action(kCmdLiveCapture);
  ASSERT_TRUE(capture->isEnabled());
  const Grabbed expected = GrabNewest(engine);
  const size_t before = main->TabGroups()->Children().size();
  capture->trigger();
  ASSERT_TRUE(WaitReal([&] { return main->TabGroups()->Children().size() > before; }));
  auto* opened = qobject_cast<CScopeFrame*>(main->TabGroups()->ActiveChild());
  ASSERT_NE(opened, nullptr);
  EXPECT_NE(opened, frame.data());
  EXPECT_EQ(opened->Kind(), 0u) << "an image window";
  const Dib& picture = opened->View()->Picture();
  ASSERT_TRUE(picture);
  ASSERT_EQ(int32_t(picture.width()), expected.width);
  ASSERT_EQ(int32_t(picture.height()), expected.height);
  // The static camera's frames are alike, so the picture is the engine's frame.
  EXPECT_EQ(std::memcmp(DibGetBits(picture), expected.bytes.data() + 40, expected.bytes.size() - 40), 0);

  // Copy in the live window puts a fresh RGB24 grab of the live size on the clipboard.
  CScopeView* liveView = frame->View();
  ASSERT_EQ(EditCommandEnabled(*liveView, kCmdCopy), std::optional<bool>(true));
  ASSERT_TRUE(RunEditCommand(*liveView, kCmdCopy, false));
  const Dib copied = DibFromClipboardBlock(ClipboardPackedDib(QGuiApplication::clipboard()->mimeData()));
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied.bitCount(), 24);
  ASSERT_EQ(int32_t(copied.width()), expected.width);
  ASSERT_EQ(int32_t(copied.height()), expected.height);
  EXPECT_EQ(std::memcmp(DibGetBits(copied), expected.bytes.data() + 40, expected.bytes.size() - 40), 0);

  // A pending still disables the command.
  source->SetStillPending(true);
  commands->UpdateStates();
  EXPECT_FALSE(capture->isEnabled());
  source->SetStillPending(false);
}

// A capture carries its live view's grid and measurement block as the capture
// settings ask: a manual grid line burnt into the engine's frame, and the view's
// serialised measurements handed to the new image window.
TEST_F(LiveFrameTest, ACaptureCarriesTheLiveViewsGridAndMeasurements) {
  app = std::make_unique<AppState>();
  StartImageViews(app.get(), main.get());
  main->SetChildFrameFactory(ImageFrameFactory(app.get()));
  profile.WriteProfileInt("Settings", "CaptureWithGrid", 1);
  profile.WriteProfileInt("Settings", "CaptureWithMeasurement", 1);
  ViewServices& views = TheViewServices();
  views.capture.container = [](const CScopeView*) {
    MeasurementContainerView c;
    c.layerCount = 1;
    c.objectCount = 1;
    c.serializedSize = [](bool withObjects) { return withObjects ? 32u : 8u; };
    c.serialize = [](bool, std::span<uint8_t> block) {
      std::fill(block.begin(), block.end(), uint8_t('M'));
      return true;
    };
    return c;
  };
  std::vector<uint8_t> loaded;
  const auto previousLoad = views.measurement.loadBlock;
  views.measurement.loadBlock = [&loaded](CScopeView*, const std::vector<uint8_t>& block) {
    loaded = block;
    return true;
  };

  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr) << FirstMessage();
  HVgrab engine = SourceOf(frame)->Engine();
  ASSERT_TRUE(WaitReal([&] { return !GrabNewest(engine).bytes.empty(); }));
  constexpr int kColumn = 5;
  frame->View()->SetGridLines({{GridLine::kVertical, kColumn, 0}}, false);
  frame->View()->SetGridMode(kManualGrid);
  ASSERT_EQ(frame->View()->GridMode(), kManualGrid);

  commands->UpdateStates();
  const Grabbed expected = GrabNewest(engine);
  const size_t before = main->TabGroups()->Children().size();
  main->Action(kCmdLiveCapture)->trigger();
  ASSERT_TRUE(WaitReal([&] { return main->TabGroups()->Children().size() > before; }));
  auto* opened = qobject_cast<CScopeFrame*>(main->TabGroups()->ActiveChild());
  ASSERT_NE(opened, nullptr);
  const Dib& picture = opened->View()->Picture();
  ASSERT_TRUE(picture);
  ASSERT_EQ(int32_t(picture.width()), expected.width);
  const uint32_t pen = CurrentGridPen().colour;
  const QRgb grid = qRgb(pen & 0xFF, (pen >> 8) & 0xFF, (pen >> 16) & 0xFF);
  const size_t stride = DibStride(picture);
  int mismatches = 0;
  for (int y = 0; y < expected.height; ++y) {
    const uint8_t* row = DibGetBits(picture) + size_t(expected.height - 1 - y) * stride;
    for (int x = 0; x < expected.width; ++x) {
      const QRgb got = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
      mismatches += got != (x == kColumn ? grid : expected.At(x, y));
    }
  }
  EXPECT_EQ(mismatches, 0) << "the grid column and nothing else changed";
  EXPECT_EQ(loaded, std::vector<uint8_t>(32, uint8_t('M')));
  views.measurement.loadBlock = previousLoad;
}

// The frame's timers, freeze and camera events on a running camera.
// The live view asks its frame through the program's hooks: its areas go to the
// started camera, a flip change reads them back, a selection becomes the camera's
// region, the mouse hears the camera pane and the engine, and a drag names the view
// in the program's registry while its source runs.
TEST_F(LiveFrameTest, TheLiveViewReachesItsCameraPaneAndRegistryThroughTheProgramsHooks) {
  app = std::make_unique<AppState>();
  app->settings.grey_calibration = 2;
  StartImageViews(app.get(), main.get());
  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr);
  LiveFrameSource* source = SourceOf(frame);
  CScopeView* view = frame->View();
  const ViewServices& s = view->Services();
  ASSERT_EQ(&s, &TheViewServices());

  // The areas: the camera of the view is the started one.
  const LiveAreaCamera camera = view->AreaCamera();
  EXPECT_EQ(camera.kind, uint32_t(kSourceOstrel));
  EXPECT_EQ(camera.engine, source->Engine());
  ASSERT_NE(camera.camera, nullptr);
  IcamAreaCalls direct(pane->attached.back().camera);
  SendAeArea(camera, TheLiveGeometry(), {10, 12, 60, 80});
  RECT back{};
  ASSERT_GE(direct.get_AEAuxRect(&back), 0);
  EXPECT_EQ((std::array<int32_t, 4>{back.left, back.top, back.right, back.bottom}), (std::array<int32_t, 4>{10, 12, 60, 80}));
  // A flip change (1154) reads the areas again from the camera.
  ASSERT_GE(direct.put_AEAuxRect(RECT{20, 24, 120, 100}), 0);
  ASSERT_GE(direct.get_AEAuxRect(&back), 0);
  ASSERT_NE(view->LiveAreas().rect[kAreaAutoExposure], (AreaRect{float(back.left), float(back.top), float(back.right), float(back.bottom)}));
  FrameMessage flip(kFlipChangedMessage, 1);
  QCoreApplication::sendEvent(frame, &flip);
  EXPECT_EQ(view->LiveAreas().rect[kAreaAutoExposure], (AreaRect{float(back.left), float(back.top), float(back.right), float(back.bottom)}));

  // Loading the areas refreshes the region dialog's size read-out while it is open.
  ASSERT_TRUE(TheLiveGeometry().roiSupported);
  for (const bool open : {false, true}) {
    paneOps.regionDialog = open;
    paneOps.log.clear();
    LoadLiveAreas(*view);
    EXPECT_EQ(std::count(paneOps.log.begin(), paneOps.log.end(), "region size"), open ? 1 : 0) << open;
  }
  paneOps.regionDialog = false;

  // A selection as the camera takes it: even edges, none when too small.
  ASSERT_TRUE(s.liveAreas.selectionToSensorRoi);
  const std::optional<RECT> roi = s.liveAreas.selectionToSensorRoi(view, {0, 0, 9, 9});
  ASSERT_TRUE(roi.has_value());
  EXPECT_EQ((std::array<int32_t, 4>{roi->left, roi->top, roi->right, roi->bottom}), (std::array<int32_t, 4>{0, 0, 10, 10}));
  EXPECT_FALSE(s.liveAreas.selectionToSensorRoi(view, {1, 1, 8.5f, 8.5f}).has_value());

  // The camera pane's and the start-up's answers.
  paneOps.captureFormat = 1;
  paneOps.afGroup = true;
  paneOps.afFeedback = 4;
  ASSERT_TRUE(s.liveMouse.captureFormat && s.liveMouse.afGroupFlagSet && s.liveAreas.afFeedback);
  EXPECT_EQ(s.liveMouse.captureFormat(view), 1);
  EXPECT_TRUE(s.liveMouse.afGroupFlagSet(view));
  EXPECT_EQ(s.liveAreas.afFeedback(), 4);
  ASSERT_TRUE(s.liveAreas.greyCalibrationBits);
  EXPECT_EQ(s.liveAreas.greyCalibrationBits(), 2);
  // The engine's and the frame's states.
  ASSERT_TRUE(s.liveMouse.capturing && s.liveMouse.stillSnapPending && s.liveMouse.recording);
  EXPECT_EQ(s.liveMouse.capturing(view), vgrab_fcapturing(source->Engine()) != 0);
  source->SetStillPending(true);
  EXPECT_TRUE(s.liveMouse.stillSnapPending(view));
  source->SetStillPending(false);
  EXPECT_FALSE(s.liveMouse.stillSnapPending(view));
  EXPECT_FALSE(s.liveMouse.recording(view));

  // A drag names the running view; the id goes when the source does.
  ASSERT_TRUE(s.liveMouse.dragData);
  std::unique_ptr<QMimeData> drag(s.liveMouse.dragData(view, true));
  ASSERT_NE(drag, nullptr);
  const QByteArray payload = drag->data(QLatin1String(kPrivateDragMime));
  EXPECT_EQ(payload, MakePrivatePayload(source->LiveViewId(), true));
  EXPECT_NE(source->LiveViewId(), 0u);
  std::unique_ptr<QMimeData> again(s.liveMouse.dragData(view, false));
  EXPECT_EQ(again->data(QLatin1String(kPrivateDragMime)), MakePrivatePayload(source->LiveViewId(), false)) << "one id per run";
  EXPECT_TRUE(DropPrivatePayload(drag.get(), app->live_views));

  // The camera pane's hardware binning (1184): the engine bins, the record keeps both
  // factors for the scale.
  FrameMessage binning(kEngineBinningMessage, 2, 2);
  QCoreApplication::sendEvent(frame, &binning);
  EXPECT_EQ(TheLiveGeometry().engineBinX, 2);
  EXPECT_EQ(TheLiveGeometry().engineBinY, 2);
  ASSERT_TRUE(main->TabGroups()->CloseChild(frame));
  ASSERT_TRUE(WaitReal([&] { return frame.isNull(); }));
  EXPECT_FALSE(DropPrivatePayload(drag.get(), app->live_views)) << "a closed view's id";
}

TEST_F(LiveFrameTest, TimersFreezeAndCameraEventsActOnTheRunningCamera) {
  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr);
  LiveFrameSource* source = SourceOf(frame);
  HVgrab engine = source->Engine();
  EXPECT_TRUE(source->Timers().Running(kKeepAwakeTimer));
  EXPECT_TRUE(source->Timers().Running(kStatusTimer));
  EXPECT_FALSE(source->Timers().Running(kSliderTimer)) << "a video frame has no slider";
  EXPECT_EQ(source->Timers().Running(kTemperatureTimer), source->ReadsTemperature());

  // Keep awake while the camera previews.
  source->OnTimer(kKeepAwakeTimer);
  EXPECT_TRUE(inhibitors.held);

  // The status text reads the engine's frame count and rate.
  EXPECT_TRUE(WaitReal([&] {
    source->OnTimer(kStatusTimer);
    return !main->StatusBar()->PaneText(kStatusTextPane).isEmpty();
  }));
  EXPECT_TRUE(main->StatusBar()->PaneText(kStatusTextPane).startsWith(xlate_qstring("ids_framerate")))
      << main->StatusBar()->PaneText(kStatusTextPane).toStdString();

  if (source->ReadsTemperature()) {
    source->OnTimer(kTemperatureTimer);
    ASSERT_FALSE(paneOps.log.empty());
    EXPECT_EQ(paneOps.log.back().rfind("temperature ", 0), 0u);
  }

  // Freeze pauses the camera, and again resumes it.
  auto* handler = dynamic_cast<ChildCommandHandler*>(frame.data());
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->CommandEnabled(31246), true);
  handler->RunCommand(31246);
  EXPECT_EQ(vgrab_get_state(engine), 2);
  handler->RunCommand(31246);
  EXPECT_EQ(vgrab_get_state(engine), 1);

  // The exposure countdown: below three seconds nothing, from three seconds on the
  // progress pane counts.
  const auto progress = [&]() -> QProgressBar* {
    for (QProgressBar* bar : main->StatusBar()->findChildren<QProgressBar*>())
      if (bar->isVisibleTo(main->StatusBar())) return bar;
    return nullptr;
  };
  source->StartExposureCountdown(29, kCountdownExposure);
  EXPECT_EQ(progress(), nullptr);
  source->StartExposureCountdown(30, kCountdownExposure);
  ASSERT_NE(progress(), nullptr);
  EXPECT_TRUE(progress()->format().startsWith(xlate_qstring("ids_exposure"))) << progress()->format().toStdString();
  source->StartExposureCountdown(0, kCountdownNone);
  EXPECT_EQ(progress(), nullptr);

  // A changed geometric marker of the overlay pages reaches the engine.
  VgrabMarkerGeo cross{};
  cross.type = 1;
  cross.value1 = cross.value2 = 40;
  marker_set_geo(&cross);
  EXPECT_EQ(vgrab_markergeo_can(engine), 0);
  FrameMessage changed(kMarkerChangedMessage, 1);
  QCoreApplication::sendEvent(frame, &changed);
  EXPECT_NE(vgrab_markergeo_can(engine), 0);
  marker_set_geo(&(cross = VgrabMarkerGeo{}));

  // A camera event goes to the pane through the engine's route to the view.
  QCoreApplication::processEvents();
  paneOps.log.clear();
  QCoreApplication::postEvent(main.get(), new EngineEvent(kCameraEventMessage, 2, 0, source->ViewTarget()));
  QCoreApplication::processEvents();
  EXPECT_EQ(paneOps.log, std::vector<std::string>{"temp tint"});
  // A capture key clears activity bit 4 and counts a running exposure countdown
  // again from now; a software-repeat countdown keeps its start.
  const struct {
    uint32_t mode;
    bool restarts;
  } countdowns[] = {{kCountdownExposure, true}, {kCountdownSoftwareRepeat, false}};
  for (const auto& c : countdowns) {
    SCOPED_TRACE(c.mode);
    // Started as the camera pane's exposure dialog does, through the frame's operations.
    source->Ops()->StartExposureCountdown(30, c.mode);
    const uint32_t started = source->Countdown().start;
    ASSERT_TRUE(WaitReal([&] { return win::TickCount() > started; }));
    const uint32_t before = win::TickCount();
    paneOps.log.clear();
    QCoreApplication::postEvent(main.get(), new EngineEvent(2125, 0, 1, source->ViewTarget()));
    QCoreApplication::processEvents();
    EXPECT_EQ(paneOps.log, std::vector<std::string>{"activity 4=0"});
    if (c.restarts) {
      EXPECT_GE(source->Countdown().start, before);
      ASSERT_NE(progress(), nullptr);
    } else {
      EXPECT_EQ(source->Countdown().start, started);
    }
  }
  source->StartExposureCountdown(0, kCountdownNone);
}

// Frame events in a software trigger series with "seqmode" 1: an event that
// stands for several arrivals captures once and counts them all.
TEST_F(LiveFrameTest, ASequenceFrameEventCapturesOnceForAllTheFramesItStandsFor) {
  profile.WriteProfileInt("Auto", "seqmode", 1);
  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr);
  LiveFrameSource* source = SourceOf(frame);
  FrameInfo newest{};
  ASSERT_TRUE(WaitReal([&] { return vgrab_get_frameinfo(source->Engine(), &newest) >= 0; }));
  QCoreApplication::processEvents();
  TheTriggerState().mode = 1;
  TheTriggerState().run = 4;
  const uint32_t counted = source->TriggeredCount();
  paneOps.stillSnapQuestions = 0;
  paneOps.triggeredFrames = 0;
  // Frames arrive while the user-interface thread is busy: one event waits for them
  // all. Each new newest frame is one arrival.
  const auto sequence = [&] {
    FrameInfo info{};
    return vgrab_get_frameinfo(source->Engine(), &info) >= 0 ? info.seq : 0u;
  };
  uint32_t seen = sequence();
  int arrivalsSeen = 0;
  const uint64_t until = win::SteadyMs() + kRealWaitMs;
  while (arrivalsSeen < 4 && win::SteadyMs() < until) {
    win::SleepMs(1);
    if (const uint32_t now = sequence(); now != seen) {
      seen = now;
      ++arrivalsSeen;
    }
  }
  QCoreApplication::processEvents();
  TheTriggerState().run = 0;
  TheTriggerState().mode = 0;
  const uint32_t added = source->TriggeredCount() - counted;
  EXPECT_GE(added, 3u) << "the camera streams too slowly for the test";
  EXPECT_GE(paneOps.stillSnapQuestions, 1);
  EXPECT_LT(uint32_t(paneOps.stillSnapQuestions), added) << "a capture per frame";
  EXPECT_EQ(uint32_t(paneOps.triggeredFrames), added);
}

TEST_F(LiveFrameTest, ReplacingAStoppedSourceFreesItsEngineSoTheCameraOpensAgain) {
  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr);
  LiveFrameSource* source = SourceOf(frame);
  const CaptureSourceRecord record = source->Source();

  // While it runs, another device is refused and the source kept.
  HVgrab running = source->Engine();
  DeviceRequestEvent other(kStartDeviceMessage, {record.identifier, record.displayName, int(record.kind), 0, 0});
  QCoreApplication::sendEvent(frame, &other);
  QCoreApplication::processEvents();
  EXPECT_EQ(source->Engine(), running);
  EXPECT_TRUE(vgrab_fpreviewing(running));

  vgrab_stop(running, 0);
  ASSERT_EQ(vgrab_get_state(running), 0);
  const size_t attachments = pane->attached.size();
  DeviceRequestEvent replace(kStartDeviceMessage, {record.identifier, record.displayName, int(record.kind), 0, 0});
  QCoreApplication::sendEvent(frame, &replace);
  EXPECT_EQ(source->Engine(), nullptr) << "the stopped engine stays held";
  ASSERT_GT(pane->attached.size(), attachments);
  EXPECT_EQ(pane->attached[attachments].camera, nullptr) << "the pane is detached first";
  // The same camera starts again in the same frame: the old engine let go of it.
  ASSERT_TRUE(WaitReal([&] { return source->Engine() != nullptr && vgrab_fpreviewing(source->Engine()); }));
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
  EXPECT_EQ(commands->CurrentCameraView()->Window(), frame.data());
}

TEST_F(LiveFrameTest, ASourceThatFailsToStartShowsWhyAndItsFrameCloses) {
  // A camera id the library does not know: the engine's start fails.
  QCoreApplication::postEvent(main.get(), new DeviceRequestEvent(kOpenDeviceMessage,
                                                                 {QStringLiteral("no-such-camera"),
                                                                  QStringLiteral("Missing camera"), 1, 0, 0}));
  ASSERT_TRUE(WaitReal([&] { return !messages.shown.empty(); }));
  EXPECT_TRUE(messages.shown.front().text.endsWith(QStringLiteral("\nMissing camera"))) << messages.shown.front().text.toStdString();
  EXPECT_EQ(messages.shown.front().icon, MessageIcon::Warning);
  ASSERT_TRUE(WaitReal([&] { return main->TabGroups()->ChildCount() == 0; }));
  EXPECT_EQ(commands->CurrentCameraView(), nullptr);
  for (const LiveCameraInfo& attached : pane->attached) EXPECT_EQ(attached.engine, nullptr) << "the pane saw the failed source";
}

// Engine devices of the second family report their level; the pane's family word follows it.
TEST_F(LiveFrameTest, EngineDevicesGetTheFamilyWordOfTheirLevel) {
  const struct {
    const char* device;
    uint32_t family;
  } cases[] = {{"his:10", 18}, {"his:1", 2}, {"his:85", 562}, {"fbs", 1}, {"sam", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    CScopeFrame* frame = OpenListed(kSourceCaptureDevice, "VGRAB_SIMULATE", c.device);
    ASSERT_NE(frame, nullptr) << FirstMessage();
    EXPECT_EQ(SourceOf(frame)->FamilyWordValue(), c.family);
    ASSERT_FALSE(pane->attached.empty());
    EXPECT_EQ(pane->attached.back().flags, c.family);
    EXPECT_EQ(pane->attached.back().kind, 3);
    EXPECT_EQ(pane->attached.back().camera, nullptr);
    ASSERT_TRUE(CloseFrame(frame));
  }
}

// The device sheets the engine's dialog library shows, as the tests see them asked for.
struct DeviceSheetCall {
  HVgrab engine;
  int32_t which;
  QWidget* parent;
};
std::vector<DeviceSheetCall> g_deviceSheets;
int32_t RecordDeviceSheet(HVgrab engine, int32_t which, QWidget* parent) {
  g_deviceSheets.push_back({engine, which, parent});
  return 0;
}

// The main frame's private messages of some types, posted or sent to it.
class FrameMessageLog : public QObject {
 public:
  FrameMessageLog(QObject* watched, int type) : type_(type) { watched->installEventFilter(this); }
  std::vector<uint64_t> got;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (int(e->type()) == type_) got.push_back(static_cast<FrameMessage*>(e)->wparam);
    return false;
  }

 private:
  int type_;
};

TEST_F(LiveFrameTest, TheMainFramesSheetCommandsOpenTheEngineDevicesOwnSheetAndClearItsActivityBit) {
  VgrabDialogs table;
  table.device = RecordDeviceSheet;
  vgrab_register_dialogs(&table);
  g_deviceSheets.clear();
  CScopeFrame* frame = OpenListed(kSourceCaptureDevice, "VGRAB_SIMULATE", "uvc");
  ASSERT_NE(frame, nullptr) << FirstMessage();
  ASSERT_EQ(SourceOf(frame)->FamilyWordValue(), 0u);
  FrameMessageLog shown(main.get(), kShowPane);
  const struct {
    int command;
    int32_t which;
    const char* cleared;
  } cases[] = {{kCmdEngineProperties, 0, "activity 32=0"}, {kCmdEngineFormat, 1, "activity 256=0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    g_deviceSheets.clear();
    paneOps.log.clear();
    main->Action(c.command)->trigger();
    ASSERT_EQ(g_deviceSheets.size(), 1u);
    EXPECT_EQ(g_deviceSheets[0].engine, SourceOf(frame)->Engine());
    EXPECT_EQ(g_deviceSheets[0].which, c.which);
    EXPECT_EQ(g_deviceSheets[0].parent, frame);
    EXPECT_EQ(std::count(paneOps.log.begin(), paneOps.log.end(), c.cleared), 1);
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(shown.got.empty());
  vgrab_register_dialogs(nullptr);
  ASSERT_TRUE(CloseFrame(frame));
}

TEST_F(LiveFrameTest, TheSheetCommandsOnAnOstrelCameraShowTheCameraPaneInstead) {
  VgrabDialogs table;
  table.device = RecordDeviceSheet;
  vgrab_register_dialogs(&table);
  g_deviceSheets.clear();
  CScopeFrame* frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr) << FirstMessage();
  ASSERT_EQ(SourceOf(frame)->Source().kind, uint32_t(kSourceOstrel));
  FrameMessageLog shown(main.get(), kShowPane);
  paneOps.log.clear();
  main->Action(kCmdEngineProperties)->trigger();
  main->Action(kCmdEngineFormat)->trigger();
  // Posted: the command returns before the main frame acts on it.
  EXPECT_TRUE(shown.got.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(shown.got, (std::vector<uint64_t>{kCameraPane, kCameraPane}));
  EXPECT_TRUE(g_deviceSheets.empty());
  EXPECT_EQ(std::count(paneOps.log.begin(), paneOps.log.end(), "activity 32=0"), 0);
  EXPECT_EQ(std::count(paneOps.log.begin(), paneOps.log.end(), "activity 256=0"), 0);
  vgrab_register_dialogs(nullptr);
  ASSERT_TRUE(CloseFrame(frame));
}

// A video file plays in a playback frame titled by its file name, with its slider.
TEST_F(LiveFrameTest, AVideoFilePlaysInAPlaybackFrameTitledByItsFileName) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("clip.avi"));
  std::string error;
  ASSERT_TRUE(mediaio::MediaFixtures::Write(path.toStdString(),
                                            {.kind = mediaio::FixtureKind::kRawAvi, .width = 64, .height = 48,
                                             .frames = 500, .fps = 25},
                                            &error))
      << error;
  QCoreApplication::postEvent(main.get(), new SourceTextEvent(kPlayVideoMessage, path, 0));
  ASSERT_TRUE(WaitReal([&] { return commands->CurrentCameraView() != nullptr || !messages.shown.empty(); }));
  ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
  auto* frame = qobject_cast<CScopeFrame*>(commands->CurrentCameraView()->Window());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Kind(), kPlaybackKind);
  EXPECT_EQ(frame->property(kFrameClassProperty).toString(), "CPlaybackFrame");
  EXPECT_EQ(frame->windowTitle(), xlate_qstring("ids_video") + " [clip.avi]");
  LiveFrameSource* source = SourceOf(frame);
  EXPECT_EQ(source->Source().kind, uint32_t(kSourceVideoFile));
  EXPECT_TRUE(source->Timers().Running(kSliderTimer));
  ASSERT_NE(frame->Slider(), nullptr);
  EXPECT_EQ(frame->Slider()->minimum(), 0);
  EXPECT_EQ(frame->Slider()->maximum(), 100);
  EXPECT_EQ(GetLiveWidth(), 64);
  EXPECT_EQ(GetLiveHeight(), 48);

  // Paused (the play/pause button), page right at 95 seeks to 105 % of the
  // duration, which the engine bounds to its end.
  HVgrab engine = source->Engine();
  int64_t duration = 0;
  ASSERT_NE(vgrab_get_seek(engine, &duration), 0);
  ASSERT_GT(duration, 0);
  QAction* playPause = frame->PlaybackAction(kCmdPlayPause);
  ASSERT_NE(playPause, nullptr);
  playPause->trigger();
  ASSERT_EQ(vgrab_get_state(engine), 2);
  EXPECT_EQ(playPause->data().toInt(), int(PlayPauseImage::kPlay));
  // A step refreshes the status text at once, not at the next tick of its timer.
  main->StatusBar()->SetPaneText(kStatusTextPane, QStringLiteral("stale"));
  QAction* step = frame->PlaybackAction(kCmdPlaybackStep);
  ASSERT_NE(step, nullptr);
  step->trigger();
  EXPECT_NE(main->StatusBar()->PaneText(kStatusTextPane), QStringLiteral("stale"));
  frame->Slider()->setValue(95);
  frame->Slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(frame->Slider()->value(), 100);
  int64_t position = 0;
  EXPECT_TRUE(WaitReal([&] { return vgrab_get_pos(engine, &position) >= 0 && position > duration * 9 / 10; }))
      << position << " of " << duration;
  EXPECT_LE(position, duration);
  playPause->trigger();
  EXPECT_EQ(vgrab_get_state(engine), 1);
  EXPECT_EQ(playPause->data().toInt(), int(PlayPauseImage::kPause));
}

// A new stream format of a Varnix camera: the engine's camera object is read again
// and handed to the camera pane.
TEST_F(LiveFrameTest, PuttingTheCodecOfAVarnixCameraRereadsItsObject) {
  CScopeFrame* frame = OpenListed(kSourceVarnix, "VARNIX_SIMULATE", "v1080");
  ASSERT_NE(frame, nullptr) << FirstMessage();
  LiveFrameSource* source = SourceOf(frame);
  ASSERT_EQ(source->Source().kind, uint32_t(kSourceVarnix));
  void* object = vgrab_get_interface(source->Engine(), nullptr);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(pane->attached.back().camera, object);
  const size_t attachments = pane->attached.size();
  source->PutLiveCodec(0x47504A4D);  // "MJPG"
  ASSERT_EQ(pane->attached.size(), attachments + 1);
  EXPECT_EQ(pane->attached.back().camera, object);
  EXPECT_EQ(pane->attached.back().kind, kSiblingCameraSource);
}


// The record of a Varnix camera's grab names the camera from its device block and
// marks a monochrome one (vmono, whose block says get_Chrome answers); a colour camera
// stays unmarked.
TEST_F(LiveFrameTest, AVarnixGrabsRecordNamesTheCameraAndItsMonochrome) {
  BindSiblingLibrary();
  auto fields = std::make_shared<MetadataFields>();
  for (const char* key : {"model", "sn"}) {
    MetadataField f;
    f.key = key;
    f.en = true;
    fields->push_back(f);
  }
  metadataFields = fields;
  struct Case {
    const char* key;
    const char* model;
    uint32_t mono;
  };
  for (const Case& c : {Case{"v1080", "V1080 Simulated", 0}, Case{"vmono", "VMONO Simulated", 1}}) {
    SCOPED_TRACE(c.key);
    QPointer<CScopeFrame> frame = OpenListed(kSourceVarnix, "VARNIX_SIMULATE", c.key);
    ASSERT_NE(frame, nullptr) << FirstMessage();
    LiveFrameSource* source = SourceOf(frame);
    ASSERT_TRUE(WaitReal([&] { return !GrabNewest(source->Engine()).bytes.empty(); }));
    CaptureInfo info;
    ASSERT_TRUE(source->GrabImage(false, kCaptureRgb24, &info, false).picture);
    EXPECT_STREQ(info.cameraModel, c.model);
    EXPECT_EQ(std::string(info.serialNumber).rfind(std::string("VX") + c.key, 0), 0u) << info.serialNumber;
    EXPECT_EQ(uint32_t(info.monoFlag), c.mono);
    ASSERT_TRUE(CloseFrame(frame));
  }
}


// A Varnix camera that takes its stills itself: Capture Image asks for one, the still
// comes back from the library's thread by message 2137 and opens in a new image
// window, raw rows (v1080, at its capture size) and JPEG (vaf) alike; the snap's
// activity bit is set while it is outstanding.
TEST_F(LiveFrameTest, AVarnixStillOpensInANewImageWindow) {
  BindSiblingLibrary();
  app = std::make_unique<AppState>();
  StartImageViews(app.get(), main.get());
  main->SetChildFrameFactory(ImageFrameFactory(app.get()));
  struct Case {
    const char* model;
    int32_t width, height;
  };
  for (const Case& c : {Case{"v1080", 3840, 2160}, Case{"vaf", 0, 0}}) {
    SCOPED_TRACE(c.model);
    QPointer<CScopeFrame> frame = OpenListed(kSourceVarnix, "VARNIX_SIMULATE", c.model);
    ASSERT_NE(frame, nullptr) << FirstMessage();
    LiveFrameSource* source = SourceOf(frame);
    ASSERT_NE(frame->liveSource.varnixFlags & 0x8u, 0u);
    paneOps.log.clear();
    const size_t before = main->TabGroups()->Children().size();
    // Enabled once the engine holds a frame.
    ASSERT_TRUE(WaitReal([&] {
      commands->UpdateStates();
      return main->Action(kCmdLiveCapture)->isEnabled();
    }));
    main->Action(kCmdLiveCapture)->trigger();
    EXPECT_TRUE(source->StillPending());
    ASSERT_TRUE(WaitReal([&] { return main->TabGroups()->Children().size() > before; }));
    EXPECT_FALSE(source->StillPending());
    EXPECT_NE(std::find(paneOps.log.begin(), paneOps.log.end(), "activity 4=1"), paneOps.log.end());
    EXPECT_EQ(paneOps.log.back(), "activity 4=0");
    auto* opened = qobject_cast<CScopeFrame*>(main->TabGroups()->ActiveChild());
    ASSERT_NE(opened, nullptr);
    const Dib& picture = opened->View()->Picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture.bitCount(), 24);
    const int32_t width = c.width != 0 ? c.width : GetLiveWidth();
    const int32_t height = c.height != 0 ? c.height : GetLiveHeight();
    EXPECT_EQ(int32_t(picture.width()), width);
    EXPECT_EQ(int32_t(picture.height()), height);
    // The captured window stays (closing it would ask to save the new picture).
    ASSERT_TRUE(CloseFrame(frame));
  }
}

// The view's white-balance area reaches a Varnix camera through the program's
// binding of the sibling library, on release only, in capture-size pixels.
// The camera's still settings (grey, negative and the two flips, parameters 128-131)
// are applied to its still before it opens: against a still taken without them,
// negative with the rows flipped is 255 minus each byte of the mirrored row (a camera
// whose pattern stands still, so the stills differ only by the settings).
TEST_F(LiveFrameTest, AVarnixCamerasStillSettingsApplyToItsStill) {
  BindSiblingLibrary();
  app = std::make_unique<AppState>();
  StartImageViews(app.get(), main.get());
  main->SetChildFrameFactory(ImageFrameFactory(app.get()));
  QPointer<CScopeFrame> frame = OpenListed(kSourceVarnix, "VARNIX_SIMULATE", "v1080:static");
  ASSERT_NE(frame, nullptr) << FirstMessage();
  void* device = vgrab_get_interface(SourceOf(frame)->Engine(), nullptr);
  ASSERT_NE(device, nullptr);
  const auto snap = [&]() -> Dib {
    const size_t before = main->TabGroups()->Children().size();
    if (!WaitReal([&] {
          commands->UpdateStates();
          return main->Action(kCmdLiveCapture)->isEnabled();
        })) {
      return {};
    }
    main->Action(kCmdLiveCapture)->trigger();
    if (!WaitReal([&] { return main->TabGroups()->Children().size() > before; })) return {};
    auto* opened = qobject_cast<CScopeFrame*>(main->TabGroups()->ActiveChild());
    return opened ? opened->View()->Picture().clone() : Dib();
  };
  // The switches the camera reports as its still settings.
  const auto put = [&](const char* name, int32_t on) {
    auto call = reinterpret_cast<int32_t (*)(HVarnix, int32_t)>(varnix->Entry(name));
    ASSERT_NE(call, nullptr) << name;
    ASSERT_GE(call(static_cast<HVarnix>(device), on), 0) << name;
  };
  const Dib plain = snap();
  ASSERT_TRUE(plain);
  put("put_Negative", 1);
  put("put_VFlip", 1);
  ASSERT_EQ(VarnixPara(device, VARNIX_PARA_STILL_NEGATIVE), 1);
  ASSERT_EQ(VarnixPara(device, VARNIX_PARA_STILL_VFLIP), 1);
  const Dib turned = snap();
  ASSERT_TRUE(turned);
  ASSERT_EQ(turned.width(), plain.width());
  ASSERT_EQ(turned.height(), plain.height());
  const size_t stride = DibStride(plain), rowBytes = plain.width() * 3, height = plain.height();
  size_t mismatches = 0;
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* a = DibGetBits(plain) + (height - 1 - y) * stride;
    const uint8_t* b = DibGetBits(turned) + y * stride;
    for (size_t i = 0; i < rowBytes; ++i) mismatches += b[i] != uint8_t(255 - a[i]);
  }
  EXPECT_EQ(mismatches, 0u);
  put("put_Negative", 0);
  put("put_VFlip", 0);
  put("put_Chrome", 1);
  ASSERT_EQ(VarnixPara(device, VARNIX_PARA_STILL_GREY), 1);
  const Dib grey = snap();
  ASSERT_TRUE(grey);
  size_t coloured = 0, differs = 0;
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* g = DibGetBits(grey) + y * stride;
    const uint8_t* a = DibGetBits(plain) + y * stride;
    for (size_t x = 0; x < plain.width(); ++x) {
      coloured += g[3 * x] != g[3 * x + 1] || g[3 * x] != g[3 * x + 2];
      differs += a[3 * x] != a[3 * x + 1] || a[3 * x] != a[3 * x + 2];
    }
  }
  EXPECT_EQ(coloured, 0u);
  EXPECT_GT(differs, 0u) << "the still without the setting has colour";
  put("put_Chrome", 0);
}

// Capture Image takes the live view's selection: the picture is that part of the
// engine's frame; a selection reaching the right edge is not used.
// "Auto" or "Once" of the auto-focus group stamps the live view's autofocus mark
// with the time it was started.
TEST_F(LiveFrameTest, MarkingTheAutofocusStatusStampsTheLiveViewNow) {
  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr) << FirstMessage();
  LiveFrameOps* live = commands->CurrentCameraView();
  ASSERT_NE(live, nullptr);
  frame->View()->LiveAreas().afTime = 0;
  const uint32_t before = win::TickCount();
  live->MarkLiveAfStatus();
  const uint32_t after = win::TickCount();
  const uint32_t stamped = frame->View()->LiveAreas().afTime;
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);
}

TEST_F(LiveFrameTest, CaptureImageCropsToTheLiveViewsSelection) {
  app = std::make_unique<AppState>();
  StartImageViews(app.get(), main.get());
  main->SetChildFrameFactory(ImageFrameFactory(app.get()));
  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr) << FirstMessage();
  HVgrab engine = SourceOf(frame)->Engine();
  ASSERT_TRUE(WaitReal([&] { return !GrabNewest(engine).bytes.empty(); }));
  const Grabbed expected = GrabNewest(engine);
  struct Case {
    AreaRect selection;
    int left, top, width, height;
  };
  const Case cases[] = {
      {{10, 20, 50.4f, 61.5f}, 10, 20, 40, 42},
      {{10, 20, float(expected.width), 60}, 0, 0, expected.width, expected.height},
  };
  for (const Case& c : cases) {
    CScopeView* view = frame->View();
    view->Mouse().SetSelection(c.selection);
    view->ShowSelection(true);
    ASSERT_NE(view->Flags() & CScopeView::kSelectionFlag, 0u);
    main->TabGroups()->Activate(frame);
    commands->UpdateStates();
    const size_t before = main->TabGroups()->Children().size();
    main->Action(kCmdLiveCapture)->trigger();
    ASSERT_TRUE(WaitReal([&] { return main->TabGroups()->Children().size() > before; }));
    auto* opened = qobject_cast<CScopeFrame*>(main->TabGroups()->ActiveChild());
    ASSERT_NE(opened, nullptr);
    const Dib& picture = opened->View()->Picture();
    ASSERT_EQ(int(picture.width()), c.width);
    ASSERT_EQ(int(picture.height()), c.height);
    int mismatches = 0;
    for (int y = 0; y < c.height; ++y) {
      const uint8_t* row = DibGetBits(picture) + size_t(c.height - 1 - y) * DibStride(picture);
      for (int x = 0; x < c.width; ++x)
        mismatches += qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]) != expected.At(c.left + x, c.top + y);
    }
    EXPECT_EQ(mismatches, 0) << c.left << "," << c.top;
  }
}

// A RAW capture goes where the raw Save As dialog says: the own raw file holds the
// frame's samples, a ".dng" name goes to the DNG writer with the capture's record,
// and a write that fails shows the save failure. (The simulated camera streams
// pictures, so the raw frame is made here.)
TEST_F(LiveFrameTest, ARawCaptureIsWrittenWhereTheRawSaveDialogSays) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr) << FirstMessage();
  LiveFrameSource* source = SourceOf(frame);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 8;
  h.biHeight = 4;
  h.biPlanes = 1;
  h.biBitCount = 12;
  std::memcpy(&h.biCompression, "RGGB", 4);
  std::vector<uint8_t> bytes(40 + 8 * 4 * 2);
  std::memcpy(bytes.data(), &h, 40);
  for (size_t i = 40; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 3) & (i % 2 ? 0x0F : 0xFF));
  auto* block = static_cast<uint8_t*>(std::malloc(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  const RawFrameBlock raw(block, bytes.size());
  CaptureInfo info;
  info.exposureNumerator = 20000;
  info.exposureDenominator = 1000000;

  std::string target;
  askRawCapture = [&]() -> std::optional<RawCaptureTarget> {
    RawCaptureTarget t;
    t.path = target;
    t.layout = DefaultRawSaveOptions();
    t.layout.zeroPadding = 0;
    return t;
  };
  std::vector<std::pair<std::string, uint32_t>> dngs;
  saveDng = [&](const std::string& path, std::span<const uint8_t> f, ImageInfo& record) {
    dngs.emplace_back(path, record.exposureNumerator);
    return f.size() == bytes.size();
  };
  target = dir.filePath("still.raw").toStdString();
  source->SaveRawCapture(raw, info);
  QFile file(QString::fromStdString(target));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  ASSERT_EQ(size_t(written.size()), bytes.size() - 40);
  EXPECT_EQ(std::memcmp(written.constData(), bytes.data() + 40, bytes.size() - 40), 0);

  target = dir.filePath("still.DNG").toStdString();
  source->SaveRawCapture(raw, info);
  ASSERT_EQ(dngs.size(), 1u);
  EXPECT_EQ(dngs[0].first, target);
  EXPECT_EQ(dngs[0].second, 20000u) << "the record's exposure";
  EXPECT_TRUE(messages.shown.empty());

  target = dir.filePath("missing/still.raw").toStdString();
  source->SaveRawCapture(raw, info);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, xlate_qstring("ids_savefilefail3"));
  messages.shown.clear();
  // A cancelled dialog writes nothing and says nothing.
  askRawCapture = [] { return std::optional<RawCaptureTarget>(); };
  source->SaveRawCapture(raw, info);
  EXPECT_TRUE(messages.shown.empty());
}

// A still the engine holds comes back by the capture key: type 0 opens it in a new
// image window at the still size, type 2 quick saves it into the folder.
TEST_F(LiveFrameTest, AnEngineStillOpensOrIsQuickSavedByItsType) {
  app = std::make_unique<AppState>();
  StartImageViews(app.get(), main.get());
  main->SetChildFrameFactory(ImageFrameFactory(app.get()));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.filePath("quick").toStdString();
  profile.WriteProfileString("QuickSave", "Path", folder);
  MetadataStore store(Edition::kStandard);
  AutoSaveNamer namer(ReadAutoSaveSettings(profile, Edition::kStandard, folder));
  quickSave = [&](Dib& picture, ImageInfo& info, std::vector<uint8_t>& block) {
    const StillQuickSave q =
        ProgramStillQuickSave(Edition::kStandard, profile, store, "Kestrix", &namer, nullptr, main.get(), nullptr);
    return QuickSaveStill(picture, info, block, q);
  };
  paneOps.stillSnapNeeded = true;
  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr) << FirstMessage();
  LiveFrameSource* source = SourceOf(frame);
  const LiveGeometry& g = TheLiveGeometry();
  // The still size comes with the engine's size event, which may follow the first frame.
  ASSERT_TRUE(WaitReal([&] { return !GrabNewest(source->Engine()).bytes.empty() && g.stillWidth > 0; }));

  const size_t windows = main->TabGroups()->Children().size();
  source->SnapStill(0);
  EXPECT_TRUE(source->StillPending());
  ASSERT_TRUE(WaitReal([&] { return main->TabGroups()->Children().size() > windows; }));
  EXPECT_FALSE(source->StillPending());
  EXPECT_EQ(paneOps.log.back(), "activity 4=0");
  auto* opened = qobject_cast<CScopeFrame*>(main->TabGroups()->ActiveChild());
  ASSERT_NE(opened, nullptr);
  ASSERT_TRUE(opened->View()->Picture());
  EXPECT_EQ(int32_t(opened->View()->Picture().width()), g.stillWidth);
  EXPECT_EQ(int32_t(opened->View()->Picture().height()), g.stillHeight);

  main->TabGroups()->Activate(frame);
  source->SnapStill(2);
  ASSERT_TRUE(WaitReal([&] { return !source->StillPending(); }));
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().string());
  ASSERT_EQ(files.size(), 1u);
  ImageInfo read{};
  BITMAPINFOHEADER* written = Rastio_Open(files[0].c_str(), &read);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->biWidth, g.stillWidth);
  Rastio_Free(written);
  EXPECT_EQ(main->TabGroups()->Children().size(), windows + 1) << "a quick save opens no window";
}

// The live view's Quick Save (the command and the quick-save hot key) writes a fresh
// grab of the live size into the quick-save folder with the status bar's notice; its
// Save As and Save put one where the Save As dialog says.
TEST_F(LiveFrameTest, TheLiveViewsSavesWriteAFreshGrab) {
  app = std::make_unique<AppState>();
  StartImageViews(app.get(), main.get());
  main->SetChildFrameFactory(ImageFrameFactory(app.get()));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.filePath("quick").toStdString();
  profile.WriteProfileString("QuickSave", "Path", folder);
  MetadataStore store(Edition::kStandard);
  AutoSaveNamer namer(ReadAutoSaveSettings(profile, Edition::kStandard, folder));
  quickSave = [&](Dib& picture, ImageInfo& info, std::vector<uint8_t>& block) {
    const StillQuickSave q = ProgramStillQuickSave(Edition::kStandard, profile, store, "Kestrix", &namer, nullptr,
                                                   main.get(), [this](const std::string& path) {
                                                     main->StatusBar()->showMessage(QString::fromStdString(path));
                                                   });
    return QuickSaveStill(picture, info, block, q);
  };
  std::vector<SaveAsRequest> asked;
  std::vector<std::string> answers = {dir.filePath("as.png").toStdString(), dir.filePath("save.png").toStdString()};
  TheViewServices().saving.road = [&](CScopeView*) {
    ViewSaveRoad road = ProgramViewSaveRoad(Edition::kStandard, profile, store, "Kestrix", &namer, nullptr, nullptr,
                                            main.get());
    road.saveAs.ask = [&](const SaveAsRequest& r) -> std::optional<SaveAsChoice> {
      asked.push_back(r);
      if (answers.empty()) return std::nullopt;
      SaveAsChoice choice;
      choice.path = answers.front();
      answers.erase(answers.begin());
      return choice;
    };
    return road;
  };
  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr) << FirstMessage();
  LiveFrameSource* source = SourceOf(frame);
  ASSERT_TRUE(WaitReal([&] { return !GrabNewest(source->Engine()).bytes.empty(); }));
  CScopeView* view = frame->View();
  for (const int command : {kCmdSave, kCmdSaveAs, kCmdQuickSave})
    EXPECT_EQ(SaveCommandEnabled(*view, command), std::optional<bool>(true)) << command;
  const Grabbed expected = GrabNewest(source->Engine());
  const auto files = [&] {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(folder, error)) found.push_back(e.path().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  const auto sizeOf = [](const std::string& path) {
    ImageInfo read{};
    BITMAPINFOHEADER* opened = Rastio_Open(path.c_str(), &read);
    const std::pair<int32_t, int32_t> size = opened ? std::pair{opened->biWidth, opened->biHeight} : std::pair{0, 0};
    Rastio_Free(opened);
    return size;
  };

  ASSERT_TRUE(RunSaveCommand(*view, kCmdQuickSave));
  ASSERT_EQ(files().size(), 1u);
  EXPECT_EQ(sizeOf(files()[0]), std::pair(expected.width, expected.height));
  EXPECT_EQ(main->StatusBar()->currentMessage().toStdString(), files()[0]);
  emit main->HotKeyPressed(kHotKeyQuickSave);
  ASSERT_EQ(files().size(), 2u) << "the hot key quick saves as well";

  ASSERT_TRUE(RunSaveCommand(*view, kCmdSaveAs));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].suggestedName, "");
  EXPECT_FALSE(asked[0].filters.empty());
  ImageInfo read{};
  BITMAPINFOHEADER* written = Rastio_Open(dir.filePath("as.png").toStdString().c_str(), &read);
  ASSERT_NE(written, nullptr);
  Dib picture = TakeLibraryPicture(written, 1u << 30);
  ASSERT_EQ(int32_t(picture.width()), expected.width);
  ASSERT_EQ(int32_t(picture.height()), expected.height);
  // The static camera's frames are alike: PNG keeps the grab as it was.
  EXPECT_EQ(std::memcmp(DibGetBits(picture), expected.bytes.data() + 40, expected.bytes.size() - 40), 0);
  ASSERT_TRUE(RunSaveCommand(*view, kCmdSave)) << "Save on a live view is Save As";
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(QFile::exists(dir.filePath("save.png")));
  EXPECT_FALSE(view->LiveSaveAs()) << "a cancelled dialog saves nothing";
  EXPECT_EQ(files().size(), 2u);
  ASSERT_TRUE(CloseFrame(frame));
}

// A camera that takes its pictures by still snaps is asked for a still for Save As
// (type 1); the still then goes through the Save As dialog at the still size.
TEST_F(LiveFrameTest, SaveAsOfACameraThatSnapsStillsSavesTheStill) {
  app = std::make_unique<AppState>();
  StartImageViews(app.get(), main.get());
  main->SetChildFrameFactory(ImageFrameFactory(app.get()));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  MetadataStore store(Edition::kStandard);
  std::vector<SaveAsRequest> asked;
  TheViewServices().saving.road = [&](CScopeView*) {
    ViewSaveRoad road =
        ProgramViewSaveRoad(Edition::kStandard, profile, store, "Kestrix", nullptr, nullptr, nullptr, main.get());
    road.saveAs.ask = [&](const SaveAsRequest& r) -> std::optional<SaveAsChoice> {
      asked.push_back(r);
      SaveAsChoice choice;
      choice.path = dir.filePath("still.tif").toStdString();
      return choice;
    };
    return road;
  };
  paneOps.stillSnapNeeded = true;
  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr) << FirstMessage();
  LiveFrameSource* source = SourceOf(frame);
  const LiveGeometry& g = TheLiveGeometry();
  // The still size comes with the engine's size event, which may follow the first frame.
  ASSERT_TRUE(WaitReal([&] { return !GrabNewest(source->Engine()).bytes.empty() && g.stillWidth > 0; }));
  const size_t windows = main->TabGroups()->Children().size();
  ASSERT_TRUE(RunSaveCommand(*frame->View(), kCmdSaveAs));
  EXPECT_TRUE(source->StillPending()) << "a snap was asked for";
  ASSERT_TRUE(WaitReal([&] { return !source->StillPending(); }));
  ASSERT_EQ(asked.size(), 1u);
  ImageInfo read{};
  BITMAPINFOHEADER* written = Rastio_Open(dir.filePath("still.tif").toStdString().c_str(), &read);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->biWidth, g.stillWidth);
  EXPECT_EQ(written->biHeight, g.stillHeight);
  Rastio_Free(written);
  EXPECT_EQ(main->TabGroups()->Children().size(), windows) << "Save As opens no window";
  ASSERT_TRUE(CloseFrame(frame));
}

// Save As on a Varnix camera, which hands its stills to a callback, asks for a still
// (type 1) and puts it where the Save As dialog says, at the still's size.
TEST_F(LiveFrameTest, SaveAsOfAVarnixCameraSavesItsStill) {
  BindSiblingLibrary();
  app = std::make_unique<AppState>();
  StartImageViews(app.get(), main.get());
  main->SetChildFrameFactory(ImageFrameFactory(app.get()));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  MetadataStore store(Edition::kStandard);
  int asked = 0;
  const std::string target = dir.filePath("varnix.png").toStdString();
  TheViewServices().saving.road = [&](CScopeView*) {
    ViewSaveRoad road =
        ProgramViewSaveRoad(Edition::kStandard, profile, store, "Kestrix", nullptr, nullptr, nullptr, main.get());
    road.saveAs.ask = [&](const SaveAsRequest&) -> std::optional<SaveAsChoice> {
      ++asked;
      SaveAsChoice choice;
      choice.path = target;
      return choice;
    };
    return road;
  };
  QPointer<CScopeFrame> frame = OpenListed(kSourceVarnix, "VARNIX_SIMULATE", "v1080");
  ASSERT_NE(frame, nullptr) << FirstMessage();
  LiveFrameSource* source = SourceOf(frame);
  ASSERT_TRUE(WaitReal([&] {
    commands->UpdateStates();
    return main->Action(kCmdLiveCapture)->isEnabled();
  }));
  const size_t windows = main->TabGroups()->Children().size();
  ASSERT_TRUE(RunSaveCommand(*frame->View(), kCmdSaveAs));
  EXPECT_TRUE(source->StillPending());
  ASSERT_TRUE(WaitReal([&] { return !source->StillPending(); }));
  EXPECT_EQ(asked, 1);
  ImageInfo read{};
  BITMAPINFOHEADER* written = Rastio_Open(target.c_str(), &read);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->biWidth, 3840);
  EXPECT_EQ(written->biHeight, 2160);
  Rastio_Free(written);
  EXPECT_EQ(main->TabGroups()->Children().size(), windows);
  ASSERT_TRUE(CloseFrame(frame));
}

// A Varnix still asked for quick saving (type 2) is written into the quick-save folder
// under an automatic name with the notice on the status bar; for the external
// program (type 3) that program then gets the file's path as its one argument.
TEST_F(LiveFrameTest, AVarnixStillForQuickSavingGoesToTheFolderAndTheExternalProgram) {
  BindSiblingLibrary();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.filePath("quick").toStdString();
  profile.WriteProfileString("QuickSave", "Path", folder);
  MetadataStore store(Edition::kStandard);
  AutoSaveNamer namer(ReadAutoSaveSettings(profile, Edition::kStandard, folder));
  quickSave = [&](Dib& picture, ImageInfo& info, std::vector<uint8_t>& block) {
    const StillQuickSave q = ProgramStillQuickSave(Edition::kStandard, profile, store, "Kestrix", &namer, nullptr,
                                                   main.get(), [this](const std::string& path) {
                                                     main->StatusBar()->showMessage(QString::fromStdString(path));
                                                   });
    return QuickSaveStill(picture, info, block, q);
  };
  // The external program: a script that writes its argument count and arguments.
  const QString script = dir.filePath("record-args"), record = dir.filePath("args.txt");
  {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                .arg(record)
                .toUtf8());
  }
  QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  openExternal = [&](const std::string& path) { OpenInExternalProgram(script.toStdString(), path); };

  QPointer<CScopeFrame> frame = OpenListed(kSourceVarnix, "VARNIX_SIMULATE", "v1080");
  ASSERT_NE(frame, nullptr) << FirstMessage();
  LiveFrameSource* source = SourceOf(frame);
  const size_t windows = main->TabGroups()->Children().size();
  const auto savedFiles = [&] {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(folder, error)) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
  };
  ASSERT_TRUE(WaitReal([&] {
    commands->UpdateStates();
    return main->Action(kCmdLiveCapture)->isEnabled();
  }));
  source->SnapStill(2);
  ASSERT_TRUE(WaitReal([&] { return !source->StillPending(); }));
  std::vector<std::string> files = savedFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(main->StatusBar()->currentMessage().toStdString(), files[0]);
  ImageInfo read{};
  BITMAPINFOHEADER* opened = Rastio_Open(files[0].c_str(), &read);
  ASSERT_NE(opened, nullptr) << files[0];
  EXPECT_EQ(opened->biWidth, 3840);
  EXPECT_EQ(opened->biHeight, 2160);
  Rastio_Free(opened);
  EXPECT_EQ(main->TabGroups()->Children().size(), windows) << "no window opens for a quick save";

  source->SnapStill(3);
  ASSERT_TRUE(WaitReal([&] { return !source->StillPending(); }));
  files = savedFiles();
  ASSERT_EQ(files.size(), 2u);
  ASSERT_TRUE(WaitReal([&] { return QFile::exists(record); }));
  QFile args(record);
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "1");
  EXPECT_TRUE(lines[1].toStdString() == files[0] || lines[1].toStdString() == files[1]) << lines[1].toStdString();
  EXPECT_EQ(main->StatusBar()->currentMessage(), lines[1]);
  ASSERT_TRUE(CloseFrame(frame));
}

TEST_F(LiveFrameTest, AWhiteBalanceAreaOfTheViewReachesAVarnixCameraOnRelease) {
  BindSiblingLibrary();
  CScopeFrame* frame = OpenListed(kSourceVarnix, "VARNIX_SIMULATE", "v1080");
  ASSERT_NE(frame, nullptr) << FirstMessage();
  LiveFrameSource* source = SourceOf(frame);
  void* device = vgrab_get_interface(source->Engine(), nullptr);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(frame->liveSource.varnixFlags & 0x800u, 0x800u) << "the device record was not read";
  CScopeView* view = frame->View();
  const LiveAreaCamera camera = view->AreaCamera();
  EXPECT_EQ(camera.varnix.device, device);
  ASSERT_EQ(GetLiveWidth(), 1920);

  const std::array<int32_t, 4> before{VarnixPara(device, 32), VarnixPara(device, 33), VarnixPara(device, 34),
                                      VarnixPara(device, 35)};
  view->LiveAreas().rect[kAreaWhiteBalance] = {100, 50, 300, 250};
  ApplyWbArea(*view, false);  // a drag step
  EXPECT_EQ((std::array<int32_t, 4>{VarnixPara(device, 32), VarnixPara(device, 33), VarnixPara(device, 34),
                                    VarnixPara(device, 35)}),
            before);
  ApplyWbArea(*view, true);
  // The capture size, 3840 x 2160, is twice the video's: left, top, width, height doubled.
  EXPECT_EQ((std::array<int32_t, 4>{VarnixPara(device, 32), VarnixPara(device, 33), VarnixPara(device, 34),
                                    VarnixPara(device, 35)}),
            (std::array<int32_t, 4>{200, 100, 400, 400}));
}

// An engine device takes the white-balance area in its properties; the camera
// pane reads its gains again only for a family word with bit 0x10.
TEST_F(LiveFrameTest, AnEngineDeviceTakesTheWhiteBalanceAreaAndThePaneRereadsGainsByFamilyWord) {
  const struct {
    const char* device;
    int rereads;
  } cases[] = {{"his:10", 1}, {"his:1", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    CScopeFrame* frame = OpenListed(kSourceCaptureDevice, "VGRAB_SIMULATE", c.device);
    ASSERT_NE(frame, nullptr);
    LiveFrameSource* source = SourceOf(frame);
    EXPECT_EQ((source->FamilyWordValue() & 0x10) != 0, c.rereads != 0);
    CScopeView* view = frame->View();
    view->LiveAreas().rect[kAreaWhiteBalance] = {100, 100, 300, 260};
    paneOps.log.clear();
    ApplyWbArea(*view, true);
    std::array<int32_t, 4> sent{};
    const int32_t ids[] = {6, 7, 8, 10};  // left, width, top, height
    for (size_t i = 0; i < 4; ++i) ASSERT_GE(vgrab_get_his(source->Engine(), ids[i], &sent[i]), 0);
    EXPECT_EQ(sent, (std::array<int32_t, 4>{100, 200, 100, 160}));
    EXPECT_EQ(std::count(paneOps.log.begin(), paneOps.log.end(), "wb gains"), c.rereads);
    ASSERT_TRUE(CloseFrame(frame));
  }
}

// A click on the picture of a Varnix autofocus camera chooses the zone under it,
// when the lens mode lets zones be chosen; the zone is sent on the press only.
TEST_F(LiveFrameTest, AClickOnAVarnixAutofocusPictureSelectsTheZoneUnderIt) {
  BindSiblingLibrary();
  CScopeFrame* frame = OpenListed(kSourceVarnix, "VARNIX_SIMULATE", "vaf");
  ASSERT_NE(frame, nullptr) << FirstMessage();
  LiveFrameSource* source = SourceOf(frame);
  void* device = vgrab_get_interface(source->Engine(), nullptr);
  ASSERT_NE(device, nullptr);
  // 8 columns and 6 rows, the zone free to choose; the camera's zone read at the start.
  EXPECT_EQ(source->VarnixZoneWords(), (std::array<uint32_t, 2>{8u << 16 | 6u, 0u}));
  EXPECT_EQ(source->AutofocusZone(), VarnixPara(device, 27));
  CScopeView* view = frame->View();
  view->SetLiveZoom(1, 1, true);
  ASSERT_EQ(GetLiveWidth(), 1600);
  ASSERT_EQ(GetLiveHeight(), 1200);
  // Zones of 200 x 200: (450, 250) is column 2 of row 1.
  const QPoint zone10 = ClientOf(view, 450, 250);
  ASSERT_TRUE(view->viewport()->rect().contains(zone10));

  // Lens mode 1 chooses no zone: the click is not the zone's.
  PutVarnixPara(device, 42, 1);
  PutVarnixPara(device, 27, 3);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, zone10);
  EXPECT_EQ(VarnixPara(device, 27), 3);

  PutVarnixPara(device, 42, 2);
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, zone10);
  EXPECT_EQ(VarnixPara(device, 27), 10);
  EXPECT_EQ(view->LiveAreas().afZone, 10);
  PutVarnixPara(device, 27, 5);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, zone10);
  EXPECT_EQ(VarnixPara(device, 27), 5) << "the release sent the zone again";
}

// The autofocus label's values are the newest frame's, as the engine hands out
// its header: none when the frame carries no focus values.
TEST_F(LiveFrameTest, TheNewestFocusIsReadFromTheNewestFrameHeader) {
  CScopeFrame* frame = OpenListed(kSourceCaptureDevice, "VGRAB_SIMULATE", "his:85");
  ASSERT_NE(frame, nullptr);
  HVgrab engine = SourceOf(frame)->Engine();
  FrameInfo info{};
  ASSERT_TRUE(WaitReal([&] { return vgrab_get_frameinfo(engine, &info) >= 0; }));
  const auto& newest = frame->View()->Services().liveAreas.newestFocus;
  ASSERT_TRUE(newest);
  uint64_t sum = 7;
  uint32_t luminance = 9;
  const bool carried = (info.flag & 0x80) != 0;
  EXPECT_EQ(newest(frame->View(), sum, luminance), carried);
  if (carried) {
    EXPECT_EQ(sum, info.fv);
    EXPECT_EQ(luminance, info.lum);
  } else {
    EXPECT_EQ(sum, 7u);
    EXPECT_EQ(luminance, 9u);
  }
}

// A device of level 1 to 9 has its stream switched off before the frame lets it
// go, and is given 20 ms for it.
TEST_F(LiveFrameTest, ClosingTheFrameOfALowLevelDeviceSwitchesItsStreamOffAndWaits) {
  CScopeFrame* frame = OpenListed(kSourceCaptureDevice, "VGRAB_SIMULATE", "his:5");
  ASSERT_NE(frame, nullptr);
  HVgrab engine = SourceOf(frame)->Engine();
  int32_t stream = -1;
  ASSERT_GE(vgrab_get_his(engine, 18, &stream), 0);
  EXPECT_EQ(stream, 1);
  // Stopped first, so no engine thread waits while the clock changes.
  vgrab_stop(engine, 0);
  SleepRecordingClock clock;
  std::vector<int32_t> seen;
  clock.onSleep = [&] {
    int32_t value = -1;
    vgrab_get_his(engine, 18, &value);
    seen.push_back(value);
  };
  win::Clock* previous = win::InstallClock(&clock);
  QPointer<CScopeFrame> gone = frame;
  const bool closed = main->TabGroups()->CloseChild(frame);
  for (int i = 0; i < 100 && !gone.isNull(); ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  win::InstallClock(previous);
  ASSERT_TRUE(closed);
  ASSERT_TRUE(gone.isNull());
  const auto wait = std::find(clock.slept.begin(), clock.slept.end(), 20'000'000u);
  ASSERT_NE(wait, clock.slept.end()) << "no 20 ms wait";
  EXPECT_EQ(seen[size_t(wait - clock.slept.begin())], 0) << "the wait came before the switch";
}

// 1131 with the size and ratio the frame has does nothing more, while a start's
// 1131 lays the view out and sets the pane's activity.
TEST_F(LiveFrameTest, ALiveSizeEventWithTheSameSizeDoesNothingMore) {
  QPointer<CScopeFrame> frame = OpenFirstDevice();
  ASSERT_NE(frame, nullptr);
  LiveFrameSource* source = SourceOf(frame);
  CScopeView* view = frame->View();
  QCoreApplication::processEvents();
  view->SetLiveZoom(3, 1, false);
  const LiveGeometry before = TheLiveGeometry();
  const std::shared_ptr<const LiveGeometry> published = PublishedLiveGeometry();
  const QString sizePane = main->StatusBar()->PaneText(kLiveSizePane);
  main->StatusBar()->SetPaneText(kLiveSizePane, QStringLiteral("unchanged"));
  paneOps.log.clear();
  QCoreApplication::postEvent(main.get(), new EngineEvent(kLiveSizeMessage, uint64_t(before.videoWidth),
                                                          before.videoHeight, source->ViewTarget()));
  QCoreApplication::processEvents();
  EXPECT_TRUE(paneOps.log.empty()) << paneOps.log.front();
  EXPECT_EQ(PublishedLiveGeometry(), published) << "the record was published again";
  EXPECT_EQ(main->StatusBar()->PaneText(kLiveSizePane), QStringLiteral("unchanged"));
  EXPECT_EQ(TheLiveGeometry().zoomView, 1);
  EXPECT_EQ(TheLiveGeometry().zoomPicture, 3);

  QCoreApplication::postEvent(main.get(), new EngineEvent(kLiveSizeMessage, 0, 0, source->ViewTarget()));
  QCoreApplication::processEvents();
  ASSERT_FALSE(paneOps.log.empty());
  EXPECT_EQ(paneOps.log.front(), "activity 2=0");
  EXPECT_EQ(main->StatusBar()->PaneText(kLiveSizePane), sizePane);
}

// A video file that does not play: the failure names the file, says it is one
// and carries the engine's code; the frame closes.
TEST_F(LiveFrameTest, AVideoFileThatDoesNotPlayReportsItsCodeAsAFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("broken.avi"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
  }
  struct FailureTap : QObject {
    bool eventFilter(QObject*, QEvent* e) override {
      if (int(e->type()) == kSourceFailedMessage) {
        const auto* f = static_cast<const SourceFailureEvent*>(e);
        seen.push_back({f->source, f->video_file, f->code});
      }
      return false;
    }
    struct Seen {
      QString source;
      bool file;
      uint32_t code;
    };
    std::vector<Seen> seen;
  } tap;
  main->installEventFilter(&tap);
  QCoreApplication::postEvent(main.get(), new SourceTextEvent(kPlayVideoMessage, path, 0));
  ASSERT_TRUE(WaitReal([&] { return !messages.shown.empty(); }));
  main->removeEventFilter(&tap);
  ASSERT_EQ(tap.seen.size(), 1u);
  EXPECT_EQ(tap.seen[0].source, QStringLiteral("broken.avi"));
  EXPECT_TRUE(tap.seen[0].file);
  EXPECT_NE(tap.seen[0].code & 0x80000000u, 0u) << std::hex << tap.seen[0].code;
  EXPECT_TRUE(messages.shown.front().text.contains(QStringLiteral("broken.avi"))) << messages.shown.front().text.toStdString();
  ASSERT_TRUE(WaitReal([&] { return main->TabGroups()->ChildCount() == 0; }));
}
}  // namespace
}  // namespace kestrix
