// The I/O-family driver opened on a member's simulated camera, without the camera
// object, and the register writes it made since a trace mark.
#pragma once

#include <utility>
#include <vector>

#include "models/frame/driver_test_support.h"
#include "models/common/io_family_driver.h"

namespace ostrel::testing {

struct Member {
  int d;
  size_t record;
  const char* model;
};
constexpr Member kMembers[] = {
    {1, 18, "SIM-M15B4"},  {2, 22, "SIM-M155C"},  {3, 24, "SIM-M10C6"},  {4, 26, "SIM-M157A"},  {5, 28, "SIM-M1570"},
    {6, 30, "SIM-M158C"},  {7, 32, "SIM-M1552"},  {8, 34, "SIM-M1554"},  {9, 36, "SIM-M150B"},  {10, 38, "SIM-M1576"},
    {11, 40, "SIM-M1582"}, {12, 42, "SIM-M153D"}, {13, 44, "SIM-M1453"}, {14, 46, "SIM-M1572"}, {15, 48, "SIM-M1580"},
    {16, 50, "SIM-M15C0"}, {17, 52, "SIM-M153B"}, {18, 54, "SIM-M1578"}, {19, 56, "SIM-M1574"}, {20, 58, "SIM-M152F"},
    {21, 60, "SIM-M15BC"}};

struct IoDriverTest : DriverSimTest<IoFamilyDriver, IoFamilyRow> {
  IoFamilyDriver& OpenMember(int d, const char* model = nullptr) {
    const Member& m = kMembers[d - 1];
    return Open(m.record, model != nullptr ? model : m.model, IoRow(d));
  }
  // The register writes (address, value) of the FPGA space since `mark`.
  std::vector<std::pair<uint32_t, uint32_t>> Writes(size_t mark, camsim::Space space = camsim::Space::kRegister) const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      if (op.space == space) out.emplace_back(op.address, op.value);
    }
    return out;
  }
  // The writes before the window writer's first row (port 0x1003 or FPGA 0x0800).
  std::vector<std::pair<uint32_t, uint32_t>> BeforeWindow(size_t mark) const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& w : Writes(mark)) {
      if (w.first == 0x1003 || w.first == 0x0800) break;
      out.push_back(w);
    }
    return out;
  }
  uint32_t Last(size_t mark, uint32_t reg, camsim::Space space = camsim::Space::kRegister) const {
    uint32_t v = 0xFFFFFFFF;
    for (const auto& [a, value] : Writes(mark, space)) {
      if (a == reg) v = value;
    }
    return v;
  }
};

}  // namespace ostrel::testing
