// The I/O-line series of 2048 x 2048 uncooled cameras on CSonyCmos with the I/O mix-in:
// one camera-side controller (chip id 0x1200 at 0xFF00, version word 0xFE00) with one
// register map for the readout window, the exposure in lines, the sensor link training,
// the frame memory, the trigger and the I/O block with its sequencer, and one trailer.
// It is the uncooled twin of the cooled 2048 x 2048 family's first map, whose map, link
// training, region rule and window, gain and speed lists the series takes as they are.
//
// CIoSeries holds the bodies every member shares: sample depth with the frame memory
// held, the frame-memory flush, sequencer switch, denoise, soft restart, the monitor
// value, stop, link training, transfer blocks, the region rule and its window write, the
// conversion-gain register, the counted trigger and the pixel split of the level range.
// A member is a class over a SeriesRow (the roster's frame row plus what the member
// sets apart) that supplies InitSensor, its window list, exposure, gain, speed and
// trigger-mode switch; it overrides a shared body where its camera differs.
//
// Members built on it: uncooled_b's CModel12FE, CModel12FC, CModel12AF (CModel12D6 and the
// 560 series' CModel12FA and CModel12F4 derive from it) and CModel132D, uncooled_e's
// CPid1339 and uncooled_f's CPid133B; a member's row sets its map (`map`), training waits
// and confirm word (`training`), initial line extension and whether the level range splits
// its pixels. The older register map's cameras 1205 and 1203 (uncooled_b/model_1205.h) have
// a class of their own.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// line extension and the window size are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/common/family_2048.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint16_t kSeriesSide = 2048;
inline constexpr uint8_t kSeriesSoftwareSource = 5;
inline constexpr uint8_t kMonitorRequest = 0x90;
inline constexpr uint16_t kSequencerStepCount = 0xEC51;

// What sets one member apart from the series' shared bodies.
struct SeriesRow {
  FrameRow frame{};  // the roster's row: I/O clock, trailer and its divisor, capability bits
  const cooled_d::RegisterMap* map = &cooled_d::kMap1;
  cooled_d::TrainingPlan training{};
  int32_t initial_extension = 16;  // the line extension before the first speed
  bool split_area = true;          // the level range splits its pixels (else the base's none)
};

// ---- Arithmetic -------------------------------------------------------------------------

// The monitor reading of the request's two answer bytes: the upper 12 bits of the
// big-endian word, x 2.5012217 in single precision, truncated (4095 -> 10242).
int32_t MonitorValueOf(uint8_t first, uint8_t second);

// The level range's two pixel counts of `rect`: area x 0.006 truncated, and the rest.
struct AreaSplit {
  int32_t first = 0, second = 0;
  friend bool operator==(const AreaSplit&, const AreaSplit&) = default;
};
AreaSplit SplitArea(const RoiRect& rect);

// The denoise block's 28 weights of `strength`: range weights R[0], R[1..10], R[13] to
// R[31] in threes, R[36] to R[51] in fives, spatial S[0], S[1], S[6], S[10], S[11], S[12].
HwList DenoiseListSeries(const cooled_d::RegisterMap& map, uint8_t strength);

// The transfer blocks of a w x h frame: 0x5A00 = rest x 256 + whole blocks of 512 bytes
// (256 samples deep) and the rest in 8-byte units, 0x5C00 / 0x5E00 = h x blocks a line.
HwList TransferBlocksSeries(uint32_t w, uint32_t h, bool deep);

// The series' region rule: top and left rounded down, bottom and right up (rows on 4,
// columns on 8); all zero the whole `width` x `height`; a region narrower than 264 or
// lower than 32 grows to that size away from the nearer edge.
RoiRect AlignRoiSeries(const RoiRect& rect, uint32_t width, uint32_t height);

// ---- Shared bodies ------------------------------------------------------------------------

