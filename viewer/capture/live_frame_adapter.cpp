/*
 * Translates requests for live-frame operations into calls on one LiveFrameSource, its frame and
 * view, and the capture engine. Most methods forward straight to the source, which keeps the
 * state; nothing is cached here, so each answer reflects the moment of the call. The region and
 * geometry methods first pass through LiveView, which requires an engine, a frame and a view, and
 * they do nothing or return null, zero or false without one. Changes of the region go through
 * WithRegionLink, which joins the shared live geometry, the frame's source record, the engine
 * calls and the view for the length of one write.
 */
#include "capture/live_frame_adapter.h"

#include "capture/live_frame.h"
#include "capture/live_geometry_writers.h"
#include "foundation/message_box_sink.h"
#include "view/live_areas.h"
#include "view/live_geometry.h"
#include "view/scope_view.h"
#include "view/view_mouse.h"
#include "win/clock.h"
#include "vgrab/dialog_registry.h"
#include "xlate_qt.h"

namespace kestrix {

// The result is a copy taken field by field, so it goes stale as soon as a recording, series or
// source starts or stops. Take a new one for each decision rather than keeping it.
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
// Any nonzero mode asks for the quick recording; 0 asks for the ordinary one.
void LiveFrameAdapter::ToggleLiveRecord(int mode) { source_.ToggleLiveRecord(mode != 0); }
void LiveFrameAdapter::ToggleBatchVideoRecord() { source_.ToggleRepeatedRecording(); }
void LiveFrameAdapter::OnTimeLapseAviClosed() { source_.OnTimeLapseAviClosed(); }
void LiveFrameAdapter::OpenCaptureFolder() { source_.OnOpenCaptureFolder(); }
// False takes the preview frame; true would take the still the engine holds.
void LiveFrameAdapter::CaptureImage() { source_.CaptureImage(false); }
void LiveFrameAdapter::SnapStill(int type) { source_.SnapStill(type); }
void LiveFrameAdapter::QuickSave() { source_.QuickSaveCommand(); }

// Null for any source kind but Ostrel, even while another kind is running, so callers must test
// the result before use.
CameraCalls* LiveFrameAdapter::Camera() {
  return source_.Source().kind == uint32_t(kSourceOstrel) ? source_.Camera() : nullptr;
}

QWidget* LiveFrameAdapter::Window() { return source_.Frame(); }

// The engine reports failure as a negative result; zero and positive values both count as success.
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

void LiveFrameAdapter::SetLiveRotation(int32_t angle, bool force) { source_.SetRotation(angle, force); }

void LiveFrameAdapter::SetLiveBinning(int32_t value, bool apply) { source_.SetBinning(value, apply); }

// The relaxed load gives just the flag's own value and orders no other memory, so do not infer
// from it that other capability fields are up to date.
bool LiveFrameAdapter::HasShutterMode() const { return source_.Caps().hasOption58.load(std::memory_order_relaxed); }

void LiveFrameAdapter::OpenEngineDialog(int which) {
  if (which != 0 && which != 1) return;
  if (source_.Source().kind == uint32_t(kSourceOstrel)) {
    // An Ostrel camera's settings live in the camera pane, not in a device sheet.
    constexpr int kShowPaneMessage = 1927;
    constexpr uint64_t kCameraPaneId = 407;
    // Posted rather than sent, so the pane is shown after the command that led here has returned.
    if (source_.Services().postMain) source_.Services().postMain(kShowPaneMessage, kCameraPaneId);
    return;
  }
  const HVgrab engine = source_.Engine();
  if (engine == nullptr) return;
  vgrab_dialog(engine, which, source_.Frame());
  // The sheet may have changed what the pane's dialogs show: they re-read it when the
  // sheet's activity bit goes.
  constexpr uint32_t kPropertySheetOpen = 32, kFormatSheetOpen = 256;
  // The pane is looked up after the dialog call, so no pane pointer is held across it. Sheet 0
  // then clears bit 32 and sheet 1 clears bit 256.
  CameraPaneOps* pane = source_.Services().pane ? source_.Services().pane() : nullptr;
  if (pane) pane->SetActivityFlag(which == 0 ? kPropertySheetOpen : kFormatSheetOpen, false);
}

void LiveFrameAdapter::RestartTriggerCountdown() { source_.RestartTriggerCountdown(); }

void LiveFrameAdapter::UpdateStatusText() { source_.UpdateStatusText(); }

// The steps are copied in row order whatever the mode: with three rows and mode 0 (off) the caller
// still gets three steps, so it has to look at kind before using them.
LiveFrameOps::TriggerSequence LiveFrameAdapter::GetTriggerSequence() const {
  const SequencerSetup& s = source_.Sequencer();
  TriggerSequence sequence;
  sequence.kind = s.mode;
  for (const SequencerStep& row : s.current.rows) sequence.steps.push_back({row.exposure, row.gain, row.delay});
  return sequence;
}

void LiveFrameAdapter::RestartSequenceNumbering() {
  if (source_.Services().restartSequenceNumbering) source_.Services().restartSequenceNumbering();
}

// Without a prompt installed the answer is false, the same as a cancelled prompt, and the record
// name is left untouched.
bool LiveFrameAdapter::AskRecordName(RecordName& answer) {
  return source_.Services().askRecordName && source_.Services().askRecordName(answer);
}

// ---- Region of interest and geometry ----

namespace {

// The view's share of a region change; the other steps of a geometry change
// (binning, rotation) are not reached by the region writers.
class RegionGeometryView final : public LiveGeometryView {
 public:
  // Holds a reference only. WithRegionLink builds it after LiveView has found a view, which is why
  // the overrides use View() without a null test.
  explicit RegionGeometryView(CScopeFrame& frame) : frame_(frame) {}
  void ResetLiveViewState() override { frame_.View()->ResetLiveViewState(); }
  // The qualification is needed: inside the class the plain name finds this override, which takes
  // no view.
  void LoadLiveAreas() override { kestrix::LoadLiveAreas(*frame_.View()); }
  void UpdateLiveLayout() override { frame_.View()->UpdateLiveLayout(); }
  void UpdateLiveScale() override {}
  void CopyZoomToDrawContext() override {}
  void SetLayerResolutionFor(int32_t, int32_t) override {}
  void ReleaseDrawingDevice() override {}
  void TakeFocus() override {}
  void ShowError(const std::string& key) override {
    ShowMessageBox(&frame_, xlate_qstring(key.c_str()), MessageIcon::Error);
  }
  void RereadVarnixCamera() override {}

