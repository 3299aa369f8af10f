// The CmosQ driver of a row opened on its simulated camera ("SIM-<key>", or a variant of
// it) and the first catalogue record of the row's family key, with readers of what the
// camera saw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/family_drivers.h"
#include "catalogue/model_catalogue.h"
#include "models/cmos_b/cmosq_driver.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {

// A row and the family key of its records and simulated cameras.
struct CmosQKey {
  std::string label;  // CmosQ01 ... CmosQ18
  std::string key;    // M6130 ...
};
inline void PrintTo(const CmosQKey& k, std::ostream* os) { *os << k.label << " on " << k.key; }

// Every row with its key, in row order.
inline std::vector<CmosQKey> CmosQKeys() {
  std::vector<CmosQKey> out;
  for (const CmosQRow& row : CmosQRows()) {
    for (const FamilyDriver& f : FamilyDrivers()) {
      if (f.label == row.label) out.push_back({std::string(row.label), std::string(f.key)});
    }
  }
  return out;
}

inline std::string CmosQKeyOf(std::string_view label) {
  for (const CmosQKey& k : CmosQKeys()) {
    if (k.label == label) return k.key;
  }
  ADD_FAILURE() << "no key of " << label;
  return {};
}

// The first catalogue record of a family key.
inline size_t CmosQRecordOf(std::string_view key) {
  for (size_t i = 0; i < Models().size(); ++i) {
    if (Models().at(i)->family != nullptr && key == Models().at(i)->family) return i;
  }
  ADD_FAILURE() << "no record of " << key;
  return 0;
}

using CmosQWrites = std::vector<std::pair<uint32_t, uint32_t>>;

class CmosQDriverTest : public ostrel::testing::DriverSimTest<CmosQDriver, CmosQRow> {
 protected:
  // The driver of `label` on "SIM-<key><suffix>" ("-SILENT", "-FLAG" pick the variants).
  CmosQDriver& OpenRow(std::string_view label, std::string_view suffix = "") {
    const std::string key = CmosQKeyOf(label);
    profile_ = *camsim::FindProfile("SIM-" + key + std::string(suffix));
    return OpenOn(label, key);
  }
  // The same camera answering another product id.
  CmosQDriver& OpenAsProduct(std::string_view label, uint16_t product_id) {
    const std::string key = CmosQKeyOf(label);
    profile_ = *camsim::FindProfile("SIM-" + key);
    profile_.product_id = product_id;
    return OpenOn(label, key);
  }
  // Closes the driver and unplugs its camera, for a case that opens another.
  void CloseRow() {
    driver.reset();
    sim.Unplug(*cam);
  }
  const ModelRecord& record() const { return *driver->Cam::m_model; }

  // The sensor's register writes since `mark`, in order (the camera keeps them in its
  // register space).
  CmosQWrites SensorWrites(size_t mark) const {
    CmosQWrites out;
    for (const auto& [space, address, value] : cam->trace().WritesSince(mark, camsim::Space::kRegister)) {
      out.emplace_back(address, value);
    }
    return out;
  }
  // The sensor's register reads since `mark`, by register.
  std::vector<uint32_t> SensorReads(size_t mark) const {
    std::vector<uint32_t> out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterRead)) out.push_back(op.address);
    return out;
  }
  // Vendor requests of `code` since `mark`.
  std::vector<camsim::Op> Requests(size_t mark, uint8_t code) const {
    std::vector<camsim::Op> out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      if (op.request == code) out.push_back(op);
    }
    return out;
  }
  // Lets the simulated camera stream as the start step of the camera object does: the
  // sensor's stream start, then the legacy start step or the start command.
  HRESULT StartStreaming(CmosQDriver& d) {
    const HRESULT hr = d.StartSensor();
    if (FAILED(hr)) return hr;
    if (d.legacy_firmware()) return d.bLegacyInit(3);
    return d.VenReq({0, 0x8A, 0, 0}, nullptr, 0, nullptr, false);
  }

  camsim::Profile profile_;

 private:
  CmosQDriver& OpenOn(std::string_view label, const std::string& key) {
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CmosQDriver>(*CmosQRowByLabel(label), Models().at(CmosQRecordOf(key)), config.get(),
                                           sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
};

}  // namespace ostrel::models::cmos_b
