// Cooled family A2: the 1920 x 1200 cooled camera (960 x 600 binned 2 x 2), monochrome
// and colour on one board. The sensor is not behind the FPGA's sensor window: its
// registers (16-bit addresses, 8-bit values) go over the camera's I2C bridge, one at a
// time by request 0x26 or as triples on target 0x0160 inside a bulk list. The board has
// a frame memory, a three-level conversion gain with its own sensor tables, the second
// cooler generation with a heater, and a 48-bit frame-period register the exposure
// law fills in 27 MHz ticks.
//
// Exposure, gain, line length and region are free functions answering register lists;
// the start-up, trigger-source, trigger-mode and flush sequences are step lists on the
// frame's interpreter. The two classes run one body over one row each.
//
// Not a row of CTecA4 (the same request 0x26 and bulk-triple style, frame memory and
// cooler): its sensor is reached over the I2C bridge without A4's 0x3001 hold, its gain
// is a coarse and fine code, each conversion gain has its own tables and line lengths,
// and its exposure fills a 48-bit frame period in 27 MHz ticks.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The line length is a relaxed atomic: auto exposure runs the exposure on the pipeline
// thread while the speed setter may change it.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/cooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/gain_codes.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_a {

// The sensor's I2C target inside a bulk triple list.
inline constexpr uint16_t kTargetSensorA2 = 0x0160;

// ---- Arithmetic ----------------------------------------------------------------------

struct A2ExposureInputs {
  int32_t line_length = 0;  // L, ticks of the 324 MHz sensor clock
  uint8_t resolution = 0;
  bool high_cg = false;     // conversion gain 1 or 2
  bool trigger = false;     // in a trigger mode the sensor passes through standby first
};
struct A2Exposure {
  uint32_t min_frame = 0;    // c
  uint32_t stretched = 0;    // L' (even), before the sensor's limit
  uint32_t sensor_line = 0;  // the line the sensor runs: min(L', 0x1FFFF) / 2 x 2
  uint32_t lines = 0;        // u
  uint32_t vts = 0;          // v
  uint64_t period = 0;       // P, 27 MHz ticks, at most 48 bits
  bool standby_first = false;
  HwList list{kTargetSensorA2};  // the fifteen triples
};
A2Exposure A2ExposureOf(const A2ExposureInputs& in, uint32_t time_us);

// The coarse code and 0x40 + fine step of a gain in percent (below 100 % as 100 %).
using A2Gain = CoarseFineCode;

// The line length of speed level `level` (0: 4 x base, 1: 2 x base, 2 and above: the
// base), ten times longer on a USB 2 record.
uint32_t A2LineBase(uint8_t resolution, bool high_cg, bool deep, uint8_t conversion_gain);
int32_t A2LineLength(uint8_t resolution, uint8_t conversion_gain, bool deep, uint16_t level, bool usb3);

// The output window's four triples.
HwList A2WindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The black-level pair (sensor 0x3908 low byte, 0x3907 bits 9..8); 8-bit levels x 16.
struct A2BlackLevel {
  uint16_t low = 0;
  uint16_t high = 0;
};
A2BlackLevel A2BlackLevelOf(uint16_t level, bool deep);

// The region a request becomes at a resolution of `width` x `height`: edges on 16
// columns and 4 rows, at least 256 x 32, all zero the whole frame.
RoiRect A2AlignRoi(const RoiRect& rect, int32_t width, int32_t height);

// ---- Sensor tables ---------------------------------------------------------------------

enum class A2Table : uint8_t { kNormal, kLowCg, kHighCg };
// The table of `kind` at resolution index `index` (0 or 1), as the bulk list sends it.
std::span<const HwTriple> A2SensorTable(A2Table kind, uint8_t index);

// ---- Row -------------------------------------------------------------------------------

struct A2Row {
  FrameRow frame;
};
extern const A2Row kCTecA2Mono;
extern const A2Row kCTecA2Color;

// ---- Driver ------------------------------------------------------------------------------

class CTecA2 : public CooledModel<CTecA2> {
 public:
  CTecA2(const A2Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecA2() override;

  // ---- What the cooled anatomy takes from the family -----------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // The second cooler generation; LED and tail light on register 0x2000.
  BoardControls Controls() const { return {.register_lights = true}; }

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  int32_t GetTecVoltage() override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // What tests read back.
  int32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  uint16_t ring_depth() const { return m_ring_depth; }

 private:
  class Steps;
  HRESULT WriteTable(A2Table kind);
  HRESULT WriteNormalTable();
  HRESULT WriteCgTable(A2Table kind);
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT WriteFullWindow();
  void WriteFrameMemory(uint32_t w, uint32_t h);
  HRESULT WriteTriggerSource();
  HRESULT RunTriggerMode();
  bool Deep() { return PlbIsHighDepth(); }
  bool HighCg() const;

  std::atomic<int32_t> m_line_length{1054};
  uint16_t m_line_base = 2108;
  uint16_t m_ring_depth = 0;
  uint32_t m_window_width = 0;
  uint32_t m_window_height = 0;
  uint8_t m_realtime_on = 0;
};

}  // namespace ostrel::models::cooled_a
