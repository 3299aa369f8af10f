// The handle class of a camera whose device part is feature-mapped (PCIe, GenTL):
// BaseImpl first (the handle is its ICam), then the part, which carries Cam, PlBase
// and CIo. The pipeline seam is a PlBasePipeline over the part's pipeline base. The
// constructor ends with the first open; slot 193 destroys the object.
#pragma once

#include <utility>

#include "device/camera/base_impl.h"
#include "device/camera/plbase_pipeline.h"
#include "description/feature_mapped_cam.h"

namespace ostrel {

template <class Part>
class ImplFeatureCam final : public BaseImpl, public Part {
  static_assert(std::is_base_of_v<FeatureMappedCam, Part>);

 public:
  template <class... PartArgs>
  ImplFeatureCam(const ModelInfo* model, Implcfg* config, PartArgs&&... args)
      : BaseImpl(model, config), Part(std::forward<PartArgs>(args)...), pipeline_(static_cast<PlBase&>(*this)) {
    this->AttachParts(static_cast<Cam*>(this), nullptr, &pipeline_);
    this->AttachIo(static_cast<CIo*>(this));
    if constexpr (requires(Part& p, win::Event* e) { p.SetFreeEvent(e); }) Part::SetFreeEvent(&this->free_event);
    this->FirstOpen();
  }

  void DeleteObject(uint32_t flags) override {
    if ((flags & 1) != 0) {
      delete this;
    } else {
      this->~ImplFeatureCam();
    }
  }
  // The pipeline start-up for the resolution, then the current trigger settings.
  HRESULT StartCamera(uint8_t resolution) override {
    PlBase::InitPipeLineStep1(resolution);
    Part::SetTriggerMode(Cam::m_trigger_mode.load());
    return S_OK;
  }
  HRESULT StopCamera() override { return Part::StopCamera(); }

 private:
  // Lives as long as the handle; the camera is closed before the handle goes.
  PlBasePipeline pipeline_;
};

}  // namespace ostrel
