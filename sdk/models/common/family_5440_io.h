// The 5440 x 3648 sensor (chip id 0x183A, three readout modes) on the boards with the
// I/O block: the monochrome TB07 and the colour TB08 on the first board, the monochrome
// TB42 and the colour TB44 on the later board. The camera holds the frame length
// (0x0500 / 0x0600) in lines of the line length 0x0700; the I/O block times exposure,
// shutter offset and readout at 49.005 ticks a microsecond. Every group of writes goes
// out as one bulk request of triples, the sensor behind the camera's window registers
// 0x1000 + page. The rows differ in the window's vertical offsets, the form of the
// software pulse, the image processor, the sequencer (first board only) and the
// start-up and still restart of each board.
//
// Not a row of CUa01 (chip_183a_frame_memory.h), which sends this family's exposure numbers
// on an uncooled board in one bulk beside its frame memory, motors and processor; these
// rows run group B's I/O frame, trigger and the first board's sequencer.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes bandwidth,
// window or depth: the members those paths share are relaxed atomics, each read once
// per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

struct Sensor5440Row {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  bool later = false;        // the later board's start-up, packing, still restart, no sequencer
  uint8_t v0 = 41, v1 = 15;  // vertical window offsets of mode 0 and the binned modes
  bool pulse_pairs = false;  // the software pulse as one bulk of pairs
  bool isp_init = false;     // the start-up sets up the camera-side processor
  bool isp_still = false;    // answers a camera-side processor, switched off for raw stills
};

extern const Sensor5440Row kTB07;
extern const Sensor5440Row kTB08;
extern const Sensor5440Row kTB42;
extern const Sensor5440Row kTB44;

inline constexpr double kIoClock5440 = 49.005;        // ticks per microsecond
inline constexpr uint64_t kRate5440 = 490050000;      // ten times the clock, for precise values

// One readout mode: its full size, minimum frame length, exposure start offset in ticks
// and the window's horizontal offset. Modes other than 1 and 2 read as mode 0.
struct Mode5440 {
  uint32_t width, height, frame_min, start_offset, x_offset;
};
Mode5440 ModeOf5440(uint8_t mode);

// ---- Arithmetic -----------------------------------------------------------------------

// The sensor's 27 start-up writes, in the camera's order, appended to `l`. Their values
// are placeholder trims (page x 16 + 5 k), to be replaced with the sensor maker's
// settings when a camera is at hand; none of them is a register the operations write.
// Sensor 05:45 is the black level: boards that set it write it afterwards.
HwList& SensorStartup5440(HwList& l);

// Placeholder readout-mode values of sensor 0:03-0:07 of the full mode and the two
// binned modes (the sensor maker's settings are not at hand); the simulator takes any
// value.
inline constexpr std::array<std::array<uint8_t, 5>, 3> kModeValues5440 = {
    {{0x00, 0x00, 0x00, 0x00, 0x00}, {0x11, 0x01, 0x00, 0x10, 0x01}, {0x22, 0x02, 0x00, 0x20, 0x02}}};

// The first board's table S1 (29 triples) and S2 (18 triples); the later board's one
// start-up table (48 triples) at the depth.
HwList StartupS1_5440();
HwList StartupS2_5440();
HwList StartupLater5440(bool deep);
// Sensor 0:03-0:07 of the mode from `values` (full, 2 x 2, 3 x 3), then camera 0x0400 =
// mode.
using ModeValues5440 = std::array<std::array<uint8_t, 5>, 3>;
HwList ModeList5440(uint8_t mode, const ModeValues5440& values = kModeValues5440);

uint32_t LineLengthBase5440(uint8_t mode, bool usb3, bool deep);
// base x 100 / p (0 counts as 1), at most 0xFFFE, 0 as 2, even.
uint32_t LineLength5440(uint32_t base, uint8_t percent);

// 490,050,000 / (frame_min x line length); 0 while either is 0.
uint32_t PreciseMax5440(uint32_t frame_min, uint32_t line_length);
// 490,050,000 / (base x 65520) + 1; 1 while the base is 0.
uint32_t PreciseMin5440(uint32_t line_length_base);

struct Timing5440 {
  uint32_t line_length = 0;
  uint32_t frame_min = 0;
  uint32_t precise = 0;
  uint8_t mode = 0;
};
struct Exposure5440 {
  uint32_t ticks = 0;    // C, saturated at 32 bits
  uint32_t lines = 0;    // N
  uint32_t rate_frame = 0;  // VMAX of the frame rate, before a long exposure stretches it
  uint32_t frame = 0;    // VMAX
  uint32_t shutter = 0;  // SHS
  HwList list;           // the 11 triples
};
// A line length of 0 counts one line; a precise value of 0 takes the minimum frame length.
Exposure5440 ExposureOf5440(uint32_t time_us, const Timing5440& t);
// The exposure's log line (the frame rate's VMAX, precise, line length).
void TraceExposure5440(const Exposure5440& x, const Timing5440& t);
// A sequencer step of the exposure: 0xEC52 = step, ticks 0xEC44 / 0xEC46, 0xEC47 = 0,
// SHS 0xEC48, VMAX 0xEC49 / 0xEC4A, line length x SHS 0xEC40 / 0xEC41 (32 bits,
// saturated).
HwList SequencerRows5440(uint32_t step, const Exposure5440& x, uint32_t line_length);
// A sequencer step of the gain: 0xEC52 = step, 0xEC42 = 0, 0xEC43 = the sensor's code + 1.
HwList SequencerGainRows5440(uint32_t step, uint32_t gain_percent);

// The 11-bit inverse gain code 2048 - 204800 / g; the sequencer's step code is one more.
HwList GainList5440(uint32_t gain_percent);

HwList WindowList5440(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y, const Sensor5440Row& row);

// The frame ring and the board's transfer packing (first board three words, later board
// the line packing in 1024-byte blocks).
struct Ddr5440 {
  uint16_t frames = 0;
  HwList ring;
  HwList packing;
};
Ddr5440 ConfigDdrOf5440(uint32_t w, uint32_t h, bool deep, bool realtime, bool later_board);

RoiRect AlignRoi5440(const RoiRect& rect, uint8_t mode);

// ---- Driver ----------------------------------------------------------------------------

class CTb5440Io : public CooledBModel<CTb5440Io>, public CIoUsb {
 public:
  CTb5440Io(const Sensor5440Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb5440Io() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  void SetHighBitDepth(bool deep) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  void SetTriggerMode(uint8_t mode) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  IspStateList GetIspState() override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  // The first board answers the word read at open; the later board reads 0xFEFF.
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family routines ------------------------------------------------------------------
  void WriteModeTable5440();
  void SetWindow5440(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdr5440(uint32_t w, uint32_t h);
  HRESULT ApplyTriggerMode1(bool on);

  const Sensor5440Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }
  uint32_t frame_length_min() const { return m_frame_min.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  Timing5440 Timing() const;
  HRESULT PulseIfSoftware();
  // The trigger tail of the start-up: armed again in a trigger mode, outcomes ignored.
  void ArmAfterStart();
  HRESULT RunContinuously();

  const Sensor5440Row& m_row;
  std::atomic<uint32_t> m_line_length{690};
  std::atomic<uint32_t> m_line_length_base{690};
  std::atomic<uint32_t> m_frame_min{3728};
  std::atomic<uint32_t> m_window_w{5440};
  std::atomic<uint32_t> m_window_h{3648};
};

}  // namespace ostrel::models::cooled_b
