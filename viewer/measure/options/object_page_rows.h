// The rows of the object page that are more than one value: the label check list (the
// kind's label flags, then the custom calculations that fill a column for the group),
// the label position and the name prefix, with their readers for Apply, their resets
// for Defaults, and the small readers of choice and pen-style rows. A group's label
// row is always its first row, its label-position row, when it has one, the second.
#pragma once

#include <QString>
#include <cstdint>

#include "measurement_module.h"

class PropertyGridProperty;
class QWidget;

namespace kestrix {

// The group record of a type group: the label defaults whose type is `group_name`.
TypeLabelDefaults* FindTypeLabelGroup(MeasurementPresets& presets, const char* group_name);

// The label row of a measurement type group: the items of `label_kind`, checked by
// `label_flags`, then the calculations that apply to the group.
void AddTypeLabelRow(const MeasurementPresets& presets, PropertyGridProperty& group, int label_kind,
                     const char* group_name, uint64_t label_flags);
// The label row of a user measurement type: its name item, then its calculations.
void AddUserTypeLabelRow(const MeasurementPresets& presets, PropertyGridProperty& group, const UserMeasureType& type);
// The label position: default (0) or beside the sheet (1); another value stays as a number.
void AddLabelPositionRow(PropertyGridProperty& group, uint32_t position);
void AddNamePrefixRow(const NamePrefixTable& prefixes, PropertyGridProperty& group, int slot);

// The checked built-in items as label flags; the group record's list is rewritten
// from the calculation items. 0 and nothing changed when the first row is no label row.
uint64_t ReadTypeLabelRow(MeasurementPresets& presets, const PropertyGridProperty& group, int label_kind,
                          const char* group_name);
void ReadUserTypeLabelRow(const MeasurementPresets& presets, const PropertyGridProperty& group,
                          UserMeasureType& type);
uint32_t ReadLabelPositionRow(const PropertyGridProperty& group);

// The trimmed prefix of row `row` becomes the slot's prefix: 1 when it changed, -1 when
// it was the prefix already, 0 (with the message shown) when it is empty or too long.
int ApplyNamePrefixRow(NamePrefixTable& prefixes, const PropertyGridProperty& group, int row, int slot,
                       QWidget* parent);

// Checks the built-in items of `default_flags` and every calculation item of the group.
void ResetTypeLabelRow(PropertyGridProperty& group, int label_kind, uint64_t default_flags);
// Checks the name item and every calculation item of the user type.
void ResetUserTypeLabelRow(PropertyGridProperty& group);

// Row `row`'s pen style held within 0..4; 0 for a missing row.
uint32_t ReadPenStyleRow(const PropertyGridProperty& group, int row);
// Sets choice row `row` to the option of `index`.
void SetComboRowIndex(PropertyGridProperty& group, int row, int index);
// The option index a choice row shows, -1 when none.
int ComboRowIndex(const PropertyGridProperty& row);

}  // namespace kestrix
