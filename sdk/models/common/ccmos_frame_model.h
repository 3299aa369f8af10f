// The anatomy of the driver classes on the CCmos base that the CMOS frame rows
// describe: the sensor part on CCmos and the pipeline part PlUsb over one object, opened
// by the row's open form (its FPGA version word kept), frames read by the row's read
// form, the start (pipeline step 1, then the family's InitSensor), and the row's stop
// and still forms on the frame's step interpreter. A family class derives from
// CCmosFrameModel<itself> and supplies InitSensor and SetupStep (the set-up step the
// still forms call between stopping and restarting the frame output).
//
// Runs on it: cmos_a's cameras 1005, 117D, 129E, 132A, 1380 and 1430.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/common/cmos_frame_rows.h"
#include "models/common/frame_row_named.h"
#include "models/common/stop_still_forms.h"
#include "models/frame/frame_row.h"
#include "models/frame/open_form.h"
#include "models/frame/pl_usb.h"
#include "models/frame/raw_frame.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

template <class D>
class CCmosFrameModel : public CCmos, public PlUsb<D>, public StepHooks {
 public:
  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice() {
    OpenOutcome out;
    const HRESULT hr = RunOpen(*this, *m_frame.open, m_frame.chip_id, out);
    if (SUCCEEDED(hr)) m_version = out.version;
    return hr;
  }
  FrameReadPlan FrameRead() {
    FrameReadPlan plan = FrameReadPlanOf(m_frame, m_version);
    plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, this->m_expo_max);
    plan.capacity = Cam::m_model->framesize;
    return plan;
  }

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution) {
    this->InitPipeLineStep1(resolution);
    m_resolution_link = this->m_resolution;
    return Self().InitSensor();
  }
  // The row's stop form; its steps' results are not looked at.
  HRESULT StopCamera() {
    (void)RunSteps(*this, *this, StopForm(m_frame.stop_form));
    return S_OK;
  }
  // The row's still form with the switch's index (none: nothing happens).
  HRESULT SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
    m_switch_index = resolution;
    return RunSteps(*this, *this, StillForm(m_frame.still_form));
  }

  // ---- Step hooks ----------------------------------------------------------------------
  HRESULT Body(const Step& step) override {
    switch (step.id) {
      case step_body::kSetResolution:
        this->m_resolution = m_switch_index;
        m_resolution_link = m_switch_index;
        return S_OK;
      case step_body::kSetupStep: return Self().SetupStep();
      default: return E_NOTIMPL;
    }
  }

  uint16_t version() const { return m_version; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  const FrameRow& frame_row() const { return m_frame; }

 protected:
  CCmosFrameModel(const FrameRow& frame, const ModelRecord* model, Implcfg* config, const std::string& path)
      : CCmos(&m_resolution_link, frame.usb.endpoint, model, config, path, frame.usb.transfer_blocks,
              frame.usb.framing),
        PlUsb<D>(model, config),
        m_frame(frame) {
    PlBase::m_sensor = this;
  }

  const FrameRow& m_frame;
  int m_resolution_link = 0;
  uint16_t m_version = 0;
  uint8_t m_switch_index = 0;

 private:
  D& Self() { return static_cast<D&>(*this); }
};

}  // namespace ostrel::models::cmos_a
