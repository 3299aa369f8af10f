// When the commands on the one live camera window are offered, what their menu items
// read, and which overlays a source allows: decided from a snapshot of the live frame
// and its capture engine (both owned elsewhere; the main frame asks for them).
#pragma once
#include <cstdint>
#include <optional>

namespace kestrix {

enum SourceKind : int {
  kSourceOstrel = 1,
  kSourceVarnix = 2,
  kSourceCaptureDevice = 3,
  kSourceVideoFile = 4,
  kSourceBroadcast = 5,
  kSourceNetwork = 6,
};

inline constexpr int kLiveFrameType = 1;

// What the commands read of the live frame and its engine.
struct LiveSnapshot {
  int frame_type = kLiveFrameType;
  int source_kind = kSourceOstrel;
  int sub_kind = 0;             // of a capture device
  uint8_t device_level = 0;     // of a capture device, 0 when the engine reports none
  uint32_t varnix_flags = 0;
  bool has_engine = true;
  bool busy = false;
  bool time_lapse = false;
  bool batch_recording = false;
  bool time_lapse_writer_open = false;  // the previous time-lapse video is still written
  bool can_capture = true;
  bool can_record = true;
  bool has_autofocus = false;
  // Engine state.
  bool engine_capturing = false;
  bool engine_previewing = true;
  bool engine_has_source = true;
  bool engine_broadcasting = false;
  bool engine_can_grab = true;  // in the camera pane's capture format

  bool still_snap() const { return source_kind == kSourceVarnix && (varnix_flags & 8) != 0; }
};

// The state of a command: enabled, checked (toolbar buttons), and the text key of
// its menu item (null: the item keeps its text).
struct LiveCommandState {
  bool enabled = false;
  bool checked = false;
  const char* text_key = nullptr;
};

enum class LiveCommand { kCapture, kTimeLapse, kRecord, kBatchRecord, kBroadcast };

// `live` null: no live frame.
LiveCommandState LiveCommandUpdate(LiveCommand command, const LiveSnapshot* live, bool astronomy);

// Whether overlay `selector` (0, 1, 2, 3 or 6) may be switched for this source.
bool OverlayAllowed(const LiveSnapshot& live, int selector);

// The watermark dialog's transparency from the stored number: its low byte, at most 99.
int WatermarkTransparency(int stored);

}  // namespace kestrix
