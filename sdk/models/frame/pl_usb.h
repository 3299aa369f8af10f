// PlUsb<Sensor>: the pipeline part of a model's sensor class. It is the pipeline base
// of the model and hands the base's per-model slots to the sensor class: the device
// open (OpenDevice), the raw frame read (by the sensor's FrameReadPlan), the
// camera-side image-processor defaults, the framing byte and the light frequency.
//
// The sensor class derives from its sensor base first and from PlUsb<itself> second,
// so one object is both the USB device part and the pipeline base:
//
//   class DriverA1 : public CSonyCmos, public PlUsb<DriverA1> { ... };
//
// Threads: as PlBase; ReadFrame runs on the grab thread.
#pragma once

#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/usb/vendor_request.h"
#include "models/frame/raw_frame.h"

namespace ostrel {

template <class Sensor>
class PlUsb : public PlBase {
 public:
  PlUsb(const ModelRecord* model, Implcfg* config) : PlBase(model, config) {}

  HRESULT OpenUSB(const char* /*device*/) override { return Self().OpenDevice(); }

  // By the sensor's FrameReadPlan; a sensor without one reads its frames itself (it
  // overrides this slot, so this body never runs for it).
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override {
    Sensor& sensor = Self();
    if constexpr (requires { sensor.FrameRead(); }) {
      const RawRead read = [&](uint8_t* /*buffer*/, uint32_t bytes, uint32_t wait_ms) {
        return PlbUsbReadFrame(sensor, frame, bytes, wait_ms, stop);
      };
      return ReadRawFrameWith(read, frame, width, height, sensor.FrameRead());
    } else {
      return -1;
    }
  }

  // Camera-side white balance and colour matrix on; the results are the camera's.
  void ApplyIspDefaults() override {
    OSTREL_TRACE("%s = %s", "IspEnWB", "true");
    (void)WriteRegister(&Self(), 0xFC00, 1);
    OSTREL_TRACE("%s = %s", "IspEnMatrix", "true");
    (void)WriteRegister(&Self(), 0xF800, 1);
  }

  // The framing / new-device byte the sensor gave the USB base: such devices keep
  // their defect table to be read at every start rather than at first open.
  bool DeferDefects() override { return Self().c2630(); }

  void ApplyLightFrequency(uint8_t frequency) override { (void)PL_SetLightFrquency(frequency); }

  // The handle's still switch: models without a separate still readout do nothing.
  HRESULT SwitchStill(uint8_t /*resolution*/, uint8_t /*still*/, uint8_t /*flag*/) { return S_OK; }

 private:
  Sensor& Self() { return static_cast<Sensor&>(*this); }
};

}  // namespace ostrel
