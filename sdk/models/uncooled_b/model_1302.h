// CModel1302: the 3840 x 2160 colour camera on the 0x485A board without cooling. Its
// sensor takes 16-bit addresses by its own request; the board paces the frames (frame
// length 0x4000 / 0x5000 in lines of the 0x8000 line length), counts released frames in
// 0x0A00 (0 stops, n frames, 0xFFFF runs) and sends a 68-byte trailer whose frame
// counter sits 20 bytes and whose 100 MHz tick count 12 bytes before the end. The
// version word read at open chooses the sensor clock (34.783 ticks a microsecond below
// 0x103, 32.0 from it) and the USB 3 line lengths. Mode 0 reads the full frame mirrored
// and cropped in the sensor, mode 1 bins 2 x 2.
//
// The board and sensor are the cooled 3840 x 2160 camera's (common/family_3840.h):
// gain code, region rounding and window rows are those bodies.
//
// Not a row of CTb3840 (common/family_3840.h, the cooled camera on the same board): the
// uncooled base, a sensor clock and line lengths chosen by the version word, its own
// black level, realtime, fan and thermometer, and no still switch.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window:
// line length and window size are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_b {

struct Row1302 {
  FrameRow frame{};  // the roster's row
};

extern const Row1302 kCModel1302;

// ---- Arithmetic -----------------------------------------------------------------------

// Sensor clocks per microsecond of the exposure by the board's version word.
double SensorClock1302(uint16_t version);

struct Exposure1302 {
  uncooled_a::ShutterTiming timing;  // lines, frame length F, shutter start line S
  HwList sensor;                     // the held shutter rows (0x3001, 0x3050-0x3052, 0x3001)
};
// lines = trunc(t x K / L + 0.5) (0 past 32 bits and for L 0, then 1), counted back
// with margin 6 from 2250 lines in mode 1 or the readout height + 90.
Exposure1302 ExposureOf1302(uint32_t time_us, double clock, uint32_t line_length, uint32_t height,
                            uint8_t mode);

// The line length of speed `level` (any past 2: 500, doubled on USB 2 deep).
uint32_t LineLength1302(uint16_t level, uint8_t mode, bool deep, bool usb3, uint16_t version);

// The frame size in memory units of a w x h readout: 0x5A00 = rest, 0x5C00 / 0x5E00 =
// units (low and high word); units of 512 pixels at 8 bits, 256 deep.
struct FrameUnits1302 {
  uint32_t units = 0, rest = 0;
  friend bool operator==(const FrameUnits1302&, const FrameUnits1302&) = default;
};
FrameUnits1302 FrameUnitsOf1302(uint32_t width, uint32_t height, bool deep);

// The black level's sensor value: v x 8 at 8 bits, v / 2 deep.
uint32_t BlackLevel1302(int32_t level, bool deep);

// The window rows: mode 0 the sensor crop (x, w + 48, y, h + 48) and 0xA200 = w / 4,
// 0xA400 = h, 0xA600 = 9, 0xA800 = 14; mode 1 the camera window alone with 0xA600 =
// (x + 4) / 4 and 0xA800 = y + 6.
HwList WindowList1302(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode);

// Top and bottom on 4 rows, left and right on 24 columns; in mode 0 at least 312 x 372
// and all zero the full frame; mode 1 only rounds.
RoiRect AlignRoi1302(const RoiRect& rect, uint8_t mode);

// The sensor's start tables as {address, value} pairs: table A of the mode (0x311C 0xC0
// or 0x9B), the common table, and table B of the mode (37 or 40 rows).
std::span<const uint16_t> StartTableA1302(uint8_t mode);
std::span<const uint16_t> CommonTable1302();
std::span<const uint16_t> StartTableB1302(uint8_t mode);

// ---- Driver ----------------------------------------------------------------------------

class CModel1302 : public uncooled_a::UncooledModel<CModel1302> {
 public:
  CModel1302(const Row1302& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1302() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The window rows of the mode with the size kept, then the speed again with force;
  // the first failure is answered (the start and the region look at none).
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  double clock() const { return SensorClock1302(m_version); }

 private:
  uint8_t Mode() const { return m_resolution == 1 ? 1 : 0; }
  HRESULT SendExposure(uint32_t time);

  std::atomic<uint32_t> m_line_length{1000};
  std::atomic<uint32_t> m_window_w{3840};
  std::atomic<uint32_t> m_window_h{2160};
};

}  // namespace ostrel::models::uncooled_b
