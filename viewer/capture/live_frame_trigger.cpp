// The live frame's trigger options sheet: its pages edit the frame's own trigger
// source, sequencer and UART bytes in place.
#include <QCoreApplication>

#include "capture/live_frame.h"
#include "capture/live_frame_adapter.h"
#include "shell/main_frame.h"
#include "view/scope_frame.h"
#include "win/hresult.h"

namespace kestrix {

TriggerSheetContext LiveFrameSource::TriggerSheetContextNow() {
  constexpr auto relaxed = std::memory_order_relaxed;
  TriggerSheetContext c;
  c.camera = camera_.get();
  const ModelInfo* model = Model();
  c.ioLines = model != nullptr ? model->ioctrol : 0;
  c.mixedTrigger = caps_.triggerMix.load(relaxed);
  c.io47 = caps_.hasIo47.load(relaxed);
  c.uart = caps_.hasUart.load(relaxed);
  CameraPaneOps* pane = Pane();
  c.captureFormat = pane != nullptr ? pane->GetCaptureFormat() : 0;
  c.sequencer = &sequencer_;
  c.uartEnable = &uart_.enable;
  c.uartBaudrate = &uart_.baudrate;
  c.uartLinemode = &uart_.linemode;
  c.profile = services_.profile;
  c.capture = services_.captureProfile ? services_.captureProfile() : nullptr;
  c.systemError = services_.systemError;
  // The camera is looked up at each call: the sheet outlives no frame, but the frame
  // may have stopped its camera meanwhile.
  if (const auto write = services_.writeUart) {
    c.writeUart = [this, write](const uint8_t* data, uint32_t length) {
      return camera_ ? write(camera_->Handle(), data, length) : int32_t(E_UNEXPECTED);
    };
  }
  if (const auto read = services_.readUart) {
    c.readUart = [this, read](uint8_t* buffer, uint32_t length) {
      return camera_ ? read(camera_->Handle(), buffer, length) : int32_t(E_UNEXPECTED);
    };
  }
  // The program's one mix switch, which the trigger dialog and the frame read.
  c.triggerMixActive = &TheTriggerState().mixOn;
  // The pane is asked anew each time: it may change while the sheet is open.
  auto paneNow = [this] { return Pane(); };
  QPointer<CScopeFrame> frame = frame_;
  c.triggerMixChanged = [paneNow, frame] {
    if (CameraPaneOps* p = paneNow()) p->RefreshTriggerMix();
    if (frame == nullptr) return;
    // The view re-reads both flips, as after a flip dialog.
    QCoreApplication::postEvent(frame, new FrameMessage(kFlipChangedMessage, 1));
    QCoreApplication::postEvent(frame, new FrameMessage(kFlipChangedMessage, 2));
  };
  c.liveHeight = adapter_ ? adapter_->LiveHeight() : 0;
  c.sequenceServices.askExposureTime = [paneNow](uint32_t min, uint32_t max, uint32_t current) {
    CameraPaneOps* p = paneNow();
    return p != nullptr ? p->AskExposureTime(min, max, current) : std::nullopt;
  };
  c.sequenceServices.askGain = [paneNow](uint16_t min, uint16_t max, uint16_t current) {
    CameraPaneOps* p = paneNow();
    return p != nullptr ? p->AskGain(min, max, current) : std::nullopt;
  };
  c.sequenceServices.updateSequenceCount = [paneNow](uint32_t steps) {
    if (CameraPaneOps* p = paneNow()) p->UpdateSequenceCount(steps);
  };
  return c;
}

void LiveFrameSource::OpenTriggerSheet() {
  CTriggerSheet sheet(TriggerSheetContextNow(), frame_);
  // The frame hook reads where triggered frames go from what was last published: a run
  // started at once after the sheet must not wait for the next status tick to take it.
  if (sheet.exec() == QDialog::Accepted) PublishHookContext();
}

void LiveFrameAdapter::OpenTriggerSheet() { source_.OpenTriggerSheet(); }

}  // namespace kestrix
