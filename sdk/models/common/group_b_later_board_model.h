// What the group-B classes on the later board without the I/O block share: no trigger
// engine, the frame count 0x0A00 releases frames (0 holds, n frames, 0xFFFF continuous);
// the sensor behind the window registers takes one write per request. A family class
// derives from LaterBoardModel<itself> and supplies InitSensor and RewriteWindow (its
// window writer with the window last programmed).
//
// Runs on it: TB47 (family_8256.h) and cooled_b's TB28 / TB30, TB31 / TB33 and TB41 / TB43.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <cstdint>
#include <string>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_b_model.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

template <class D>
class LaterBoardModel : public CooledBModel<D> {
  using Base = CooledBModel<D>;

 public:
  HRESULT SwitchStill(uint8_t /*resolution*/, uint8_t /*still*/, uint8_t /*raw*/) { return S_OK; }

  // ---- Cam slots ---------------------------------------------------------------------
  // The frame count: 0 first (its failure answered), then `count`.
  HRESULT SoftwareTrigger(uint16_t count) override {
    const HRESULT hr = WriteRegister(this, 0x0A00, 0);
    if (FAILED(hr)) return hr;
    return WriteRegister(this, 0x0A00, count);
  }
  // Continuous frames in video mode, none in a trigger mode; 20 ms, stream reset, 30 ms.
  void SetTriggerMode(uint8_t /*mode*/) override {
    (void)SoftwareTrigger(this->Trigger() ? 0 : 0xFFFF);
    win::SleepMs(20);
    (void)ostrel::StreamReset(*this);
    win::SleepMs(30);
  }
  // Sensor 07:10 = 1 high, 0 low; the gain again, whose result is answered.
  HRESULT SetConversionGain(int32_t gain) override {
    (void)WriteRegister(this, 0x1007, uint16_t(0x1000 | (gain != 0 ? 1 : 0)));
    return this->CallExpoProcGain();
  }
  // The sample depth while frames are held: 0x0A00 = 0, 0xB200 = 1, 1 ms (one pair
  // table), stream reset, 1 ms, 0x0200 = depth, the window again, 0xB200 = 0, 1 ms, and
  // continuous frames again in video mode. Nothing is reported.
  void SetHighBitDepth(bool deep) override {
    HwList hold;
    (void)this->SendPairs(hold.Fpga(0x0A00, 0).Fpga(0xB200, 1).Wait(1));
    (void)ostrel::StreamReset(*this);
    win::SleepMs(1);
    (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
    (void)Self().RewriteWindow();
    (void)WriteRegister(this, 0xB200, 0);
    win::SleepMs(1);
    if (!this->Trigger()) (void)WriteRegister(this, 0x0A00, 0xFFFF);
  }

  // ---- What CooledModel calls ---------------------------------------------------------
  // Frames stopped, then the fan off (which switches the cooler off first).
  void ShutdownCamera() {
    (void)WriteRegister(this, 0x0A00, 0);
    (void)this->SetFanSpeed(0);
  }

 protected:
  using Base::Base;

 private:
  D& Self() { return static_cast<D&>(*this); }
};

}  // namespace ostrel::models::cooled_b