class CIoSeries : public uncooled_a::UncooledModel<CIoSeries>, public CIoUsb {
 public:
  CIoSeries(const SeriesRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CIoSeries() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  // 0xE800 = 1, the depth at 0x0200, the speed again (forced), 1 ms, 0xE800 = 0.
  void SetHighBitDepth(bool deep) override;
  // 0xE800 = 1, 1 ms, the stream reset, 30 ms, 0xE800 = 0, 1 ms; the first failure is
  // answered and the frame memory is released on every way out.
  HRESULT DdrFlush() override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetDenoise(uint8_t strength) override;
  // Soft restart: 0xE400 = 0 (and 1 in a trigger mode); the last write's result.
  HRESULT ReloadSensor() override;
  // The monitor value (request 0x90); a failed or short answer leaves `value` as it was.
  HRESULT GetPower(int32_t* value) override;
  void CalcLevelRangeCounts(const RoiRect& rect, int32_t* first, int32_t* second) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  // All zero is the whole frame of the current resolution; then the member's window.
  void WriteRoiRegisters(const RoiRect& rect) override;
  // 0xAE00 = the conversion gain, then the exposure and gain again, whose result is
  // answered.
  HRESULT SetConversionGain(int32_t gain) override;
  // 0xFFFF runs free, n > 0 asks for n frames, 0 cancels and re-arms (the stream
  // stopped, flushed and started again); the first failure is answered.
  HRESULT SoftwareTrigger(uint16_t count) override;

  // ---- What the anatomy calls --------------------------------------------------------
  // The row's open; a member whose open reads more (an EEPROM record before the
  // version word) replaces it.
  virtual HRESULT OpenDevice() { return uncooled_a::UncooledModel<CIoSeries>::OpenDevice(); }
  virtual HRESULT InitSensor() = 0;
  // 0x0A00 = 0; a member that stops its sensor otherwise replaces it.
  virtual void ShutdownCamera();

  // ---- Member routines -------------------------------------------------------------------
  // The member's window: stored, written, the speed again, 100 ms, applied, the
  // exposure and gain again; nothing reported.
  virtual void SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) = 0;
  // The link training of the member's plan on its map; its result (0x8007001F and the
  // time-out line after the last attempt).
  HRESULT TrainLink();
  // The transfer blocks of the window, one register at a time; the last write's result.
  HRESULT SetTransferBlocks(uint16_t w, uint16_t h);

  const SeriesRow& row() const { return m_row; }
  const cooled_d::RegisterMap& map() const { return *m_row.map; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  bool binned() const { return index() != 0; }
  int32_t extension() const { return m_extension.load(std::memory_order_relaxed); }
  uint16_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint16_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  double io_clock() const { return m_row.frame.io_clock; }
  // The size of the current resolution: 2048 or, binned, 1024 each way.
  uint16_t ResolutionSide() const { return binned() ? kSeriesSide / 2 : kSeriesSide; }

 protected:
  void StoreWindow(uint16_t w, uint16_t h);
  void StoreExtension(int32_t e) { m_extension.store(e, std::memory_order_relaxed); }
  // The trigger frame count and apply (0x7400 = n, 0x7200 = 1); the first failure.
  HRESULT FramesAndApply(uint16_t count);
  // One frame a trigger on a short exposure: 0x7400 = 1, 0x7200 = 1, 100 us; nothing
  // reported.
  void ArmOneFrame();
  // The trigger-mode switch, the new mode already stored: the stream stopped; video runs
  // free with the mixed trigger and the sequencer off; a trigger mode stops the frames,
  // software trigger then selects the software source (and, where `one_frame`, takes one
  // frame a trigger), external trigger sets the mixed flag (and, where `external_arms`,
  // arms as software trigger does and selects the mix-in's own source again); flushed,
  // 50 ms, started again. Nothing is reported.
  void SwitchTriggerMode(bool external_arms, bool one_frame = true);
  // The part of the switch between the stream's stop and the flush.
  void ArmTriggerMode(bool one_frame, bool external_arms);

 private:
  const SeriesRow& m_row;
  std::atomic<int32_t> m_extension;
  std::atomic<uint16_t> m_window_w{kSeriesSide};
  std::atomic<uint16_t> m_window_h{kSeriesSide};
};

}  // namespace ostrel::models::uncooled_b
