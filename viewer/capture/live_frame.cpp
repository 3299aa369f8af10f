/*
 * Runs the live picture of one frame: it opens a capture source through the vgrab engine, learns
 * what the camera can do, and turns engine events, timers and commands into captures, saves and
 * status texts. A source is requested by storing a record and posting a message to the frame;
 * OnStartSource then creates and starts the engine. Engine events return through two target ids
 * registered with the router. Sizes, ratios and rotation live in one shared geometry record, which
 * is published after a change. On the way down the engine thread's hooks are withdrawn first, then
 * the camera wrappers go, then the engine. Most decisions are made by free functions, for which
 * the members gather inputs and supply callbacks.
 */
#include "capture/live_frame.h"
#include "capture/live_frame_hook.h"

#include <QCoreApplication>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <ctime>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "capture/live_calibration.h"
#include "capture/live_event_router.h"
#include "capture/live_watermark_commands.h"
#include "capture/live_events.h"
#include "foundation/message_box_sink.h"
#include "capture/live_frame_adapter.h"
#include "capture/live_geometry_writers.h"
#include "foundation/profile_store.h"
#include "ostrel.h"
#include "varnix.h"
#include "shell/capture_engine_start.h"
#include "shell/main_frame.h"
#include "vgrab/overlay_marker.h"
#include "vgrab/vgrab_additions.h"
#include "view/live_areas.h"
#include "view/live_geometry.h"
#include "view/scope_view.h"
#include "view/view_mouse.h"
#include "view/view_services.h"
#include "capture/capture_info_fill.h"
#include "capture/capture_overlays.h"
#include "imaging/image_info.h"
#include "capture/varnix_still.h"
#include "win/clock.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Model flag bits read at the start (the temperature bit with the capture record's).
constexpr uint64_t kModelTransportField = 0xFull << 45;

// Engine device properties (family 2).
constexpr int32_t kHisLevel = 20;
// The property has a range query as well as a value; the range's maximum carries the size of the
// zone grid.
constexpr int32_t kHisAutofocusZone = 35;
constexpr int32_t kHisStreamSwitch = 18;
constexpr uint32_t kAstronomyMainsHz = 2;
constexpr int32_t kEngineStopped = 0;
constexpr int kCaptureStateMessage = 1126;
constexpr int kCaptureKeyMessage = 2125;
// Frame header flag: the focus value sum and luminance are filled.
constexpr uint32_t kFrameInfoFocus = 0x80;
// Varnix device flags that have an autofocus zone.
constexpr uint32_t kVarnixAutofocusFlags = 0x18100;
constexpr int32_t kVarnixAutofocusZone = 27;

// The sibling library's calls of the frame and its view, bound from the program's
// binding at each Varnix start. The library is loaded once per process.
decltype(&Varnix_get_Device) g_varnixGetDevice = nullptr;
// These pointers stay null when the binding lacks the entry, so a caller has to test them before
// the call.
decltype(&Varnix_get_Para) g_varnixGetPara = nullptr;
decltype(&Varnix_get_Chrome) g_varnixGetChrome = nullptr;
decltype(&Varnix_put_Para) g_varnixPutPara = nullptr;
decltype(&Varnix_get_CapSize) g_varnixGetCapSize = nullptr;
decltype(&Varnix_Capture) g_varnixCapture = nullptr;
decltype(&Varnix_Dfc) g_varnixDfc = nullptr;

// The cast cannot be checked by the compiler: the name passed in must belong to the function whose
// type is F. Without a binding the result is null.
template <class F>
F VarnixEntry(const char* name) {
  const auto& entry = TheViewServices().live.varnixEntry;
  return entry ? reinterpret_cast<F>(entry(name)) : nullptr;
}

void BindVarnixCalls() {
  g_varnixGetDevice = VarnixEntry<decltype(g_varnixGetDevice)>("get_Device");
  g_varnixGetPara = VarnixEntry<decltype(g_varnixGetPara)>("get_Para");
  g_varnixGetChrome = VarnixEntry<decltype(g_varnixGetChrome)>("get_Chrome");
  g_varnixPutPara = VarnixEntry<decltype(g_varnixPutPara)>("put_Para");
  g_varnixGetCapSize = VarnixEntry<decltype(g_varnixGetCapSize)>("get_CapSize");
  g_varnixCapture = VarnixEntry<decltype(g_varnixCapture)>("Capture");
  g_varnixDfc = VarnixEntry<decltype(g_varnixDfc)>("Dfc");
}

// The view's entries take the device untyped; these call the library with its own
// types.
int32_t VarnixGetPara(void* device, int32_t id, int32_t* value) {
  // Calls through the global pointer without a test. VarnixEntriesFor hands this wrapper out only
  // after it has found the pointer set.
  return g_varnixGetPara(static_cast<HVarnix>(device), id, value);
}
int32_t VarnixPutPara(void* device, int32_t id, int32_t value) {
  return g_varnixPutPara(static_cast<HVarnix>(device), id, value);
}
int32_t VarnixGetCapSize(void* device, int32_t* width, int32_t* height) {
  return g_varnixGetCapSize(static_cast<HVarnix>(device), width, height);
}

// Describes what can be done with the device: an entry is filled only when its library call is
// bound, and a null device gives an empty set. Users can therefore test the entries instead of the
// library.
VarnixAreaEntries VarnixEntriesFor(void* device) {
  VarnixAreaEntries e;
  if (device == nullptr) return e;
  e.device = device;
  if (g_varnixGetPara != nullptr) e.getPara = VarnixGetPara;
  if (g_varnixPutPara != nullptr) e.putPara = VarnixPutPara;
  if (g_varnixGetCapSize != nullptr) e.getCapSize = VarnixGetCapSize;
  return e;
}

// Target ids are never reused: an event posted for a frame that has gone cannot
// reach a later one at the same address.
std::atomic<uint64_t> g_nextTarget{0x4B58000000000001ull};

// The any member tells an empty list from an entry whose size is really 0 x 0.
struct LargestCapability {
  int32_t width = 0;
  int32_t height = 0;
  bool any = false;
};

// The capability with the largest area (the first on a tie), or, for stills, the
// last entry larger in either direction than the one kept.
LargestCapability ReadCapabilities(HVgrab engine, bool still) {
  // The two rules can differ. With 4000 x 3000 followed by 2000 x 3500, the video rule keeps the
  // first (12,000,000 pixels against 7,000,000), while the still rule takes the second because it
  // is taller.
  VgrabCapability* list = nullptr;
  int32_t count = 0;
  const int32_t hr = still ? vgrab_get_still_capability(engine, &list, &count)
                           : vgrab_get_capability(engine, &list, &count);
  LargestCapability best;
  if (hr < 0 || list == nullptr) return best;
  for (int32_t i = 0; i < count; ++i) {
    // Width and height are read as raw 32-bit words at byte offsets 4 and 8 of the entry, so this
    // depends on the entry's layout. memcpy avoids any demand on alignment.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&list[i]);
    int32_t w = 0, h = 0;
    std::memcpy(&w, bytes + 4, 4);
    std::memcpy(&h, bytes + 8, 4);
    // The first entry is taken whatever its size. The areas are multiplied in 64 bits, because two
    // large 32-bit sides could overflow an int32_t.
    const bool take = !best.any || (still ? (w > best.width || h > best.height)
                                          : int64_t(w) * h > int64_t(best.width) * best.height);
    if (take) best = {w, h, true};
  }
  // The list was handed over by the engine and goes back through the engine's own free call; best
  // already holds copies of the numbers.
  vgrab_free_capability(list);
  return best;
}

}  // namespace

void LiveEventTarget::customEvent(QEvent* event) {
  // The cast is unchecked, so nothing but an EngineEvent may be posted to this object with a
  // custom event type.
  if (handle_) handle_(*static_cast<EngineEvent*>(event));
}

// Each source takes two consecutive ids: fetch_add(2) gives the frame's, and the view's is one
// higher. The next source starts two further on, so the pairs do not overlap. The view id is
// computed from frameTarget_, which therefore has to be declared before it in the class.
LiveFrameSource::LiveFrameSource(CScopeFrame* frame, LiveFrameServices services)
    : frame_(frame),
      services_(std::move(services)),
      source_(frame->liveSource),
      adapter_(std::make_unique<LiveFrameAdapter>(*this)),
      frameTarget_(g_nextTarget.fetch_add(2)),
      viewTarget_(frameTarget_ + 1),
      frameEvents_([this](const EngineEvent& e) { OnFrameEvent(e); }),
      viewEvents_([this](const EngineEvent& e) { OnViewEvent(e); }) {
  if (services_.router) {
    services_.router->Register(frameTarget_, &frameEvents_);
    services_.router->Register(viewTarget_, &viewEvents_);
  }
  SetUpTimeLapse();
  SetUpRecording();
  pump_ = std::make_unique<QTimer>();
  pump_->setSingleShot(true);
  // frameEvents_ is the context object of this and the connections below, so Qt drops them when
  // that member is destroyed and the captured this is not used afterwards.
  QObject::connect(pump_.get(), &QTimer::timeout, &frameEvents_, [this] { RunDueTimers(); });
  if (services_.inhibitors != nullptr) keepAwake_ = std::make_unique<KeepAwake>(*services_.inhibitors);
  // The view asks its frame through the program's hooks.
  InstallLiveViewHooks(TheViewServices());
  frame_->playPause = [this] { Freeze(); };
  // A playback step shows the frame counters of the frame it steps to.
  frame_->updateStatusText = [this] { UpdateStatusText(); };
  // The scale bar's ticks follow the live zoom.
  if (CScopeView* view = frame_->View())
    QObject::connect(view, &CScopeView::ZoomChanged, &frameEvents_, [this] { UpdateLiveScale(); });
  if (QSlider* slider = frame_->Slider()) {
    // Qt emits actionTriggered before the slider's value follows, so the handler passes
    // sliderPosition, which already holds the new place. An action without a row in the table is
    // ignored.
    QObject::connect(slider, &QSlider::actionTriggered, &frameEvents_, [this, slider](int action) {
      static constexpr struct {
        int action;
        int code;
      } kCodes[] = {{QAbstractSlider::SliderSingleStepSub, kSliderLineLeft},
                    {QAbstractSlider::SliderSingleStepAdd, kSliderLineRight},
                    {QAbstractSlider::SliderPageStepSub, kSliderPageLeft},
                    {QAbstractSlider::SliderPageStepAdd, kSliderPageRight},
                    {QAbstractSlider::SliderMove, kSliderThumbTrack},
                    {QAbstractSlider::SliderToMinimum, kSliderLeft},
                    {QAbstractSlider::SliderToMaximum, kSliderRight}};
      for (const auto& c : kCodes) {
        if (c.action == action) OnSliderAction(c.code, slider->sliderPosition());
      }
    });
    // Releasing the handle is reported as a final thumb position, and the drag flag is cleared
    // after it, so that the slider timer may move the handle again.
    QObject::connect(slider, &QSlider::sliderReleased, &frameEvents_, [this, slider] {
      OnSliderAction(kSliderThumbPosition, slider->sliderPosition());
      sliderDragging_ = false;
    });
  }
}

