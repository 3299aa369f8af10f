#pragma once
// The decisions behind the live frame's timers and stream controls: keeping
// the desktop awake, the temperature read-out, freezing and resuming, the
// play/pause images, the video slider's seek and the SER frame steps. The
// frame runs them on the user-interface thread and carries out the answers.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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

// The live frame's timers: 3 time-lapse, 62 keep awake (10 s), 63 slider (500 ms),
// 64 status (1234 ms), 65 temperature (2 s), 66 batch record (one clip's interval).
// Time is the installed Clock's (win::CurrentClock), so tests drive it virtually.
// User-interface thread only.
inline constexpr uint32_t kTimeLapseTimer = 3;
inline constexpr uint32_t kKeepAwakeTimer = 62;
inline constexpr uint32_t kSliderTimer = 63;
inline constexpr uint32_t kStatusTimer = 64;
inline constexpr uint32_t kTemperatureTimer = 65;
inline constexpr uint32_t kBatchRecordTimer = 66;
inline constexpr uint32_t kKeepAwakeMs = 10000;
inline constexpr uint32_t kSliderMs = 500;
inline constexpr uint32_t kStatusMs = 1234;
inline constexpr uint32_t kTemperatureMs = 2000;

class LiveFrameTimers {
 public:
  // (Re)starts a timer: its first tick is one period from now.
  void Start(uint32_t id, uint32_t periodMs);
  void Kill(uint32_t id);
  void KillAll() { timers_.clear(); }
  bool Running(uint32_t id) const;
  // Runs, in time order, every tick due by now; a tick may start or kill timers.
  void RunDue(const std::function<void(uint32_t id)>& tick);
  // When the next tick is due (Clock nanoseconds), or nothing while none runs.
  std::optional<uint64_t> NextDueNs() const;

 private:
  struct Timer {
    uint32_t id;
    uint64_t periodNs;
    uint64_t dueNs;
  };
  std::vector<Timer> timers_;
};

// SER frame steps: next while a later frame exists, previous while an earlier one does.
bool SerNextEnabled(uint32_t index, uint32_t count);
bool SerPreviousEnabled(uint32_t index, uint32_t count);

}  // namespace kestrix
