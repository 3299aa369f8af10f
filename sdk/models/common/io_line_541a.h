// The uncooled cameras on the sensor family whose identification register 0xFF00 reads
// 0x541A: Ua16 (2448 x 2048, two read-out modes), Ua22 (4096 x 3000) and Ua26 (4496 x
// 4496, three read-out modes each), on CSonyCmos with the I/O mix-in. The sensor is
// written through the FPGA's page window (0x1000 + page, register << 8 | data) in bulk
// triple lists; the camera's timing engine counts 50 ticks a microsecond and takes every
// frame's exposure, frame period, read-out time and exposure start line; a precise value
// (frames per second x 10) sets the frame length, the bandwidth percentage the line
// length; software and external triggering with frame counts, an exposure and gain
// sequencer, binning or skipping at the reduced resolutions, an on-chip thermometer and a
// 68-byte trailer with the frame counter and a 100 MHz tick count. One driver design over
// three rows: what sets the members apart (tables, mode words, window formulas, margins,
// base line lengths, Ua26's line-length dependent timing value) is data.
//
// Not a row of CUa08 (uncooled_a/ua08.h), the I/O-line design at other addresses: the
// 0x541A lists go in bulk triples, the frame length follows the precise rate and the line
// length the bandwidth, where 0x174A takes a speed level and a frame fixed by the window
// height. COcIoLine (io_line_isp.h) and uncooled_d's CPid1359 (model_1359.h) derive from
// this class.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/io_family_timing.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_a {

inline constexpr uint16_t kChipId541a = 0x541A;
inline constexpr double kSensorClock541a = 74.25;  // line clocks a microsecond
inline constexpr uint32_t kCaps541a = 0x30000043;  // 0x40: trigger-mode bounds; 0x10000000: sequencer

enum class Model541a : uint8_t { kUa16, kUa22, kUa26 };

// The sensor window's values at one resolution index: width = w x wmul + 16; height =
// (h x hmul + hadd), rounded down to 8 where `round8`; the camera's crop start 0x0A00 /
// 0x0B00 when binning (written in the window's list or, where `crop_apart`, by two
// register writes; `crop_a` 0 at index 0 is not written apart), and the row added to y
// when skipping (x / 4 + 2 then, or x / 4 at index 2).
struct Window541a {
  uint32_t wmul = 1;
  uint32_t hmul = 1;
  uint32_t hadd = 0;
  bool round8 = false;
  uint16_t crop_a = 2;
  uint16_t crop_b = 0;
  bool crop_apart = false;
  uint16_t skip_b = 34;    // y + this when skipping
  uint16_t skip_a_add = 2; // x / 4 + this when skipping
};

// The frame length minimum at one index: h x mul + add, or `skipping` when skipping (0:
// the same formula).
struct MinFrameRule541a {
  uint32_t mul = 1;
  uint32_t add = 0;
  uint32_t skipping = 0;
};

struct Row541a {
  FrameRow frame{};
  Model541a model = Model541a::kUa16;
  uint8_t resolutions = 2;
  uint32_t initial_line = 0;  // line length, base line length
  uint32_t initial_w = 0, initial_h = 0, initial_min_frame = 0;
  ExposureRule exposure{};    // margins, trigger-mode offset, read-out lines
  // Base line lengths: USB 3 record at index 0 and at the other indices ({8 bits, deep}),
  // other record at index 0 and at the others (doubled when deep).
  std::array<uint16_t, 2> usb3_index0{}, usb3_other{};
  std::array<uint16_t, 2> usb2{};
  std::array<MinFrameRule541a, 3> min_frame{};
  std::array<Window541a, 3> window{};
  uint16_t start_row = 0x44;  // 0x0B00 at index 0
  int32_t row_step = 4;       // the region's vertical step
  std::span<const HwTriple> table_a, table_b, table_c;
  // The read-out mode list's sensor rows at index 0 and at the reduced indices, and the
  // first row's word when skipping at a reduced index.
  std::span<const HwTriple> mode_full, mode_reduced;
  uint16_t mode_skip_word = 0;
  bool timing_values = false;  // the line-length dependent sensor timing value on page 8
  // Variants of the same board: the reduced indices always skip (the bin/skip selection
  // never read); the region's x counted from the left at every index; the precise value
  // limited to the frame-rate bound in the exposure; the timing value taken from the
  // index-0 table at every index; `table_c_drop` rows of table C left out from
  // `table_c_drop_at`.
  bool skip_only = false;
  bool x_from_left = false;
  bool clamp_precise = false;
  bool timing_index0 = false;
  uint8_t table_c_drop_at = 0, table_c_drop = 0;
  // The line-block form of the frame memory on an FPGA from version `ring_version` (0x0300
  // on most boards; below it always form D, the block word and rows).
  RingForm ring_from_0300 = RingForm::kD;
  uint16_t ring_version = 0x0300;
  // The camera's reduction word 0x0400 that closes the read-out mode list, per index.
  std::array<uint16_t, 3> reduction_word{0, 1, 3};
};