// The frame is going: the stream of a device that switched it on is switched off
// (with the pause the device needs), the camera and the engine are released and
// the titles reset.
LiveFrameSource::~LiveFrameSource() {
  // From here SetSourceTitle leaves the window titles and the histogram pane alone, since the
  // widgets may be on their way out too.
  alive_ = false;
  // Done before anything else is taken apart, because the engine thread could otherwise still call
  // into this object.
  QuiesceHooks();
  timers_.KillAll();
  // SchedulePump returns at once when there is no pump, so a timer started by the remaining
  // teardown steps cannot wake this object.
  pump_.reset();
  if (services_.router) {
    services_.router->Unregister(frameTarget_);
    services_.router->Unregister(viewTarget_);
  }
  // The switch is written through the engine and so has to come before FreeEngine. It applies to
  // engine levels 1 to 9; the pause gives the device its time before the release.
  if (source_.engine != nullptr && source_.engineLevel >= 1 && source_.engineLevel <= 9) {
    vgrab_put_his(source_.engine, kHisStreamSwitch, 0);
    win::SleepMs(20);
  }
  ReleaseCamera();
  FreeEngine();
  SetSourceTitle(false);
  keepAwake_.reset();  // the desktop may sleep again
}

// Takes over the release callback together with the id. An id set earlier is released first, so
// that it is not lost when the new one replaces it.
void LiveFrameSource::SetLiveViewId(uint64_t id, std::function<void()> release) {
  DropLiveViewId();
  liveViewId_ = id;
  releaseLiveViewId_ = std::move(release);
}

// The callback is cleared after its call, so an id is released once however often this runs.
void LiveFrameSource::DropLiveViewId() {
  if (releaseLiveViewId_) releaseLiveViewId_();
  releaseLiveViewId_ = nullptr;
  liveViewId_ = 0;
}

LiveFrameOps* LiveFrameSource::Ops() const { return adapter_.get(); }

// The event is handled later from the event loop, after the caller has returned. Qt's queue owns
// the event and deletes it.
void LiveFrameSource::PostToSelf(int message) {
  QCoreApplication::postEvent(frame_, new QEvent(QEvent::Type(message)));
}

// True means the message was taken, which includes a message that arrived without the expected
// payload and so changed nothing.
bool LiveFrameSource::OnFrameMessage(QEvent* event) {
  switch (int(event->type())) {
    case kStartSourceMessage:
      OnStartSource();
      return true;
    case kLiveSizeMessage:
      frame_->RepaintRulersAndView();
      return true;
    case kLiveCalibrationMessage:
      ApplyLiveCalibration();
      return true;
    case kTimeLapseEndMessage: {
      // PostToSelf sends plain events without parameters, so the type number alone does not prove
      // that this is a FrameMessage. The checked cast lets a bare event count as parameter 0 here.
      const auto* message = dynamic_cast<const FrameMessage*>(event);
      if (message != nullptr && message->wparam != 0) {
        ShowMessageBox(frame_, xlate_qstring("ids_videoautofail"), MessageIcon::Information);
      } else if (timeLapse_->Running()) {
        // This is a toggle, not a stop, which is why it is reached only while the series runs.
        ToggleBatchRecord();
      }
      return true;
    }
    case kEngineBinningMessage:
      if (const auto* message = dynamic_cast<const FrameMessage*>(event))
        SetEngineBinning(int32_t(message->wparam), int32_t(message->lparam));
      return true;
    case kSetResolutionMessage:
      if (const auto* message = dynamic_cast<const FrameMessage*>(event))
        SetResolution(int32_t(message->wparam), message->lparam != 0 ? 1 : 0);
      return true;
    case kFlipChangedMessage:
      if (CScopeView* view = frame_->View()) {
        const auto* message = dynamic_cast<const FrameMessage*>(event);
        OnFlipChanged(*view, message ? int(message->wparam) : 0);
      }
      return true;
    default:
      return false;
  }
}

// Replaces the source in two stages: the old engine is released here and the new one is created
// when the posted start message arrives. A record without an identifier or a display name is
// ignored.
void LiveFrameSource::OnSetSource(const CaptureSourceRecord& record) {
  if (record.identifier.isEmpty() || record.displayName.isEmpty()) return;
  if (source_.engine != nullptr) {
    // A source that runs, records or pauses is not given up for another.
    const int32_t state = vgrab_get_state(source_.engine);
    // Only states 0 and 3 go on; a negative reply also ends here. In state 0 ReleaseCamera is told
    // that the camera object has already gone, while in state 3 it still releases the handle.
    if (state != 0 && state != 3) return;
    // A stopped engine has closed its camera, and the object with it.
    ReleaseCamera(state != kEngineStopped);
    // The stopped engine still holds its device: freed here, so the camera can be
    // opened again.
    FreeEngine();
    SetSourceTitle(false);
  }
  record_ = record;
  PostToSelf(kStartSourceMessage);
}

// A file has no separate name, so its path serves as both identifier and display name. The flag
// selects the network kind instead of the video file kind, which decides later how the engine is
// created.
void LiveFrameSource::OnOpenVideoFile(const QString& path, bool videoFrame) {
  record_ = {path, path, uint32_t(videoFrame ? kSourceNetwork : kSourceVideoFile), 0, nullptr};
  PostToSelf(kStartSourceMessage);
}

void LiveFrameSource::OnOpenStream(const QString& url) {
  record_ = {url, url, uint32_t(kSourceBroadcast), 0, nullptr};
  PostToSelf(kStartSourceMessage);
}

// The record's model comes first and the camera is asked only if that is missing. The result can
// be null, so callers test it, and the model's name as well before using that.
const ModelInfo* LiveFrameSource::Model() const {
  if (record_.model != nullptr) return record_.model;
  if (camera_) return camera_->query_Model();
  return nullptr;
}

// Creates the engine, starts it, learns the camera and only then connects the rest of the program.
// The order matters: the capabilities feed the family word, the word goes out with the camera
// information, and the frame hook is published last. If the start fails, the engine is freed again
// and the second half sees a null pointer.
void LiveFrameSource::OnStartSource() {
  // The engine takes C strings, so these two copies must live until the creating call has
  // returned.
  const std::string id = record_.identifier.toStdString();
  const std::string name = record_.displayName.toStdString();
  if (record_.kind == uint32_t(kSourceOstrel) && record_.model == nullptr && services_.modelOf) {
    record_.model = services_.modelOf(record_.identifier);
  }
  HVgrab engine = nullptr;
  // A video file needs its path alone; the other kinds are described by a CaptureSource with name,
  // kind and model.
  if (record_.kind == uint32_t(kSourceVideoFile)) {
    engine = vgrab_file(frameTarget_, viewTarget_, services_.videoInterp, id.c_str());
  } else {
    const CaptureSource cs{id.c_str(), name.c_str(), record_.kind, record_.subKind, record_.model};
    engine = vgrab_device(frameTarget_, viewTarget_, services_.videoInterp, &cs);
  }
  // Kind and engine are set before the start, so whatever reads source_ during the start already
  // finds the new source.
  source_.kind = record_.kind;
  source_.subKind = record_.subKind;
  source_.engine = engine;

  if (engine != nullptr) {
    SetSourceTitle(true);
    const uint64_t modelFlags = record_.model != nullptr ? record_.model->flag : 0;
    // Without a profile store the trigger mode is 0, which the arrival and event decisions treat
    // as video mode.
    triggerMode_ = services_.profile != nullptr
                       ? StartTriggerMode(services_.hiddenMode, int(record_.kind), modelFlags, *services_.profile)
                       : 0;
    started_ = {services_.frontEnd, services_.backEnd, services_.videoInterp, triggerMode_};
    const int32_t hr = vgrab_start(engine, started_.front, started_.back, started_.trigger);
    if (hr < 0) {
      // Copied before the cleanup, so the failure report does not depend on the member after the
      // release calls.
      const QString title = sourceTitle_;
      ReleaseCamera();
      FreeEngine();
      if (services_.reportFailure) services_.reportFailure(title, record_.kind == uint32_t(kSourceVideoFile), uint32_t(hr));
    } else {
      // What was learned from the previous source must not carry over. Clearing canCaptureTold_
      // makes the first possible capture count as a change, which OnFrameArrivals reports to the
      // main window.
      caps_.Clear();
      readsTemperature_ = false;
      canCaptureTold_ = false;
      // What the pointer is depends on the source kind: an Ostrel camera object, a Varnix handle,
      // or something this code does not use further.
      void* object = vgrab_get_interface(engine, nullptr);
      LiveGeometry& g = TheLiveGeometry();
      FamilyWordInputs family{.kind = int(record_.kind), .subKind = record_.subKind};
      if (record_.kind == uint32_t(kSourceOstrel) && object != nullptr) {
        // Two wrappers share the one camera object: camera_ for settings and queries, areaCalls_
        // for the view's areas. source_.camera just borrows the first, so ReleaseCamera has to
        // clear it together with its owner.
        camera_ = std::make_unique<IcamCameraCalls>(object);
        areaCalls_ = std::make_unique<IcamAreaCalls>(object);
        source_.camera = camera_.get();
        LearnOstrelCamera();
        if (const ModelInfo* model = Model()) family.modelFlags = model->flag;
      } else if (record_.kind == uint32_t(kSourceVarnix)) {
        // The Varnix handle is not counted: the engine alone ends it.
        varnixObject_ = object;
        LearnVarnixCamera();
        family.varnixFlags = source_.varnixFlags;
      } else {
        if ((record_.kind == uint32_t(kSourceCaptureDevice) && record_.subKind == 3) || source_.engineLevel != 0) {
          g.roiSupported = true;
        }
      }
      if (record_.kind == uint32_t(kSourceCaptureDevice) && record_.subKind == 2) {
        int32_t level = 0;
        // The level is stored in eight bits, so it is limited first: 300 becomes 255, where a bare
        // cast would give 44. A failed read or a level of 0 leaves engineLevel as it was.
        if (vgrab_get_his(engine, kHisLevel, &level) >= 0 && level > 0) source_.engineLevel = uint8_t(std::min(level, 255));
        family.level = source_.engineLevel;
        if (family.level >= 40) {
          int32_t minimum = 0, maximum = 0, preset = 0;
          if (vgrab_range_his(engine, kHisAutofocusZone, &minimum, &maximum, &preset) >= 0) {
            // The maximum packs the grid into two bytes, columns in the low one and rows in the
            // next: 0x0507 means 7 columns and 5 rows.
            afZoneColumns_ = maximum & 0xFF;
            afZoneRows_ = (maximum >> 8) & 0xFF;
            int32_t zone = -1;
            // The family word gets its zone bit only if the grid has both columns and rows and the
            // current zone could be read.
            if (afZoneColumns_ != 0 && afZoneRows_ != 0 && vgrab_get_his(engine, kHisAutofocusZone, &zone) >= 0) {
              autofocusZone_ = zone;
              family.afZones = true;
            }
          }
        }
      }
      // Computed after the probes above, because the model flags, the Varnix flags, the level and
      // the zone result all enter it.
      familyWord_ = FamilyWord(family);
      if (services_.attachCamera) {
        LiveCameraInfo info;
        info.engine = engine;
        // The object is passed on for the two kinds whose type is known; for other sources the
        // receiver gets null.
        info.camera = record_.kind == uint32_t(kSourceOstrel) || record_.kind == uint32_t(kSourceVarnix) ? object : nullptr;
        info.kind = int(record_.kind);
        info.flags = familyWord_;
        if (const ModelInfo* model = Model(); model != nullptr && model->name != nullptr) {
          info.model = QString::fromUtf8(model->name);
        }
        services_.attachCamera(info);
      }
      // The geometry is read before the frame hook is published, so a frame arriving on the
      // engine's side already finds the record filled and the context in place.
      ReadLiveGeometry();
      ApplyLiveCalibration();
      if (services_.setCurrentCameraView) services_.setCurrentCameraView(adapter_.get());
      PublishHookContext();
      PublishLiveFrameHook(this, [this] { OnLiveFrame(); });
    }
  }
  // Tested again because a failed start has freed the engine and set the pointer to null, in which
  // case no timer may start.
  if (source_.engine != nullptr) {
    if (frame_->Slider() != nullptr) {
      frame_->ShowSlider(100);
      frame_->Slider()->setMinimum(0);  // a position in per cent
      StartTimer(kSliderTimer, kSliderMs);
    }
    StartTimer(kStatusTimer, kStatusMs);
  }
  // The view's live start: the histogram pane follows the live picture.
  if (source_.engine != nullptr) frame_->View()->UpdateHistogramPane(true);
  if (services_.cameraReportsTemperature) services_.cameraReportsTemperature(readsTemperature_);
  if (IsLiveKind(frame_->Kind()) && services_.tellMain) {
    services_.tellMain(kVideoFrameKindMessage, kLiveSourceStartedCode);
    // The bar took the live arrangement, whose panes start empty.
    if (services_.showSourceName && !sourceTitle_.isEmpty()) services_.showSourceName(sourceTitle_);
    ShowLiveSize();
  }
}

