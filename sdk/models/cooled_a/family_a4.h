// Cooled family A4: the 3840 x 2160 cooled colour camera (1920 x 1080 binned). Its
// sensor registers (16-bit addresses, 8-bit values) go straight to the sensor, one at a
// time by request 0x26 or as triples on target 0x0134, with 0x3001 holding the
// sensor's updates while a group is written. The board has a frame memory, an HDR
// conversion gain in which the camera merges two exposures, an optional position (GPS)
// receiver whose block rides in a 132-byte trailer, and the second cooler generation
// with a heater. Its timing clock is 50.3226 ticks per microsecond before FPGA version
// 0x428 and 50.0 from it.
//
// Exposure, gain, line length, window, region, black level and frame memory are free
// functions answering register lists; the start-up, trigger and flush sequences are
// step lists on the frame's interpreter.
//
// Not a row of CTecA2 (the same request 0x26 and bulk-triple style): its groups are held
// by sensor 0x3001, its clock follows the FPGA version, its gain is 0.3 dB steps raised at
// high conversion gain, the camera merges the HDR exposures, and its frame memory and
// trailer grow by the position receiver's block.
//
// Threads: not locked; the camera object serialises the settings. The exposure may run
// on the pipeline's thread (auto exposure) while the caller changes speed or window,
// and the grab thread reads the trailer form: those members are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/cooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/family_a_timing.h"

namespace ostrel::models::cooled_a {

inline constexpr uint32_t kA4Width = 3840;
inline constexpr uint32_t kA4Height = 2160;
// The register that tells whether a position receiver is fitted; this value: none.
inline constexpr uint16_t kA4GpsRegister = 0x6F00;
inline constexpr uint16_t kA4NoReceiver = 0x9999;

// ---- Arithmetic ------------------------------------------------------------------------

// Ticks of the timing clock per microsecond at FPGA version `version`.
double A4Clock(uint16_t version);

// Lines, frame length and shutter line of `time_us` at `line_length` ticks over a
// window `height` rows high at resolution `index`; `hdr`: the HDR conversion gain. A
// line length of 0 gives one line.
LineTiming A4ExposureOf(uint32_t time_us, uint32_t line_length, uint16_t version, uint32_t height, uint8_t index,
                        bool hdr);
// The seven rows: frame length, then the shutter inside the register hold.
HwList A4ExposureList(const LineTiming& timing);

// The gain code (0.3 dB steps above unity; at high conversion gain x 1.67 first) and its
// rows inside the register hold.
uint16_t A4GainCode(uint16_t percent, int32_t conversion_gain);
HwList A4GainList(uint16_t code);

// The line length of speed `level` at resolution `index` (nine times on USB 2).
uint32_t A4LineLength(uint16_t level, uint8_t index, bool deep, bool usb3);

// The window's twelve rows at resolution `index` (the binned readout's sensor window
// is in unbinned pixels).
HwList A4WindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index);

// The frame memory and transfer layout of a w x h window; a position receiver adds
// four 16-byte units for the longer trailer.
HwList A4FrameMemoryList(uint32_t w, uint32_t h, bool deep, bool realtime, bool gps);

// The black-level rows (0x1F10, sensor 0x30DC/0x30DD); the HDR gain has fixed values.
HwList A4BlackLevelList(uint16_t level, bool deep, bool hdr);

// The region a request becomes: edges on 16 columns and 4 rows, at least 304 x 32, all
// zero the whole frame of `width` x `height`.
RoiRect A4AlignRoi(const RoiRect& rect, int32_t width, int32_t height);

// ---- Sensor tables ---------------------------------------------------------------------

// The mode set-up of resolution `index` (0x0400 = index, then the sensor rows).
std::span<const HwTriple> A4ModeTable(uint8_t index);
// The 217-row start-up table.
std::span<const HwTriple> A4StartTable();
// The conversion-gain tables: HDR (29 rows) or the normal readout (14 rows).
std::span<const HwTriple> A4ConversionGainTable(bool hdr);

// ---- Row -------------------------------------------------------------------------------

struct A4Row {
  FrameRow frame;
};
extern const A4Row kCTecA4Color;

// ---- Driver ------------------------------------------------------------------------------

class CTecA4 : public CooledModel<CTecA4> {
 public:
  CTecA4(const A4Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecA4() override;

  // ---- What the cooled anatomy takes from the family -----------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // The second cooler generation; LED and tail light on register 0x2000.
  BoardControls Controls() const { return {.register_lights = true}; }
  std::span<const VersionedTrailer> Trailers() const;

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
  HRESULT SetHdrKb(uint16_t k, uint16_t b) override;
  int32_t GetTecVoltage() override;
  uint32_t GetLineTime() override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;

  // What tests read back.
  uint16_t gps() const { return m_gps.load(std::memory_order_relaxed); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_width.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_height.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring_depth; }

 private:
  class Steps;
  void ReadGps();
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT WriteFullWindow();
  bool Hdr() const { return PlbGetCG() == 2; }

  std::atomic<uint16_t> m_gps{0};  // 0x6F00 at start-up; 0: no receiver
  std::atomic<uint32_t> m_line_length{1000};
  std::atomic<uint32_t> m_window_width{kA4Width};
  std::atomic<uint32_t> m_window_height{2280};
  uint16_t m_ring_depth = 0;
  uint8_t m_realtime_on = 0;
};

}  // namespace ostrel::models::cooled_a
