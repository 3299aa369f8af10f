/*
 * Describes the appearance rows of the property grid as one constant table indexed by kind number,
 * and derives from it the captions, option lists and equality rules of the rows. Lookups go
 * through one bounds-checked function that yields null for an unknown kind, and the callers turn
 * that null into an empty result or a default. The two comparison functions walk row lists in
 * parallel to tell whether the layout changed; the appearance one also looks for changed values.
 * The intensity texts and their caption keys are separate from the table and share nothing but
 * their order.
 */
#include "property_rows.h"

#include <algorithm>

#include "xlate_qt.h"

namespace {

using enum RowClass;

// Four null keys: the option walk stops at the first one, so these rows offer no options.
constexpr std::array<const char*, 4> kNone = {};

// The position in this table is the kind number, which kAlwaysDiffering repeats as plain numbers,
// so inserting or moving an entry changes the meaning of both. An entry too few still compiles and
// leaves null keys at the end.
constexpr std::array<RowKindInfo, kRowKindCount> kRowKinds = {{
    {"ids_lsize", nullptr, Integer, kNone, nullptr, nullptr},
    {"ids_linewidth", nullptr, Integer, kNone, nullptr, nullptr},
    {"ids_linecolor", nullptr, Colour, kNone, nullptr, nullptr},
    {"ids_linestyle", nullptr, LineStyle, kNone, nullptr, nullptr},
    {"ids_fill", nullptr, Boolean, kNone, nullptr, nullptr},
    {"ids_fillcolor", nullptr, Colour, kNone, nullptr, nullptr},
    {"ids_arrow", "%11", Arrow6, kNone, nullptr, nullptr},
    {"ids_arrow", "%12", Arrow6, kNone, nullptr, nullptr},
    {"ids_font", nullptr, Font, kNone, nullptr, nullptr},
    {"ids_textcolor", nullptr, Colour, kNone, nullptr, nullptr},
    {"ids_textalign", nullptr, Combo, {"ids_textleft", "ids_toolbarcenter", "ids_textright"}, nullptr, nullptr},
    {"ids_lframe", nullptr, Boolean, kNone, nullptr, nullptr},
    {"ids_mline", nullptr, Boolean, kNone, nullptr, nullptr},
    {"ids_mlinewidth", nullptr, Integer, kNone, nullptr, nullptr},
    {"ids_mlinecolor", nullptr, Colour, kNone, nullptr, nullptr},
    {"ids_mlinestyle", nullptr, LineStyle, kNone, nullptr, nullptr},
    {"ids_edittext", nullptr, EditText, kNone, nullptr, nullptr},
    {"ids_labeltype", nullptr, Label, kNone, nullptr, nullptr},
    {"ids_fontsize", "%1(%)", Integer, kNone, nullptr, nullptr},
    {"ids_sheet5", nullptr, EditText, kNone, nullptr, nullptr},
    {"ids_lbkclr", nullptr, Colour, kNone, nullptr, nullptr},
    {"ids_ltrans", nullptr, Boolean, kNone, nullptr, nullptr},
    {"ids_fontweight", nullptr, Combo, {"ids_fontweightnormal", "ids_fontweightbold", "ids_fontweightheavy"}, nullptr,
     nullptr},
    {"ids_name", nullptr, EditName, kNone, nullptr, nullptr},
    {"ids_arrow", nullptr, Arrow2, kNone, nullptr, nullptr},
    {"ids_arrow", nullptr, Arrow3, kNone, nullptr, nullptr},
    {"ids_rotate", nullptr, Combo, {"0", "90", "180", "270"}, "%1%2", "ids_anglesym1"},
    {"ids_linewidth", "%1(%)", Integer, kNone, nullptr, nullptr},
    {"ids_labelpos", nullptr, Combo, {"ids_default", "ids_sheet7"}, nullptr, nullptr},
    {"ids_circled", nullptr, Boolean, kNone, nullptr, nullptr},
    {"ids_circlec", nullptr, Boolean, kNone, nullptr, nullptr},
    {"ids_showcp", nullptr, Boolean, kNone, nullptr, nullptr},
    {"ids_hsty", nullptr, Combo, {"ids_no", "ids_yes", "ids_half"}, nullptr, nullptr},
    {"ids_showmp", nullptr, Boolean, kNone, nullptr, nullptr},
    {"ids_acum", nullptr, Boolean, kNone, nullptr, nullptr},
    {"ids_amarker", nullptr, Boolean, kNone, nullptr, nullptr},
    {"ids_markercross", nullptr, Boolean, kNone, nullptr, nullptr},
    {"ids_showsublabel", nullptr, Boolean, kNone, nullptr, nullptr},
    {"ids_llcolor", nullptr, Colour, kNone, nullptr, nullptr},
    {"ids_mf", nullptr, Boolean, kNone, nullptr, nullptr},
}};

// Kinds whose values never compare equal: their rows carry texts or lists
// that the value words do not show.
constexpr std::array<int, 5> kAlwaysDiffering = {16, 17, 19, 23, 28};

// Compares only what counts for the row's class. Both rows must be of the same kind, since a's
// kind alone picks the rule; CompareAppearance checks the kinds first.
bool RowValuesEqual(const CPropertyRow& a, const CPropertyRow& b) {
  if (std::find(kAlwaysDiffering.begin(), kAlwaysDiffering.end(), a.kind) != kAlwaysDiffering.end()) return false;
  const RowKindInfo* info = RowKind(a.kind);
  if (info != nullptr && info->rowClass == RowClass::Colour) return a.value == b.value;
  // Any nonzero word means true, so 1 and 2 are equal here.
  if (info != nullptr && info->rowClass == RowClass::Boolean) return (a.value != 0) == (b.value != 0);
  if (info != nullptr && info->rowClass == RowClass::Font) return a.font == b.font;
  // The remaining classes use all three words; a kind outside the table ends up here too.
  return a.value == b.value && a.second == b.second && a.third == b.third;
}

}  // namespace

