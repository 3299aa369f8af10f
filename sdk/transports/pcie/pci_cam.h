// One card's camera: its description read out of the card, the model record it
// runs with and its enumeration entry. Built by the monitor when a card first
// answers; an open camera keeps it through its own shared pointer.
#pragma once

#include <memory>
#include <string>

#include "catalogue/model_table.h"
#include "description/register_access.h"
#include "description/tl_dev_xml.h"
#include "ostrel.h"
#include "pcie/pci_base.h"

namespace ostrel {

// The card's register file as a description port: reads wait for their reply
// (at most 65535 bytes), writes are posted.
PortRead PciPortRead(PciBase& base);
PortWrite PciPortWrite(PciBase& base);

// The description text: the first entry of the zip archive the manifest at 0x1D0
// points to; empty when any step fails.
std::string readxml(PciBase& base);

class PciCam {
 public:
  // Reads the description while the caller holds the card; finds or makes its model
  // record in `models`.
  PciCam(std::shared_ptr<PciBase> base, ModelTable& models);
  virtual ~PciCam();
  PciCam(const PciCam&) = delete;
  PciCam& operator=(const PciCam&) = delete;

  const ::ModelInfo* model = nullptr;
  CameraDevice entry{};
  std::shared_ptr<PciBase> base;
  std::shared_ptr<TLDevXml> description;
};

}  // namespace ostrel
