// The 1920 x 1200 sensor (chip id 0x2110) on the later cooled board with the I/O block:
// the monochrome TB11 and the colour TB12, two readout modes (1920 x 1200, 960 x 600).
// The sensor counts in periods of a 324 MHz clock, takes its line length in units of two
// periods and its frame length in 16 bits; its registers travel as bulk triples on
// target 0x0160. The camera's I/O engine counts 27 ticks a microsecond. Speed is a
// bandwidth percentage that sets the line length; exposures longer than the 16-bit frame
// allows stretch the line instead.
//
// The arithmetic is register lists; the driver class CTb1920 sends them.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes bandwidth,
// window, depth or conversion gain: the timing members it reads are relaxed atomics,
// each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cam.h"
#include "base/sensor/cio_usb.h"
#include "models/cooled_b/board_controls.h"
#include "models/cooled_b/cooled_b_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

inline constexpr uint16_t kTargetSensor60 = 0x0160;
inline constexpr double kIoClock1920 = 27.0;  // I/O ticks per microsecond
inline constexpr uint32_t kSensorClock1920 = 324000000;

// The complete sensor table of a mode and conversion gain (on: 1 or 2): mode 0 70
// triples on, 80 off; mode 1 (and any other) 80 on, 75 off. Each begins with the reset
// 0x0103 = 1 and the stream stop 0x0100 = 0 (5 ms apart in the tables with the gain
// off) and ends at 0x5901.
HwList ModeTable1920(uint8_t mode, bool cg_on);

// What the line length depends on: the link, conversion gain on (1 or 2), depth, mode.
struct Link1920 {
  bool usb3 = true;
  bool cg_on = false;
  bool deep = false;
  uint8_t mode = 0;
};

// The line length at 100 % bandwidth: USB 3 3162 with the conversion gain on, 3011 in
// mode 0 deep with it off, else 2108; without USB 3 21080, doubled when deep.
uint32_t LineLengthBase1920(const Link1920& link);
// B x 100 / b, at most 0xFFFE, even, at least 2. A bandwidth outside 1-100 counts as its
// nearest bound (0 would divide by zero).
uint32_t LineLength1920(uint32_t base, uint32_t bandwidth);

// The frame's fewest rows: mode 0 2556 with the high conversion gain, else 1256; mode 1
// 1276 / 636; other modes 636. Sequencer entries take 1255 in mode 0 and 636 otherwise.
uint32_t MinRows1920(uint8_t mode, bool cg_high);
uint32_t SequencerMinRows1920(uint8_t mode);

// One exposure: the line length m it needs, the exposure rows E (16 bits), frame rows R
// and VTS = R + 4, the frame time F, the shutter's A and the delay D in I/O ticks.
struct Exposure1920 {
  uint32_t line = 0;    // m, even, at least the base line length
  uint16_t rows = 0;    // E
  uint32_t frame = 0;   // R
  uint32_t vts = 0;
  uint64_t frame_ticks = 0;  // F
  uint32_t shutter_ticks = 0;  // A
  uint64_t ticks = 0;   // the exposure in I/O ticks, unsaturated
  uint64_t delay = 0;   // D = F - ticks; 0 when the exposure outlasts the frame
};
// The rows of the precise value P (frames per second x 10) at line length L:
// trunc(3,240,000,000 / P / L - 30 / (L x 10,000,000 / 3,240,000,000) - 4), at most
// 0xFFFF; 0 (no bound beyond the fewest rows) while P or L is 0.
uint32_t PreciseRows1920(uint32_t precise, uint32_t line_length);
Exposure1920 Exposure1920Of(uint32_t time_us, uint32_t line_length, uint32_t precise, uint32_t min_rows);

// The exposure table of 22 triples: line length, rows, frame length, exposure rows on
// the sensor and its start; frame time, shutter, exposure ticks and delay on the camera.
// The live exposure's tick pair is 32 bits wide and saturates (2^32 ticks are 159 s, the
// records allow 300 s).
HwList ExposureList1920(const Exposure1920& e);
// A sequencer entry's 12 camera rows, bits 32-47 of the frame time and ticks included.
HwList SequencerExpoList1920(uint16_t index, const Exposure1920& e);

