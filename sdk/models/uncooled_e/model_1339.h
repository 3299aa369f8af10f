// Camera 1339 (CPid1339, product ids 0x1339 and its USB 2 twin 0x133A): the 2048 x 2048
// sensor behind the I/O-line series' controller (chip id 0x1200 at 0xFF00, register map 1
// of the 2048 x 2048 family), read in full or binned by two (1024 x 1024). The FPGA times
// everything in ticks of 50 MHz and lines of 534 ticks (10.68 us); the sensor link is
// trained at every start; the frame memory is a ring of whole frames; several row bands
// sharing their columns are read at once (multi-region readout); HDR merge, denoise and
// sharpening run in the camera, and the HDR defaults come from the EEPROM ('K','K','J'
// at 72, then K, B and threshold as big-endian words).
//
// The class is a member of the series (uncooled_b::CIoSeries: flush, sequencer switch,
// reload, region rule, conversion gain, link training); the exposure and sequencer
// timing is the controller's (group2::Cm2804ExposureTiming) on this map's registers,
// the frame bounds by window and link are the controller's too, the ring and the
// denoise and sharpening lists are the cooled family's on map 1.
//
// Caller and device data are outside input: a region list the base's check refuses, or
// one with a band outside the frame, answers E_INVALIDARG and writes nothing; a link that
// never trains ends the start with 0x8007001F and the time-out line; an EEPROM without
// the marker changes nothing. Every sequence that halts the stream (bLegacyInit(0))
// resumes it on every way out. No formula divides by a precise value of 0.
//
// Not a row of uncooled_f's CPid133B (the series' other 2048 x 2048 member on register map
// 1): bandwidth and frame-rate timing by the controller against 133B's four speed levels,
// the multi-region readout, and the HDR merge with its EEPROM defaults.
//
// Threads: as CIoSeries.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/common/cm2804_driver.h"
#include "models/common/io_series.h"

namespace ostrel::models::uncooled_e {

inline constexpr double kClock1339 = 50.0;         // ticks a microsecond
inline constexpr uint32_t kCaps1339 = 0x30004023;  // reload, mixed trigger, denoise, HDR, sequencer
inline constexpr uint16_t kChipId1339 = 0x1200;
inline constexpr uint16_t kSensorRows1339 = 2048;
inline constexpr uint32_t kMinFrame1339 = 2060;    // lines of the full window: the sequencer's base
inline constexpr uint16_t kFrameLinesRegister1339 = 0x6200;

// ---- Exposure ------------------------------------------------------------------------------

// Lines e = (t x 50 + 267) / 534, frame L = max(500,000,000 / (precise x 534), m) (m for
// precise 0), extra lines f = L - m when e <= L, else 0, rest r = (L - e + 1) x 534 ticks
// when e < L, else 534; ticks = t x 50. f goes out in 16 bits: below about 1.4 frames a
// second the frame stops at m + 65535 lines (and the rest with it) instead of wrapping.
group2::Cm2804Exposure ExposureOf1339(uint32_t time_us, uint32_t precise, uint32_t min_frame);
// The 11 pairs: 0x7800 = f, the lines (at least 1) at 0x7C00 / 0x7600, the ticks' three
// words at 0xEC05 / 0xEC06 / 0xEC10, 0xEC24 = 0, the rest at 0xEC0C / 0xEC25 and again at
// 0xEC30 / 0xEC31.
HwList ExposureList1339(const group2::Cm2804Exposure& e);
// A sequencer step's 7 pairs: 0xEC52 = step, the rest counted from f + 2060 lines at
// 0xEC38 / 0xEC39, the lines at 0xEC41 / 0xEC42, the low 32 bits of the ticks at 0xEC45 /
// 0xEC46.
HwList SequencerExposureList1339(uint32_t step, uint32_t time_us, uint32_t precise, uint32_t min_frame);
// (0xEC52, step), (0xEC40, the gain's code + 1).
HwList SequencerGainList1339(uint32_t step, uint32_t gain_percent);

// ---- Window, bands, HDR -------------------------------------------------------------------

// The 13 window pairs of w x h at (x, y); binned, the rows (height and first row) are
// doubled, the columns not.
HwList WindowList1339(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned);
// The row bands of a multi-region readout, largest top first, over the columns and rows
// of the summary rectangle; the bands' rows count from the sensor's far edge.
HwList RowBandsList1339(std::span<const RoiRect> bands, const RoiRect& summary);
// (0x4300, K x 1.28 truncated), (0x4400, B).
HwList HdrKbList1339(uint16_t k, uint16_t b);

// ---- Driver ---------------------------------------------------------------------------------

const uncooled_b::SeriesRow& RowCPid1339();  // records 582-583

class CPid1339 : public uncooled_b::CIoSeries {
 public:
  CPid1339(const uncooled_b::SeriesRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid1339() override;

  // ---- Open and the anatomy's steps ------------------------------------------------------
  // The chip-id poll, the EEPROM's HDR defaults where marked, then the version word at
  // 0xFE00, whose read answers.
  HRESULT OpenDevice() override;
  // Depth, set-up words, link training, full window, resolution, conversion gain, the
  // init command, 0xEE00 = 1 (answered). A link that never trains answers 0x8007001F and
  // writes nothing after the training.
  HRESULT InitSensor() override;
  // 0x0A00 = 0, then 0x1000 = 1.
  void ShutdownCamera() override;
  // The resolution of `resolution` in continuous output; its last step answers.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots -------------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetBurstCount(uint16_t count) override;
  HRESULT CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  void WriteRoiListRegisters(const RoiRect* rects, uint32_t count, const RoiRect& bounding) override;
  HRESULT Pause(int32_t on) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetHdrKb(uint16_t k, uint16_t b) override;
  HRESULT SetHdrThreshold(uint16_t threshold) override;
  // No monitor on this board: the sensor base's answer.
  HRESULT GetPower(int32_t* value) override { return CSonyCmos::GetPower(value); }

  // ---- Model routines ---------------------------------------------------------------------
  // The window step: stored, written as one table, the bandwidth again (applied), 100 ms,
  // 0x7200 = 1, the exposure and gain again, the flush; nothing reported.
  void SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) override;
  // The window of the current resolution, 0x8200 = index, 0x8400 = 0; the last answers.
  HRESULT ResolutionRoutine();
  // The ring of the window (one table) and the transfer size (three writes, the last
  // answers).
  HRESULT ConfigDdr(uint16_t w, uint16_t h);

  uint32_t min_frame() const { return m_min_frame; }
  uint32_t bandwidth_frame() const { return m_bandwidth_frame; }
  uint16_t ring_frames() const { return m_ring_frames; }

 private:
  class Steps;

  uint32_t m_min_frame = kMinFrame1339;
  uint32_t m_bandwidth_frame = kMinFrame1339;
  uint16_t m_ring_frames = 0;
  uint8_t m_realtime_on = 0;
  uint8_t m_still_index = 0;
};

}  // namespace ostrel::models::uncooled_e
