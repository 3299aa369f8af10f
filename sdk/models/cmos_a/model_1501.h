// Camera 1501 (CModel1501, colour, USB 2 twin 0x1502): a 5120 x 3840 sensor on the
// standard register map of its kind (mode select 0x0100, grouped-parameter hold 0x0104,
// coarse integration 0x0202, PLL 0x0300-0x030E, frame length 0x0340, line length 0x0342,
// address window 0x0344-0x034E, increments 0x0380-0x0386, binning 0x0900-0x0901) with the
// 2 x 2 binned 2560 x 1920 readout. Nearly every write goes as register triples in one bulk
// request: kind 0x026C a 16-bit value to the sensor register pair at the address (high byte
// first), 0x016C an 8-bit sensor register, 0x02BA an FPGA register.
//
// Arithmetic as free functions answering triple lists (no device): the exposure's lines,
// line length and shutter, the gain code, the line length of a speed level, the window,
// readout mode and black-level lists, the region grid.
//
// The frame (the open on chip id 0x676C at 0xFF00 with the revision byte and the version
// word 0xFE00, the 60-byte trailer at 100 MHz, the still switch's form) is this group's
// frame row "CModel1501".
//
// Not a row of another class here: it alone sends its writes as register triples in one
// bulk request.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. Auto
// exposure may run the exposure on the pipeline thread while the caller sets the speed,
// depth or region: the line lengths and the row base are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor_bases/csony.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

inline constexpr uint16_t kSensor16Of1501 = 0x026C;  // a 16-bit value to a sensor register pair
inline constexpr uint16_t kSensor8Of1501 = 0x016C;   // an 8-bit sensor register
inline constexpr uint16_t kBaseTableRows1501 = 672;

// The row this camera's driver runs on: the frame table's row of its class.
const FrameRow& RowCModel1501();

// ---- Arithmetic ----------------------------------------------------------------------------

struct Geometry1501 {
  uint32_t width = 0;
  uint32_t height = 0;
};
// Resolution 0: 5120 x 3840; 1: 2560 x 1920 (any other index as 0).
Geometry1501 GeometryOf1501(uint8_t resolution);

struct ExposureInputs1501 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // L, the line length the sensor has now
  uint32_t base_line = 0;    // B, the speed level's line length
  uint32_t row_base = 0;     // Rb, the sensor rows of the resolution
  uint8_t resolution = 0;
  bool fast_link = false;    // the USB 3 record: 1232 pixel clocks a microsecond, else 268
};

struct Exposure1501 {
  uint32_t at_base = 0;      // e: lines at B (0 for B = 0 or past 32 bits)
  uint32_t at_current = 0;   // c: lines at L
  uint32_t frame = 0;        // F = Rb + 500 binned, Rb + 275 otherwise
  uint32_t line_length = 0;  // R
  uint32_t shutter = 0;      // C
  friend bool operator==(const Exposure1501&, const Exposure1501&) = default;
};
// The line length stays at B while the exposure fits 65535 lines there, then L while it fits
// at L; beyond both, the line is lengthened until 65530 lines cover the exposure.
Exposure1501 ExposureOf1501(const ExposureInputs1501& in);
// Hold, 0x0342 = the line length's low 16 bits, release.
HwList LineLengthList1501(uint32_t line_length);
// Hold, 0x0340 = F, 0x0202 = C, release.
HwList TimingList1501(const Exposure1501& e);

// Hold, 0x3062 = the code, release.
HwList GainList1501(uint32_t gain_percent);

// The line length of speed level `level` (3 and above: 20000).
uint16_t LineLengthOf1501(uint16_t level, bool fast_link, uint8_t resolution, bool deep);

// The window's twelve triples at resolution 0 or 1 (empty at any other): the sensor's address
// window and output size inside the hold, then the FPGA's width / 4, height and 0x0A00,
// 0x0B00 = 1. The binned readout addresses the sensor in full-resolution units.
HwList WindowList1501(uint8_t resolution, uint16_t w, uint16_t h, uint16_t x, uint16_t y);
// The readout mode's triples: increments 1 at resolution 0, else 2 x 2 binning with odd
// increments 3.
HwList ModeList1501(uint8_t resolution);
// 0x301A = 0, 0x36DE = the level (x 16 for 8-bit transfer), 0x301A = 8.
HwList BlackLevelList1501(uint16_t level, bool deep);

// Top down and bottom up to multiples of 4, left down and right up to multiples of 16; all
// zero: the whole resolution; otherwise at least 312 x 372, grown toward the larger margin.
RoiRect AlignRoi1501(const RoiRect& rect, uint8_t resolution);

// The start-up's tables: the PLL (21 triples by link), the base table (672) and the
// streaming table (23).
std::span<const ListTriple> PllTable1501(bool fast_link);
std::span<const ListTriple> BaseTable1501();
std::span<const ListTriple> StreamingTable1501();

// ---- Driver ---------------------------------------------------------------------------------

class CModel1501 : public CSonyCmos, public PlUsb<CModel1501>, public StepHooks {
 public:
  CModel1501(const FrameRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1501() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera() { return S_OK; }
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // ---- Model routines --------------------------------------------------------------------
  // Standby, PLL and base table (each failure ends it), depth, readout mode and window,
  // streaming table, streaming on, the image processor (its failure ends it); 0xEE00 = 1
  // answers.
  HRESULT InitSensor();
  void ProgramMode();
  // The window's list, then the speed again (line length and exposure); the speed answers.
  HRESULT ProgramWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);

  // What tests read back.
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint16_t base_line() const { return m_base_line.load(std::memory_order_relaxed); }
  uint32_t row_base() const { return m_row_base.load(std::memory_order_relaxed); }
  uint16_t version() const { return m_version; }

 private:
  bool FastLink() const;
  HRESULT Send(const HwList& list);

  const FrameRow& m_row;
  int m_resolution_link = 0;
  uint16_t m_version = 0;
  uint8_t m_still_resolution = 0;  // the still switch's index, for its set-resolution step
  std::atomic<uint32_t> m_line_length{1000};
  std::atomic<uint16_t> m_base_line{2000};
  std::atomic<uint32_t> m_row_base{3840};
};

}  // namespace ostrel::models::cmos_a