 private:
  CScopeFrame& frame_;
};

// The common gate of the region and geometry methods. The engine is tested too, so a frame that
// still has its view but no running engine counts as not live.
CScopeView* LiveView(LiveFrameSource& source) {
  return source.Engine() != nullptr && source.Frame() != nullptr ? source.Frame()->View() : nullptr;
}

template <class Write>
void WithRegionLink(LiveFrameSource& source, Write write) {
  // Without a live view the write is not called at all. Otherwise it runs at once, and it must not
  // keep the link, since the engine calls and the view adapter are locals that end with this
  // function.
  if (LiveView(source) == nullptr) return;
  VgrabLiveEngineCalls calls(source.Engine());
  RegionGeometryView view(*source.Frame());
  write(LiveGeometryLink{TheLiveGeometry(), source.Frame()->liveSource, calls, view});
}

}  // namespace

LiveGeometry* LiveFrameAdapter::Geometry() { return LiveView(source_) ? &TheLiveGeometry() : nullptr; }

// With no selection in the view the rectangle keeps its default value, and the switch is still
// passed on.
void LiveFrameAdapter::SetLiveRoi(bool on) {
  LiveRectF selection;
  if (const CScopeView* view = LiveView(source_); view != nullptr && (view->Flags() & CScopeView::kSelectionFlag)) {
    const AreaRect& a = view->Mouse().Selection();
    selection = {a.left, a.top, a.right, a.bottom};
  }
  WithRegionLink(source_, [&](const LiveGeometryLink& link) { kestrix::SetLiveRoi(link, on, selection); });
}

// The edges are written only when the result is true. A selection from 10,20 to 110,80 gives 10,
// 20, 110, 80.
bool LiveFrameAdapter::LiveSelection(float (&edges)[4]) {
  const CScopeView* view = LiveView(source_);
  if (view == nullptr || (view->Flags() & CScopeView::kSelectionFlag) == 0) return false;
  const AreaRect& a = view->Mouse().Selection();
  edges[0] = a.left, edges[1] = a.top, edges[2] = a.right, edges[3] = a.bottom;
  return true;
}

// Takes the edge order LiveSelection writes, so an array read there can be handed back as it is.
void LiveFrameAdapter::SetLiveSelection(const float (&edges)[4]) {
  if (CScopeView* view = LiveView(source_)) view->Mouse().SetSelection(AreaRect{edges[0], edges[1], edges[2], edges[3]});
}

// Zero means no live view, so check it before dividing by the size.
int32_t LiveFrameAdapter::LiveWidth() { return LiveView(source_) ? GetLiveWidth(TheLiveGeometry()) : 0; }
int32_t LiveFrameAdapter::LiveHeight() { return LiveView(source_) ? GetLiveHeight(TheLiveGeometry()) : 0; }

// Takes edges, not a size: 100, 50, 740, 530 describes a region 640 wide and 480 high.
void LiveFrameAdapter::ApplyRoi(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  WithRegionLink(source_, [&](const LiveGeometryLink& link) { ApplyLiveRoi(link, RECT{left, top, right, bottom}); });
}

void LiveFrameAdapter::ResetLiveOverlays() {
  if (CScopeView* view = LiveView(source_)) view->ResetLiveViewState();
}

void LiveFrameAdapter::ReadAuxRects() {
  if (CScopeView* view = LiveView(source_)) LoadLiveAreas(*view);
}

void LiveFrameAdapter::UpdateLiveGeometry() {
  if (CScopeView* view = LiveView(source_)) view->UpdateLiveLayout();
}

// Goes to the source because the view adapter used for region writes has an empty UpdateLiveScale;
// a region change does not refresh the scale through it.
void LiveFrameAdapter::UpdateLiveScale() {
  if (LiveView(source_) != nullptr) source_.UpdateLiveScale();
}

void LiveFrameAdapter::MarkLiveAfStatus() {
  if (CScopeView* view = LiveView(source_)) kestrix::MarkLiveAfStatus(*view, win::TickCount());
}

}  // namespace kestrix
