// The live frame's time-lapse: the start and stop of a series, its slot timer and the
// engine's per-frame hook, the grabs the hooks make from the published values, and
// the queueing of pictures to the program's save workers and AVI writer.
#include <QCoreApplication>
#include <QThread>

#include <cstring>

#include "capture/live_frame.h"
#include "capture/live_frame_hook.h"
#include "foundation/message_box_sink.h"
#include "foundation/profile_store.h"
#include "imaging/image_info.h"
#include "shell/auto_save_path.h"
#include "shell/main_frame.h"
#include "view/live_geometry.h"
#include "view/measurement_block.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Activity bit 8 of the camera pane: a time-lapse runs.
constexpr uint32_t kActivityTimeLapse = 8;

// The series' AVI through the engine's writer.
class VgrabAviSink final : public AviSink {
 public:
  explicit VgrabAviSink(HVgrabAvi avi) : avi_(avi) {}
  ~VgrabAviSink() override { Close(); }
  void Write(const Dib& frame) override {
    // The writer is handed the pixels alone, found at a fixed offset of one BITMAPINFOHEADER from
    // the start of the Dib, so a frame queued here must have no colour table between header and
    // pixels.
    if (avi_ != nullptr) vgrab_avi_write(avi_, frame.data() + sizeof(BITMAPINFOHEADER));
  }
  void Close() override {
    vgrab_avi_close(avi_);
    // Dropping the handle makes a later Write do nothing and keeps the same handle from being
    // closed again by the destructor.
    avi_ = nullptr;
  }

 private:
  HVgrabAvi avi_;
};

// False as well when no application object exists, for example during shutdown.
bool OnUiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

// Builds the TimeLapse from callbacks into this object, so it must run before the toggle, start
// and frame-hook methods, which use timeLapse_ without a null test. The callbacks capture this and
// must not outlive it.
void LiveFrameSource::SetUpTimeLapse() {
  TimeLapseOps ops;
  ops.can_grab = [this](int format) {
    const HVgrab engine = source_.engine;
    return engine != nullptr && vgrab_can_grab(engine, format) != 0;
  };
  ops.grab = [this](int format, CaptureInfo* info, bool crop) { return GrabPublished(format, info, crop); };
  // Without save workers the answer is no, as for a queue that cannot take another picture.
  ops.can_queue = [this](bool toSaveQueue) {
    SaveWorkers* workers = Workers();
    return workers != nullptr && workers->CanQueueSave(toSaveQueue);
  };
  ops.queue_save = [this](GrabResult picture, const CaptureInfo& info, int format, uint32_t counter) {
    QueueCaptureSave(std::move(picture), info, format, counter);
  };
  ops.queue_avi = [this](Dib frame) {
    if (SaveWorkers* workers = Workers()) workers->QueueAviFrame(std::move(frame));
  };
  ops.control_framerate = [this](bool on) {
    if (source_.engine != nullptr) vgrab_control_framerate(source_.engine, on ? 1 : 0);
  };
  ops.start_slot_timer = [this](uint32_t periodMs) { StartTimer(kTimeLapseTimer, periodMs); };
  ops.kill_slot_timer = [this] { timers_.Kill(kTimeLapseTimer); };
  ops.set_running_bit = [this](bool on) {
    if (CameraPaneOps* pane = Pane()) pane->SetActivityFlag(kActivityTimeLapse, on);
  };
  // The series ends itself through the toggle so that an AVI also gets its end marker. This must
  // be called while Running() is still true; otherwise the toggle would take its start branch.
  ops.end_series = [this] { ToggleBatchRecord(); };
  ops.post_1326 = [this](int wparam) {
    // postEvent may be called from any thread and takes ownership of the message, which is handled
    // later in the frame's own thread.
    QCoreApplication::postEvent(frame_, new FrameMessage(kTimeLapseEndMessage, uint64_t(wparam)));
  };
  ops.on_ui_thread = OnUiThread;
  ops.still_pending = [this] { return stillPending_.load(); };
  timeLapse_ = std::make_unique<TimeLapse>(std::move(ops));
}