void LiveFrameSource::LearnOstrelCamera() {
  CameraCalls& camera = *camera_;
  const ModelInfo* model = Model();
  const uint64_t flags = model != nullptr ? model->flag : 0;
  // Real time is on unless the profile says 0; a missing profile or entry counts as 1.
  const int realTime = services_.profile ? services_.profile->GetProfileInt("Settings", "RealTime", 1) : 1;
  camera.PutRealTime(realTime != 0 ? 1 : 0);
  // Just the result matters: the null pointers ask whether the camera answers for a region at all,
  // not where it is.
  if (camera.get_Roi(nullptr, nullptr, nullptr, nullptr) >= 0) TheLiveGeometry().roiSupported = true;
  // The probe is told of inputs and triggers only if the model has I/O lines and its trigger flag
  // is set; either one alone is not enough.
  const bool ioAndTrigger = model != nullptr && model->ioctrol != 0 && (flags & kModelTriggerSupport) != 0;
  ProbeCameraCaps(camera, ioAndTrigger, &caps_);
  // The relaxed load is enough here, since the flag's own value is needed and no other data is
  // ordered by it.
  if (caps_.hasUart.load(std::memory_order_relaxed) && services_.profile) uart_ = ReadUartSettings(*services_.profile);
  int16_t temperature = 0;
  // Two model flags together settle the question without asking the camera. Otherwise a successful
  // trial read decides, so a camera unknown to the model data can still show its temperature.
  readsTemperature_ = ((flags & kModelTransportField) != 0 && (flags & kModelTemperature) != 0) ||
                      camera.get_Temperature(&temperature) == 0;
  if (readsTemperature_) StartTimer(kTemperatureTimer, kTemperatureMs);
  if (services_.astronomy) camera.put_HZ(kAstronomyMainsHz);
  // Sequencer presets are stored under the model's name, so a camera without a name, or without
  // trigger support, gets none.
  if ((flags & kModelTriggerSupport) != 0 && services_.profile && model != nullptr && model->name != nullptr) {
    sequencerPreset_ = AdoptModelSequencer(services_.profile->GetProfileBinary("Sequencer", model->name));
  }
  // The mode is the frame's own and outlives a restart of its source; the camera's
  // sequencer only while the camera has one.
  const int32_t mode = sequencer_.mode;
  // Everything but the mode, saved just above, is dropped here, so a setting of the previous
  // camera cannot reach the new one.
  sequencer_ = SequencerSetup{};
  sequencer_.hardware = caps_.hasOption51.load(std::memory_order_relaxed);
  // A kept hardware mode falls back to off if the new camera lacks the hardware sequencer; the
  // other modes are carried over unchanged.
  sequencer_.mode = mode == kSequencerHardware && !sequencer_.hardware ? kSequencerOff : mode;
  if (model != nullptr && model->name != nullptr) sequencer_.modelName = QString::fromUtf8(model->name);
  // Applied after the reset above, which would otherwise wipe the preset again.
  if (sequencerPreset_) sequencer_.current = *sequencerPreset_;
}

// Binds the library calls and clears the old findings first, so an early return leaves a camera
// with no flags, no zone words and no parameter query. It runs at the start and again when a codec
// change has brought a new handle.
void LiveFrameSource::LearnVarnixCamera() {
  BindVarnixCalls();
  varnixZoneWords_ = {};
  source_.varnixFlags = 0;
  source_.varnixGetPara = nullptr;
  auto* device = static_cast<HVarnix>(varnixObject_);
  const VarnixDeviceInfo* info = device != nullptr && g_varnixGetDevice != nullptr ? g_varnixGetDevice(device) : nullptr;
  if (info == nullptr) return;
  source_.varnixFlags = info->flags;
  varnixZoneWords_ = {info->af_zone_grid, info->af_zone_fixed};
  if (g_varnixGetPara == nullptr) return;
  // The closure holds this handle by value. When the handle changes, it has to be replaced by
  // another call of this method, and ReleaseCamera clears it when the camera goes.
  source_.varnixGetPara = [device](int32_t id, int32_t* value) { return g_varnixGetPara(device, id, value); };
  // Any one of the mask's bits is enough. The zone is taken over only if the camera can tell it,
  // and is kept here and in the view's areas.
  if ((info->flags & kVarnixAutofocusFlags) != 0) {
    int32_t zone = -1;
    if (g_varnixGetPara(device, kVarnixAutofocusZone, &zone) >= 0) {
      autofocusZone_ = zone;
      if (CScopeView* view = frame_->View()) view->LiveAreas().afZone = zone;
    }
  }
}

// The outputs are written only on success. A false result can mean no engine, no frame
// information, or a header whose focus fields are not filled.
bool LiveFrameSource::NewestFocus(uint64_t& sum, uint32_t& luminance) const {
  FrameInfo info{};
  if (source_.engine == nullptr || vgrab_get_frameinfo(source_.engine, &info) < 0 ||
      (info.flag & kFrameInfoFocus) == 0) {
    return false;
  }
  sum = info.fv;
  luminance = info.lum;
  return true;
}

// Fills the shared record from the camera or from the engine, then publishes it before the
// repaint, so that what is drawn next uses the new sizes.
void LiveFrameSource::ReadLiveGeometry() {
  LiveGeometry& g = TheLiveGeometry();
  HVgrab engine = source_.engine;
  if (record_.kind == uint32_t(kSourceOstrel) && camera_) {
    ReadOstrelGeometry(g);
  } else {
    ReadEngineGeometry(g);
  }
  PublishLiveGeometry(g);
  frame_->RepaintRulersAndView();
  // Both parameters are 0, which tells OnLiveSize to lay the view out from the record without
  // asking for the sizes again. Being posted, it runs after the start has finished.
  QCoreApplication::postEvent(&viewEvents_, new EngineEvent(kLiveSizeMessage, 0, 0, viewTarget_));
  // The engine gets the size of the live picture as derived from the whole record, which need not
  // be the bare video size.
  vgrab_put_size(engine, GetLiveWidth(g), GetLiveHeight(g));
}

void LiveFrameSource::ReadOstrelGeometry(LiveGeometry& g) {
  CameraCalls& camera = *camera_;
  const ModelInfo* model = Model();
  // The model's table has 16 entries. A higher index or a missing model gives 0 x 0 instead of a
  // read past its end.
  const auto resolution = [model](uint32_t i) {
    return model != nullptr && i < 16 ? model->res[i] : OstrelResolution{0, 0};
  };
  g.sensorWidth = int32_t(resolution(0).width);
  g.sensorHeight = int32_t(resolution(0).height);
  // Index 0 and a ratio of 1:1 are the starting values, for a call that leaves its outputs
  // untouched.
  uint32_t index = 0;
  camera.get_eSize(&index);
  int32_t num = 1, den = 1;
  camera.get_ResolutionRatio(index, &num, &den);
  // The model's size for this index is a first guess; the engine is asked afterwards, and what it
  // writes takes precedence.
  int32_t w = int32_t(resolution(index).width), h = int32_t(resolution(index).height);
  vgrab_video_size(source_.engine, &w, &h);
  g.videoWidth = w;
  g.videoHeight = h;
  g.ratioNum = num;
  g.ratioDen = den;
  // The still fields are filled only if the camera has still sizes of its own. Entry 0 supplies
  // the maximum, and the selected entry supplies the current size and ratio.
  if (camera.get_StillResolutionNumber() != 0) {
    uint32_t still = 0;
    camera.get_eStillSize(&still);
    int32_t sn = 1, sd = 1;
    camera.get_ResolutionRatio(still, &sn, &sd);
    int32_t mw = 0, mh = 0, sw = 0, sh = 0;
    camera.get_StillResolution(0, &mw, &mh);
    camera.get_StillResolution(still, &sw, &sh);
    g.maxStillWidth = mw;
    g.maxStillHeight = mh;
    g.stillWidth = sw;
    g.stillHeight = sh;
    g.stillRatioNum = sn;
    g.stillRatioDen = sd;
  }
  const char* binning = nullptr;
  const char* method = nullptr;
  unsigned char bx = 0, by = 0;
  // The text must give two numbers: "2x2" sets both factors to 2, while a text with one number
  // leaves the record's factors as they are.
  if (camera.get_Binning(&binning, &method) >= 0 && binning != nullptr &&
      std::sscanf(binning, "%hhux%hhu", &bx, &by) == 2) {
    g.engineBinX = bx;
    g.engineBinY = by;
  }
  int32_t rotation = 0;
  g.rotation = camera.get_Option(kOptionRotation, &rotation) >= 0 ? rotation : 0;
  int32_t bin = 0;
  const bool binRead = camera.get_Option(kOptionDigitalBinning, &bin) >= 0;
  // The factor is in the low four bits: an option value of 0x82 gives 2. A failed read or a factor
  // of 0 becomes 1, because the value is used as a multiplier and 0 would wipe out the pixel
  // scale.
  g.digitalBin = binRead && (bin & 0xF) != 0 ? (bin & 0xF) : 1;
}

