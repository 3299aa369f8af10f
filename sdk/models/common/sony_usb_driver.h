// The set-up every group-2 driver and the drivers built on them share: the sensor and
// I/O bases built from the model's frame row, the open that keeps the FPGA version word,
// the frame read of the row's trailer, the capability constant and the register-list
// sender. `D` is the driver on PlUsb<D>; a driver whose open reads more than the version
// word declares its own OpenDevice, which hides this one.
//
// Runs on it: group 2's CM2801-CM2819 drivers (the CM28 drivers here among them, and
// Cm2807Base), group 3's CM29 drivers (BridgedDriver for CM2904 / CM2905) and Cm2909Driver.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/csony.h"
#include "catalogue/model_record.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"

namespace ostrel::models::group2 {

template <class D>
class SonyUsbDriver : public CSonyCmos, public CIoUsb {
 public:
  HRESULT OpenDevice() {
    OpenOutcome out;
    const HRESULT hr = RunOpen(*this, *m_frame.open, m_frame.chip_id, out);
    if (SUCCEEDED(hr)) m_version = out.version;
    return hr;
  }
  FrameReadPlan FrameRead() {
    FrameReadPlan plan = FrameReadPlanOf(m_frame, m_version);
    plan.wait_ms = FrameWaitLimitMs(Trigger(), static_cast<D&>(*this).m_expo_max);
    plan.capacity = Cam::m_model->framesize;
    return plan;
  }
  uint32_t GetCaps() override { return CUsb::GetCaps() | m_frame.caps; }
  HRESULT ReadFpgaVersion(uint16_t* version) override {
    if (version == nullptr) return E_POINTER;
    *version = m_version;
    return S_OK;
  }

  uint16_t version() const { return m_version; }

 protected:
  // `trigger_source` is the line triggered readout starts on until the user picks one.
  SonyUsbDriver(const FrameRow& frame, const ModelRecord* model, Implcfg* config,
                const std::string& path, uint8_t trigger_source)
      : CSonyCmos(&m_resolution_link, frame.usb.endpoint, model, config, path,
                  frame.usb.transfer_blocks, frame.usb.framing),
        m_frame(frame) {
    m_device = &Port();
    m_clock_factor = frame.io_clock;
    m_trigger_source = trigger_source;
  }

  bool Usb3() const { return Cam::m_model != nullptr && (Cam::m_model->info.flag & kFlagUsb3) != 0; }
  bool Trigger() const { return m_trigger_mode.load(std::memory_order_relaxed) != 0; }
  // An empty list sends nothing.
  HRESULT Send(const HwList& list) {
    if (list.triples().empty()) return S_OK;
    return SendHwList(*this, list);
  }

  const FrameRow& m_frame;
  int m_resolution_link = 0;
  uint16_t m_version = 0;
};

}  // namespace ostrel::models::group2