// Gain codes: s = (g - 100) / 40 with g floored to 100 %; coarse by s / 63 (0x03 0x07
// 0x0F 0x1F 0x23 0x27 0x2F, 0x3F from 7), fine s mod 63 + 0x40.
struct GainCodes1920 {
  uint8_t coarse = 0;
  uint8_t fine = 0;
};
GainCodes1920 GainCodesOf1920(uint32_t gain_percent);
// The gain's single sensor writes in order: the fixed pair, the analogue set for the
// range (below 950, 950-1899, from 1900), then 0x3E08 and 0x3E09.
HwList GainList1920(uint32_t gain_percent);
HwList SequencerGainList1920(uint16_t index, uint32_t gain_percent);

// Camera register 0x0C00 for a conversion gain: TB11 0, 1 or 2 (any other gain); TB12 1
// for any gain but 0.
uint16_t ConversionGainWord1920(bool colour, int32_t gain);

// The output window: 0x0800 = w / 4, 0x0900 = h, 0x0A00 = x / 4, 0x0B00 = y.
HwList WindowList1920(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The frame ring and transfer of a window (8 camera rows) and the ring's frame count.
struct Ddr1920 {
  uint16_t frames = 0;
  HwList rows;
};
Ddr1920 Ddr1920Of(uint32_t w, uint32_t h, bool deep, bool realtime);

// The full frame of a mode and its region rule: rows by 4, columns by 16, at least
// 256 x 32.
void ModeFrame1920(uint8_t mode, int32_t& width, int32_t& height);
RoiRect AlignRoi1920(const RoiRect& rect, uint8_t mode);

// ---- Driver ----------------------------------------------------------------------------

struct Sensor1920Row {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  // TB12: the colour camera. Its fewest rows follow the high conversion gain alone, its
  // conversion-gain word is on or off, and its start sets up the image processor.
  bool colour = false;
};

extern const Sensor1920Row kTB11;
extern const Sensor1920Row kTB12;

class CTb1920 : public CooledBModel<CTb1920>, public CIoUsb {
 public:
  CTb1920(const Sensor1920Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb1920() override;

  // The 0x2110 poll at 0xFF00, then the firmware byte and the version word.
  HRESULT OpenDevice();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  void SetHighBitDepth(bool deep) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  // The start after pipeline step 1: depth, full window, the trigger engine or the
  // running sensor, the stream enable and (colour) the image processor.
  HRESULT InitSensor();
  // The sensor's stream held.
  void ShutdownCamera();

  // ---- Family routines ------------------------------------------------------------------
  // The sensor table of the mode and conversion gain, then 0x3222 = 2 in a trigger mode
  // (else 0), whose result is answered.
  HRESULT WriteModeTable1920();
  void SetWindow1920(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdr1920(uint32_t w, uint32_t h);
  // The sensor table again, then the engine `a` (not 0) with the frames held, or (0) the
  // engine off and the frames out continuously with the sensor restarted.
  HRESULT RestartSensor1920(uint16_t a);
  // The table of the conversion gain, the stream held and the mode's full window.
  void ReloadForCG1920();

  // What tests read back.
  const Sensor1920Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  bool CgOn() const { return PlbGetCG() != 0; }
  // The fewest rows: the monochrome camera's follow the conversion gain on (1 or 2), the
  // colour camera's the high gain exactly.
  uint32_t MinRows() const;
  HRESULT HoldSensor() { return WriteSonyI2C(this, 0x0100, 0); }
  // Frames held, the sensor table, the bandwidth, then with the frames held and flushed
  // the engine on; results not looked at beyond what each next step needs.
  void ArmEngine();
  void FullWindow();

  const Sensor1920Row& m_row;
  std::atomic<uint32_t> m_line_length{2108};
  std::atomic<uint32_t> m_line_length_base{240};
  std::atomic<uint32_t> m_window_w{1920};
  std::atomic<uint32_t> m_window_h{1200};
};

}  // namespace ostrel::models::cooled_b
