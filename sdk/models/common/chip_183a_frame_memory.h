// The uncooled colour camera Ua01 on the 5440 x 3648 sensor with chip id 0x183A whose
// frames pass through the camera's frame memory: a ring of frame slots sized for every
// window (bypassed in realtime mode), the line length from the USB bandwidth percentage,
// the frame length from the precise frame rate (tenths of a frame per second at the
// 49.005 MHz pixel clock), the exposure handed to the FPGA in pixel clocks with two
// line-time products, a focus motor and numbered motors, the camera-side image
// processor, and a 68-byte trailer with sequence number and a time stamp of 102.094
// ticks per microsecond. Three readouts: full, 2 x 2 and 3 x 3 binned.
//
// Not a row of CUa183a (chip_183a.h), whose sensor block, gain and shutter words it sends:
// the line length follows the bandwidth, the frame length the precise rate, the exposure
// goes to the FPGA in pixel clocks; frame memory, motors, processor and trailer are its
// own.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/common/chip_183a.h"
#include "models/common/family_5440_io.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::uncooled_a {

struct Row183aMemory {
  FrameRow frame{};
};

extern const Row183aMemory kUa01;

inline constexpr double kTickClock183aMemory = 102.094;  // trailer ticks per microsecond
// GetCaps bit 0x1 from this FPGA version word on.
inline constexpr uint16_t kReloadVersion183a = 0x0108;

// The open of Ua01 and its image-processing twins: the common 2-second open on 0xFFFF,
// then the version byte (request 0x10, left at 0 when it fails) and the version word at
// 0xFEFF, whose failed read fails the open.
extern const OpenForm kOpenUsb183aFpga;

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure's inputs (L, M, P and the readout index) and numbers are those of the
// cooled 5440 x 3648 boards: lines from t x 49.005 clocks less the readout's start
// offset, the frame length the larger of M and 490,050,000 / (L x P) (M while either is
// 0), the shutter counted back with margin 15. Ua01 hands them over as the eleven pairs
// of one bulk write: sensor shutter, frame length, clocks 0xEC05 / 0xEC06, L x S 0xEC30 /
// 0xEC31 and M x L 0xEC24 / 0xEC26 / 0xEC25; counts and products saturate at their widths.
using Timing183aMemory = cooled_b::Timing5440;
struct Exposure183aMemory {
  cooled_b::Exposure5440 numbers;
  HwList list;
};
Exposure183aMemory ExposureOf183aMemory(uint32_t time_us, const Timing183aMemory& t);

// The link constant 0xEC28 written with the line length.
uint16_t LinkConstant183aMemory(bool usb3, bool deep);

// The frame ring of a w x h window (five pairs 0xB600-0xBE00, 0xB600 = 0 in realtime
// mode) and the line packing 0x5C00 / 0x5E00.
struct Ddr183aMemory {
  uint16_t slots = 0;
  HwList ring;
  HwList packing;
};
Ddr183aMemory ConfigDdrOf183aMemory(uint32_t w, uint32_t h, bool deep, bool realtime);

// The window words 0xA200-0xA800 of a w x h window at (x, y) in readout `index`.
HwList WindowList183aMemory(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The focus option's writes for `value` (1 and 0 set the direction first).
HwList FocusList183aMemory(int32_t value);

// ---- Driver ----------------------------------------------------------------------------

class CUa01 : public UncooledModel<CUa01>, public StepHooks {
 public:
  CUa01(const Row183aMemory& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa01() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetFocusPos(int32_t value) override;
  HRESULT SetMotorNumber(int32_t count) override;
  // The slot carries one value: the motor index in bits 16-31, the position in 0-15.
  HRESULT SetMotorPos(int32_t value) override;

  // ---- Handle and anatomy ------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);
  HRESULT InitSensor();
  void ShutdownCamera();

  HRESULT MoveMotor(uint16_t motor, uint16_t position);
  void WriteReadoutMode();
  void WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The ring and the line packing of the window; the first failed write is answered.
  HRESULT ConfigDdrFrames8(uint32_t w, uint32_t h);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }
  uint32_t frame_length_min() const { return m_frame_min.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint16_t ring_slots() const { return m_ring_slots.load(std::memory_order_relaxed); }
  uint8_t index() const { return uint8_t(m_resolution_link); }

 private:
  Timing183aMemory Timing() const;

  std::atomic<uint32_t> m_line_length{690};
  std::atomic<uint32_t> m_line_length_base{690};
  std::atomic<uint32_t> m_frame_min{3728};
  std::atomic<uint32_t> m_window_w{kWidth183a};
  std::atomic<uint32_t> m_window_h{kHeight183a};
  std::atomic<uint16_t> m_ring_slots{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_a
