#include "models/common/frame_row_tables.h"

namespace ostrel {

std::span<const FrameRowTable* const> FrameRowTables() {
  // Addresses only: constant, whatever order the groups' files are initialised in.
  static constexpr const FrameRowTable* kTables[] = {
      &kGroup2FrameRows,    &kGroup3FrameRows,    &kCooledAFrameRows,   &kCooledBFrameRows,
      &kCooledCFrameRows,   &kCcdFrameRows,       &kUncooledBFrameRows, &kUncooledCFrameRows,
      &kUncooledEFrameRows, &kUncooledFFrameRows, &kCmosAFrameRows,
  };
  return kTables;
}

}  // namespace ostrel
