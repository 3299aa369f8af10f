// The main frame's roads to videos and live sources that are decided without windows:
// the Open Video and Image Stacking filters, which device entry a device command
// opens, and the report of a live source that failed to start.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "settings_table.h"

namespace kestrix {

inline constexpr int kFirstDeviceCmd = 31201;
inline constexpr int kDeviceCmdCount = 30;
inline constexpr int kPlayVideoMessage = 1428;
inline constexpr int kOpenDeviceMessage = 1427;
inline constexpr int kSourceFailedMessage = 1429;

// One entry of the application's capture device list.
struct CaptureDeviceEntry {
  QString id;
  QString display_name;
  int kind = 0;
  int sub_kind = 0;
  uint64_t value = 0;
};

// "Video files|<patterns>|All files|*.*||": the astronomy edition lists "*.ser" first.
QString OpenVideoFilter(Edition edition);
// The Image Stacking command's filter (no SER in either edition).
QString ImageStackingFilter();

// The entry device command 31201 + n opens: none when the list is shorter than n + 1,
// and none for a kind-2 entry whose name holds "(!)" (a camera that cannot be used).
std::optional<CaptureDeviceEntry> DeviceForCommand(const std::vector<CaptureDeviceEntry>& devices, int n);

// The warning shown when a live source did not start; empty when there is nothing to
// say. Video files get a text by code; other sources the system's text for the code
// (with a hint for CRC errors and busy devices), then the code and the source.
QString SourceFailureText(uint32_t code, bool video_file, const QString& source);

}  // namespace kestrix
