// ImplUsb: the handle class of a USB model: BaseImpl first (the handle is its ICam),
// then the model's driver, which is the device part (on CUsb and a sensor base) and
// serves the camera object's pipeline needs: either the driver is a CameraPipeline
// itself, or it is built on the pipeline base (PlBase) and the handle serves the seam
// with a PlBasePipeline over it. The constructor ends with the first open; slot 193
// destroys the object. `Handle` is the camera object it is built on: BaseImpl, or a
// class on BaseImpl that answers some slots its own way (the accessories).
//
// A driver provides StartCamera (slot 194), StopCamera (195), SwitchStill (196) and
// GrabFrame (197) as plain members; the handle class forwards its slots to them. A
// driver on PlBase may leave GrabFrame out: the still grab then goes through PlBase.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "base/sensor/cio.h"
#include "device/camera/base_impl.h"
#include "device/camera/plbase_pipeline.h"

namespace ostrel {

namespace impl_usb_detail {
template <class Driver>
concept HasGrabFrame = requires(Driver& d, StillGrabResult* r, const StillGrabArgs& a) { d.GrabFrame(r, a); };
}  // namespace impl_usb_detail

template <class Driver, class Handle = BaseImpl>
class ImplUsb final : public Handle, public Driver {
  static_assert(std::is_base_of_v<BaseImpl, Handle>);
  static constexpr bool kOnPlBase = std::is_base_of_v<PlBase, Driver>;
  static_assert(kOnPlBase || std::is_base_of_v<CameraPipeline, Driver>,
                "a USB driver is built on PlBase or serves CameraPipeline itself");

 public:
  template <class... DriverArgs>
  ImplUsb(const ModelInfo* model, Implcfg* config, DriverArgs&&... driver_args)
      : Handle(model, config), Driver(std::forward<DriverArgs>(driver_args)...) {
    this->AttachParts(static_cast<Cam*>(this), static_cast<CUsb*>(this), Seam());
    // Drivers of models with I/O lines carry the I/O part as a further base; without
    // it IoControl has nothing to reach.
    if constexpr (std::is_base_of_v<CIo, Driver>) this->AttachIo(static_cast<CIo*>(this));
    this->FirstOpen();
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
  void GrabFrame(StillGrabResult* result, const StillGrabArgs& args) override {
    if constexpr (impl_usb_detail::HasGrabFrame<Driver>) {
      Driver::GrabFrame(result, args);
    } else {
      static_assert(kOnPlBase, "a driver that is not on PlBase grabs its own stills");
      adapter_->GrabStill(result, args);
    }
  }

 private:
  CameraPipeline* Seam() {
    if constexpr (kOnPlBase) {
      // The sensor of the pipeline base is this handle's device part.
      static_cast<PlBase&>(*this).m_sensor = static_cast<Cam*>(this);
      adapter_.emplace(static_cast<PlBase&>(*this));
      return &*adapter_;
    } else {
      return static_cast<CameraPipeline*>(this);
    }
  }

  // Lives as long as the handle; the camera is closed (threads joined) before the
  // handle is destroyed, so nothing reaches the seam while members go.
  std::optional<PlBasePipeline> adapter_;
};

}  // namespace ostrel
