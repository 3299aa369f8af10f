#pragma once
// A custom calculation as the property grid offers it among the label items of an
// object or a combination: an object lists the calculations of its measurement type,
// a combination those of its user measurement type. The measurement settings make
// these from their calculation and column lists.
#include <QString>
#include <string>

struct CalculationLabel {
  std::string key;        // the calculation's GUID text
  std::string presetKey;  // the user measurement type it applies to; empty: none
  int measureType = -1;   // the object measurement type it applies to; -1: none
  QString displayName;    // the custom column's name; may be empty
  QString columnCaption;  // translated caption of its built-in sheet column; may be empty
};

// The item text: the display name, else the column caption.
inline QString Caption(const CalculationLabel& label) {
  return label.displayName.isEmpty() ? label.columnCaption : label.displayName;
}
