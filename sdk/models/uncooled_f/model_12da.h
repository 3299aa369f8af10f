// Camera 12DA (CPid12DA, colour, USB 2 twin 0x12DB): a 1920 x 1080 sensor (chip id 0x462A)
// behind an FPGA that keeps the frame length (0x4000 / 0x5000) and the line length (0x8000)
// in its own registers; the sensor takes what changes at run time (shutter line, gain,
// window, depth, conversion gain) through the FPGA's sensor windows 0x1002-0x1006 as page
// words (sensor byte << 8 | value). Exposure clocks and the I/O block's times run at
// 50.629 per microsecond; the frame rate's arithmetic at 50.625 MHz (506,250,000 over the
// line length times precise, which is frames per second x 10).
//
// Arithmetic as free functions over the values they read (no register traffic): the
// exposure's clocks, lines, frame, shutter and shortest frame, the gain code, line
// lengths and transfer words by record and depth, the window and depth rows, the region
// grid. Lists go to the camera as one bulk pair request (0xDA) where the camera takes them
// so, row by row (WriteRegister, first failure ends them) elsewhere.
//
// Rules every function keeps: clock counts in 64 bits, saturated at 32; no division by a
// precise value or a line length of 0 (the frame is then the shortest one, the lines 0
// counted as 1); a gain below 100 % counts as 100 %. A sequence that halts the stream
// starts it again on every exit (the step lists' closing sections); an operation answers
// the first of its writes that failed.
//
// Not a row of CPortSensorModel (sensor writes through the same FPGA ports): the FPGA
// keeps frame and line length (0x4000 / 0x5000, 0x8000) where those rows' sensors take
// the frame length, at 50.629 clocks a microsecond, with lists in one 0xDA pair request.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/open_form.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/common/service_aliases.h"

