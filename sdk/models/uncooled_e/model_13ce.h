// Cameras 13CE (CPid13CE) and 1406 (CPid1406), USB 2 twins 0x13CF and 0x1407: the 8176 x
// 5616 sensor (chip id 0x294A at 0xFFFF; 0x492A at 0xFF00 on the 1406 board) with eight
// readout modes by resolution index, grouped as full (0, 2, 4), binned (1, 3, 5) and small
// (6, 7). The sensor is written on its own 16-bit addresses (single writes and bulk lists);
// the frame length, the line length, the window crop and the I/O block's exposure timing
// are FPGA registers. Lines are counted in ticks of the I/O clock (48 MHz, 50 on 1406).
//
// The sensor's tables, windows, line lengths, gain and region grid are the ones the other
// drivers of this sensor use (common/chip_294a.h, common/cmodel_294a.h); what is
// this family's own is the FPGA's frame and I/O timing, its trigger and sequencer, and the
// 1406 board's register map and frame memory, which are columns of the row.
//
// A still at another readout mode starts the sensor again in it and carries the exposure
// over by the modes' factors; a failed start-up is answered. Still frames are read twice.
// No formula divides by a line length of 0; a gain below 100 % counts as 100 %.
//
// Not a row of uncooled_b's CModel1330 (the same sensor's tables): the FPGA keeps frame
// length, line length and window crop and times the exposure in I/O ticks where 1330 keeps
// the frame in the sensor, with the I/O block's trigger, sequencer and still restart.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sensor/cio_usb.h"
#include "models/common/chip_294a.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/io_line_design.h"

