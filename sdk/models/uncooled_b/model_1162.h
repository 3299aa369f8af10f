// CModel1162: the colour 1280 x 960 camera on the sensor with chip id 0x224A, which the
// driver addresses by its own 16-bit register addresses (request 0x26; the group hold
// is 0x3001). Index 0 reads the full frame; index 1 (640 x 480) bins or skips, as the
// pipeline's bin/skip setting says, and only under a USB 3 record does the line length
// follow that choice. The conversion gain is the sensor's (0x3009 bit 0, in the full
// frame at high depth only). The FPGA holds the frame length (0x4000 / 0x5000), the
// line length (0x8000) and the window (0xA200-0xA800); 0x0A00 counts the frames to
// stream; four bytes follow every frame.
//
// Gain list, black level, the half modes' conversion word and the region rule are
// camera 1007's (the same sensor family on another board): model_1007.h. Trigger, stop,
// thermometer and depth restart are the board family's (family_230b.h).
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"
#include "models/uncooled_b/family_230b.h"

namespace ostrel::models::uncooled_b {

struct Row1162 {
  FrameRow frame{};  // the roster's row
};

extern const Row1162 kCModel1162;

inline constexpr uint32_t kInitialLine1162 = 1008;
inline constexpr uint32_t kWidth1162 = 1280, kHeight1162 = 960;
inline constexpr uint32_t kClock1162 = 27;  // line-length clocks a microsecond

// The start table as written row by row (0xFFFF waits): 41 rows.
std::span<const uint16_t> StartHead1162();

// ---- Arithmetic -----------------------------------------------------------------------

// lines = (t x 27 + L / 2) / L (0 past 32 bits and for L 0, then 1), counted back from
// 550 in mode 1 and the mode-0 window height + 40 in mode 0, margin 8 past V - 7 lines.
uncooled_a::ShutterTiming Exposure1162(uint32_t time_us, uint32_t line_length, uint8_t mode,
                                       uint32_t mode0_height);
// The exposure as the sensors addressed by their own registers on this board design
// take it, in this order: hold = 1, the shutter's three bytes from `shutter_reg` (the
// third masked by `top_mask`), the frame length at 0x4000 / 0x5000, hold = 0.
HwList HeldExposureList(uint16_t hold, uint16_t shutter_reg, uint32_t top_mask,
                        const uncooled_a::ShutterTiming& timing);
// Sends such a list: hold and shutter as one sensor list, the frame length word by word
// (nothing looked at), then the release as a write of its own, which answers.
HRESULT WriteHeldExposure(CUsb& usb, const HwList& rows);
// This sensor's: hold 0x3001, the shutter at 0x3020-0x3022 (bit 16 in the last).
HwList ExposureList1162(const uncooled_a::ShutterTiming& timing);
// The line length of a speed: the USB 3 half mode by bin or skip, USB 2 by depth.
uint32_t LineLength1162(uint16_t level, bool usb3, uint8_t mode, bool deep, bool skip);
// 0x3009 for a conversion gain: its bit 0 only in the full frame at high depth.
uint16_t ConversionGainWord1162(int32_t gain, uint8_t mode, bool deep);
// The readout rows of `mode`: the full frame's path and conversion word, or the half
// mode's sensor rows and then 0x0200 (binned d + 2, skipping d + 4).
HwList ModeRows1162(uint8_t mode, bool deep, bool skip, int32_t gain);
// The full frame's sensor window (y + 8, h + 8, x, w + 32 after 0x3036 = 0x10).
HwList SensorWindow1162(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The FPGA's words: w / 4, h, then 2 and 17 in mode 0, x / 4 + 2 and y + 13 in mode 1.
HwList CameraWindow1162(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode);

// ---- Driver ----------------------------------------------------------------------------

class CModel1162 : public Family230bModel<CModel1162> {
 public:
  CModel1162(const Row1162& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1162() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The mode's readout rows (nothing looked at), then its whole window.
  void WriteResolutionTable();
  // The window of the current mode (nothing looked at), the mode-0 height kept, then the
  // speed with force, which answers.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  const Row1162& row() const { return m_row; }
  uint8_t mode() const { return m_resolution_link != 0 ? 1 : 0; }
  bool skip() const { return m_skip.load(std::memory_order_relaxed) != 0; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t mode0_height() const { return m_mode0_h.load(std::memory_order_relaxed); }

 private:
  void WriteModeRows();

  const Row1162& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine1162};
  std::atomic<uint32_t> m_mode0_h{kHeight1162};
};

}  // namespace ostrel::models::uncooled_b
