// CModel12DE: the full-HD colour camera on the 0x462A sensor, one readout mode of
// 1920 x 1080, on the 0x230B cameras' board generation (family_230b.h). It belongs to
// the register family of 115E (model_115e.h): regions, black level and the depth
// restart are that class's; gain code and conversion gain are the 0x462C frame-memory
// camera's (model_14c2.h). One line of the exposure counts L / 48 microseconds, the
// shutter one line short of the count-back. Every start-up first stops the frames (0x0A00
// = 0), so a stream running before a depth change stops until the start-up releases it
// again or the next trigger.
//
// Not yet a row of CBoard230bModel, which runs 115E, 1160 and 117A of its register family:
// that row would need window rows that carry the depth word, a line length from the stored
// speed, 14C2's gain and conversion gain and a shutter one line short of the count-back.
//
// Threads: not locked; the camera object serialises open, start, stop and settings (the
// shared fields as FullHdModel keeps them).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/uncooled_model.h"
#include "models/uncooled_b/model_115e.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint32_t kLineClock12DE = 48;  // line-length units per microsecond

struct Row12DE {
  FrameRow frame{};  // the roster's row
};

extern const Row12DE kCModel12DE;

// ---- Arithmetic -----------------------------------------------------------------------

// lines = (t x 48 + L / 2) / L (0 past 32 bits and for L 0, then 1); below H + 33 lines
// the frame is H + 40 and the shutter H + 40 - lines - 1, otherwise V = lines + 7
// (0xFFFFFFFF from 0xFFFFFFF7 lines) with the shutter at 7.
uncooled_a::ShutterTiming Exposure12DE(uint32_t time_us, uint32_t line_length, uint32_t height);
// The held shutter list (20 bits at 0x3020-0x3022) and the frame length halves (the
// driver releases the hold once more after them).
HwList ExposureList12DE(const uncooled_a::ShutterTiming& timing);
// The line length of speed `level` (past 2 as 2), nine times on USB 2.
uint32_t LineLength12DE(uint16_t level, bool deep, bool usb3);
// The sensor window (0x303A = 0x0A; y, h + 16, x, w + 20 as 11-bit pairs), the camera
// window (w / 8, h, 1, 11) and the depth at 0x3005.
HwList WindowList12DE(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool deep);
// The sensor's start-up table: 115E's with the 0x462A sensor's further rows.
std::span<const uint16_t> StartTable12DE();

// ---- Driver ----------------------------------------------------------------------------

class CModel12DE : public FullHdModel<CModel12DE> {
 public:
  CModel12DE(const Row12DE& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel12DE() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetConversionGain(int32_t gain) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- What FullHdModel takes: 115E's grid --------------------------------------------
  const RoiGrid& Grid() const { return kGrid115E; }
  HwList WindowRows(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
    return WindowList12DE(w, h, x, y, PlbIsHighDepth());
  }
  // The pipeline has stored the level before it calls for the line length: the stored
  // level counts.
  uint32_t LineLengthOf(uint16_t /*level*/) { return LineLength12DE(m_speed, PlbIsHighDepth(), Usb3()); }
};

}  // namespace ostrel::models::uncooled_b