namespace ostrel::models::uncooled_f {

inline constexpr double kClock12DA = 50.629;              // exposure clocks and I/O ticks per microsecond
inline constexpr uint32_t kNumerator12DA = 506250000;     // 50.625 MHz x 10 (precise is fps x 10)
inline constexpr uint32_t kLongestFrame12DA = 1048569;    // the lowest frame rate's frame, lines
inline constexpr uint32_t kCaps12DA = 0x30000803;         // GetCaps30000803
inline constexpr uint32_t kWidth12DA = 1920;
inline constexpr uint32_t kHeight12DA = 1080;
inline constexpr uint32_t kShutterMargin12DA = 6;         // lines between the shutter and the frame end
inline constexpr uint32_t kFrameMargin12DA = 96;          // the shortest frame: window height + 96
inline constexpr uint32_t kStartRows12DA = 50;            // the sensor start table

// The 0x462A board's open: the chip-id poll at 0xFFFF, the capability byte (request 0x10),
// the revision word at 0xFEFF, whose read answers the open.
inline constexpr OpenTailStep kTailByteFeff12DA[] = {{.op = OpenTailOp::kRevisionByte},
                                                     {.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
inline constexpr OpenForm kOpenFfffByteFeff12DA{.chip_reg = 0xFFFF, .tail = kTailByteFeff12DA};
inline constexpr uncooled_d::ServiceOpen OpenUSB462A{0x462A, kOpenFfffByteFeff12DA};

struct Row12DA {
  FrameRow frame{};
  uncooled_a::IoLineRow io{};
};
inline const FrameRow& FrameRowOf(const Row12DA& row) { return row.frame; }
const Row12DA& RowCPid12DA();  // records 803-804

// ---- Exposure -------------------------------------------------------------------------

struct ExposureInputs12DA {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // L, pixel clocks per line
  uint32_t precise = 0;      // frames per second x 10; 0: the shortest frame
  uint32_t min_frame = 0;
};

struct Exposure12DA {
  uint32_t clocks = 0;    // E = trunc(t x 50.629), saturated at 32 bits
  uint32_t lines = 0;     // at least 1
  uint32_t frame = 0;     // V
  uint32_t shutter = 0;   // s
  uint32_t start = 0;     // L x s, the registers' 32 bits
  uint64_t shortest = 0;  // M = minimum frame x L, the shortest frame in pixel clocks
  friend bool operator==(const Exposure12DA&, const Exposure12DA&) = default;
};

// 506,250,000 / (L x P), at least the minimum frame; a divisor of 0 answers the minimum.
uint32_t FrameLength12DA(uint32_t line_length, uint32_t precise, uint32_t min_frame);
// lines = trunc(t x 50.629 / L + 0.5), at least 1; from V - 6 lines on the frame is lines + 6
// (32 bits at most) with the shutter at 6, else the shutter is V - lines.
Exposure12DA ExposureOf12DA(const ExposureInputs12DA& in);
// The 14 rows: the shutter inside the sensor hold, the frame, E, L x s and M.
HwList ExposureList12DA(const Exposure12DA& e);
// A sequencer step's 8 rows: the step, E, the shutter, the frame and L x s.
HwList SequencerExposureList12DA(uint32_t step, const Exposure12DA& e);

// ---- Gain, line length, window, depth ---------------------------------------------------

// The line length at 100 % by record and depth (354 / 706 on USB 3, 2740 / 5480 on USB 2).
uint32_t LineLengthBase12DA(bool usb3, bool deep);
// The transfer word 0xEC28 by record and depth.
uint16_t TransferWord12DA(bool usb3, bool deep);
// The 13 window rows: the sensor window 32 columns and 10 rows larger than the output
// (w, h) the FPGA receives at 0xA200 (w / 4) and 0xA400.
HwList WindowList12DA(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The depth's sensor rows inside standby (8 rows, the depth word first).
HwList DepthList12DA(bool deep);
// The readout rows of the start (12 rows), the depth's among them.
HwList ReadoutList12DA(bool deep);
// The trigger-mode rows: standby, 0x0A00 (0 in trigger mode, 0xFFFF in video), operating.
HwList TriggerRows12DA(bool on);
// The region grid: 16 columns, 4 rows, at least 368 x 304; all zero the whole frame.
RoiRect AlignRoi12DA(const RoiRect& rect);

// The sensor start table (50 pairs on the windows 0x1002-0x1005).
std::span<const ListTriple> StartTable12DA();

// ---- Driver ---------------------------------------------------------------------------------

class CPid12DA : public uncooled_a::UncooledModel<CPid12DA>,
                 public CIoUsb,
                 public uncooled_a::IoLineDriver,
                 public StepHooks {
 public:
  CPid12DA(const Row12DA& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid12DA() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetHighBitDepth(bool deep) override;
  void SetPixelFormat(uint8_t previous) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  // The board's thermometer; a reading at or below absolute zero is refused with E_FAIL,
  // the value untouched.
  HRESULT GetTemperature(int16_t* temperature) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SwitchTriggerMode(on); }
  // Count 0: trigger mode left and entered again under the legacy stop; the stream is
  // started again whichever step fails, and the failure is answered.
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // The trigger rows one by one (the first failure ends them), then, once they went
  // through, 0xEC00 = on, which answers.
  HRESULT SwitchTriggerMode(bool on);
  // The window (w x h kept) and its rows in one pair request, then the line packing; nothing
  // answered.
  void ProgramWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The packing words 0x5C00 and 0x5E00 for (w, h); the last write answers.
  HRESULT ProgramLinePacking(uint32_t w, uint32_t h);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t reference_line() const { return m_reference_line.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }

 private:
  ExposureInputs12DA Inputs(uint32_t time) const;
  void ChangeDepth();

  const Row12DA& m_row;
  std::atomic<uint32_t> m_line_length{354};
  std::atomic<uint32_t> m_window_w{kWidth12DA};
  std::atomic<uint32_t> m_window_h{kHeight12DA};
  std::atomic<uint32_t> m_min_frame{1172};  // lines, until the first bandwidth set
  std::atomic<uint32_t> m_reference_line{354};
};

}  // namespace ostrel::models::uncooled_f
