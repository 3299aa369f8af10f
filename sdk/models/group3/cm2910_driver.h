// CM2910: the cooled 27200 x 20480 monochrome camera with quadrant readout. Its sensor
// is set up through 32-bit registers behind three 16-bit camera registers, after a
// start-up of over nine seconds. Every frame arrives as four streams of half-lines
// (left halves of the upper lines top-down, of the lower lines bottom-up, then the
// right halves the same way); within a half-line the four readout taps are interleaved
// in 25-pixel groups with a reversed byte order in 5-byte words. The driver places the
// half-lines while the transfer runs and re-orders every line after it. The window
// crops rows only: the camera always sends whole lines, and the driver cuts the
// columns of the region asked for.
//
// Not a row of Cm2917Driver (the other driver that places a frame while it arrives):
// four streams of half-lines with interleaved taps and byte-reversed words, re-ordered
// after the transfer, and a sensor of 32-bit registers behind three camera registers,
// where CM2917 places nine whole sensor images and reaches its sensors through the window.
//
// Threads: the placement runs in OnGrabPacket on the thread that completes USB blocks;
// its layout, position and work buffer belong to the frame being read (set before the
// read starts) and the block count it advances is atomic. Settings run on the caller's thread under
// the camera object's serialisation.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/packet_placement.h"
#include "models/frame/pl_usb.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group3 {

// ---- Readout geometry ------------------------------------------------------------------

inline constexpr uint32_t kCm2910Width = 27200;
inline constexpr uint32_t kCm2910Height = 20480;
inline constexpr uint32_t kCm2910Footer = 68;

// Where the camera's half-lines of a `lines`-line window of `line_bytes`-byte lines go:
// the upper (lines + 1) / 2 lines top-down, the others bottom-up, left halves first;
// the bytes after the last half-line follow the pixels (the footer).
PlacementLayout Cm2910Layout(uint32_t lines, uint32_t line_bytes);

// Re-orders one 8-bit line of `width` bytes (two half-lines) in place: each half-line's
// 5-byte words reversed, its four taps de-interleaved, the right half mirrored.
// `scratch` holds kCm2910ReorderScratch bytes. A width other than 27200 is left as it is.
inline constexpr uint32_t kCm2910ReorderScratch = kCm2910Width;
void Cm2910ReorderLine(uint8_t* line, uint32_t width, uint8_t* scratch);
// The plain byte-by-byte form, which the tests hold the line form against.
void Cm2910ReorderLinePlain(uint8_t* line, uint32_t width, uint8_t* scratch);
// Every line of a band of `lines` lines.
void Cm2910ReorderLines(uint8_t* band, uint32_t lines, uint32_t width, uint8_t* scratch);

// The placement of one USB block by `layout` (the frame's bounded PlaceBlock), each 8-bit
// half-line it completes then re-ordered in place while it is in the cache (the right
// halves mirrored). The receiver of this camera; `scratch` as for Cm2910ReorderLine.
bool Cm2910PlaceBlock(GrabPlan& plan, uint32_t index, const PlacementLayout& layout, PlacementState& state,
                      uint64_t capacity, uint8_t* scratch);

// ---- Arithmetic ----------------------------------------------------------------------

// The exposure registers of `time_us`: the camera timer 0x1F19/0x1F1A, the sensor's
// 125-tick exposure value, and the I/O block's tick count (0xEC05/0xEC06). Saturated at
// 32 bits.
struct Cm2910Exposure {
  uint32_t timer = 0;
  uint32_t sensor = 0;
  uint32_t io_ticks = 0;
};
Cm2910Exposure Cm2910ExposureOf(uint32_t time_us);
// A sequencer entry's ticks: (t - 5) x 50, 0 below 5 us, saturated.
uint32_t Cm2910SequencerTicks(uint32_t time_us);

// One step of the 32-bit register set-up.
struct Reg32Op {
  enum Kind : uint8_t { kWrite, kWait, kCopy, kMergeTrim } kind = kWrite;
  uint16_t reg = 0;
  uint32_t value = 0;  // kWrite: the value; kWait: ms; kCopy: the register the value read goes to
  friend bool operator==(const Reg32Op&, const Reg32Op&) = default;
};
// The start-up sequence: 435 writes, 11 reads and 9.2 s of waits.
std::span<const Reg32Op> Cm2910StartUp();

// ---- Row -----------------------------------------------------------------------------

struct Cm2910Row {
  FrameRow frame;
};
extern const Cm2910Row kCM2910;

// ---- Driver --------------------------------------------------------------------------

class Cm2910Driver : public group2::SonyUsbDriver<Cm2910Driver>, public PlUsb<Cm2910Driver> {
 public:
  Cm2910Driver(const Cm2910Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2910Driver() override;

  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Frame read --------------------------------------------------------------------
  // Whole lines of the window's rows, placed by OnGrabPacket, re-ordered, then the
  // region's columns cut out and the footer moved behind them.
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;
  bool OnGrabPacket(GrabPlan& plan, uint32_t index) override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  int32_t GetTecVoltage() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // What tests read back.
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  bool cooler_on() const { return m_cooler_on; }
  const PlacementState& placement() const { return m_placement; }
  void PreparePlacement(uint32_t lines, uint32_t line_bytes);

 private:
  void WriteSensor32(uint16_t reg, uint32_t value);
  uint32_t ReadSensor32(uint16_t reg);
  void InitSensorRegs32();
  HRESULT Pulse();
  uint16_t GateValue() const { return Trigger() ? 0 : 1; }

  uint32_t m_window_width = kCm2910Width;
  uint32_t m_window_height = kCm2910Height;
  uint16_t m_frame_count = 0;  // what real-time off restores; this model never changes it
  // The frame being read: set before the read, advanced by OnGrabPacket only.
  PlacementLayout m_layout{};
  PlacementState m_placement{};
  std::vector<uint8_t> m_half_line;  // re-ordering work buffer
  bool m_cooler_on = false;          // set only once the cooler was switched on
};

}  // namespace ostrel::models::group3
