#include "capture/live_frame_adapter.h"

#include "capture/live_frame.h"

namespace kestrix {

LiveSnapshot LiveFrameAdapter::Snapshot() const {
  const HVgrab engine = source_.Engine();
  const CaptureSourceRecord& record = source_.Source();
  LiveSnapshot s;
  s.frame_type = int(source_.Frame()->Kind());
  s.source_kind = int(record.kind);
  s.sub_kind = int(record.subKind);
  s.device_level = source_.Frame()->liveSource.engineLevel;
  s.varnix_flags = source_.Frame()->liveSource.varnixFlags;
  s.has_engine = engine != nullptr;
  s.busy = false;
  s.time_lapse = source_.Series().Running();
  s.batch_recording = source_.RecordingState().BatchOn();
  s.time_lapse_writer_open = source_.TimeLapseAviOpen();
  s.can_capture = source_.CanCapture();
  s.can_record = source_.CanRecord();
  s.has_autofocus = (source_.FamilyWordValue() & kFamilyAutofocusBit) != 0;
  s.engine_capturing = vgrab_fcapturing(engine) != 0;
  s.engine_previewing = vgrab_fpreviewing(engine) != 0;
  s.engine_has_source = vgrab_fsource(engine) != 0;
  s.engine_broadcasting = vgrab_fbroadcasting(engine) != 0;
  s.engine_can_grab = vgrab_can_grab(engine, kVgrabRgb24) != 0;
  return s;
}

void LiveFrameAdapter::ToggleTimeLapse() { source_.ToggleBatchRecord(); }
void LiveFrameAdapter::ToggleLiveRecord(int mode) { source_.ToggleLiveRecord(mode != 0); }
void LiveFrameAdapter::ToggleBatchVideoRecord() { source_.ToggleRepeatedRecording(); }
void LiveFrameAdapter::OnTimeLapseAviClosed() { source_.OnTimeLapseAviClosed(); }
void LiveFrameAdapter::OpenCaptureFolder() { source_.OnOpenCaptureFolder(); }
void LiveFrameAdapter::CaptureImage() { source_.CaptureImage(false); }
void LiveFrameAdapter::SnapStill(int type) { source_.SnapStill(type); }
void LiveFrameAdapter::QuickSave() { source_.QuickSaveCommand(); }

CameraCalls* LiveFrameAdapter::Camera() {
  return source_.Source().kind == uint32_t(kSourceOstrel) ? source_.Camera() : nullptr;
}

QWidget* LiveFrameAdapter::Window() { return source_.Frame(); }

bool LiveFrameAdapter::StartBroadcast() { return vgrab_start_broadcast(source_.Engine()) >= 0; }

void LiveFrameAdapter::StopBroadcast() { vgrab_stop_broadcast(source_.Engine()); }

void LiveFrameAdapter::Repaint() { source_.Frame()->RepaintRulersAndView(); }

bool LiveFrameAdapter::PutVideoInterpolation(int interpolation) {
  return vgrab_put_interp(source_.Engine(), interpolation) >= 0;
}

void LiveFrameAdapter::ShowTemperature() { source_.ShowTemperature(); }

void LiveFrameAdapter::StartExposureCountdown(uint32_t length, uint32_t mode) {
  source_.StartExposureCountdown(length, mode);
}

void LiveFrameAdapter::RestartTriggerCountdown() { source_.RestartTriggerCountdown(); }

void LiveFrameAdapter::UpdateStatusText() { source_.UpdateStatusText(); }

void LiveFrameAdapter::RestartSequenceNumbering() {
  if (source_.Services().restartSequenceNumbering) source_.Services().restartSequenceNumbering();
}

bool LiveFrameAdapter::AskRecordName(RecordName& answer) {
  return source_.Services().askRecordName && source_.Services().askRecordName(answer);
}

}  // namespace kestrix