extern const Row541a kUa16;
extern const Row541a kUa22;
extern const Row541a kUa26;

// ---- Arithmetic -----------------------------------------------------------------------

// The read-out mode list: the member's sensor rows (the first one the skipping word at a
// reduced index when skipping), then 0x0400, 0x0D00, 0x0E00.
HwList ReadoutModeList541a(const Row541a& row, uint8_t index, bool skipping);
// The first row of that list: what the bin/skip switch writes.
uint16_t ReadoutModeWord541a(const Row541a& row, uint8_t index, bool skipping);

// The sensor window list (page 3 registers, the camera's output size and crop start) and
// the crop rows written apart after it.
struct WindowLists541a {
  HwList list;
  HwList apart;
};
WindowLists541a SensorWindow541a(const Row541a& row, uint8_t index, bool skipping, uint32_t w, uint32_t h, uint32_t x,
                                 uint32_t y);

uint32_t MinFrame541a(const Row541a& row, uint8_t index, bool skipping, uint32_t window_h);
// The line length at 100 %: by record, index and depth.
uint32_t BaseLine541a(const Row541a& row, bool usb3, uint8_t index, bool deep);
// The line length's list inside the hold and, on Ua26, the timing value T three times on
// page 8.
HwList BandwidthList541a(const Row541a& row, uint32_t line_length, uint8_t index);

// The exposure's computation (the I/O family's port scheme over the member's rule).
struct Exposure541aInputs {
  uint32_t time_us = 0;
  uint32_t line_length = 0;
  uint32_t precise = 0;
  uint32_t min_frame = 0;
  uint32_t window_w = 0, window_h = 0;
  uint8_t index = 0;
  bool trigger = false;
  // The last strobe delay and duration, for a rule that rewrites them with the exposure.
  uint32_t strobe_delay_us = 0, strobe_duration_us = 0;
};
ExposureResult Exposure541a(const Row541a& row, const Exposure541aInputs& in);
// The exposure offset in microseconds the exposure takes off t (3, or in trigger mode
// L x f / 74.25 + c; t - 1 when not below t).
uint32_t ExposureOffset541a(const Row541a& row, uint32_t time_us, uint32_t line_length, uint8_t index, bool trigger);

// The gain code in tenths of a decibel at page 7 registers 0x14 / 0x15 inside the hold.
HwList GainList541a(uint32_t gain_percent);

// The still switch's exposure: t x old factor / new factor (1 at index 0 and when
// skipping, 4 at index 1, 16 at index 2).
uint32_t StillExposure541a(uint32_t time_us, uint8_t from, uint8_t to, bool skipping);

// ---- Driver ----------------------------------------------------------------------------

class CUa541a : public UncooledModel<CUa541a>, public CIoUsb, public IoLineDriver {
 public:
  CUa541a(const Row541a& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa541a() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override;
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // The start sequence; the first failing step is answered.
  HRESULT PowerUpSensor();
  void WriteReadoutMode();
  void WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // What a board variant writes its own way: the read-out mode list, the window's
  // lists, and the start's table D (standby off, master start, engine go, 0xEE00 = 1).
  virtual HwList ReadoutModeList() const;
  virtual void SendWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  virtual HRESULT SendTableD(std::span<const HwTriple> table_d);
  // The still switch's exposure step (`time` carried by the modes' factors) and its last
  // step before the flush; results not looked at.
  virtual void StillExposure(uint32_t time);
  virtual void StillEnd(uint8_t still, uint8_t raw);

  const Row541a& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  bool skipping() const {
    return m_row.skip_only ? index() != 0 : m_skip.load(std::memory_order_relaxed) != 0;
  }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_base_line.load(std::memory_order_relaxed); }
  uint32_t frame_length() const { return m_frame_length.load(std::memory_order_relaxed); }
  uint32_t start_line() const { return m_start_line.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count; }

 protected:
  const OstrelResolution& IndexSize() const;
  // What the exposure and the frame-rate bounds read, once per call; a member with more
  // inputs (the strobe times) adds them.
  virtual Exposure541aInputs Inputs(uint32_t time) const;

 private:
  void ConfigDdrFrames5(uint32_t w, uint32_t h);

  const Row541a& m_row;
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_window_w;
  std::atomic<uint32_t> m_window_h;
  std::atomic<uint32_t> m_min_frame;
  std::atomic<uint32_t> m_base_line;
  std::atomic<uint32_t> m_frame_length{0};
  std::atomic<uint32_t> m_start_line{10};
  uint16_t m_ring_count = 0;
  std::atomic<uint8_t> m_realtime_on{0};  // the ring's count register 0 while set
};

}  // namespace ostrel::models::uncooled_a
