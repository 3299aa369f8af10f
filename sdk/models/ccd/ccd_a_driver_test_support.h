// The CcdA driver on the simulated CCD camera, opened on a record of its family key, with
// the camera's answer to the front-end form request chosen by the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/ccd/ccd_a_driver.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::ccd {

// The first catalogue record of a family key.
inline size_t RecordOf(std::string_view key) {
  for (size_t i = 0; i < Models().size(); ++i) {
    if (Models().at(i)->family != nullptr && key == Models().at(i)->family) return i;
  }
  ADD_FAILURE() << "no record of " << key;
  return 0;
}

struct Key {
  const char* key;
  const char* label;
};

class CcdADriverTest : public ostrel::testing::DriverSimTest<CcdADriver, CcdARow> {
 protected:
  // A CCD camera whose answer to the front-end form request is `afe_byte`, opened by the
  // driver of `label` on the first record of `key`.
  CcdADriver& OpenCcd(Key k, uint8_t afe_byte = 0) {
    profile_ = *camsim::FindProfile("SIMCCD");
    profile_.feature_level = afe_byte;
    return OpenOn(profile_, k);
  }
  // The driver of `label` on the camera of `profile` (which must outlive it), opened on
  // the first record of `key`.
  CcdADriver& OpenOn(const camsim::Profile& profile, Key k) {
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CcdADriver>(*CcdARowByLabel(k.label), Models().at(RecordOf(k.key)), config.get(),
                                          sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  std::vector<std::pair<uint32_t, uint32_t>> WritesOf(size_t mark, camsim::Space space) const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& [s, address, value] : cam->trace().WritesSince(mark, space)) out.emplace_back(address, value);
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
  camsim::Profile profile_;
};

}  // namespace ostrel::models::ccd
