// The CCD cameras on the CSonyCcd base (CcdB01-CcdB23): one driver class over 23 rows.
// Twenty-two cameras program their sensor through 32-bit CCD registers; CcdB03, the cooled
// camera with the I/O lines, drives 16-bit registers of its own. What differs between
// the cameras is data: each row's columns (start-up form, identification, set-up, window
// and timing tables, speed padding, exposure form and constants, gain factor, trigger
// form, depth, black level, temperature and version forms) live with the arithmetic that
// reads them, indexed by the row's number; this class joins them and sends what they
// answer.
//
// - Open: the USB open and the chip identity (00 00 99 28 at 0xFFFF; CcdB03 0x695A at
//   0xFF00 with its status byte and version word).
// - Start: pipeline step 1, then the sensor start-up: identification, clock and mode
//   set-up, the resolution's timing and window tables, the speed (which pushes the
//   exposure), the default exposure and the trigger settle.
// - Frames: the pixel bytes and 4 more (CcdB03: the 68-byte trailer).
// - CcdB03 adds the cooler, its frame memory and the I/O mix-in; CcdB13's own I/O part is
//   its two PWM output lines.
//
// Not one class with CcdADriver (ccd_a_driver.h), the other CCD driver: its base is
// CSonyCcd (32-bit CCD registers, the chip identity at open, speed padding pushing the
// exposure), where CcdA's CCcd writes an analog front end's timing generator and releases
// frames by the FPGA's trigger register; the I/O part is a template argument of the row.
//
// Threads: the camera object serialises open, start, stop and settings on the caller's
// thread; the grab thread reads frames by the plan only. CcdB03's temperature read runs
// beside exposure changes (both only send requests); the camera object keeps it apart from
// a cooler switch, which changes the cooler flag the read looks at.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/sensor/cio.h"
#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/csony.h"
#include "catalogue/family_drivers.h"
#include "models/ccd/ccd_b03.h"
#include "models/ccd/ccd_b_pwm.h"
#include "models/ccd/ccd_b_state.h"
#include "models/common/ccd_writes.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::ccd {

struct CcdBRow {
  std::string_view label;  // CcdB01 ... CcdB23
  uint8_t number = 0;      // 1 ... 23: the index of the row's columns (number - 1)
  IoMixin io = IoMixin::kNone;
};

// The row of a family label (CcdB01 ... CcdB23); null for any other.
const CcdBRow* CcdBRowByLabel(std::string_view label);
std::span<const CcdBRow> CcdBRows();

// CcdB13's own I/O part: the two PWM output lines behind the I/O control operation.
class CcdBPwmIo : public CIo {
 public:
  HRESULT IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) override;
  const PwmLines& pwm_lines() const { return m_lines; }

 protected:
  CcdBPwmIo() = default;
  ~CcdBPwmIo() = default;
  CUsb* m_usb = nullptr;  // the driver's USB part, set by its constructor

 private:
  PwmLines m_lines{};
};
struct CcdBNoIo {};

template <IoMixin kIo>
using CcdBIoPart = std::conditional_t<kIo == IoMixin::kIoUsb, CIoUsb,
                                      std::conditional_t<kIo == IoMixin::kIo, CcdBPwmIo, CcdBNoIo>>;

template <IoMixin kIo>
class CcdBDriver : public CSonyCcd, public CcdBIoPart<kIo>, public PlUsb<CcdBDriver<kIo>> {
 public:
  CcdBDriver(const CcdBRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CcdBDriver() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots ----------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetPixelFormat(uint8_t format) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  int32_t GetTecVoltage() override;

  // ---- Model routines -----------------------------------------------------------------
  HRESULT InitSensor();
  void InitResolution();

  const CcdBRow& row() const { return m_row; }
  const CcdBState& state() const { return m_state; }
  const CcdB03State& b03() const { return m_b03; }

 private:
  bool OwnProtocol() const { return m_row.io == IoMixin::kIoUsb; }
  HRESULT Send(const CcdWrites& writes) { return SendCcdWrites(static_cast<CUsb&>(*this), writes); }
  // The state's view of the pipeline: index, speed, depth, trigger mode. Caller's thread
  // only: readings and the grab thread take RowState, which touches nothing shared.
  CcdBState& Current();
  CcdBState RowState() const {
    CcdBState s{};
    s.row = m_row.number;
    return s;
  }
  CIoUsb* IoUsb();
  HRESULT ChangeDepth();
  HRESULT StartB03();
  std::optional<int16_t> StoredAdOffset();

  const CcdBRow& m_row;
  int m_resolution_link = 0;
  CcdBState m_state{};
  CcdB03State m_b03{};
};

}  // namespace ostrel::models::ccd
