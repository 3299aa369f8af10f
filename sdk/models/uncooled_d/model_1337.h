// Camera 1337 (CPid1337, USB 2 twin 0x1338): a 1280 x 1024 monochrome sensor on the 0x9701
// board whose 8-bit registers are the FPGA's 0x1000 + r; lines and exposure counted at
// the 50 MHz FPGA clock, the frame length at 0x0500/0x0600, the line length at 0x0700 by
// speed level; two resolutions (640 x 512 reads twice the window's lines), a low-noise
// mode that restarts the sensor, a conversion-gain register, the board thermometer with
// the EEPROM's offset, the I/O block's trigger, strobe and sequencer, the 68-byte trailer.
// The stream stops and restarts around trigger changes by bLegacyInit.
//
// The board's bodies are the I/O family's (common/io_family_rows.h): the start-up
// table, the speed levels' line lengths, the window rows, the EEPROM records, the board
// thermometer; the exposure is its window scheme (ComputeExposure over kExposure1337),
// the gain its D2 steps, the sequencer its window form.
//
// Not a row of common's IoFamilyDriver, whose D2 board bodies it calls: it runs on the
// uncooled skeleton in place of CSonyCmos and that driver's pipeline part, with its own
// exposure table (kExposure1337), open and low-noise restart.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// members the exposure reads from the pipeline thread are relaxed atomics.
#pragma once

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

namespace ostrel::models::uncooled_d {

inline constexpr uint32_t kCaps1337 = 0x30004003;
inline constexpr uint32_t kMinFrame1337 = 1100;       // vmaxMin
inline constexpr uint32_t kBaseLine1337 = 1600;       // lineLengthBase
inline constexpr uint32_t kPreciseNumerator1337 = 500000000;
inline constexpr uint64_t kLongestFrame1337 = 0xFFF9;

// Lines of t x 50 / L (at least 2) counted back from R + 31 + (1024 - R) mod 3; longer
// exposures lengthen the frame to lines + 2, at most 0xFFFFFFF.
inline constexpr ExposureRule kExposure1337{.scheme = ExposureScheme::kTiming,
                                            .clock_mhz = 50.0,
                                            .numerator = kPreciseNumerator1337,
                                            .margin = {2, 2, 2},
                                            .long_add = {2, 2, 2},
                                            .long_cap = 0xFFFFFFF,
                                            .lines_from_ticks = true};

// The I/O block: a continuous count (0xFFFF) leaves trigger mode.
inline constexpr uncooled_a::IoLineRow kIoLine1337{.continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode};

// The exposure's computation for a readout of `readout_lines` at line length L.
ExposureResult Exposure1337(uint32_t time_us, uint32_t line_length, uint32_t readout_lines);
// The gain pair {0x111F, c}, {0x1120, k}: c = 0x3E, k = 4 in HDR conversion gain without
// low noise.
HwList GainList1337(uint32_t gain_percent, uint8_t conversion_gain, bool low_noise);
// A sequencer step's gain: {0xEC52, step}, {0xEC43, k << 8 | c} (0x3E, 4 in HDR).
HwList SequencerGainList1337(uint32_t step, uint32_t gain_percent, bool hdr);
// The trigger switch: 0x0100 = 0 triggered or 0xFFFF free running, then 0xEC00 = on.
HwList TriggerSyncList1337(bool on);

struct Row1337 {
  FrameRow frame{};
};
const Row1337& RowCPid1337();  // records 534-535

class CPid1337 : public uncooled_a::UncooledModel<CPid1337>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CPid1337(const Row1337& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid1337() override;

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
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  // The sensor restarted with the pipeline's new low-noise flag; its start's failure is
  // answered.
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the anatomy calls --------------------------------------------------------
  // The poll (every 10 ms), revision byte and version word, then the EEPROM's records.
  HRESULT OpenDevice();
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  HRESULT SetTriggerSync(bool on);
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t readout_lines() const { return m_readout_lines.load(std::memory_order_relaxed); }
  int16_t temperature_offset() const { return m_temperature_offset; }
  uint16_t ring_count() const { return m_ring_count; }

 private:
  const OstrelResolution& ResolutionRow() const;
  // The stream stopped (bLegacyInit 0) for `body`, released (3) and 10 ms on every exit;
  // the first failure is answered.
  template <class Body>
  HRESULT WithStreamStopped(const Body& body);

  std::atomic<uint32_t> m_line_length{kBaseLine1337};
  std::atomic<uint32_t> m_window_w{1280};
  std::atomic<uint32_t> m_window_h{1024};
  std::atomic<uint32_t> m_readout_lines{1024};
  int16_t m_temperature_offset = 0;
  uint16_t m_ring_count = 0;
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_d
