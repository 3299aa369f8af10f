#pragma once
// The decisions behind the live frame's timers and stream controls: keeping
// the desktop awake, the temperature read-out, freezing and resuming, the
// play/pause images, the video slider's seek and the SER frame steps. The
// frame runs them on the user-interface thread and carries out the answers.

#include <QString>
#include <cstdint>
#include <optional>

namespace kestrix {

// What the keep-awake tick asks of the desktop: no sleep while the engine
// previews or records, and no screen saver as well unless "Settings"
// "ScreenSaver" is 0.
struct KeepAwakeRequest {
  bool sleep = false;
  bool screenSaver = false;
  friend bool operator==(const KeepAwakeRequest&, const KeepAwakeRequest&) = default;
};
KeepAwakeRequest KeepAwakeFor(bool previewing, bool capturing, int screenSaverSetting);

// A temperature in tenths of a degree Celsius as the status bar shows it.
QString TemperatureText(int32_t tenths, bool celsius);

// Freeze (and the playback toolbar's play/pause): the state to put, if any,
// and whether the main window learns of the pause (1145).
struct FreezeStep {
  std::optional<int32_t> putState;
  bool notifyPaused = false;
};
FreezeStep FreezeFor(int32_t engineState, bool videoFile);

enum class PlayPauseImage { kUnchanged, kPlay, kPause };
PlayPauseImage PlayPauseImageFor(int32_t engineState);

// The video slider (0..100) of a video file: the position a scroll code moves
// to, or none (thumb dragging: `dragging` is set; unknown codes: nothing).
enum SliderCode : int {
  kSliderLineLeft = 0,
  kSliderLineRight = 1,
  kSliderPageLeft = 2,
  kSliderPageRight = 3,
  kSliderThumbPosition = 4,
  kSliderThumbTrack = 5,
  kSliderLeft = 6,
  kSliderRight = 7,
};
std::optional<int32_t> SliderPositionFor(int32_t current, int code, int32_t thumb, bool* dragging);
// The engine position for a slider position; the engine bounds what lies past the end.
int64_t SeekPositionFor(int64_t duration, int32_t sliderPosition);

// SER frame steps: next while a later frame exists, previous while an earlier one does.
bool SerNextEnabled(uint32_t index, uint32_t count);
bool SerPreviousEnabled(uint32_t index, uint32_t count);

}  // namespace kestrix
