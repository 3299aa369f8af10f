// The device part of an open PCIe camera: the feature mapping over the card's
// register file, plus the PCIe open (acquire the card), close (release it) and
// stream (the DMA engine).
#pragma once

#include <memory>

#include "description/feature_mapped_cam.h"
#include "pcie/pci_cam.h"
#include "pcie/pci_eng.h"

namespace ostrel {

class PciMngr;

inline constexpr uint32_t kAcquireWaitMs = 3000;

class PciImpl : public FeatureMappedCam {
 public:
  // `release` is called with the card id when the camera closes.
  PciImpl(std::shared_ptr<PciCam> cam, const ModelRecord* model, Implcfg* config,
          std::function<void(const std::string&)> release);
  ~PciImpl() override;

  HRESULT OpenCam(const FrontBufferSupplier& supplier, const FrontBufferReceiver& receiver) override;
  void CloseCam() override;
  HRESULT EnableAcquisition(FrontBuffer* buffers, uint32_t count) override;
  // The sensor stop: ends the stream engine.
  HRESULT StopCamera();

  // The camera object's free-buffer event, which the read loop waits on.
  void SetFreeEvent(win::Event* event) { free_event_ = event; }
  const PciEng* engine() const { return engine_.get(); }

 protected:
  FeatureBinding Binding() override;
  bool Streaming() override { return engine_ != nullptr; }

 private:
  std::shared_ptr<PciCam> cam_;
  std::shared_ptr<PciEng> engine_;
  FrontBufferSupplier supplier_;
  FrontBufferReceiver receiver_;
  std::function<void(const std::string&)> release_;
  bool acquired_ = false;
  win::Event* free_event_ = nullptr;
};

}  // namespace ostrel
