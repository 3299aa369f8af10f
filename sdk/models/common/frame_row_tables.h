// Frame-row tables: each group that lists its driver classes' frame rows in its
// frame_rows.cpp defines one table declared here, and FrameRowTables() gathers them, so
// that the checks joining every row with the catalogue read every group through one list
// and include no group (as the binding tables of catalogue/model_binding.h are gathered).
#pragma once

#include <span>
#include <string_view>

#include "models/frame/frame_row.h"

namespace ostrel {

// A group's rows: one table of rows, or rows held by its drivers' own rows and listed by
// reference (the other pointer is null).
struct FrameRowTable {
  std::string_view folder;
  std::span<const FrameRow> (*rows)();
  std::span<const FrameRow* const> (*refs)();
};

// The groups' tables, defined by the groups, in the order of the model folders.
extern const FrameRowTable kGroup2FrameRows;
extern const FrameRowTable kGroup3FrameRows;
extern const FrameRowTable kCooledAFrameRows;
extern const FrameRowTable kCooledBFrameRows;
extern const FrameRowTable kCooledCFrameRows;
extern const FrameRowTable kCcdFrameRows;
extern const FrameRowTable kUncooledBFrameRows;
extern const FrameRowTable kUncooledCFrameRows;
extern const FrameRowTable kUncooledEFrameRows;
extern const FrameRowTable kUncooledFFrameRows;
extern const FrameRowTable kCmosAFrameRows;

// Every group's table.
std::span<const FrameRowTable* const> FrameRowTables();

}  // namespace ostrel
