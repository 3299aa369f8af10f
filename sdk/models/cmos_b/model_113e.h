// Camera 113E (also 113F) on the CSonyCmos base: the 16 MP sensor of 1168 with a camera-side
// image processor switched on at every start and four readout modes (full frame, a
// 3360 x 2526 crop, 2x and 3x binning). The open waits 2 s for camera identity 0x1200,
// then reads the feature byte (request 0x10) and the FPGA version at 0xFEFF. FPGA
// versions 0x0501-0x0FFF cut the window in 4-pixel units and stop and restart the
// stream around a mode change; any other version (older, or 0x1000 on) uses 8 or 6
// pixels. Every frame carries a 52-byte trailer; a still reads twice.
//
// Not a row of CModel1168 (same sensor and base): the depth switch writes only depth and
// speed, the still holds the stream on the newer FPGA, the window follows the generation.
//
// Threads: as CModel1168 (model_1168.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sensor_bases/csony.h"
#include "models/cmos_b/model_1168.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

// ---- Arithmetic (pure functions) -----------------------------------------------------

inline constexpr double kClocks113E = 59.5;  // pixel clock ticks a microsecond
inline constexpr uint16_t kNewFpgaFirst113E = 0x0501;
inline constexpr uint16_t kNewFpgaLast113E = 0x0FFF;

// The FPGA generation that cuts the window in 4-pixel units.
constexpr bool IsNewFpga113E(uint16_t version) {
  return version >= kNewFpgaFirst113E && version <= kNewFpgaLast113E;
}
Resolution1168 ResolutionOf113E(uint8_t index);
uint32_t FrameLength113E(uint8_t index, uint32_t window_height);
uint32_t LineLength113E(bool usb3, uint16_t level, uint8_t index, bool deep);
HwList ReadoutMode113E(uint8_t index);
HwList ModeFinishList113E();
HwList WindowList113E(bool new_fpga, uint8_t index, uint16_t w, uint16_t h, uint16_t x, uint16_t y);
// Even rows, 24-column grid; at indexes 0 and 1 all zero is the whole frame of the index
// and a region is at least 240 x 240.
RoiRect AlignRoi113E(const RoiRect& rect, uint8_t index);

// ---- The driver ---------------------------------------------------------------------

struct Row113E {
  std::string_view label;
};
const Row113E& RowCModel113E();  // records 1043, 1044

class CModel113E : public CSonyCmos, public PlUsb<CModel113E> {
 public:
  CModel113E(const Row113E& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel113E() override;

  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override { (void)ApplyRoi(rect); }
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  HRESULT ApplyRoi(const RoiRect& rect);
  HRESULT SetReadoutWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);

  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint16_t fpga_version() const { return m_version; }
  bool new_fpga() const { return IsNewFpga113E(m_version); }
  bool usb3() const;
  bool deep() const { return PlbIsHighDepth(); }

 private:
  HRESULT SelectReadoutMode();
  HRESULT WriteRows(const HwList& rows, bool stop_at_failure = false) { return WritePairRows(*this, rows, stop_at_failure); }
  uint8_t Index() const { return uint8_t(m_resolution_link); }

  int m_resolution_link = 0;
  uint16_t m_version = 0;  // written by the open
  std::atomic<uint32_t> m_line{kStartLine1168};
  std::atomic<uint32_t> m_window_h{kStartHeight1168};
};

}  // namespace ostrel::models::cmos_b