const RowKindInfo* RowKind(int kind) { return kind >= 0 && kind < kRowKindCount ? &kRowKinds[size_t(kind)] : nullptr; }

QString RowCaption(int kind) {
  const RowKindInfo* info = RowKind(kind);
  if (info == nullptr) return {};
  // For kind 18 the format "%1(%)" puts "(%)" straight after the translated text; the second
  // percent sign has no digit after it and stays as it is.
  const QString text = xlate_qstring(info->captionKey);
  return info->captionFormat == nullptr ? text : QString::fromLatin1(info->captionFormat).arg(text);
}

QStringList RowOptions(int kind) {
  QStringList options;
  const RowKindInfo* info = RowKind(kind);
  if (info == nullptr) return options;
  // A list with all four places used, such as the rotation angles, has no null and ends with the
  // array.
  for (const char* key : info->options) {
    if (key == nullptr) break;
    // With a format the key itself is shown untranslated and only the argument is looked up: "90"
    // gives 90 followed by the translated symbol.
    if (info->optionFormat == nullptr)
      options << xlate_qstring(key);
    else
      options << QString::fromLatin1(info->optionFormat).arg(QLatin1String(key), xlate_qstring(info->optionArgumentKey));
  }
  return options;
}

bool IsBooleanKind(int kind) {
  const RowKindInfo* info = RowKind(kind);
  return info != nullptr && info->rowClass == RowClass::Boolean;
}

AppearanceDiff CompareAppearance(const std::vector<CPropertyRow>& before, const std::vector<CPropertyRow>& after) {
  if (before.size() != after.size()) return AppearanceDiff::Structure;
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i].kind != after[i].kind) return AppearanceDiff::Structure;
  // Values are compared only after all kinds have matched, so a changed value in row 0 cannot hide
  // a different kind in row 3. A list with a kind from kAlwaysDiffering never gets past this loop
  // as Equal.
  for (size_t i = 0; i < before.size(); ++i)
    if (!RowValuesEqual(before[i], after[i])) return AppearanceDiff::Values;
  return AppearanceDiff::Equal;
}

// Looks at count and kinds only: new values in the same rows give false, and so do two empty
// lists.
bool ResultStructureDiffers(const std::vector<ResultRow>& before, const std::vector<ResultRow>& after) {
  if (before.size() != after.size()) return true;
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i].kind != after[i].kind) return true;
  return false;
}

// The order of the six texts must match the keys in IntensityCaptionKey. Decimals outside the
// range are clamped, so 9 prints six places and -1 none; a mean of 12.3456 with 2 places gives
// "12.35".
std::vector<QString> FormatIntensityTexts(const RegionStats& s, int decimals) {
  const int places = std::clamp(decimals, 0, 6);
  return {QString::asprintf("%d", s.count),        QString::asprintf("%.*f", places, s.mean),
          QString::asprintf("%u", s.minimum),      QString::asprintf("%u", s.maximum),
          QString::asprintf("%.*f", places, s.deviation), QString::asprintf("%.*f", places, s.sampleDeviation)};
}

const char* IntensityCaptionKey(int index) {
  static constexpr std::array<const char*, 6> kKeys = {"ids_count", "ids_mean",     "ids_min",
                                                       "ids_max",   "ids_starddev", "ids_samstarddev"};
  return index >= 0 && index < int(kKeys.size()) ? kKeys[size_t(index)] : nullptr;
}
