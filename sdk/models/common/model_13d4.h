// Cameras 13D4 (CPid13D4, monochrome), 140A (CPid140A, colour) and 13D2 (CPid13D2,
// colour with the camera-side image processor), USB 2 twins 0x13D5, 0x140B and 0x13D3:
// the 2448 x 2048 sensor on chip id 0x264A behind the FPGA's window registers, read in
// full or in its second readout mode (1216 x 1018), lines at 74.25 MHz, exposure, frame
// period, strobe and trigger timed by the FPGA at 50 ticks a microsecond.
//
// The sensor and its timing are camera 1455's (same exposure, 17-row timing list, gain,
// line length, frame-rate bounds, frame ring, region grid, trigger-mode switch and
// cancel); this FPGA takes every list as register pairs in one bulk pair request (0xDA),
// crops at row 10 and reads the thermometer at 0x111E. The three models differ only in
// their row: the colour sensor's image block (0x8000 = 8 at start, denoise answered at
// 0x8000) and the processor set-up at start.
//
// The strobe pre-delay (SetStrobeDelayTime, 0xEC1C / 0xEC1D) and delay (SetStrobeDuration,
// 0xEC20 / 0xEC21) are kept in microseconds and written again after every exposure, from
// the new shutter line and frame length. Before the first exposure (frame length 0) the
// delay is programmed as asked, never wrapped below 0. No formula divides by a precise
// value or a line length of 0; a gain below 100 % counts as 100 %; the cancel's re-arm
// resumes the stream on every exit.
//
// Could be a row of CModel1455 (model_1455.h): it runs 1455's exposure, timing list, gain,
// line length, bounds, ring, window and trigger bodies already. What differs is data: lists
// as one 0xDA pair bulk against bridge triples, the crop row 10, the thermometer at 0x111E,
// the colour rows' image block and processor set-up, and the strobe kept in microseconds.
//
// Threads: not locked; the camera object serialises the setters. The values the exposure,
// strobe, bounds and frame ring share are relaxed atomics, so a reader on another thread
// (the temperature, the bounds) never tears them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor/cio_usb.h"
#include "base/sensor/register_port.h"
#include "models/common/family_2048.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/common/model_1455.h"

