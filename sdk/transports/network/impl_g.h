// ImplG: the camera object of a network camera: BaseImpl first (the handle is its
// ICam), then the device part GImpl, which carries Cam, PlBase and CIo. The pipeline
// seam is a PlBasePipeline over the part's pipeline base. The constructor ends with
// the first open, whose result it does not look at; slot 193 destroys the object.
#pragma once

#include <memory>

#include "device/camera/base_impl.h"
#include "device/camera/plbase_pipeline.h"
#include "network/gimpl.h"

namespace ostrel {

class ImplG final : public BaseImpl, public GImpl {
 public:
  ImplG(std::shared_ptr<GCam> channel, const DiscoveryRecord* description, const ModelRecord* model,
        Implcfg* config)
      : BaseImpl(&model->info, config),
        GImpl(std::move(channel), description, model, config),
        pipeline_(static_cast<PlBase&>(*this)) {
    this->AttachParts(static_cast<Cam*>(this), nullptr, &pipeline_);
    this->AttachIo(static_cast<CIo*>(this));
    this->FirstOpen();
  }

  void DeleteObject(uint32_t flags) override {
    if ((flags & 1) != 0) {
      delete this;
    } else {
      this->~ImplG();
    }
  }
  HRESULT StartCamera(uint8_t resolution) override { return SensorStart(resolution); }
  HRESULT StopCamera() override { return SensorStop(); }

 private:
  // Lives as long as the handle; the camera is closed before the handle goes.
  PlBasePipeline pipeline_;
};

}  // namespace ostrel
