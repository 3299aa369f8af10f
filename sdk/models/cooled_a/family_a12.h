// Family A12: the cooled 9568 x 6380 camera, colour and monochrome, on the first board
// revision and on the fourth. One class, CTecA12, over four rows.
//
// The sensor reads in three modes (the resolution index: full, 2 x 2 and 3 x 3
// binned); the full mode has an 8-bit and a deep sample path, each with a low-noise
// readout. Both revisions write the same sensor rows through the FPGA sensor window
// (sensor 0xPPAA = D is FPGA 0x10PP = 0xAA << 8 | D) and count time in periods of a
// 72 MHz clock; a frame of 300 ms or more runs on a 48-bit long-exposure count. The
// first revision shares family A5's first-board registers and first cooler
// generation, opens on the 0x1291 boards' common open and writes its lists as bulk
// pairs; the fourth revision sends them as bulk triples, buffers frames in the camera,
// runs its trigger at the stream start and has the second cooler generation with the
// group-3 cooler pacing.
//
// Threads: not locked; the camera object serialises the settings. The exposure may run
// on the pipeline's thread while the caller changes speed or window: the members those
// paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/cooled_model.h"
#include "models/common/family_a5.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_a {

struct A12Row {
  FrameRow frame;
  A5Board board = A5Board::kFirst;  // the first revision is family A5's first board
  uint16_t heater_level4 = 0;
};

extern const A12Row kCTecA12Color;
extern const A12Row kCTecA12Mono;
extern const A12Row kCTecA12ColorRev4;
extern const A12Row kCTecA12MonoRev4;

inline constexpr uint32_t kA12StartLineLength = 1200;
// The longest line length either register and the exposure law take (the fourth
// revision's slow USB 2 levels would pass 16 bits).
inline constexpr uint32_t kA12LineLimit = 0xFFFE;
// Single frames above these run the medium and the long trigger paths.
inline constexpr uint32_t kA12MediumFirstUs = 150000;
inline constexpr uint32_t kA12MediumRev4Us = 200000;
inline constexpr uint32_t kA12LongUs = 5000000;

// ---- Arithmetic ------------------------------------------------------------------------

// The line length of speed `level` in mode `mode` (the fourth revision scales the
// level-2 value by 10 / (level + 1) and saturates at kA12LineLimit).
uint32_t A12LineLength(A5Board board, uint8_t mode, bool usb3, bool deep, bool low_noise, uint16_t level,
                       uint32_t width);

struct A12Exposure {
  uint32_t lines = 0;
  uint32_t frame = 0;  // frame length V
  uint32_t shutter = 0;
  int64_t long_count = 0;  // L x V less 300 ms of clock periods; the 48 bits written as they fall
  HwList list;
};
// The exposure of `time_us` at line length `line` over a window `height` rows high. A
// line length of 0 counts no lines (then the shutter rule's minimum).
A12Exposure A12ExposureOf(const A5Map& map, uint32_t time_us, uint32_t line, uint32_t height, uint8_t mode,
                          bool low_noise);

// 4095 - 409500 / g in sensor 0x002E/0x002F and 0x0030/0x0031, with the band in sensor
// 0x002D and 0x004D.
HwList A12GainList(uint16_t gain_percent);
// The 16-bit black level (b deep, b x 256 + 0x80 at 8 bits) in sensor 0x0040-0x0043.
HwList A12BlackLevelList(uint16_t level, bool deep);

// The region rule: a 16-pixel, 4-line grid, all zero the whole mode, at least 96 x 32.
RoiRect A12AlignRoi(const RoiRect& rect, uint32_t width, uint32_t height);

// The window rows of mode `mode`: the sensor's crop and the FPGA output window.
HwList A12WindowList(const A5Map& map, uint8_t mode, bool low_noise, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The sensor configuration tables.
enum class A12Table : uint8_t { kFullDeep, kFullDeepLowNoise, kFull8, kFull8LowNoise, kBin2, kBin3 };
A12Table A12TableOf(uint8_t mode, bool deep, bool low_noise);
HwList A12TableList(A12Table table);

// ---- Driver ----------------------------------------------------------------------------

class CTecA12 : public CooledModel<CTecA12> {
 public:
  CTecA12(const A12Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecA12() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  int32_t GetTecVoltage() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetTaillight(int32_t on) override;
  HRESULT DdrFlush() override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  BoardControls Controls() const;
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family operations ---------------------------------------------------------------
  HRESULT WriteModeSetup();
  HRESULT SetSensorWindowA12(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // What tests read back.
  const A12Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring_depth; }

 private:
  class Steps;
  bool Rev4() const { return m_row.board == A5Board::kRev4; }
  uint8_t Mode() const { return uint8_t(m_resolution); }
  HRESULT SendList(const HwList& list) { return Rev4() ? Send(list) : SendBulkPairs(list); }
  HRESULT WriteTransfer(uint32_t w, uint32_t h);
  HRESULT WriteFullWindow();

  const A12Row& m_row;
  const A5Map& m_map;
  std::atomic<uint32_t> m_line_length{kA12StartLineLength};
  std::atomic<uint32_t> m_window_w{0};
  std::atomic<uint32_t> m_window_h{0};
  uint32_t m_window_x = 0;
  uint32_t m_window_y = 0;
  uint16_t m_ring_depth = 0;
  uint8_t m_realtime_byte = 0;
};

}  // namespace ostrel::models::cooled_a