namespace ostrel::models::uncooled_e {

inline constexpr uint32_t kInitialLine13ce = 2320;
inline constexpr uint32_t kWidth13ce = 8176;
inline constexpr uint32_t kHeight13ce = 5616;
inline constexpr uint32_t kCaps13ce = 0x30000043;

// A line length without and with high bit depth.
struct LinePair13ce {
  uint16_t normal = 0, deep = 0;
};

// What a board is. The registers are the FPGA's; the exposure's nine are, in order: frame
// length high / low, exposure ticks high / low, the shutter's clocks high / low, and the
// 48-bit rest of the frame top / high / low. The sequencer's seven: ticks high / low,
// shutter, frame length high / low, the shutter's clocks high / low.
struct Row13ce {
  std::string_view label;
  uint16_t pid = 0, twin = 0;
  uint16_t chip_id = 0;
  bool open_ff00 = false;      // chip id at 0xFF00 and version at 0xFE00 (else 0xFFFF / 0xFEFF)
  uncooled_a::IoLineRow io{};  // the I/O clock, the pulse's form, the mixed-trigger register
  uncooled_a::PulseForm pulse = uncooled_a::PulseForm::kRegisterByRegister;
  uint16_t mode_reg = 0x2000;  // the readout mode
  uint16_t gate = 0x0A00;      // 0xFFFF free running, 0 while a trigger mode is armed
  uint16_t line_reg = 0x8000;  // the line length
  bool line_timer = true;      // 0x1E00 = 9000 after the line length
  std::array<uint16_t, 4> window_regs{0xA200, 0xA400, 0xA600, 0xA800};
  uint16_t mode0_crop_x = 13;  // mode 0's horizontal crop word
  std::array<uint16_t, 9> exposure_regs{0x4000, 0x5000, 0xEC05, 0xEC06, 0xEC2A, 0xEC2B, 0xEC24, 0xEC29, 0xEC25};
  bool rest_after_ticks = false;  // the rest is L (u + F + 2400) - ticks, else (F + 100) L
  std::array<uint16_t, 7> sequencer_regs{0xEC41, 0xEC42, 0xEC43, 0xEC45, 0xEC44, 0xEC38, 0xEC39};
  uint16_t sequencer_gain = 0xEC53;
  bool frame_memory = false;  // the ring and its packing in place of the line packing
  std::array<LinePair13ce, 8> speed2_usb3{};  // speed 2 on USB 3, by mode (7: 7 and above)
};

inline constexpr std::array<LinePair13ce, 8> kSpeed2Usb3Of13ce = {
    {{1048, 2096}, {1130, 2260}, {1048, 1096}, {1060, 2120}, {1048, 1096}, {1172, 2344}, {642, 642}, {460, 460}}};

inline constexpr Row13ce kRow13ce{
    .label = "CPid13CE",
    .pid = 0x13CE,
    .twin = 0x13CF,
    .chip_id = 0x294A,
    .io = {.ticks_per_us = 48.0, .form = uncooled_a::IoListForm::kPairs, .mixed = 0xEC30},
    .speed2_usb3 = kSpeed2Usb3Of13ce};

inline constexpr Row13ce kRow1406{
    .label = "CPid1406",
    .pid = 0x1406,
    .twin = 0x1407,
    .chip_id = 0x492A,
    .open_ff00 = true,
    .io = {.ticks_per_us = 50.0, .form = uncooled_a::IoListForm::kPairs, .mixed = 0xEC29},
    .pulse = uncooled_a::PulseForm::kOneList,
    .mode_reg = 0x0400,
    .gate = 0x0100,
    .line_reg = 0x0700,
    .line_timer = false,
    .window_regs = {0x0800, 0x0900, 0x0A00, 0x0B00},
    .mode0_crop_x = 15,
    .exposure_regs = {0x0500, 0x0600, 0xEC06, 0xEC10, 0xEC30, 0xEC31, 0xEC24, 0xEC0C, 0xEC25},
    .rest_after_ticks = true,
    .sequencer_regs = {0xEC44, 0xEC46, 0xEC48, 0xEC49, 0xEC4A, 0xEC40, 0xEC41},
    .sequencer_gain = 0xEC43,
    .frame_memory = true,
    .speed2_usb3 = {{{1048, 2096}, {1130, 2260}, {1048, 1600}, {1060, 2120}, {1048, 1500}, {1172, 2344}, {650, 650},
                     {475, 500}}}};

const FrameRow& FrameRowOf(const Row13ce& row);

// ---- Arithmetic -----------------------------------------------------------------------------

struct Exposure13ce {
  uint32_t lines = 0;    // trunc(t x clock / L + 0.5) (0 past 32 bits and at L 0), at least 4
  uint32_t frame = 0;    // F
  uint32_t shutter = 0;  // the line the exposure starts at, counted back from F
  uint64_t ticks = 0;    // trunc(t x clock), saturated at 32 bits
  uint32_t shutter_clocks = 0;  // B = L x shutter
  uint64_t rest = 0;            // A or V, saturated at 48 bits (a negative V counts as 0)
  friend bool operator==(const Exposure13ce&, const Exposure13ce&) = default;
};

// The shortest frame: H + 100 in the full modes, H / 2 + 100 binned, 1200 otherwise;
// margin 12 in the full modes, else 8. Below F - margin lines the shutter is F - lines,
// otherwise F = lines + margin (saturated at 32 bits) with shutter margin.
Exposure13ce ExposureOf13ce(const Row13ce& row, uint32_t time_us, uint32_t line_length, uint8_t mode,
                            uint32_t window_h);
// 1406's constant of the rest of the frame by mode (0 past mode 7).
uint32_t RestLines1406(uint8_t mode);
// The nine FPGA pairs of an exposure.
HwList ExposureList13ce(const Row13ce& row, const Exposure13ce& e);
// A sequencer step: the step, then ticks, shutter, frame length and the shutter's clocks.
HwList SequencerExposureList13ce(const Row13ce& row, uint32_t step, const Exposure13ce& e);
// The step, then the gain code (1 - 100 / g) x 2048.
HwList SequencerGainList13ce(const Row13ce& row, uint32_t step, uint32_t gain_percent);

// The line length of a speed level, record link, mode and depth: speed 2 on USB 3 from the
// row, every other cell the sensor's table (levels 3 and above 736).
uint32_t LineLength13ce(const Row13ce& row, uint16_t level, bool usb3, uint8_t mode, bool deep);

// The FPGA's four crop words of a mode: w / 4, h, and the mode's crop codes (modes 6 and 7:
// x / 4 + 2 or + 1, y + 8); none past mode 7.
HwList CameraWindow13ce(const Row13ce& row, uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The sensor's exposure factor of a mode in a still switch: 1.125 full, else 4.56 with the
// conversion gain not low and 1 with it low (uncooled_a::StillExposure294a).
using uncooled_a::StillExposure294a;

// ---- Driver -----------------------------------------------------------------------------------

class CPid13CE : public uncooled_a::UncooledModel<CPid13CE>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CPid13CE(const Row13ce& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid13CE() override;

  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // The new mode started, then the exposure carried over by the modes' factors; a failed
  // start-up is answered once the exposure went out, else the exposure's result.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // The mode's sensor table (not answered), then its whole window.
  void WriteModeTable();
  // The size kept, the sensor's and the FPGA's window, then the speed again (forced),
  // whose result answers.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override;
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  const Row13ce& row() const { return m_row; }
  uint8_t mode() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring_depth.load(std::memory_order_relaxed); }

 private:
  const OstrelResolution& ModeSize() const;
  // The line packing (13CE) or the ring and its packing (1406); nothing answered.
  void WritePacking();
  // Trigger mode armed: gate 0, the flush, 0xEC00 = 1, each after the one before.
  HRESULT ArmTrigger();

  const Row13ce& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine13ce};
  std::atomic<uint32_t> m_window_w{kWidth13ce};
  std::atomic<uint32_t> m_window_h{kHeight13ce};
  std::atomic<uint16_t> m_ring_depth{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_e