namespace ostrel::models::uncooled_e {

inline constexpr uint32_t kCaps13d4 = 0x30000043;
inline constexpr uint16_t kCapsVersion13d4 = 0x0500;  // 0x28 joins the word from this firmware revision

// The family's register map: the FPGA registers of the exposure, sequencer, crop and
// packing as camera 1455's bodies number them, and the image block's sharpen and denoise
// registers as the cooled family's second map numbers them. A camera of this sensor on
// another FPGA is a row with its own numbers.
struct FpgaMap13d4 {
  uncooled_c::FpgaMap1455 timing{};
  const cooled_d::RegisterMap* image = &cooled_d::kMap2;  // usm_a / usm_b, denoise range, spatial, control
  uint32_t crop_row = 10;                                 // the crop's row word (binned: y + this)
};

// Driver sources and bodies of the start-up, for the rows' own start-ups too (1455's
// trigger sources and bodies keep their own numbers, model_1455.h).
inline constexpr uint8_t kSrcColour13d4 = 3;
inline constexpr uint8_t kSrcProcessor13d4 = 4;
inline constexpr uint16_t kBodyWindow13d4 = 8;   // the window of the current readout at 0, 0
inline constexpr uint16_t kBodySource13d4 = 9;   // the trigger source kept
inline constexpr uint16_t kBodyIsp13d4 = 10;     // the image processor, Bayer 4, interpolation 2

// How the FPGA takes the family's window, ring, line-length, trigger-switch and sequencer
// lists: register pairs in one bulk request (0xDA), or a register list (one WriteRegister
// a row, pause rows as host sleeps, the first failure ending it).
enum class ListForm13d4 : uint8_t { kBulkPairs, kRegisterList };

using Thermometer13d4 = HRESULT (*)(RegisterPort& port, int16_t* tenths);

struct Row13d4 {
  std::string_view label;
  uint16_t pid = 0;         // the USB 3 record; the USB 2 twin is pid + 1
  bool colour = false;      // the colour sensor's image block: 0x8000 = 8 at start
  bool processor = false;   // the camera-side processor set up at start (Bayer 4, interpolation 2)
  // The denoise list's last pair: the level at this register, or (0) the control value
  // CalcDenoiseCoef answers at the image block's control register.
  uint16_t denoise_level = 0;
  FpgaMap13d4 map{};
  // A camera of this sensor on another FPGA: its own frame row (open, trailer, capability
  // word), I/O block, thermometer and start-up; nullptr or empty: the family's.
  const FrameRow* frame = nullptr;
  const uncooled_a::IoLineRow* io = nullptr;
  Thermometer13d4 thermometer = nullptr;
  std::span<const Step> start{};
  bool revision_caps = true;  // 0x28 joins the capability word from revision 0x0500
  ListForm13d4 lists = ListForm13d4::kBulkPairs;
  bool legacy_depth = true;   // the depth switch inside bLegacyInit 0 and 3
  // In the register-list form the line-length list ends with 0xEC28 = {USB 3, USB 2}
  // value and is not answered; {0, 0}: no such row.
  std::array<uint16_t, 2> line_pace{};
};

inline constexpr Row13d4 kRow13d4{.label = "CPid13D4", .pid = 0x13D4, .denoise_level = 0x9F00};
inline constexpr Row13d4 kRow140a{.label = "CPid140A", .pid = 0x140A, .colour = true};
inline constexpr Row13d4 kRow13d2{.label = "CPid13D2", .pid = 0x13D2, .colour = true, .processor = true};

// The frame row of a family row (the catalogue-wide tools read rows through it).
const FrameRow& FrameRowOf(const Row13d4& row);

// The sensor's set-up: 194 pairs on the windows 0x1002-0x1012, the given first and last
// rows verbatim and placeholders between them.
std::span<const ListTriple> SetUpTable13d4();

// The start-up as the camera receives it (tests read its tables through it).
std::span<const Step> StartList13d4();

// The 29 denoise pairs of `level` on the row's image block: 28 weights, then the row's
// last pair (0x9F00 = level on the monochrome member, 0x8000 = the control value
// CalcDenoiseCoef answers on the colour ones).
HwList DenoiseList13d4(const Row13d4& row, uint8_t level);

class CPid13D4 : public uncooled_a::UncooledModel<CPid13D4>,
                 public CIoUsb,
                 public uncooled_a::IoLineDriver,
                 public StepHooks {
 public:
  CPid13D4(const Row13d4& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid13D4() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t level) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- I/O mix-in: the strobe pre-delay and delay in microseconds -----------------------
  HRESULT SetStrobeDelayTime(int32_t microseconds) override;
  HRESULT SetStrobeDuration(int32_t microseconds) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SwitchTriggerMode(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // The sensor's trigger bytes in one pair request (answered), 5 ms, the sensor reading
  // out again (answered), then 0xEC00 = on, whose result is the switch's.
  HRESULT SwitchTriggerMode(bool on);
  // The window (w x h kept) with its frame ring and a flush; nothing answered.
  void ProgramWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The ring in one pair request (not answered), then the packing words one by one; the
  // last one answers.
  HRESULT ProgramFrameRing(uint32_t w, uint32_t h);

  const Row13d4& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t reference_line_length() const { return m_reference_line.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t shs() const { return m_shs.load(std::memory_order_relaxed); }
  uint32_t vmax() const { return m_vmax.load(std::memory_order_relaxed); }
  uint32_t trigger_frame_lines() const { return m_trigger_frame_lines.load(std::memory_order_relaxed); }
  uint32_t strobe_pre_delay() const { return m_strobe_pre_delay.load(std::memory_order_relaxed); }
  uint32_t strobe_delay() const { return m_strobe_delay.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring_depth.load(std::memory_order_relaxed); }

 private:
  uint8_t index() const { return uint8_t(m_resolution_link); }
  bool binned() const { return index() == 1; }
  HRESULT WritePreDelayNow();
  HRESULT WriteDelayNow();
  // A list in the row's form.
  HRESULT SendList(const HwList& list);
  const uncooled_a::IoLineRow& Io() const;

  const Row13d4& m_row;
  std::atomic<uint32_t> m_line_length{996};
  std::atomic<uint32_t> m_window_w{2448};
  std::atomic<uint32_t> m_window_h{2048};
  std::atomic<uint32_t> m_min_frame{2094};
  std::atomic<uint32_t> m_reference_line{996};
  std::atomic<uint32_t> m_strobe_pre_delay{0};
  std::atomic<uint32_t> m_strobe_delay{0};
  std::atomic<uint32_t> m_shs{10};
  std::atomic<uint32_t> m_vmax{0};
  std::atomic<uint32_t> m_trigger_frame_lines{2108};
  std::atomic<uint16_t> m_ring_depth{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_e
