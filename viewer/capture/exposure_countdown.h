#pragma once
// The live frame's feedback for long exposures and trigger series: the
// countdown of the running exposure (or of the delay between sequence steps)
// in the main window's progress pane, and the frame's status text. Times are
// millisecond ticks of the program's clock, handed in by the caller.

#include <QString>
#include <cstdint>
#include <optional>

#include "shell/camera_calls.h"

namespace kestrix {

enum CountdownMode : uint32_t {
  kCountdownNone = 0,
  kCountdownExposure = 1,
  kCountdownSoftwareRepeat = 2,  // the previous length again, for a software trigger
  kCountdownDelay = 3,           // the delay between two sequence steps
};

struct ExposureCountdown {
  uint32_t mode = kCountdownExposure;
  uint32_t length = 0;  // tenths of a second
  uint32_t factor = 0;  // exposure lengths per frame
  uint32_t start = 0;   // tick of the start
};

// The main window's progress pane (31263); it shows only in the status bar's
// progress layout.
class CountdownPane {
 public:
  virtual ~CountdownPane() = default;
  virtual bool InProgressLayout() const = 0;
  virtual void SetProgressPane(const QString& text, int percent) = 0;
  virtual void ClearProgressPane() = 0;
};

struct CountdownDisplay {
  QString text;
  int percent = 0;
};

// The text and percentage at `now`; none below three seconds of exposure.
std::optional<CountdownDisplay> ExposureCountdownText(const ExposureCountdown& countdown, uint32_t now);
void ShowExposureCountdown(const ExposureCountdown& countdown, uint32_t now, CountdownPane* pane);
// Starts (length in tenths, a mode above) or stops (0, kCountdownNone) the
// countdown. `ostrelCamera` is the camera object of an Ostrel camera, else null:
// other cameras count nothing.
void StartExposureCountdown(ExposureCountdown& countdown, uint32_t length, uint32_t mode, CameraCalls* ostrelCamera,
                            uint32_t now, CountdownPane* pane);
// A software trigger fired again: the same countdown once more.
void RestartTriggerCountdown(ExposureCountdown& countdown, CameraCalls* ostrelCamera, uint32_t now,
                             CountdownPane* pane);

// What the frame's status text (pane 173) is made of.
struct LiveStatusInputs {
  QString frameText;      // the engine's frame count text
  QString frameRateText;  // the engine's frame-rate text
  int32_t run = 0;        // the trigger run state
  uint8_t triggerMode = 0;
  bool mixInForce = false;     // the camera mixes triggers and the user has it on
  int32_t triggerSource = 0;   // 1 software, 2 hardware
  uint32_t triggeredCount = 0;
  uint32_t triggeredTotal = 0;
};
QString LiveStatusText(const LiveStatusInputs& in);

}  // namespace kestrix
