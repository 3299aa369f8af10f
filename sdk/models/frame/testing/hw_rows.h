// The register rows of a list as (register, value) pairs, for tables of expected rows,
// and the row that carries a sensor write through the camera's window registers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "models/frame/hw_list.h"

namespace ostrel::testing {

using Rows = std::vector<std::pair<uint16_t, uint16_t>>;

// The register/value rows of `list`; with `target`, each row is checked to go there.
inline Rows RowsOf(const HwList& list, std::optional<uint16_t> target = std::nullopt) {
  Rows rows;
  for (const HwTriple& t : list.triples()) {
    if (target) {
      EXPECT_EQ(t.target, *target);
    }
    rows.emplace_back(t.reg, t.value);
  }
  return rows;
}

// Sensor page:address = data as the camera register 0x1000 + page and the value
// address << 8 | data that carry it.
inline std::pair<uint16_t, uint16_t> SensorRow(uint16_t page_address, uint8_t data) {
  return {uint16_t(0x1000 + (page_address >> 8)), uint16_t((page_address & 0xFF) << 8 | data)};
}

}  // namespace ostrel::testing
