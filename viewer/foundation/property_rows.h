#pragma once
// The appearance row kinds of the measurement property grid, as data: caption,
// the kind of property that shows them and their fixed options; and the
// comparisons and texts the grid's refreshes use.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "property_set.h"
#include "region_stats.h"

enum class RowClass { Integer, Colour, LineStyle, Boolean, Arrow6, Arrow2, Arrow3, Font, Combo, EditText, EditName, Label };

struct RowKindInfo {
  const char* captionKey;
  const char* captionFormat;  // "%1" around the caption text, or null for the text alone
  RowClass rowClass;
  std::array<const char*, 4> options;  // option keys of combo rows (null ends)
  const char* optionFormat;            // "%1" around the option text, or null
  const char* optionArgumentKey;       // its argument's key (a symbol), or null
};

constexpr int kRowKindCount = 40;
// The info of a row kind, null for kinds outside 0..39.
const RowKindInfo* RowKind(int kind);
// The row's caption: the translated key inside its format.
QString RowCaption(int kind);
// The translated options of a combo row.
QStringList RowOptions(int kind);
bool IsBooleanKind(int kind);

enum class AppearanceDiff { Structure, Equal, Values };
// Structure: the count or a kind differs; Values: some value differs.
AppearanceDiff CompareAppearance(const std::vector<CPropertyRow>& before, const std::vector<CPropertyRow>& after);
bool ResultStructureDiffers(const std::vector<ResultRow>& before, const std::vector<ResultRow>& after);

// Count, mean, minimum, maximum, deviation, sample deviation; `decimals` 0..6.
std::vector<QString> FormatIntensityTexts(const RegionStats& stats, int decimals);
// Caption keys of the intensity texts, by index.
const char* IntensityCaptionKey(int index);
