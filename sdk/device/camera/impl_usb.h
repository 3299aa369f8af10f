// ImplUsb: the handle class of a USB model: BaseImpl first (the handle is its ICam),
// then the model's driver, which is the device part (on CUsb and a sensor base) and
// serves the camera object's pipeline needs (CameraPipeline). The constructor ends
// with the first open; slot 193 destroys the object.
//
// A driver provides StartCamera (slot 194), StopCamera (195), SwitchStill (196) and
// GrabFrame (197) as plain members; the handle class forwards its slots to them.
#pragma once

#include <utility>

#include "device/camera/base_impl.h"

namespace ostrel {

template <class Driver>
class ImplUsb final : public BaseImpl, public Driver {
 public:
  template <class... DriverArgs>
  ImplUsb(const ModelInfo* model, Implcfg* config, DriverArgs&&... driver_args)
      : BaseImpl(model, config), Driver(std::forward<DriverArgs>(driver_args)...) {
    AttachParts(static_cast<Cam*>(this), static_cast<CUsb*>(this), static_cast<CameraPipeline*>(this));
    FirstOpen();
  }

  void DeleteObject(uint32_t flags) override {
    if ((flags & 1) != 0) {
      delete this;
    } else {
      this->~ImplUsb();
    }
  }
  HRESULT StartCamera(uint8_t resolution) override { return Driver::StartCamera(resolution); }
  HRESULT StopCamera() override { return Driver::StopCamera(); }
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw) override {
    return Driver::SwitchStill(resolution, still, raw);
  }
  void GrabFrame(StillGrabResult* result, const StillGrabArgs& args) override { Driver::GrabFrame(result, args); }
};

}  // namespace ostrel