// Gathers what the hooks need from the pane, profile and view into a new context, then swaps it in
// whole. A published context is never altered, so a hook works from one consistent set of values;
// later changes to the settings reach it at the next call.
void LiveFrameSource::PublishHookContext() {
  auto c = std::make_shared<HookContext>();
  c->info = CaptureInfoSourceNow();
  c->ostrel = record_.kind == uint32_t(kSourceOstrel);
  c->astronomy = services_.astronomy;
  CameraPaneOps* pane = Pane();
  c->captureFormat = pane ? pane->GetCaptureFormat() : kCaptureRgb24;
  if (services_.profile) {
    c->seqMode = services_.profile->GetProfileInt("Auto", "seqmode", 0);
    c->sequenceNames = services_.profile->GetProfileInt("Sequence", "SeqEnable", 0) != 0;
    c->captureDpi = services_.profile->GetProfileInt("Settings", "CaptureDPI", 0);
  }
  if (const CScopeView* view = frame_->View(); view != nullptr && (view->Flags() & CScopeView::kSelectionFlag)) {
    const AreaRect& a = view->Mouse().Selection();
    c->selection = PictureRectF{a.left, a.top, a.right, a.bottom};
  }
  const auto [num, den] = CaptureRatio(false);
  // A ratio with a zero or negative part leaves the scale at its default. The calibration block
  // below is built from this scale, so the scale has to be settled first.
  if (num > 0 && den > 0 && services_.pixelScale) c->pixelScale = services_.pixelScale(num, den);
  // The layer container is made here, on the user-interface thread, for every job.
  if (!services_.astronomy) c->calibrationBlock = MakeCalibrationBlock(c->pixelScale, TheViewServices().capture.calibrationBlock);
  // The folder is set for picture series alone. seriesStarting_ covers the moment in
  // StartTimeLapse when the context is published but Running() is not yet true; without it the
  // first pictures would have no series folder.
  if ((seriesStarting_ || timeLapse_->Running()) && !timeLapseSettings_.avi && !services_.astronomy) c->folder = timeLapseSettings_.path;
  // The lock covers just the pointer swap, so a hook never waits for the profile reads above.
  const std::lock_guard lock(hookContextMutex_);
  hookContext_ = std::move(c);
}

std::shared_ptr<const LiveFrameSource::HookContext> LiveFrameSource::PublishedHookContext() const {
  // The pointer is copied under the lock, and the copy keeps its context alive even if a newer one
  // is published while the caller still works with it.
  const std::lock_guard lock(hookContextMutex_);
  return hookContext_;
}

// Grabs from the published context and geometry instead of asking the view or pane. The result is
// empty when either has not been published or there is no engine.
GrabResult LiveFrameSource::GrabPublished(int format, CaptureInfo* info, bool crop) {
  const std::shared_ptr<const HookContext> c = PublishedHookContext();
  const std::shared_ptr<const LiveGeometry> g = PublishedLiveGeometry();
  const HVgrab engine = source_.engine;
  if (!c || !g || engine == nullptr) return {};
  GrabRequest r;
  r.format = format;
  r.crop = crop;
  r.liveWidth = GetLiveWidth(*g);
  r.liveHeight = GetLiveHeight(*g);
  r.stillWidth = g->stillWidth;
  r.stillHeight = g->stillHeight;
  r.rotation = g->rotation;
  r.captureDpi = c->captureDpi;
  r.selection = c->selection;
  GrabResult result = kestrix::GrabImage(r, [engine](void* buffer, FrameInfo* fi, uint64_t length, int32_t fmt,
                                                      int32_t isStill, const RECT& rect) {
    return vgrab_grab(engine, buffer, fi, length, fmt, isStill, rect.left, rect.top, rect.right, rect.bottom);
  });
  // After a failed grab the caller's info is left untouched.
  if (result && info != nullptr) {
    // The shared context is read-only, so a copy takes the digital binning, which comes from the
    // same geometry as the picture's sizes.
    CaptureInfoSource source = c->info;
    source.digitalBin = g->digitalBin;
    FillCaptureInfo(source, info, &result.frameInfo, false);
  }
  return result;
}

// Turns a grabbed picture into a save job with its file name. The picture is dropped if the
// workers, the namer or the context is missing.
void LiveFrameSource::QueueCaptureSave(GrabResult picture, const CaptureInfo& info, int format, uint32_t counter) {
  SaveWorkers* workers = Workers();
  AutoSaveNamer* namer = services_.autoSaveNamer ? services_.autoSaveNamer() : nullptr;
  const std::shared_ptr<const HookContext> c = PublishedHookContext();
  if (workers == nullptr || namer == nullptr || !c) return;
  SaveJob job;
  job.picture = std::move(picture);
  job.info = info;
  job.format = format;
  // In astronomy mode nothing more is filled in, so the job keeps an all-zero image info and gets
  // no calibration block.
  std::memset(&job.imageInfo, 0, sizeof job.imageInfo);
  if (!c->astronomy) {
    job.imageInfo.resolution = c->pixelScale;
    job.measurements = c->calibrationBlock;
  }
  AutoSaveRequest request;
  request.folder = c->folder;
  // Read after the block has been copied into the job, so that the request carries its real size.
  request.measurement_size = uint32_t(job.measurements.size());
  request.raw = format == kCaptureRaw;
  request.deep_colour = format == kCaptureRgb48;
  request.number = counter;
  const AutoSavePath path = namer->BuildAutoSavePath(request);
  // Set before the test of path.ok because the failure report needs it too.
  job.path = path.path;
  if (!path.ok) {
    // No name could be had: reported as the failed save it is.
    workers->ReportFailure(job.path);
    return;
  }
  workers->QueueSave(std::move(job));
}

bool LiveFrameSource::TimeLapseAviOpen() const {
  const SaveWorkers* workers = Workers();
  return workers != nullptr && workers->AviOpen();
}

