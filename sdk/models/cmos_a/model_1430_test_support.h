// Cameras 1430, 1345 and 10B9 on their simulated cameras: the first record of each row,
// and a fixture that opens a driver on a copy of the row's simulated camera with some
// register answers changed (the FPGA version word, the sensor identity).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "camsim/model_facts.h"
#include "models/cmos_a/model_1430.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_a {

struct Record1430 {
  const char* name;  // the class
  size_t record;
  const char* profile;
  const Row1430& (*row)();
};

inline const Record1430 kRecords1430[] = {
    {"CModel1430", 699, "SIM-M1430", &RowCModel1430},
    {"CModel1345", 1053, "SIM-M1345", &RowCModel1345},
    {"CModel10B9", 784, "SIM-M10B9", &RowCModel10B9},
};

class Sim1430Test : public ostrel::testing::DriverSimTest<CModel1430, Row1430> {
 protected:
  struct Answer1430 {
    camsim::Space space;
    uint32_t address;
    std::optional<uint32_t> value;  // none: the register no longer answers
  };
  // Opens the driver of `r` with `answers` replacing the simulated camera's own.
  CModel1430& Open1430(const Record1430& r, std::vector<Answer1430> answers = {}) {
    profile_ = *camsim::FindProfile(r.profile);
    responders_.clear();
    for (const camsim::Responder& own : profile_.responders) {
      bool replaced = false;
      for (const Answer1430& a : answers) replaced = replaced || (a.space == own.space && a.address == own.address);
      if (!replaced) responders_.push_back(own);
    }
    for (const Answer1430& a : answers) {
      if (a.value) responders_.push_back({a.space, a.address, camsim::ResponderKind::kConstant, *a.value});
    }
    profile_.responders = responders_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel1430>(r.row(), Models().at(r.record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  static Answer1430 FpgaVersion1430(uint16_t version) { return {camsim::Space::kFpga, 0xFEFF, version}; }

  camsim::Profile profile_;
  std::vector<camsim::Responder> responders_;
};

}  // namespace ostrel::models::cmos_a