// Builds the geometry from the engine's format lists. The video format with the largest area
// stands for the sensor; without a list the current video size has to do for both.
void LiveFrameSource::ReadEngineGeometry(LiveGeometry& g) {
  HVgrab engine = source_.engine;
  const LargestCapability video = ReadCapabilities(engine, false);
  int32_t w = 0, h = 0;
  if (video.any) {
    g.sensorWidth = video.width;
    g.sensorHeight = video.height;
    vgrab_video_size(engine, &w, &h);
    g.videoWidth = w;
    g.videoHeight = h;
    // With an engine level the ratio is sensor width to video width, for example 4000:2000.
    // Otherwise it is 0:0, which readers such as ProcessVarnixStill take as no ratio given.
    g.ratioNum = source_.engineLevel != 0 ? g.sensorWidth : 0;
    g.ratioDen = source_.engineLevel != 0 ? g.videoWidth : 0;
  } else {
    vgrab_video_size(engine, &w, &h);
    g.sensorWidth = g.videoWidth = w;
    g.sensorHeight = g.videoHeight = h;
    g.ratioNum = g.ratioDen = 0;
  }
  const LargestCapability still = ReadCapabilities(engine, true);
  if (still.any) {
    g.maxStillWidth = still.width;
    g.maxStillHeight = still.height;
  }
  int32_t sw = 0, sh = 0;
  if (vgrab_still_size(engine, &sw, &sh) >= 0) {
    g.stillWidth = sw;
    g.stillHeight = sh;
  }
  // The engine path has no ratio for stills, so values left by an earlier source are cleared.
  g.stillRatioNum = g.stillRatioDen = 0;
}

// Switches the frame between a running and an ended source. Besides the titles, switching on
// starts the keep-awake timer, and switching off ends the time-lapse and the countdown and resets
// the shared geometry.
void LiveFrameSource::SetSourceTitle(bool on) {
  CScopeView* view = frame_->View();
  const QString video = xlate_qstring("ids_video");
  if (on) {
    if (view) view->ClearSavedLiveZoom();
    if (record_.identifier.isEmpty()) return;
    sourceTitle_ = SourceTitle(int(record_.kind), record_.displayName);
    // The two-argument form of arg replaces both places in one pass, so a percent sign with a
    // digit in the source's name is not taken for another place.
    const QString title = QStringLiteral("%1 [%2]").arg(video, sourceTitle_);
    if (alive_) {
      frame_->setWindowTitle(title);
      if (view) view->setWindowTitle(title);
    }
    if (services_.showSourceName) services_.showSourceName(sourceTitle_);
    StartTimer(kKeepAwakeTimer, kKeepAwakeMs);
    return;
  }
  StopTimeLapse();
  StartExposureCountdown(0, kCountdownNone);
  if (alive_) {
    frame_->setWindowTitle(video);
    if (view) view->setWindowTitle(video);
  }
  sourceTitle_.clear();
  // The reset record is published as well, so readers do not go on with the sizes of a source that
  // has ended.
  ResetLiveGeometry();
  PublishLiveGeometry(TheLiveGeometry());
  if (view && alive_) view->UpdateHistogramPane(false);
}

// Stops what the engine thread may still call. It is reached from the destructor, ReleaseCamera
// and FreeEngine, so one teardown can run it more than once. The end marker has to be queued
// before StopTimeLapse, since the test asks whether the series is still running.
void LiveFrameSource::QuiesceHooks() {
  // The series' AVI gets its end marker, so the frames queued for it are written.
  if (timeLapse_->Running() && timeLapse_->Avi()) {
    // An empty optional in place of a frame is the end marker.
    if (SaveWorkers* workers = Workers()) workers->QueueAviFrame(std::nullopt);
  }
  StopTimeLapse();
  WithdrawLiveFrameHook(this);
}

// Drops what refers to the camera while the engine still exists. Pass false when the engine has
// already closed the object: the wrapper is then discarded without releasing the handle a second
// time.
void LiveFrameSource::ReleaseCamera(bool objectAlive) {
  // The engine thread's hooks use the camera object.
  QuiesceHooks();
  if (camera_ && objectAlive) camera_->ReleaseHandle();
  camera_.reset();
  areaCalls_.reset();
  // The borrowed pointers and closures are cleared along with their owners, so later code sees no
  // camera instead of a dangling one.
  source_.camera = nullptr;
  varnixObject_ = nullptr;
  varnixZoneWords_ = {};
  source_.varnixFlags = 0;
  source_.varnixGetPara = nullptr;
  // Empty information tells the receiver that the camera has gone.
  if (services_.attachCamera) services_.attachCamera(LiveCameraInfo{});
}

// Frees the engine but not the camera wrappers, so callers run ReleaseCamera first. Without an
// engine it returns at once, and a second call does nothing.
void LiveFrameSource::FreeEngine() {
  if (source_.engine == nullptr) return;
  QuiesceHooks();
  // The adapter is withdrawn before the engine is freed, so others no longer reach the engine
  // through it.
  if (services_.setCurrentCameraView) services_.setCurrentCameraView(nullptr);
  // Drags name the view only while its source runs.
  DropLiveViewId();
  vgrab_free(source_.engine);
  // The null pointer is the sign that no source runs; the event handlers and setters test it
  // first.
  source_.engine = nullptr;
}

void LiveFrameSource::OnFrameEvent(const EngineEvent& event) {
  // The engine's dark- and flat-field progress belongs to the camera pane's dialogs.
  (void)event;
}

namespace {

// The view's share of a geometry change, for the writers' and readers' link.
class FrameGeometryView final : public LiveGeometryView {
 public:
  // Holds a plain reference and is made on the stack for one operation, so it must not be kept
  // beyond that call.
  explicit FrameGeometryView(CScopeFrame& frame) : frame_(frame) {}
  void ResetLiveViewState() override { frame_.View()->ResetLiveViewState(); }
  // The qualifier is needed: an unqualified name would find this member function and hide the free
  // function.
  void LoadLiveAreas() override { kestrix::LoadLiveAreas(*frame_.View()); }
  // The scale bar, layer calibration and Varnix object come with their own parts
  // of the view.
  void UpdateLiveLayout() override { frame_.View()->UpdateLiveLayout(); }
  void UpdateLiveScale() override {
    // The frame's holder may be of another type or absent; the scale is then left alone.
    if (auto* source = dynamic_cast<LiveFrameSource*>(frame_.LiveHolder())) source->UpdateLiveScale();
  }
  void CopyZoomToDrawContext() override {}
  void SetLayerResolutionFor(int32_t numerator, int32_t denominator) override {
    SetLiveViewResolution(*frame_.View(), numerator, denominator);
  }
  void ReleaseDrawingDevice() override { frame_.View()->FiniDirectX(true); }
  void TakeFocus() override { frame_.View()->setFocus(); }
  void ShowError(const std::string& key) override {
    ShowMessageBox(&frame_, xlate_qstring(key.c_str()), MessageIcon::Error);
  }
  void RereadVarnixCamera() override {}

 private:
  CScopeFrame& frame_;
};

}  // namespace

// Describes the running camera to the view's area code, with the fields that suit the source kind.
// The result borrows the engine, the wrappers and this source, so it should be fetched afresh for
// each use and not kept past the source's end.
LiveAreaCamera LiveFrameSource::AreaCamera() const {
  LiveAreaCamera c;
  if (source_.engine == nullptr) return c;
  c.kind = record_.kind;
  c.engine = source_.engine;
  if (record_.kind == uint32_t(kSourceOstrel)) {
    c.camera = areaCalls_.get();
    if (const ModelInfo* model = Model()) c.modelFlags = uint32_t(model->flag);
  } else if (record_.kind == uint32_t(kSourceVarnix)) {
    c.varnixFlags = source_.varnixFlags;
    c.varnix = VarnixEntriesFor(varnixObject_);
  } else if (record_.kind == uint32_t(kSourceCaptureDevice)) {
    c.family = record_.subKind;
    c.engineLevel = source_.engineLevel;
    c.familyFlags = familyWord_;
  }
  // The closures copy the function that finds the pane, not the pane itself, so a pane opened or
  // closed in the meantime is handled when they run.
  c.rereadWbGains = [pane = services_.pane] {
    if (CameraPaneOps* ops = pane ? pane() : nullptr) ops->ReadWbGains();
  };
  c.showRoiSize = [pane = services_.pane] {
    CameraPaneOps* ops = pane ? pane() : nullptr;
    if (ops != nullptr && ops->RegionDialogHasWindow()) ops->ShowRegionSize();
  };
  HVgrab engine = source_.engine;
  CScopeFrame* frame = frame_;
  const LiveSourceRef* source = &source_;
  // The orientation is read anew on each call, so a rotation or flip made after the closure was
  // created still counts. The direction argument goes to MapLiveRect unchanged.
  c.map = [engine, frame, source](const AreaRect& in, int direction) {
    VgrabLiveEngineCalls calls(engine);
    FrameGeometryView view(*frame);
    const LiveGeometryLink link{TheLiveGeometry(), *source, calls, view};
    const LiveRectF out = MapLiveRect(TheLiveGeometry(), ReadMapOrientation(link),
                                      {in.left, in.top, in.right, in.bottom}, direction);
    return AreaRect{float(out.left), float(out.top), float(out.right), float(out.bottom)};
  };
  return c;
}

// No value means no engine is running. Otherwise the selection goes through a link that bundles
// the record, the source, the engine calls and the view.
std::optional<RECT> LiveFrameSource::SelectionToSensor(const AreaRect& selection) {
  if (source_.engine == nullptr) return std::nullopt;
  VgrabLiveEngineCalls calls(source_.engine);
  FrameGeometryView view(*frame_);
  const LiveGeometryLink link{TheLiveGeometry(), source_, calls, view};
  return SelectionToSensorRoi(link, {selection.left, selection.top, selection.right, selection.bottom});
}

// This setter and the three after it share one pattern: without an engine they do nothing,
// otherwise they build a temporary link and leave the change to a free function. The link refers
// to the locals here, so it is valid only during the call.
void LiveFrameSource::SetRotation(int32_t angle, bool force) {
  if (source_.engine == nullptr) return;
  VgrabLiveEngineCalls calls(source_.engine);
  FrameGeometryView view(*frame_);
  SetLiveRotation({TheLiveGeometry(), source_, calls, view}, angle, force);
}

