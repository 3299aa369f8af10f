// The CMOS cameras CmosQ01-CmosQ18 on the CCmos base: one driver class over 18 rows.
// Their sensors have 16-bit registers (8-bit register numbers on the older ones) written
// one by one through the model's write request. What differs between the cameras is
// data: each row's columns (open options, start-up, stop and still forms, window and
// region forms, exposure, gain and speed forms, frame byte count, linear table) live
// with the arithmetic that reads them, indexed by the row's number; this class joins
// them, keeps the timing state and answers the forms' named bodies.
//
// - Open: the USB open with the row's options (CmosQ15 keeps the board's mode flag).
// - Start: pipeline step 1, then the row's start form (sequences, polls, window, speed);
//   CmosQ17's sensor stays stopped until the start step's StartSensor.
// - Frames: the row's byte count, bounded by the record's frame buffer.
// - Speed: written at once, or (CmosQ05, 11, 13, 14, 17) only marked for the next region
//   write, which carries the speed's timing.
//
// Threads: open, start, stop and still switch run on the caller's thread with the camera
// object's serialisation. The grab thread writes the region (and with it the timing)
// before a preview frame while a caller may set exposure, gain or speed: both change the
// timing state and interleave register lists inside the sensor's hold brackets, so one
// lock per driver (recursive: a region write pushes the exposure) serialises them.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor/exposed_time.h"
#include "base/sensor_bases/ccmos.h"
#include "models/cmos_b/cmosq_state.h"
#include "models/cmos_b/cmosq_window_steps.h"
#include "models/frame/open_form.h"
#include "models/frame/pl_usb.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_b {

struct CmosQRow {
  std::string_view label;  // CmosQ01 ... CmosQ18
  uint8_t number = 0;      // 1 ... 18: the index of the row's columns (number - 1)
  const OpenForm* open = nullptr;
  bool reads_device_flag = false;  // the open keeps the board's mode flag (CmosQ15)
  uint8_t read_request = 0x0A;     // register reads and writes (CmosQ01 has its own)
  uint8_t write_request = 0x0B;
  uint32_t initial_line = 0;       // the line length before the first window
};

// The row of a family label (CmosQ01 ... CmosQ18); null for any other.
const CmosQRow* CmosQRowByLabel(std::string_view label);
std::span<const CmosQRow> CmosQRows();

class CmosQDriver : public CCmos, public PlUsb<CmosQDriver>, public StepHooks, public ExposedTimeSource {
 public:
  CmosQDriver(const CmosQRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CmosQDriver() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;
  HRESULT SetSpeed(uint16_t speed, bool force) override;
  void ApplyLightFrequency(uint8_t frequency) override;

  // ---- CCmos request codes -----------------------------------------------------------
  uint8_t GetReadRequest() override { return m_row.read_request; }
  uint8_t GetWriteRequest() override { return m_row.write_request; }

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam and CUsb slots ------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  // Whole rows: 38.4 us each on some of these sensors.
  uint32_t ExposedTime(uint32_t programmed) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- Model routines ----------------------------------------------------------------
  // The region (and the timing that follows it on the deferring rows); answers the
  // exposure push where the region's form ends with one.
  HRESULT ApplyRoi(const RoiRect& rect);
  // The resolution switch while open (the handle changes resolution only while stopped,
  // so nothing in the library calls it while streaming).
  HRESULT SetResolutionInternal();
  // CmosQ03's moved crop.
  HRESULT SetCropOffsetInternal(int32_t enable, int32_t x, int32_t y);
  HRESULT GetCropOffsetInternal(int32_t* enable, int32_t* x, int32_t* y);

  const CmosQRow& row() const { return m_row; }
  CmosQState state() const;

 private:
  // ---- StepHooks ---------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // The state with the pipeline's index, speed, mode and depth.
  CmosQState& Current();
  HRESULT Send(std::span<const CmosWrite> writes) { return SendCmosWrites(*this, writes); }
  HRESULT Apply(const CmosQWindow& window);
  HRESULT Window();
  HRESULT ExposeAt(const CmosQState& state, uint32_t time);
  HRESULT ReExposeAtSpeedZero();
  HRESULT SetGain17(uint16_t gain);

  const CmosQRow& m_row;
  int m_resolution_link = 0;
  CmosQState m_state{};
  bool m_wb_pending = true;  // CmosQ08: the initial white balance after its colour matrix
  // CmosQ15's board mode as the open read it: the grab thread's frame read takes it from
  // here, never from the timing state the caller's thread rewrites.
  bool m_device_flag = false;
  mutable std::recursive_mutex m_lock;
};

}  // namespace ostrel::models::cmos_b