void LiveFrameSource::ToggleBatchRecord() {
  if (timeLapse_->Running()) {
    if (timeLapse_->Avi()) {
      // The empty optional marks the end of the video and goes through the same queue as the
      // frames. It is queued before the stop, while Avi() still describes the running series.
      if (SaveWorkers* workers = Workers()) workers->QueueAviFrame(std::nullopt);
    }
    StopTimeLapse();
    return;
  }
  // Stopping just queues the end of an AVI, so the file can still be open after Running() turns
  // false; a new series is refused until it is closed.
  if (stillPending_ || TimeLapseAviOpen() || source_.engine == nullptr || Workers() == nullptr) return;
  // Works on a copy, so a cancelled wizard leaves the stored settings as they were.
  TimeLapseSettings settings = timeLapseSettings_;
  if (services_.astronomy) {
    const std::optional<AstroCaptureSettings> astro =
        services_.astroCaptureDefaults ? services_.astroCaptureDefaults() : std::nullopt;
    if (!astro) return;
    settings.avi = false;
    settings.capture_all = astro->every_frame;
    settings.limit = astro->limit_on;
    settings.times = astro->count;
    settings.slot = astro->interval;
    settings.seq_enable = false;
    settings.path.clear();
  } else {
    CameraPaneOps* pane = Pane();
    const int format = pane ? pane->GetCaptureFormat() : kCaptureRgb24;
    if (!services_.runTimeLapseWizard || !services_.runTimeLapseWizard(format, settings)) return;
  }
  StartTimeLapse(settings);
}

// Tests the start conditions again, since they may have changed while the wizard was open. False
// means that nothing was started and the stored settings are unchanged.
bool LiveFrameSource::StartTimeLapse(const TimeLapseSettings& settings) {
  SaveWorkers* workers = Workers();
  if (timeLapse_->Running() || stillPending_ || TimeLapseAviOpen() || source_.engine == nullptr ||
      workers == nullptr) {
    return false;
  }
  if (settings.avi) {
    const std::shared_ptr<const LiveGeometry> g = PublishedLiveGeometry();
    // The quality counts for MJPG alone: with mjpg on and quality 80 the writer gets 80, with mjpg
    // off it gets -1.
    HVgrabAvi avi = vgrab_avi_open(settings.path.c_str(), g ? GetLiveWidth(*g) : 0, g ? GetLiveHeight(*g) : 0,
                                   settings.mjpg ? settings.quality : -1, double(settings.frame_rate));
    if (avi == nullptr) {
      // A series that cannot write its video is not started.
      QString text = xlate_qstring("ids_savefilefail2");
      text.replace(QStringLiteral("%s"), QString::fromStdString(settings.path));
      ShowMessageBox(frame_, text, MessageIcon::Warning);
      return false;
    }
    // From here the sink owns the AVI handle and the workers own the sink.
    workers->OpenAvi(std::make_unique<VgrabAviSink>(avi));
  }
  // Stored before PublishHookContext, which takes the series folder from these settings.
  timeLapseSettings_ = settings;
  TimeLapseStart start;
  start.every_frame = settings.capture_all;
  // With limit on and times 10 the count is 10; with limit off, times is ignored.
  start.count = settings.limit ? settings.times : kTimeLapseNoLimit;
  start.slot_seconds = settings.slot;
  start.avi = settings.avi;
  CameraPaneOps* pane = Pane();
  start.format = pane ? pane->GetCaptureFormat() : kCaptureRgb24;
  start.counter_names = settings.seq_enable;
  start.counter_start = uint32_t(settings.seq_start);
  seriesStarting_ = true;
  PublishHookContext();
  seriesStarting_ = false;
  // Started last, so that the first grab already finds the new context.
  timeLapse_->Start(start);
  return true;
}

void LiveFrameSource::StopTimeLapse() {
  if (timeLapse_) timeLapse_->Stop();
}

void LiveFrameSource::OnTimeLapseAviClosed() {
  // A series that saves single pictures is not affected by the closing of a video.
  if (timeLapse_->Avi()) StopTimeLapse();
}

// Called for each live frame; does nothing until a context has been published. The trigger state
// is read fresh for every frame, while the format and sequence settings come from the context.
void LiveFrameSource::OnLiveFrame() {
  const std::shared_ptr<const HookContext> c = PublishedHookContext();
  if (!c) return;
  const TriggerState& trigger = TheTriggerState();
  TriggeredFrame frame;
  frame.ostrel = c->ostrel;
  frame.trigger_state = uint8_t(trigger.Run());
  frame.trigger_mode = trigger.Mode();
  frame.trigger_mix_active = trigger.MixOn();
  frame.seq_mode = c->seqMode;
  frame.format = c->captureFormat;
  frame.sequence_names = c->sequenceNames;
  timeLapse_->OnLiveFrame(frame, services_.nextSequenceNumber);
}

}  // namespace kestrix