void LiveFrameSource::SetBinning(int32_t value, bool apply) {
  if (source_.engine == nullptr) return;
  VgrabLiveEngineCalls calls(source_.engine);
  FrameGeometryView view(*frame_);
  SetLiveBinning({TheLiveGeometry(), source_, calls, view}, value, apply);
}

void LiveFrameSource::SetEngineBinning(int32_t x, int32_t y) {
  if (source_.engine == nullptr) return;
  VgrabLiveEngineCalls calls(source_.engine);
  FrameGeometryView view(*frame_);
  OnSetBinning({TheLiveGeometry(), source_, calls, view}, x, y);
}

void LiveFrameSource::SetResolution(int32_t index, int32_t still) {
  if (source_.engine == nullptr) return;
  VgrabLiveEngineCalls calls(source_.engine);
  FrameGeometryView view(*frame_);
  OnSetResolution({TheLiveGeometry(), source_, calls, view}, index, still);
}

// Finds the source behind a view through its parent widget. A null view, a parent that is no
// CScopeFrame, or a frame held by something else gives null, which the hooks below rely on.
LiveFrameSource* LiveSourceOfView(const CScopeView* view) {
  const auto* frame = view ? qobject_cast<const CScopeFrame*>(view->parentWidget()) : nullptr;
  return frame ? dynamic_cast<LiveFrameSource*>(frame->LiveHolder()) : nullptr;
}

// Runs for each new source, but fills only hooks that are still empty. One installation serves all
// frames, because the answers find the source from the view they are given and capture none
// themselves.
void InstallLiveViewHooks(ViewServices& s) {
  // Each hook answers "none" for a view whose frame has no running source.
  auto fill = [](auto& hook, auto answer) {
    if (!hook) hook = std::move(answer);
  };
  fill(s.live.toggleGuidePulse, [](CScopeView* view) { ToggleGuidePulse(view); });
  fill(s.live.closeGuidePulse, [](CScopeView* view) { CloseGuidePulse(view); });
  fill(s.live.hasGuidePort, [](const CScopeView* view) {
    const LiveFrameSource* source = LiveSourceOfView(view);
    return source != nullptr && source->HasGuidePort();
  });
  fill(s.liveAreas.camera, [](const CScopeView* view) {
    const LiveFrameSource* source = LiveSourceOfView(view);
    return source ? source->AreaCamera() : LiveAreaCamera{};
  });
  fill(s.liveAreas.afZoneGrid, [](const CScopeView* view) {
    const LiveFrameSource* source = LiveSourceOfView(view);
    return source ? source->AfZoneGrid() : std::pair<int, int>{};
  });
  fill(s.liveAreas.selectionToSensorRoi, [](const CScopeView* view, const AreaRect& selection) {
    LiveFrameSource* source = LiveSourceOfView(view);
    return source ? source->SelectionToSensor(selection) : std::nullopt;
  });
  fill(s.liveMouse.stillSnapPending, [](const CScopeView* view) {
    const LiveFrameSource* source = LiveSourceOfView(view);
    return source != nullptr && source->StillPending();
  });
  fill(s.liveMouse.capturing, [](const CScopeView* view) {
    const LiveFrameSource* source = LiveSourceOfView(view);
    return source != nullptr && vgrab_fcapturing(source->Engine()) != 0;
  });
  // Time-lapse and batch recording come with their own frame members: none runs yet.
  fill(s.liveMouse.recording, [](const CScopeView*) { return false; });
  fill(s.liveMouse.captureFormat, [](const CScopeView* view) {
    const LiveFrameSource* source = LiveSourceOfView(view);
    const CameraPaneOps* pane = source ? source->PaneOps() : nullptr;
    return int32_t(pane ? pane->GetCaptureFormat() : 0);
  });
  fill(s.liveAreas.newestFocus, [](const CScopeView* view, uint64_t& sum, uint32_t& luminance) {
    const LiveFrameSource* source = LiveSourceOfView(view);
    return source != nullptr && source->NewestFocus(sum, luminance);
  });
  fill(s.liveMouse.varnixZoneWords, [](const CScopeView* view) {
    const LiveFrameSource* source = LiveSourceOfView(view);
    return source ? source->VarnixZoneWords() : std::array<uint32_t, 2>{};
  });
  fill(s.saving.liveCapture, [](const CScopeView* view) {
    const LiveFrameSource* source = LiveSourceOfView(view);
    // The pair means running and able to capture. CanCapture is asked only when an engine is
    // there, so the second value is false without one.
    const bool running = source != nullptr && source->Engine() != nullptr;
    return std::pair<bool, bool>{running, running && source->CanCapture()};
  });
  fill(s.saving.liveSaveAs, [](CScopeView* view) {
    LiveFrameSource* source = LiveSourceOfView(view);
    return source != nullptr && source->LiveSaveAs();
  });
  fill(s.saving.liveQuickSaveCommand, [](CScopeView* view) {
    LiveFrameSource* source = LiveSourceOfView(view);
    return source != nullptr && source->QuickSaveCommand();
  });
  fill(s.saving.liveQuickSave, [](CScopeView* view, std::string* outputPath) {
    LiveFrameSource* source = LiveSourceOfView(view);
    const std::optional<std::string> path = source ? source->QuickSaveGrab(false) : std::nullopt;
    // The caller's string is written only after a successful save, and a null pointer is accepted
    // for callers that do not want the path.
    if (path && outputPath != nullptr) *outputPath = *path;
    return path.has_value();
  });
  // The camera pane's ROI group shows the selection's size while it is drawn or resized.
  fill(s.live.selectionChanged, [](CScopeView* view) {
    const LiveFrameSource* source = LiveSourceOfView(view);
    CameraPaneOps* pane = source ? source->PaneOps() : nullptr;
    if (pane != nullptr && pane->RegionDialogHasWindow()) pane->ShowRegionSize();
  });
  // The external program's road saves with liveQuickSave and then tells where.
  fill(s.handOn.quickSaveNotice, [](CScopeView* view, const QString& path) {
    if (LiveFrameSource* source = LiveSourceOfView(view)) source->ShowQuickSaveNotice(path.toStdString());
  });
  fill(s.liveMouse.afGroupFlagSet, [](const CScopeView* view) {
    const LiveFrameSource* source = LiveSourceOfView(view);
    const CameraPaneOps* pane = source ? source->PaneOps() : nullptr;
    return pane != nullptr && pane->IsAfGroupFlagSet();
  });
}

// Reads the camera and hands the value to the overload below. If there is no camera or the read
// fails, the pane keeps its last text.
void LiveFrameSource::ShowTemperature() {
  int16_t tenths = 0;
  if (readsTemperature_ && camera_ && camera_->get_Temperature(&tenths) == 0) ShowTemperature(tenths);
}

void LiveFrameSource::ShowTemperature(int16_t tenths) {
  // Celsius is the default, with or without a profile; only an explicit 0 switches the unit.
  const bool celsius = !services_.profile || services_.profile->GetProfileInt("Settings", "Centigrade", 1) != 0;
  if (services_.setStatusPane) services_.setStatusPane(kTemperaturePane, TemperatureText(tenths, celsius));
}

// The pane is looked up at each use and may be null, so callers test the result.
CameraPaneOps* LiveFrameSource::Pane() const { return services_.pane ? services_.pane() : nullptr; }

// Handles the engine's events for the view. The null test above the switch lets the handlers below
// it use the engine without testing again.
void LiveFrameSource::OnViewEvent(const EngineEvent& event) {
  HVgrab engine = source_.engine;
  // A live view without an engine ignores what is still under way for it.
  if (engine == nullptr) return;
  switch (int(event.type())) {
    case kCameraEventMessage:
      // The code travels in an unsigned 64-bit field. Casting through int64_t brings a negative
      // code back: all bits set becomes -1, the code of a lost camera.
      OnCameraEvent(int32_t(int64_t(event.wparam)), event.lparam);
      break;
    case kLiveSizeMessage:
      OnLiveSize(event.wparam, event.lparam);
      break;
    case kCaptureStateMessage: {
      // Compared with recordingSeen_, which holds the state at the last event, so that the closing
      // steps run once when a recording ends and not at each event.
      const bool recording = vgrab_fcapturing(engine) != 0;
      if (CameraPaneOps* pane = Pane()) {
        pane->SetActivityFlag(1, recording);
        pane->SetActivityFlag(16, vgrab_fbroadcasting(engine) != 0);
      }
      // A recording that ended at its limit offers its rename as a stopped one does
      // (the engine's stop does it once); then it names its file, renamed or not.
      if (recordingSeen_ && !recording && event.wparam == 1) vgrab_stop_capture(engine);
      // Asked after the stop just above, because the file may have been renamed by it. An empty
      // path gives no notice.
      if (recordingSeen_ && !recording && *vgrab_filepath(engine) != '\0')
        ShowFileNotice(xlate_qstring("ids_record"), vgrab_filepath(engine));
      recordingSeen_ = recording;
      recording_->OnRecordStopped(int64_t(event.wparam));
      break;
    }
    case kFrameEventMessage:
      OnFrameArrivals(event.wparam, event.lparam);
      break;
    case kCaptureKeyMessage:
      OnCaptureKey(event.lparam);
      break;
    default: break;
  }
}

// Gathers what the decision needs and the callbacks it may use; DispatchCameraEvent picks among
// them by source kind, code and trigger mode.
void LiveFrameSource::OnCameraEvent(int32_t code, int64_t value) {
  HVgrab engine = source_.engine;
  CameraEventRoads roads;
  roads.sourceKind = int(record_.kind);
  roads.triggerMode = TheTriggerState().Mode();
  roads.pane = Pane();
  roads.stopEngine = [this, engine](int32_t stopCode) {
    // The engine's stop closes the camera: the frame's reference goes first.
    if (record_.kind == uint32_t(kSourceOstrel)) ReleaseCamera();
    vgrab_stop(engine, stopCode);
  };
  roads.toMain = services_.forwardCameraEvent;
  // A changed video size refits the zoom, while a new still size alone does not. The size pane is
  // refreshed in both cases.
  roads.sizeChanged = [this, engine] {
    VgrabLiveEngineCalls calls(engine);
    FrameGeometryView view(*frame_);
    const LiveGeometryLink link{TheLiveGeometry(), source_, calls, view};
    if (TakeEngineSizes(link)) frame_->View()->FitLiveZoom();
    ShowLiveSize();
  };
  // A lost camera ends the countdown (length 0) and any series under way.
  roads.stopCountdown = [this] { StartExposureCountdown(0, 0); };
  roads.stopTimeLapse = [this] { StopTimeLapse(); };
  DispatchCameraEvent(code, value, roads);
}

