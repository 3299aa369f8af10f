/*
 * Tells which watermark commands a live engine allows, runs them and builds the position pane's
 * text. It keeps no state and asks the engine afresh on each call. Moves and rotations are
 * relative, so a call with zero deltas serves to read the present offset or angle, and the two
 * zero commands apply the negative of that reading.
 */
#include "capture/live_watermark_commands.h"

#include <cstdint>

#include "vgrab.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

struct Offset {
  int32_t x = 0, y = 0;
};
// x is the low half and y the high half. Going through uint32_t keeps the sign, so a half of
// 0xFFFFFFFF becomes -1.
Offset Unpack(uint64_t packed) { return {int32_t(uint32_t(packed)), int32_t(uint32_t(packed >> 32))}; }

}  // namespace

std::optional<bool> LiveWatermarkCommandEnabled(void* engine, int command) {
  auto* h = static_cast<HVgrab>(engine);
  // Null is tested per command, not up front, so that an unknown command yields nothing even
  // without an engine.
  switch (command) {
    case kCmdVideoWatermark: return h != nullptr;
    // The engine answers no watermark for a missing handle too.
    case kCmdWatermarkMoveTo: return vgrab_water_can(h) != 0;
    case kCmdWatermarkRotateTo: return h != nullptr && vgrab_water_can(h) != 0;
    case kCmdWatermarkMoveZero: {
      if (h == nullptr || vgrab_water_can(h) == 0) return false;
      const Offset o = Unpack(vgrab_water_move(h, 0, 0));
      return o.x != 0 || o.y != 0;
    }
    case kCmdWatermarkRotateZero: return h != nullptr && vgrab_water_can(h) != 0 && vgrab_water_rotate(h, 0) != 0;
    default: return std::nullopt;
  }
}

bool RunLiveWatermarkCommand(void* engine, int command, QWidget* owner) {
  auto* h = static_cast<HVgrab>(engine);
  if (h == nullptr) return false;
  switch (command) {
    case kCmdWatermarkMoveTo: vgrab_water_movedlg(h, owner); return true;
    case kCmdWatermarkRotateTo: vgrab_water_rotatedlg(h, owner); return true;
    case kCmdWatermarkMoveZero: {
      const Offset o = Unpack(vgrab_water_move(h, 0, 0));
      // An offset of (12, -5) is undone by a move of (-12, 5).
      vgrab_water_move(h, -o.x, -o.y);
      return true;
    }
    // The inner call reads the angle before the outer one turns it back.
    case kCmdWatermarkRotateZero: vgrab_water_rotate(h, -vgrab_water_rotate(h, 0)); return true;
    default: return false;
  }
}

QString PlaybackPositionText(int64_t position, int64_t duration) {
  const auto part = [](int64_t hundredNs) {
    // Fractions of a second are dropped: 36610000000 units are 3661 s, shown as 1:01:01. Hours are
    // neither padded nor wrapped at 24.
    const int64_t s = hundredNs / 10000000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
  };
  return part(position) + QLatin1Char('/') + part(duration);
}

QString LivePositionPaneText(void* engine, bool videoFile) {
  auto* h = static_cast<HVgrab>(engine);
  if (h == nullptr) return {};
  if (videoFile) {
    int64_t duration = 0;
    int64_t position = 0;
    if (vgrab_get_seek(h, &duration) == 0 || duration <= 0) return {};
    vgrab_get_pos(h, &position);
    return PlaybackPositionText(position, duration);
  }
  if (vgrab_fpreviewing(h) == 0 && vgrab_fcapturing(h) == 0) return {};
  const Offset marker = Unpack(vgrab_markergeo_move(h, 0, 0));
  const Offset water = Unpack(vgrab_water_move(h, 0, 0));
  const double angle = vgrab_water_rotate(h, 0) / 1000.0;
  return xlate_qformat("ids_videomarker", marker.x, marker.y, water.x, water.y, angle);
}

}  // namespace kestrix
