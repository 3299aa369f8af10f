#pragma once
// The watermark's commands on a live view's engine: Move to..., Move to zero,
// Rotate to..., Rotate to zero, whether Video Watermark can open, and the position
// read-out of status pane 31261 (a video file's time, else the marker's and the
// watermark's places). User-interface thread only.

#include <QString>

#include <optional>

class QWidget;

namespace kestrix {

inline constexpr int kCmdWatermarkRotateTo = 31049;
inline constexpr int kCmdWatermarkRotateZero = 31050;
inline constexpr int kCmdWatermarkMoveTo = 31051;
inline constexpr int kCmdWatermarkMoveZero = 31052;
inline constexpr int kCmdVideoWatermark = 30985;
inline constexpr int kPositionPane = 31261;

// The state of one of the commands above on `engine` (an HVgrab, null: none); none
// for another command.
std::optional<bool> LiveWatermarkCommandEnabled(void* engine, int command);
// Runs one of the four watermark commands (the dialogs are owned by `owner`); false
// for another command or without an engine.
bool RunLiveWatermarkCommand(void* engine, int command, QWidget* owner);

// "h:mm:ss/h:mm:ss" from times in units of 100 ns.
QString PlaybackPositionText(int64_t position, int64_t duration);
// The text of pane 31261: a video file shows its position while it can seek; other
// sources show the marker and watermark places while previewing or recording.
QString LivePositionPaneText(void* engine, bool videoFile);

}  // namespace kestrix
