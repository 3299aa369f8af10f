// Measure table files (".jmt"): the whole sheet configuration of one installation,
// the five preset lists and the column layout, carried to another. A table is outside
// input: it is read completely into a candidate first and applied only when every
// part of it reads, so a damaged file never deletes the user's lists.
// User-interface thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <string>

#include "measurement_module.h"

namespace kestrix {

// What a table holds once read: the lists as they will replace the live ones (an
// empty byte array gives an absent list) and the layout with its titles resolved.
struct MeasureTableContents {
  UserMeasureTypeList user_types;
  CustomColumnList columns;
  CustomRowList rows;
  CustomCalculationList calculations;
  ColumnPresetList column_presets;
  MeasureListLayout layout;
  friend bool operator==(const MeasureTableContents&, const MeasureTableContents&) = default;
};

// The outcome of an export or an import; `reason` says why it failed.
struct MeasureTableResult {
  bool ok = false;
  QString reason;
};

// The file bytes: the table's GUID, then one compact JSON object (members in ascending
// key order) with the lists' preset byte strings and the layout's 128 slots.
std::string MeasureTableBytes(const UserMeasureTypeList& user_types, const CustomColumnList& columns,
                              const CustomRowList& rows, const CustomCalculationList& calculations,
                              const ColumnPresetList& column_presets, const MeasureListLayout& layout);

// Reads table bytes into `out` without touching anything else; `dpi` scales the
// default and limit widths of the layout. On failure `out` is unchanged.
MeasureTableResult ReadMeasureTable(std::span<const uint8_t> bytes, int dpi, MeasureTableContents* out);

// Writes `layout` and the live lists of `state` to `path` through a temporary file;
// a failure keeps any old file and names the path in its reason.
MeasureTableResult ExportMeasureTable(const MeasurementState& state, const MeasureListLayout& layout,
                                      const QString& path);

// Reads `path` and, when the whole table reads, makes its lists and layout the live
// ones, saves the five preset files and rebuilds the measurement list's columns and
// rows. A refused table changes nothing. The statistic rows follow the current
// options. A preset file that could not be written is reported (the lists are
// replaced all the same: the running program holds them).
MeasureTableResult ImportMeasureTable(MeasurementState& state, const QString& path);

}  // namespace kestrix
