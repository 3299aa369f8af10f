// The colour 0x294A cameras with the FPGA's readout modes: none has an external trigger
// input; the camera on 13C1 carries the software trigger out, while the records of 1330
// and 11E4 carry no trigger flag, so the camera object emulates it. The cameras of the
// I/O-line controller's older map (1205, 1203) have no trigger input and no flag either.
// (The trigger modes every record offers through the exported C API are checked by
// models_export_flow_test.)
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "catalogue/model_catalogue.h"

namespace ostrel {
namespace {

TEST(Model1330Records, OnlyThe13C1CameraCarriesTheSoftwareTrigger) {
  const struct {
    size_t record;
    const char* model;
    bool hardware;
  } cases[] = {{219, "SIM-M1330", false}, {220, "SIM-M1330-USB2", false},
               {221, "SIM-M13C1", true},  {222, "SIM-M13C1-USB2", true},
               {368, "SIM-M11E4", false}, {369, "SIM-M11E4-USB2", false},
               {225, "SIM-M1205", false}, {226, "SIM-M1205-USB2", false},
               {229, "SIM-M1203", false}, {230, "SIM-M1203-USB2", false}};
  for (const auto& c : cases) {
    const uint64_t flag = Models().at(c.record)->info.flag;
    EXPECT_EQ((flag & 0x80000) != 0, c.hardware) << c.model;
    EXPECT_EQ(flag & 0x100000, 0u) << c.model;  // no trigger input
  }
}

}  // namespace
}  // namespace ostrel
