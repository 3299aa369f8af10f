// The overlays of one engine handle: the scale bar and its ticks, the geometric and
// text markers, and the watermark, drawn in picture coordinates so the view and the
// recordings show the same.
//
// Threads and ownership: the handle owns its Overlays (made on first use by Of and
// set with SetOverlays, never replaced). The program's calls change the state on the
// user-interface thread; the view draws on that thread and recordings and the
// broadcast draw on their own. `mu_` guards the state; drawing copies it out (the
// art is shared, never changed) and paints without the lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "engine.h"
#include "overlay_marker.h"
#include "overlay_scale.h"
#include "overlay_watermark.h"
#include "vgrab.h"

namespace vgrab {

struct OverlayState {
  LiveScale scale;
  VgrabMarkerGeo geo;
  VgrabMarkerTxt txt;
  std::shared_ptr<const WatermarkArt> water;
  int32_t water_x = 0, water_y = 0, water_rotation = 0;
};

// x in the low 32 bits, y in the high 32 bits, as the offset queries answer.
constexpr uint64_t PackOffset(int32_t x, int32_t y) { return uint64_t(uint32_t(x)) | uint64_t(uint32_t(y)) << 32; }

class Overlays final : public OverlayPainter {
 public:
  // The handle's overlays, made and set on the handle on first use.
  static Overlays& Of(HVgrab h);

  // Changes the state under the lock: S_OK, or E_FAIL when `change` throws.
  template <class Change>
  int32_t Update(Change change) {
    try {
      std::lock_guard lock(mu_);
      change(state_);
      return kSOk;
    } catch (const std::exception&) {
      return kEFail;
    }
  }
  OverlayState Snapshot() const {
    std::lock_guard lock(mu_);
    return state_;
  }

  bool Any() const override;
  void Draw(QPainter& painter, const QRectF& target, const QSize& picture) const override;
  void DrawOver(QPainter& painter, const QRectF& target, const Frame& frame) const override;

 private:
  void Paint(QPainter& painter, const QRectF& target, const QSize& picture, const Frame* frame) const;

  mutable std::mutex mu_;
  OverlayState state_;
};

// The date line of a text marker of `type` (1..5) for now; empty for 0.
std::string MarkerDate(int32_t type);

// The clarity factor of `frame` through the camera library's export, or nothing when
// the library or the export is missing or the frame is refused.
std::optional<double> ClarityOf(const Frame& frame);

}  // namespace vgrab
