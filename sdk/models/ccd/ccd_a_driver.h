// The CCD cameras on the CCcd base (CcdA01-CcdA42): one driver class over 42 rows. The
// camera has an analog front end (AFE) with its timing generator, written in the legacy
// or the packed register form, and an FPGA that holds the frame timing and the trigger
// register. What differs between the cameras is data: each row's columns (exposure and
// gain, start-up program, frame read, trigger, speed timing) live with the arithmetic
// that reads them, indexed by the row's number; this class only sends what they answer.
//
// - Open: the USB open with the row's options; the dual rows read the AFE form byte
//   (request 0x10: 1 selects the packed form; CcdA18 and CcdA32 set their Bayer order
//   from it, CcdA34 keeps it for its exposure).
// - Start: pipeline step 1, the start-up program (or the speed setter's timing load on
//   the four-speed cameras), the frame release of the trigger cameras in video mode,
//   50 ms, legacy step 3.
// - Frames: width x height bytes, or the row's block layout (interlaced fields placed as
//   the blocks arrive), or the 2625-line readout of which every third line is kept.
// - Stills: CcdA24/CcdA41 reload the program of the still index (index 0 with exposure
//   and gain inside it); CcdA40/CcdA42 fold the gain into the exposure and wait before
//   each still frame.
//
// Not one class with CcdBDriver (ccd_b_driver.h), the other CCD driver: its base is CCcd,
// whose analog front end and timing generator take the legacy or packed register form and
// whose FPGA holds the frame timing and trigger register, where CcdB's CSonyCcd programs
// the sensor through 32-bit CCD registers and checks a chip identity at open.
//
// Threads: the camera object serialises open, start, stop, still switch and settings on
// the caller's thread; ReadFrame and OnGrabPacket run on the grab thread and touch only
// the frame being read (its layout state). The timing is written by the speed setter
// only, on the caller's thread, while the trigger register holds frames back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/sensor_bases/ccmos.h"
#include "models/ccd/ccd_timing.h"
#include "models/common/ccd_writes.h"
#include "models/ccd/frame_read.h"
#include "models/ccd/trigger.h"
#include "models/frame/pl_usb.h"

namespace ostrel {
struct StillGrabResult;
struct StillGrabArgs;
}  // namespace ostrel

namespace ostrel::models::ccd {

// What the open does with the AFE form byte besides choosing the register form.
enum class BayerAtOpen : uint8_t {
  kKept,        // the record's order stands
  kOneWhenSet,  // order 1 when the byte is 1, else 0
  kZeroWhenSet, // order 0 when the byte is 1, else 1
};

// How the still capture switches the camera.
enum class CcdStill : uint8_t {
  kNone,           // no device-level switch
  kTwoResolution,  // the program of the still index, exposure and gain inside index 0's
  kGainAsExposure, // the program of the still index with the gain folded into the exposure
};

struct CcdARow {
  std::string_view label;  // CcdA01 ... CcdA42
  uint8_t number = 0;      // 1 ... 42: the index of the row's columns (number - 1)
  bool packed_at_construction = false;
  BayerAtOpen bayer = BayerAtOpen::kKept;
  bool keeps_afe_form = false;  // the exposure's register form follows the byte (CcdA34)
  CcdStill still = CcdStill::kNone;
  std::span<const uint8_t> linear{};  // the default 8-bit linear table; empty: none
};

// The row of a family label (CcdA01 ... CcdA42); null for any other.
const CcdARow* CcdARowByLabel(std::string_view label);
std::span<const CcdARow> CcdARows();
// Whether the row's open reads the AFE form byte (the dual rows but CcdA16).
bool ReadsAfeForm(const CcdARow& row);

class CcdADriver : public CCcd, public PlUsb<CcdADriver> {
 public:
  CcdADriver(const CcdARow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CcdADriver() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;
  bool OnGrabPacket(GrabPlan& plan, uint32_t index) override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);
  void GrabFrame(StillGrabResult* result, const StillGrabArgs& args);

  // ---- Cam and pipeline slots --------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeed(uint16_t speed, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetPixelFormat(uint8_t format) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;

  const CcdARow& row() const { return m_row; }
  const CcdTiming& timing() const { return m_timing; }
  uint8_t afe_form() const { return m_afe_form; }

 private:
  size_t Column() const { return size_t(m_row.number) - 1; }
  HRESULT Send(const CcdWrites& writes) { return SendCcdWrites(*this, writes); }
  HRESULT RunStages(std::span<const CcdStage> stages);
  // The timing rows' speed change and bit-depth change (the same program at the stored
  // speed, then a stream reset).
  HRESULT ChangeSpeed(uint16_t speed, bool force);
  void ChangeBitDepth();
  // The pipeline's current exposure and gain: the 8-bit pipeline's when it exists, else
  // the 16-bit one's; the range's lower end (and unity gain) without either.
  uint32_t StillExposure() const;
  uint16_t StillGain() const;
  void SwitchTwoResolution(uint8_t resolution);
  void SwitchGainAsExposure(uint8_t resolution, bool still);
  HRESULT LegacyStepAfterStill();

  const CcdARow& m_row;
  int m_resolution_link = 0;
  uint8_t m_afe_form = 0;
  CcdTiming m_timing{};
  // The frame being read: set by ReadFrame, advanced by OnGrabPacket only.
  InterlaceGeometry m_geometry{};
  InterlaceState m_interlace{};
  uint64_t m_capacity = 0;
  // The 816-wide mode's whole read where the frame's buffer holds only its kept rows.
  std::vector<uint8_t> m_staging;
};

}  // namespace ostrel::models::ccd
