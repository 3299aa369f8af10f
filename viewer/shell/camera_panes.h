// How a started live camera reaches the panes that show its state, and what the main
// frame needs to know of the current live frame (which belongs to the capture part of
// the program).
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class QWidget;

namespace kestrix {

// The live source kinds the panes tell apart.
inline constexpr int kOstrelCameraSource = 1;
inline constexpr int kSiblingCameraSource = 2;  // a camera of the sibling library
// The sibling library's event after which the live picture is drawn again.
inline constexpr int kSiblingRedrawEvent = 28;

// A live camera as the live frame hands it on once its source has started.
struct LiveCameraInfo {
  void* engine = nullptr;  // the capture engine's handle of the source
  void* camera = nullptr;  // the camera object
  int kind = 0;            // source kind
  uint32_t flags = 0;
  QString model;  // the model's description
};

// Implemented by the pane widgets that show a live camera (the camera pane, and the
// histogram pane in the astronomy edition).
class CameraPaneClient {
 public:
  virtual ~CameraPaneClient() = default;
  virtual void AttachCamera(const LiveCameraInfo& camera) = 0;
  // A camera event, routed to whatever shows the parameter.
  virtual void OnCameraEvent(int code, int64_t value) = 0;
};

// The viewer's trigger situation, one for the process. The camera pane writes it
// on the user-interface thread; the live frame reads it there and on the capture
// engine's thread, so every field is a relaxed atomic of its own.
struct TriggerState {
  std::atomic<uint8_t> mode{0};  // 0 video, 1 software trigger, 2 external trigger
  std::atomic<int32_t> run{0};   // 0 idle, 1 single, 2 loop, 3 triggered recording, 4 multiple
  std::atomic<bool> mixOn{false};  // software trigger also enabled in external mode
  std::atomic<bool> mixSupported{false};
  std::atomic<bool> sequencerSupported{false};
  std::atomic<uint32_t> lastTriggerTick{0};  // milliseconds

  uint8_t Mode() const { return mode.load(std::memory_order_relaxed); }
  int32_t Run() const { return run.load(std::memory_order_relaxed); }
  bool MixOn() const { return mixOn.load(std::memory_order_relaxed); }
};

// The program's one trigger situation.
inline TriggerState& TheTriggerState() {
  static TriggerState state;
  return state;
}

// The current live frame as the main frame sees it: none (null frame), or its frame
// window, its source kind and how to redraw its view.
struct LiveFrameView {
  QWidget* frame = nullptr;
  int source_kind = 0;
  std::function<void()> redraw;
};
using LiveFrameQuery = std::function<LiveFrameView()>;

}  // namespace kestrix