// Takes the waiting frames first, before any return, since an event that is not answered this way
// would not be re-armed. A wparam of 1 asks for a repaint, and a nonzero lparam asks for the
// per-frame actions.
void LiveFrameSource::OnFrameArrivals(uint64_t wparam, int64_t lparam) {
  HVgrab engine = source_.engine;
  // One event stands for every frame since the last: taking them re-arms it.
  const uint32_t arrivals = vgrab_take_frames(engine);
  if (wparam == 1) frame_->View()->viewport()->update();
  // The start's refresh of the commands usually comes before the first frame, and
  // capture, stitching and focus stacking wait for one.
  if (const bool canCapture = CanCapture(); canCapture != canCaptureTold_ && services_.tellMain) {
    // Remembered so that the main window hears of a change and not of each frame. The value is
    // kept only when there is someone to tell.
    canCaptureTold_ = canCapture;
    services_.tellMain(kUpdateCommandStatesMessage, 0);
  }
  if (lparam == 0) return;
  CameraPaneOps* pane = Pane();
  const TriggerState& trigger = TheTriggerState();
  // The inputs are collected into one plain structure, so that the rules can be tested without a
  // camera or an engine.
  FrameArrivalInputs in;
  in.arrivals = arrivals;
  in.ostrelCamera = record_.kind == uint32_t(kSourceOstrel);
  in.hisDevice = source_.engineLevel != 0;
  in.run = trigger.Run();
  in.triggerMode = trigger.Mode();
  in.mixInForce = trigger.MixOn();
  in.seqmode = services_.profile ? services_.profile->GetProfileInt("Auto", "seqmode", 0) : 0;
  in.captureRaw = pane != nullptr && pane->GetCaptureFormat() == 1;
  // The qualifier selects the free function; the bare name would find this member.
  const FrameArrivalActions actions = kestrix::OnFrameArrivals(in);
  triggeredCount_ += actions.triggeredAdded;
  // One capture is made however many frames were merged. A pane that needs a still snap gets one
  // with type 0; otherwise the current live picture is captured.
  if (actions.capture) {
    if (pane != nullptr && pane->IsStillSnapNeeded()) {
      adapter_->SnapStill(0);
    } else {
      adapter_->CaptureImage();
    }
  }
  // Notices, unlike the capture, are repeated for each merged frame, so that the counts in the
  // pane stay right.
  for (uint32_t i = 0; i < actions.triggerNotices; ++i) NotifyTriggerFrame();
}

void LiveFrameSource::NotifyTriggerFrame() {
  CameraPaneOps* pane = Pane();
  if (pane == nullptr) return;
  if (pane->HasTriggerDialog()) pane->OnTriggeredFrame(true);
  // The 0x10 bit takes precedence: a family word of 0x12 counts the frame under 0x10 and not under
  // 2.
  if ((familyWord_ & 0x10) != 0) {
    pane->CountSeriesFrame(0x10);
  } else if ((familyWord_ & 2) != 0) {
    pane->CountSeriesFrame(2);
  }
}

// Supplies the actions for a capture key and lets RunCaptureKey choose and order them. The
// callbacks refer to locals of this method, so they are valid only until it returns.
void LiveFrameSource::OnCaptureKey(int64_t key) {
  CaptureKeyRoads roads;
  // The held still is captured, and the live saving done, by the frame's and the
  // view's capture members.
  roads.captureStill = [this] { CaptureImage(true); };
  roads.saveAs = [this] { SaveGrabAs(true); };
  std::optional<std::string> saved;
  roads.quickSave = [this, &saved] {
    // The path is kept for openExternally, which does nothing if no file was saved.
    saved = QuickSaveGrab(true);
    if (saved) ShowQuickSaveNotice(*saved);
    return saved.has_value();
  };
  roads.openExternally = [this, &saved] {
    if (saved && services_.openExternal) services_.openExternal(*saved);
  };
  roads.clearStillPending = [this] { stillPending_ = false; };
  // Without a pane the activity callback stays empty.
  if (CameraPaneOps* pane = Pane()) roads.activity = [pane](uint32_t bit, bool on) { pane->SetActivityFlag(bit, on); };
  // A running exposure countdown counts again from now.
  roads.restartCountdown = [this] {
    // Just a running countdown in exposure mode is restarted; one in another mode or of length 0
    // keeps its state.
    if (countdown_.mode != kCountdownExposure || countdown_.length == 0) return;
    countdown_.start = win::TickCount();
    ShowExposureCountdown();
  };
  RunCaptureKey(key, roads);
}

void LiveFrameSource::ShowLiveSize() {
  if (services_.setStatusPane) {
    const LiveGeometry& g = TheLiveGeometry();
    // The last argument says whether a source runs; without one the text is empty, whatever the
    // record holds.
    services_.setStatusPane(kLiveSizePane, LiveSizeText(GetLiveWidth(g), GetLiveHeight(g), source_.engine != nullptr));
    // The live calibration comes with the view's calibration part; until then none.
    services_.setStatusPane(kScalePane, LiveScaleText({}));
  }
}

// With both parameters 0 the record is taken as it stands and the view is laid out from it.
// Otherwise the engine's size and the camera's ratio are compared with the record first, and an
// unchanged result ends the method.
void LiveFrameSource::OnLiveSize(uint64_t wparam, int64_t lparam) {
  LiveGeometry& g = TheLiveGeometry();
  CScopeView* view = frame_->View();
  if (wparam != 0 || lparam != 0) {
    int32_t w = 0, h = 0;
    if (vgrab_video_size(source_.engine, &w, &h) < 0) return;
    int32_t num = 1, den = 1;
    uint32_t index = 0;
    if (record_.kind == uint32_t(kSourceOstrel) && camera_ && camera_->get_eSize(&index) >= 0) {
      camera_->get_ResolutionRatio(index, &num, &den);
    }
    // Without this return a repeated event would drop the saved zoom and lay out the view again
    // for no change.
    if (w == g.videoWidth && h == g.videoHeight && num == g.ratioNum && den == g.ratioDen) return;
    g.videoWidth = w;
    g.videoHeight = h;
    g.ratioNum = num;
    g.ratioDen = den;
    VgrabLiveEngineCalls calls(source_.engine);
    FrameGeometryView geometryView(*frame_);
    ReadLiveRoiFromCamera({g, source_, calls, geometryView});
    // The saved zoom belongs to the old size. Once it is cleared, the test further down finds none
    // and fits the picture anew.
    view->ClearSavedLiveZoom();
  }
  PublishLiveGeometry(g);
  view->UpdateLiveLayout();
  if (CameraPaneOps* pane = Pane()) {
    // Clears bit 2 and sets bits 1 and 16 from the engine's recording and broadcasting state, as
    // this event can arrive while either is under way.
    pane->SetActivityFlag(2, false);
    pane->SetActivityFlag(1, vgrab_fcapturing(source_.engine) != 0);
    pane->SetActivityFlag(16, vgrab_fbroadcasting(source_.engine) != 0);
  }
  int32_t sw = 0, sh = 0;
  if (vgrab_still_size(source_.engine, &sw, &sh) >= 0) {
    g.stillWidth = sw;
    g.stillHeight = sh;
  }
  frame_->RepaintRulersAndView();
  ShowLiveSize();
  const LiveZoom saved = view->SavedLiveZoom();
  // Both parts of the saved zoom must be nonzero to count as a zoom; otherwise the picture is
  // fitted to the view.
  if (saved.picture != 0 && saved.view != 0) {
    view->SetLiveZoom(saved.picture, saved.view, false);
  } else {
    view->FitLiveZoom();
  }
  // Published a second time because the zoom is also part of the record and was set after the
  // first publication.
  PublishLiveGeometry(g);
  UpdateLiveScale();
}

void LiveFrameSource::StartTimer(uint32_t id, uint32_t periodMs) {
  timers_.Start(id, periodMs);
  // The new timer may be due before the one the pump is waiting for, so the wait is worked out
  // again.
  SchedulePump();
}

// One single-shot timer of the toolkit wakes the frame at the next due tick of the
// clock's table.
void LiveFrameSource::SchedulePump() {
  // There is no pump once the destructor has dropped it.
  if (!pump_) return;
  const std::optional<uint64_t> due = timers_.NextDueNs();
  if (!due) {
    pump_->stop();
    return;
  }
  const uint64_t now = win::CurrentClock().SteadyNs();
  // Rounded up to whole milliseconds: 1,500,000 ns left gives 2 ms. Rounding down would wake the
  // frame too early with nothing due. A time already past gives 0.
  const uint64_t waitMs = *due > now ? (*due - now + 999999u) / 1000000u : 0;
  // The cap of 2^30 ms, about 12 days, keeps the value within an int. Waking at the cap finds
  // nothing due and just schedules again.
  pump_->start(int(std::min<uint64_t>(waitMs, 1u << 30)));
}

void LiveFrameSource::RunDueTimers() {
  // A callback may start or stop timers, so the next wake-up is worked out after the whole round.
  timers_.RunDue([this](uint32_t id) { OnTimer(id); });
  SchedulePump();
}

void LiveFrameSource::OnTimer(uint32_t id) {
  HVgrab engine = source_.engine;
  switch (id) {
    case kKeepAwakeTimer:
      if (keepAwake_) {
        const int screenSaver = services_.profile ? services_.profile->GetProfileInt("Settings", "ScreenSaver", 1) : 1;
        keepAwake_->Tick(vgrab_fpreviewing(engine) != 0, vgrab_fcapturing(engine) != 0, screenSaver);
      }
      break;
    case kSliderTimer:
      // While the user drags the handle, the playback position must not pull it back.
      if (!sliderDragging_) frame_->UpdateSliderPos();
      break;
    case kStatusTimer:
      // The status timer renews the hook context on each tick, so changed settings reach the hooks
      // without a message of their own.
      PublishHookContext();
      UpdateCaptureStatus();
      UpdateStatusText();
      if (services_.setStatusPane)
        services_.setStatusPane(kPositionPane, LivePositionPaneText(engine, record_.kind == uint32_t(kSourceVideoFile)));
      ShowLiveSize();
      ShowExposureCountdown();
      break;
    case kTemperatureTimer: {
      int16_t tenths = 0;
      // A failed read skips this tick: nothing is added to the history and the old text stays.
      if (!camera_ || camera_->get_Temperature(&tenths) != 0) break;
      if (CameraPaneOps* pane = Pane()) pane->AppendTemperature(int64_t(std::time(nullptr)), tenths);
      ShowTemperature(tenths);
      break;
    }
    case kBatchRecordTimer:
      recording_->OnPauseTimer();
      break;
    case kTimeLapseTimer:
      // Renewed just before the tick, so the time-lapse step works with current settings and not
      // with those of the last status tick.
      PublishHookContext();
      timeLapse_->OnTimeLapseTick();
      break;
    default: break;
  }
}

