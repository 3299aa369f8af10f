// The live frame's recordings: the engine records, the frame starts and stops it, keeps
// the camera pane's recording bit and runs the batch record's pauses on timer 66.
#include "capture/live_frame.h"
#include "foundation/profile_store.h"
#include "win/clock.h"

namespace kestrix {

// Hands the recorder its whole access to the frame as callbacks. They capture this and read the
// members when called, so a later change of source_.engine is seen without running this again, and
// they must not be called once the frame is gone.
void LiveFrameSource::SetUpRecording() {
  RecordingOps o;
  o.has_engine = [this] { return source_.engine != nullptr; };
  o.video_frame = [this] { return frame_->Kind() == kVideoKind; };
  o.source_kind = [this] { return int(record_.kind); };
  o.still_pending = [this] { return stillPending_.load(); };
  o.time_lapse_running = [this] { return timeLapse_->Running(); };
  // From here on the engine pointer is passed as it is; has_engine is the separate test for a null
  // one.
  o.previewing = [this] { return vgrab_fpreviewing(source_.engine) != 0; };
  o.has_source = [this] { return vgrab_fsource(source_.engine) != 0; };
  o.capturing = [this] { return vgrab_fcapturing(source_.engine) != 0; };
  o.broadcasting = [this] { return vgrab_fbroadcasting(source_.engine) != 0; };
  o.stop_capture = [this] { return vgrab_stop_capture(source_.engine); };
  o.capture_astro = [this](const std::string& path, int32_t timeLimit, int32_t frameLimit) {
    return vgrab_capture_astro(source_.engine, path.c_str(), timeLimit, frameLimit);
  };
  o.capture_micro = [this](int32_t noWizard, int32_t* rename) {
    return vgrab_capture_micro(source_.engine, noWizard, rename);
  };
  o.record_path = [this](bool allowRename) -> std::optional<RecordFilePath> {
    // A service that is not installed gives no path here, and reads as false in the two flag
    // queries below.
    return services_.recordPath ? services_.recordPath(allowRename) : std::nullopt;
  };
  o.quick_record = [this] { return services_.quickRecord && services_.quickRecord(); };
  o.rename_flag = [this] { return services_.recordRename && services_.recordRename(); };
  o.set_rename_flag = [this](bool on) {
    if (services_.setRecordRename) services_.setRecordRename(on);
  };
  o.batch_values = [this] {
    return services_.profile ? ReadBatchRecordValues(*services_.profile) : BatchRecordValues{};
  };
  o.set_recording_bit = [this](bool on) {
    // The pane is looked up at each call, and without one the bit is dropped silently.
    if (CameraPaneOps* pane = Pane()) pane->SetActivityFlag(1, on);
  };
  o.reset_disk_cache = [this] { diskCache_.Reset(); };
  // Start and kill have to name the same timer, or a pause would go on ticking after its end.
  o.start_pause_timer = [this](uint32_t periodMs) { StartTimer(kBatchRecordTimer, periodMs); };
  o.kill_pause_timer = [this] { timers_.Kill(kBatchRecordTimer); };
  o.tick_ms = [] { return win::TickCount(); };
  // This comes last because o is moved away; a callback set after it would not reach the recorder.
  recording_ = std::make_unique<Recording>(std::move(o), services_.astronomy);
}

}  // namespace kestrix
