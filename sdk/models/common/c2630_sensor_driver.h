// The frame of the CMOS drivers for sensors behind the C2630 interface chip whose
// open only opens the device and whose sensor is started (and its id waited for) at
// every start, still switch and region write: construction over a row, the open form,
// the frame read of pixel bytes alone, the start, the still form, the region alignment
// and the bin/skip change. The model class (`Self`) brings InitSensor and ApplyRoi.
//
// Runs on it: cameras 1235, 1237, 123B, 1375, 14A1 and 151B (cmos_a, cmos_b and here).
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor_bases/c2630.h"
#include "base/usb/c2630_protocol.h"
#include "models/common/bridge.h"
#include "models/common/c2630_align_roi.h"
#include "models/common/c2630_still_hooks.h"
#include "models/common/stop_still_forms.h"
#include "models/frame/frame_row.h"
#include "models/frame/open_form.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_a {

struct Resolution2630 {
  uint16_t width;
  uint16_t height;
};

struct C2630Row {
  const FrameRow& frame;
  std::array<Resolution2630, 3> resolutions;
  bool usb3_aware;  // false: the USB 2 timing whatever the record says
  C2630RoiRule roi;
};
inline const FrameRow& FrameRowOf(const C2630Row& row) { return row.frame; }

// The region a region write programs: the whole resolution for four zeros, the
// horizontal offset counted from the right edge.
struct C2630Region {
  uint16_t width, height, x, y;
};

// The sensor start-ups' chip-id wait: `chip_reg` read (a 16-bit reply) after
// `first_wait_ms` and every `interval_ms` after, given up after more than 2 s; a failed
// read counts as id 0; neither the private flag nor a mismatch line. The start logs the
// time-out (`logged`), the region write does not.
constexpr OpenForm SensorIdWait2630(uint16_t chip_reg, uint32_t first_wait_ms, uint32_t interval_ms, bool logged) {
  return {.source = ChipSource::kSensorRead,
          .chip_reg = chip_reg,
          .first_wait_ms = first_wait_ms,
          .interval_ms = interval_ms,
          .limit_ms = 2000,
          .give_up = GiveUp::kMoreThan,
          .private_flag = false,
          .mismatch_line = false,
          .timeout_line = logged ? TimeoutLine::kShort : TimeoutLine::kNone,
          .tag = "InitSensor"};
}

template <class Self>
class C2630SensorDriver : public C2630, public PlUsb<Self> {
 public:
  C2630SensorDriver(const C2630Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
      : C2630(&m_resolution_link, row.frame.usb.endpoint, model, config, path, row.frame.usb.transfer_blocks,
              row.frame.usb.framing),
        PlUsb<Self>(model, config),
        m_row(row) {
    PlBase::m_sensor = this;
  }

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice() {
    OpenOutcome out;
    return RunOpen(*this, *m_row.frame.open, 0, out);
  }
  // Pixel bytes only: no footer, so neither time stamp nor sequence number.
  FrameReadPlan FrameRead() {
    FrameReadPlan plan = FrameReadPlanOf(m_row.frame, 0);
    plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, this->m_expo_max);
    plan.capacity = Cam::m_model->framesize;
    return plan;
  }

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution) {
    this->InitPipeLineStep1(resolution);
    m_resolution_link = this->m_resolution;
    return Model().InitSensor();
  }
  HRESULT StopCamera() { return S_OK; }
  HRESULT SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
    C2630StillHooks<Self> hooks(Model(), resolution);
    const HRESULT hr = RunSteps(*this, hooks, StillForm(m_row.frame.still_form));
    m_resolution_link = this->m_resolution;
    return hr;
  }

  // ---- Cam slots ---------------------------------------------------------------------
  // The read mode follows at the region write the start step runs after the stream started.
  HRESULT SetBinSkipMode(int32_t /*mode*/) override {
    m_roi_changed = 1;
    return S_OK;
  }
  RoiRect AlignRoi(const RoiRect& rect) override {
    const Resolution2630 r = Current();
    return AlignRoiC2630(rect, m_row.roi, r.width, r.height);
  }
  void WriteRoiRegisters(const RoiRect& rect) override { (void)Model().ApplyRoi(rect); }

  bool usb3() const { return m_row.usb3_aware && (ModelFlags() & kFlagUsb3Record) != 0; }

 protected:
  static constexpr uint64_t kFlagUsb3Record = 0x40;

  Self& Model() { return static_cast<Self&>(*this); }
  Resolution2630 Current() const { return m_row.resolutions[this->m_resolution < 3 ? this->m_resolution : 0]; }
  C2630Region RegionOf(const RoiRect& rect) const {
    const Resolution2630 r = Current();
    RoiRect a = rect;
    if (a == RoiRect{}) a.right = r.width, a.bottom = r.height;
    return {uint16_t(a.right - a.left), uint16_t(a.bottom - a.top), uint16_t(r.width - a.right), uint16_t(a.top)};
  }
  HRESULT WriteSensor(std::span<const uint16_t> rows) { return CmosRegWriteList(rows.data(), uint32_t(rows.size())); }
  // The sensor's id by the model's read request, as `form` polls it.
  HRESULT AwaitChipId(OpenForm form, uint16_t chip_id) {
    form.read_request = GetReadRequest();
    return PollIdentity(*this, form, chip_id);
  }
  // The start-up's head: the packet format of the resolution, legacy step 2, the
  // interface chip's programme, the sensor's id; the first failure ends it.
  HRESULT BeginStartup(std::span<const uint16_t> programme, const OpenForm& id_wait, uint16_t chip_id) {
    m_resolution_link = this->m_resolution;
    const Resolution2630 r = Current();
    HRESULT hr = Set2630Format(*this, r.width, r.height);
    if (SUCCEEDED(hr)) hr = bLegacyInit(2);
    if (SUCCEEDED(hr)) hr = WriteBridge(*this, programme);
    if (SUCCEEDED(hr)) hr = AwaitChipId(id_wait, chip_id);
    return hr;
  }
  // The region write's head: the stream held (legacy step 4), the region's packet
  // format, legacy step 2 and the programme, whatever they answer; then the sensor's id,
  // whose failure ends the region write before any sensor write.
  HRESULT BeginRegion(const C2630Region& g, std::span<const uint16_t> programme, const OpenForm& id_wait,
                      uint16_t chip_id) {
    (void)bLegacyInit(4);
    (void)Set2630Format(*this, g.width, g.height);
    (void)bLegacyInit(2);
    (void)WriteBridge(*this, programme);
    return AwaitChipId(id_wait, chip_id);
  }

  const C2630Row& m_row;
  int m_resolution_link = 0;
};

}  // namespace ostrel::models::cmos_a