// Changes between running and paused as FreezeFor decides from the engine's state and the kind of
// source.
void LiveFrameSource::Freeze() {
  HVgrab engine = source_.engine;
  if (engine == nullptr) return;
  const FreezeStep step = FreezeFor(vgrab_get_state(engine), record_.kind == uint32_t(kSourceVideoFile));
  if (step.putState) vgrab_put_state(engine, *step.putState);
  if (step.notifyPaused && services_.tellMain) services_.tellMain(kUpdateCommandStatesMessage, 1);
  // The state is read again after the change, so the button shows what the engine really did, even
  // if it refused.
  const PlayPauseImage image = PlayPauseImageFor(vgrab_get_state(engine));
  if (QAction* button = frame_->PlaybackAction(kCmdPlayPause); button && image != PlayPauseImage::kUnchanged) {
    const bool play = image == PlayPauseImage::kPlay;
    button->setIcon(frame_->style()->standardIcon(play ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    // The image's number is stored with the button so that the current picture can be told without
    // comparing icons.
    button->setData(int(image));
  }
}

bool LiveFrameSource::FreezeEnabled() const {
  HVgrab engine = source_.engine;
  // In this edition a live frame can be paused only while it records; a playback frame follows the
  // general rule below.
  if (services_.astronomy && frame_->Kind() != kPlaybackKind) return vgrab_fcapturing(engine) != 0;
  return vgrab_fpreviewing(engine) != 0 || vgrab_fcapturing(engine) != 0;
}

void LiveFrameSource::OnSliderAction(int code, int thumb) {
  QSlider* slider = frame_->Slider();
  // Seeking makes sense for a video file alone; other kinds leave the slider without effect.
  if (slider == nullptr || record_.kind != uint32_t(kSourceVideoFile)) return;
  // Translates the action into a position and keeps the drag flag up to date through the pointer.
  // No value means there is nothing to move.
  const std::optional<int32_t> position = SliderPositionFor(slider->value(), code, thumb, &sliderDragging_);
  if (!position) return;
  slider->setValue(std::clamp(*position, slider->minimum(), slider->maximum()));
  int64_t duration = 0;
  // A file whose length is unknown or 0 cannot turn a percentage into a time, so the seek is left
  // out.
  if (vgrab_get_seek(source_.engine, &duration) != 0 && duration != 0) {
    vgrab_put_pos(source_.engine, SeekPositionFor(duration, *position));
  }
}

// The marker's settings are kept outside the engine; this copies the changed half to it, geometry
// for 1 and text for 2. Any other value just repaints.
void LiveFrameSource::OnMarkerChanged(uint64_t which) {
  HVgrab engine = source_.engine;
  if (engine == nullptr) return;
  if (which == 1) {
    VgrabMarkerGeo geo{};
    marker_get_geo(&geo);
    vgrab_put_markergeo(engine, &geo);
  } else if (which == 2) {
    VgrabMarkerTxt txt{};
    marker_get_txt(&txt);
    vgrab_put_markertxt(engine, &txt);
  }
  frame_->RepaintRulersAndView();
}

// Applies to Varnix and capture device sources; for other kinds the call has no effect.
void LiveFrameSource::PutLiveCodec(uint32_t codec) {
  if (record_.kind != uint32_t(kSourceVarnix) && record_.kind != uint32_t(kSourceCaptureDevice)) return;
  vgrab_put_codec(source_.engine, codec);
  if (record_.kind == uint32_t(kSourceVarnix)) {
    // A new stream format gives the Varnix camera a new object.
    varnixObject_ = vgrab_get_interface(source_.engine, nullptr);
    // Needed because the parameter closure still holds the old handle. The receiver of the camera
    // information is told of the new one as well.
    LearnVarnixCamera();
    if (services_.attachCamera) {
      LiveCameraInfo info;
      info.engine = source_.engine;
      info.camera = varnixObject_;
      info.kind = int(record_.kind);
      info.flags = familyWord_;
      services_.attachCamera(info);
    }
  }
}

void LiveFrameSource::StartExposureCountdown(uint32_t length, uint32_t mode) {
  // Null for other kinds, so the shared countdown code knows that there is no Ostrel camera to
  // ask.
  CameraCalls* ostrel = record_.kind == uint32_t(kSourceOstrel) ? camera_.get() : nullptr;
  kestrix::StartExposureCountdown(countdown_, length, mode, ostrel, win::TickCount(), services_.countdownPane);
}

void LiveFrameSource::RestartTriggerCountdown() {
  CameraCalls* ostrel = record_.kind == uint32_t(kSourceOstrel) ? camera_.get() : nullptr;
  kestrix::RestartTriggerCountdown(countdown_, ostrel, win::TickCount(), services_.countdownPane);
}

void LiveFrameSource::ShowExposureCountdown() {
  kestrix::ShowExposureCountdown(countdown_, win::TickCount(), services_.countdownPane);
}

void LiveFrameSource::UpdateStatusText() {
  if (!services_.setStatusPane) return;
  LiveStatusInputs in;
  char frames[64] = {};
  char rate[64] = {};
  // If the engine is missing or the query fails, the frame and rate texts stay empty, but the
  // trigger counts below are still shown.
  if (source_.engine != nullptr && vgrab_get_property(source_.engine, frames, rate) >= 0) {
    in.frameText = QString::fromUtf8(frames);
    in.frameRateText = QString::fromUtf8(rate);
  }
  const TriggerState& trigger = TheTriggerState();
  in.run = trigger.Run();
  in.triggerMode = trigger.Mode();
  in.mixInForce = trigger.MixOn();
  in.triggerSource = sequencer_.mode;
  in.triggeredCount = triggeredCount_;
  in.triggeredTotal = triggeredTotal_;
  services_.setStatusPane(kStatusTextPane, LiveStatusText(in));
}

// ---- Capture ----

CaptureInfoSource LiveFrameSource::CaptureInfoSourceNow() const {
  // Collects all that a capture's record is filled from. The camera pointer and the closures
  // borrow from this source, so the result is meant for use at once and not for keeping.
  CaptureInfoSource c;
  c.edition = services_.astronomy ? Edition::kAstronomy : Edition::kStandard;
  c.metadata = services_.metadata ? services_.metadata() : nullptr;
  c.kind = int(record_.kind);
  c.family = record_.subKind;
  c.engineLevel = source_.engineLevel;
  c.displayName = record_.displayName.toStdString();
  c.camera = camera_.get();
  if (const ModelInfo* model = Model()) {
    c.modelFlags = model->flag;
    if (model->name != nullptr) c.modelName = model->name;
  }
  c.engine = EngineQueriesOf(source_.engine);
  if (record_.kind == uint32_t(kSourceVarnix) && varnixObject_ != nullptr) {
    auto* device = static_cast<HVarnix>(varnixObject_);
    if (g_varnixGetPara != nullptr)
      c.varnix.getPara = [device](int32_t id, int32_t* value) { return g_varnixGetPara(device, id, value); };
    if (g_varnixGetChrome != nullptr)
      c.varnix.getChrome = [device](int32_t* on) { return g_varnixGetChrome(device, on); };
    // The device block names the camera and says which query answers "monochrome".
    if (const VarnixDeviceInfo* info = g_varnixGetDevice != nullptr ? g_varnixGetDevice(device) : nullptr) {
      c.varnix.chromeQuery = info->chrome_query != 0;
      // The length is limited to the field's size, because a name that fills the array completely
      // has no terminator.
      c.varnix.model.assign(info->model, strnlen(info->model, sizeof info->model));
      c.varnix.serial.assign(info->serial, strnlen(info->serial, sizeof info->serial));
    }
  }
  c.digitalBin = TheLiveGeometry().digitalBin;
  if (services_.targetName) c.targetName = services_.targetName();
  if (services_.profile) c.imageType = services_.profile->GetProfileString("Settings", "ImageType", "");
  return c;
}

// Prepares the request from the shared geometry; the free function of the same name decides on the
// buffer and the crop and calls back to fetch the pixels. The result is empty without an engine,
// and info is filled only after a successful grab.
GrabResult LiveFrameSource::GrabImage(bool still, int format, CaptureInfo* info, bool crop) {
  const LiveGeometry& g = TheLiveGeometry();
  GrabRequest r;
  r.still = still;
  r.format = format;
  r.crop = crop;
  r.liveWidth = GetLiveWidth(g);
  r.liveHeight = GetLiveHeight(g);
  r.stillWidth = g.stillWidth;
  r.stillHeight = g.stillHeight;
  r.rotation = g.rotation;
  r.captureDpi = services_.profile ? services_.profile->GetProfileInt("Settings", "CaptureDPI", 0) : 0;
  // The selection counts only while the view's selection flag is set; the rectangle in the mouse
  // state may be left over from earlier.
  if (const CScopeView* view = frame_->View(); view != nullptr && (view->Flags() & CScopeView::kSelectionFlag)) {
    const AreaRect& a = view->Mouse().Selection();
    r.selection = PictureRectF{a.left, a.top, a.right, a.bottom};
  }
  const HVgrab engine = source_.engine;
  if (engine == nullptr) return {};
  GrabResult result = kestrix::GrabImage(r, [engine](void* buffer, FrameInfo* fi, uint64_t length, int32_t fmt,
                                                      int32_t isStill, const RECT& c) {
    return vgrab_grab(engine, buffer, fi, length, fmt, isStill, c.left, c.top, c.right, c.bottom);
  });
  if (result && info != nullptr) FillCaptureInfo(CaptureInfoSourceNow(), info, &result.frameInfo, still);
  return result;
}

// Grabs a picture and opens it, or saves it if the format is raw. Without a pane the format is
// 24-bit RGB.
void LiveFrameSource::CaptureImage(bool still) {
  CameraPaneOps* pane = Pane();
  const int format = pane ? pane->GetCaptureFormat() : kCaptureRgb24;
  CaptureInfo info;
  GrabResult grabbed = GrabImage(still, format, &info, true);
  // A raw frame has no picture to draw overlays on, so it goes straight to saving, and an empty
  // one is dropped.
  if (format == kCaptureRaw) {
    if (grabbed.raw) SaveRawCapture(grabbed.raw, info);
    return;
  }
  if (!grabbed.picture || !services_.openCaptured) return;
  // The overlays change the picture itself and yield a data block, so this has to come before the
  // picture is moved away below.
  std::vector<uint8_t> block = ApplyCaptureOverlays(grabbed.picture, still);
  const LiveGeometry& g = TheLiveGeometry();
  const auto [num, den] = CaptureRatio(still);
  // A still opens at a zoom of 1:1, because the live zoom belongs to a picture of another size; a
  // live capture keeps the current zoom.
  services_.openCaptured(std::move(grabbed.picture), std::move(block), info, num, den, still ? 1 : g.zoomPicture,
                         still ? 1 : g.zoomView);
}

// Gathers settings and the view's drawing hooks for the shared overlay code. The picture is
// changed in place. Without a profile or a view the defaults of the inputs stand.
std::vector<uint8_t> LiveFrameSource::ApplyCaptureOverlays(Dib& picture, bool resized) const {
  CScopeView* view = frame_->View();
  const ViewServices::Capture& hooks = TheViewServices().capture;
  CaptureOverlayInputs in;
  in.edition = services_.astronomy ? Edition::kAstronomy : Edition::kStandard;
  if (services_.profile) {
    in.captureWithMeasurement = services_.profile->GetProfileInt("Settings", "CaptureWithMeasurement", 1);
    in.captureWithGrid = services_.profile->GetProfileInt("Settings", "CaptureWithGrid", 0) != 0;
    in.showExportOptions = services_.profile->GetProfileInt("ExportOptions", "ShowDlg", 1) != 0;
  }
  if (view != nullptr) {
    if (hooks.container) in.container = hooks.container(view);
    if (hooks.exportOptions) {
      // The hooks are captured by reference, so this and the lambdas after it are for use during
      // the call at the end and must not be kept.
      in.exportOptions = [view, &hooks](int height, bool show) { return hooks.exportOptions(view, height, show); };
    }
    if (hooks.draw) {
      in.draw = [view, &hooks](QPainter& painter, const OverlayOptions& o) { hooks.draw(view, painter, o); };
    }
    if (hooks.mergeGrid) in.mergeGrid = [view, &hooks](Dib& p) { return hooks.mergeGrid(view, p); };
  }
  return kestrix::ApplyCaptureOverlays(picture, resized, in);
}

std::optional<std::string> LiveFrameSource::QuickSaveCaptured(Dib& picture, const CaptureInfo& info,
                                                               std::vector<uint8_t> block, int32_t ratioNum,
                                                               int32_t ratioDen) {
  if (!services_.quickSave) return std::nullopt;
  // Both parts of the ratio must be positive; otherwise the scale is 0, which stands for unknown
  // and leaves out the calibration block below.
  const double pixelScale =
      ratioNum > 0 && ratioDen > 0 && services_.pixelScale ? services_.pixelScale(ratioNum, ratioDen) : 0;
  ImageInfo record;
  // Clears the record down to its padding before the known fields are copied in, so no stray bytes
  // of the stack reach the file.
  std::memset(&record, 0, sizeof record);
  CopyCaptureInfoToImageInfo(record, &info);
  record.resolution = pixelScale;
  // A block that came with the picture is kept. One is made from the scale only if there is none,
  // the scale is known and the edition is not astronomy.
  if (!services_.astronomy && pixelScale > 0 && block.empty()) {
    block = MakeCalibrationBlock(pixelScale, TheViewServices().capture.calibrationBlock);
  }
  return services_.quickSave(picture, record, block);
}

// Astronomy saves a FITS file; the other edition asks for a target with path and layout. A missing
// dialog service or a cancelled question ends quietly, and only a failed write reports an error.
void LiveFrameSource::SaveRawCapture(const RawFrameBlock& frame, const CaptureInfo& info) {
  const auto failed = [this] {
    if (services_.showError) services_.showError(xlate_qstring("ids_savefilefail3"));
  };
  if (services_.astronomy) {
    if (!services_.askCaptureFits) return;
    SaveCaptureFits({frame.bytes(), nullptr}, info, services_.askCaptureFits, {}, 1, services_.fitsContext, failed);
    return;
  }
  if (!services_.askRawCapture) return;
  std::optional<RawCaptureTarget> target = services_.askRawCapture();
  if (!target) return;
  // The target brings its own image record from the dialog; the capture's data is copied into it
  // before the write.
  CopyCaptureInfoToImageInfo(target->info, &info);
  if (!SaveCaptureRaw(frame.bytes(), info, target->info, target->path, target->layout, services_.saveDng)) failed();
}

// Gathers the conditions anew on each call, as the answer changes with a pending still, a
// recording or the pane's format.
bool LiveFrameSource::CanCapture() const {
  CameraPaneOps* pane = Pane();
  const HVgrab engine = source_.engine;
  CaptureConditions c;
  c.kind = int(record_.kind);
  c.stillPending = stillPending_;
  c.stillSnapNeeded = pane != nullptr && pane->IsStillSnapNeeded();
  c.recording = engine != nullptr && vgrab_fcapturing(engine) != 0;
  const int format = pane ? pane->GetCaptureFormat() : kCaptureRgb24;
  // Passed as a function, so the rule decides whether the engine has to be asked at all.
  c.engineCanGrab = [engine, format] { return engine != nullptr && vgrab_can_grab(engine, format) != 0; };
  return kestrix::CanCapture(c);
}

// The activity bit of an outstanding snap.
constexpr uint32_t kActivityStillSnap = 4;

// Asks the camera for a still, either through the Varnix callback or through the engine. The type
// travels with the request and decides what becomes of the picture: 0 opens it, 1 asks for a name,
// 2 saves quickly, and 3 saves quickly and opens the file elsewhere.
void LiveFrameSource::SnapStill(int type) {
  const unsigned kind = frame_->Kind();
  // One still may be outstanding at a time; a second request is ignored until the first has
  // cleared the flag.
  if ((kind != kVideoKind && kind != kPlaybackKind) || stillPending_) return;
  CameraPaneOps* pane = Pane();
  // Keeps the member and the pane's activity bit in step, so that neither is changed without the
  // other.
  const auto pending = [this, pane](bool on) {
    stillPending_ = on;
    if (pane) pane->SetActivityFlag(kActivityStillSnap, on);
  };
  const bool byCallback =
      record_.kind == uint32_t(kSourceVarnix) && (source_.varnixFlags & VARNIX_FLAG_STILL_CALLBACK) != 0;
  if (byCallback) {
    if (g_varnixCapture == nullptr || varnixObject_ == nullptr) return;
    // Made at the first snap and kept for later ones, because a request carries a plain pointer to
    // it.
    if (!stillTarget_) {
      stillTarget_ = std::make_unique<StillReceiver>([this](const StillArrivedEvent& e) { ProcessVarnixStill(e); });
    }
    pending(true);
    // Once the camera accepts, the request belongs to the callback. It is deleted here only after
    // a refusal, when no callback will take it over.
    auto* request = new StillRequest{stillTarget_.get(), type};
    if (g_varnixCapture(static_cast<HVarnix>(varnixObject_), 0, OnVarnixStill, request) >= 0) return;
    delete request;  // refused: the callback never comes
    pending(false);
    return;
  }
  if (pane == nullptr || !pane->IsStillSnapNeeded() || source_.engine == nullptr) return;
  pending(true);
  // The first number asks for raw data when the pane's format is raw. After success the flag stays
  // set until the capture key event arrives and OnCaptureKey clears it.
  if (vgrab_grab_still(source_.engine, pane->GetCaptureFormat() == kCaptureRaw ? 1 : 0, type) >= 0) return;
  pending(false);
}

// Receives a still that came by callback, corrects it, draws the overlays and hands it on by its
// type. The pending state ends here, whatever became of the picture.
void LiveFrameSource::ProcessVarnixStill(const StillArrivedEvent& still) {
  CameraPaneOps* pane = Pane();
  Dib picture = VarnixStillPicture(still.header, still.data);
  // The dark field of the sibling library, on the 24-bit rows it corrects, then the
  // camera's still settings through the engine's pixel routines.
  if (picture && picture.bitCount() == 24) {
    uint8_t* pixels = DibGetBits(picture);
    const int32_t w = int32_t(picture.width()), h = int32_t(picture.height());
    // A setting counts as on only if it could be read and is not 0, so a missing library call or
    // handle means off.
    const auto on = [this](int32_t id) {
      int32_t value = 0;
      return g_varnixGetPara != nullptr && varnixObject_ != nullptr && VarnixGetPara(varnixObject_, id, &value) >= 0 &&
             value != 0;
    };
    const bool grey = on(VARNIX_PARA_STILL_GREY), negative = on(VARNIX_PARA_STILL_NEGATIVE);
    const bool flipColumns = on(VARNIX_PARA_STILL_HFLIP), flipRows = on(VARNIX_PARA_STILL_VFLIP);
    // The dark field is corrected before any other change, while rows, columns and values are
    // still as the camera delivered them; after a flip the correction would hit the wrong pixels.
    if (g_varnixDfc != nullptr) g_varnixDfc(pixels, w, h);
    if (grey) marker_grey(pixels, w, h, 3);
    if (negative) marker_negative(pixels, w, h, 3);
    if (flipColumns) marker_flip(pixels, w, h, 3, 1);
    if (flipRows) marker_flip(pixels, w, h, 3, 2);
  }
  const LiveGeometry& g = TheLiveGeometry();
  if (picture) {
    const bool resized = int64_t(picture.width()) != g.videoWidth || int64_t(picture.height()) != g.videoHeight;
    std::vector<uint8_t> block = ApplyCaptureOverlays(picture, resized);
    CaptureInfo info;
    // The frame information is null, because this still did not come from an engine grab and has
    // no frame header of that kind.
    FillCaptureInfo(CaptureInfoSourceNow(), &info, nullptr, true);
    // The pixel scale's ratio for the still's own width.
    const int64_t num = int64_t(g.ratioNum != 0 ? g.ratioNum : g.sensorWidth) * g.engineBinX * g.digitalBin;
    // With a sensor 4000 wide, video 2000 wide, no ratio and factors of 1, a still 4000 wide gives
    // 4000 * 2000 over 2000 * 4000, that is 1:1. A still 2000 wide gives 8,000,000 over 4,000,000,
    // that is 2:1.
    const int64_t den = int64_t(g.ratioNum != 0 ? g.ratioDen : g.videoWidth) * int64_t(picture.width());
    const int64_t scaled = num * g.videoWidth;
    // The products are formed in 64 bits but passed on in 32. A ratio that is too large or not
    // positive becomes 0:0, which QuickSaveCaptured treats as no known scale.
    const bool fits = scaled > 0 && den > 0 && scaled <= INT32_MAX && den <= INT32_MAX;
    if (still.type == 0 && services_.openCaptured) {
      services_.openCaptured(std::move(picture), std::move(block), info, fits ? int32_t(scaled) : 0,
                             fits ? int32_t(den) : 0, g.zoomPicture, g.zoomView);
    } else if (still.type == 1) {
      SaveCapturedAs(picture, info, std::move(block), fits ? int32_t(scaled) : 0, fits ? int32_t(den) : 0);
    } else if (still.type == 2 || still.type == 3) {
      const std::optional<std::string> path =
          QuickSaveCaptured(picture, info, std::move(block), fits ? int32_t(scaled) : 0, fits ? int32_t(den) : 0);
      // The file is opened elsewhere only if the save gave a path.
      if (path && still.type == 3 && services_.openExternal) services_.openExternal(*path);
    }
  }
  // Reached even when the data gave no picture; otherwise SnapStill would refuse each later
  // request.
  stillPending_ = false;
  if (pane) pane->SetActivityFlag(kActivityStillSnap, false);
}

}  // namespace kestrix
