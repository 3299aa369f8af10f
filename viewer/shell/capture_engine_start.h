// The capture engine's start-up record, filled from the branding, the start-up
// settings and the bound libraries, and the sink through which the engine's events
// reach the main frame as private events of the same numbers.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <string>

#include "branding.h"
#include "vgrab.h"

namespace kestrix {

// The event numbers the engine posts with, in the record's order.
inline constexpr uint32_t kEngineMessages[9] = {1128, 1131, 1126, 1127, 1137, 2124, 2125, 2138, 1164};
// The engine's dark- and flat-field progress, to the frame of the handle.
inline constexpr int kDarkFieldProgressMessage = 1127;
inline constexpr int kFlatFieldProgressMessage = 1137;
inline constexpr uint64_t kUserSettingsRoot = 0xFFFFFFFF80000001ull;

// One engine event, posted to the main frame; the event type is the message number.
// `target` names the frame or view it is meant for (0: the main frame itself); the
// main frame hands targeted events on.
class EngineEvent : public QEvent {
 public:
  EngineEvent(uint32_t message, uint64_t wparam, int64_t lparam, uint64_t target = 0)
      : QEvent(QEvent::Type(message)), wparam(wparam), lparam(lparam), target(target) {}
  const uint64_t wparam;
  const int64_t lparam;
  const uint64_t target;
};

// Posts the engine's events to a receiver from whichever thread the engine calls on.
class EngineEventSink final : public VgrabEventSink {
 public:
  explicit EngineEventSink(QObject* receiver) : receiver_(receiver) {}
  void Post(uint32_t message, uint64_t wparam, int64_t lparam) override;
  void PostTo(uint64_t target, uint32_t message, uint64_t wparam, int64_t lparam) override;

 private:
  QObject* receiver_;  // the main frame: no engine posts once it is gone
};

struct CaptureEngineInputs {
  const Branding* branding = nullptr;
  bool rgb_gain_setting = false;  // "Settings" "RGBGain"
  std::string camera_library;     // the paths the program loaded
  std::string sibling_library;
  VgrabEventSink* sink = nullptr;
  bool opencv_demosaic = false;  // "OpencvDemosaic" equals the hidden-mode code
};

// The record handed to vgrab_init; its texts point into `storage`, which must live
// until the call (the engine copies them).
struct CaptureEngineRecord {
  VgrabInitRecord record{};
  std::string company, product, version;
  std::string camera_library, sibling_library;
};
void FillCaptureEngineRecord(const CaptureEngineInputs& in, CaptureEngineRecord* out);

}  // namespace kestrix
