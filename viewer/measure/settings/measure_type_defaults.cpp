/*
 * Keeps the drawing settings of the measurement types in tables, and resets, loads and saves them
 * by walking those tables. A value is stored in the measure section under its type key and field
 * name. Loading changes just the settings it finds in a readable form, so ResetMeasureTypeDefaults
 * has to fill the struct first. Loading also brings values into range and translates older forms,
 * while saving writes what the struct holds. The rest builds the label font and the cursors, which
 * fall back to Qt's own shapes when an image cannot be loaded.
 */
#include "measure_type_defaults.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "draw_helpers.h"
#include "log_font_qt.h"
#include "profile_store.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

// The resource file lives in a static library: its initialiser must be referenced
// or the linker leaves it out.
static void InitMeasureCursors() { Q_INIT_RESOURCE(measure_cursors); }

namespace kestrix {

namespace {

using enum TypeKey;

// Indexed by TypeKey, so the order must follow the enumerators; a name left out would shift the
// later ones and leave a null pointer at the end. The texts are also part of the stored value
// names, so changing one loses the settings stored under it.
constexpr std::array<const char*, kTypeKeyCount> kTypeKeyNames = {
    "POINT",         "ANGLE",          "ANGLE4P",     "ARC",          "ANNULUS",   "TWOCIRCLE",
    "PROFILEDEGREE", "FLATNESSRATIO",  "CIRCLEHOLLOWNESS", "POLYHOLLOWNESS", "NCR", "PARALLEL",
    "PARALLEL4",     "PARALLEL3",      "PARALLELANY", "VERTICAL",     "VERTICALANY", "RECTANGLE",
    "ELLIPSE",       "CIRCLE",         "LINE",        "LINE3P",       "ARROW",     "POLY",
    "POLY2",         "CURVE1",         "CURVE2",      "LINEMULTI",    "SCALEBAR",  "TEXT",
};

// The index is the bit number in labelMix: bit 11, for instance, is "ids_name", which each row of
// kLabelRows allows.
constexpr std::array<const char*, kLabelFlagCount> kLabelFlagKeys = {
    "ids_none",   "ids_coordinates", "ids_sheet5",    "ids_perimeter", "ids_sheet9",          "ids_labelaxis",
    "ids_radius", "ids_sheet3",      "ids_angle",     "ids_sheet4",    "ids_labelwidthheight", "ids_name",
    "ids_ecce",   "ids_seglength",   "ids_ttllength", "ids_avglength", "ids_pdegree",         "ids_hollowness",
    "ids_fratio", "ids_meanintensity", "ids_segdistance", "ids_ttldistance", "ids_avgdistance", "ids_ncr",
};

// How a stored value is taken.
enum class Rule : uint8_t {
  kTake,             // as stored
  kClamp,            // clamped to lo..hi (signed)
  kLimitAbove,       // above hi (unsigned) gives hi
  kReplace,          // outside lo..hi (unsigned) gives `fallback`
  kRandomConnection, // the length n, clamped to 3..10, kept as n x n
  kWriteOnly,        // written, never read back
};

// One stored setting of one type. The member pointer lets a single loop reach any field, and the
// same field may have several rows with different rules: `arrow` is limited from above for ANGLE4P
// but clamped for LINE3P.
struct FieldRow {
  TypeKey type;
  const char* name;
  uint32_t TypeDefaults::*member;
  uint32_t factory = 0;
  Rule rule = Rule::kTake;
  int32_t lo = 0;
  int32_t hi = 0;
  uint32_t fallback = 0;
};

// The factory style doubles as the replacement for a stored style outside 0..4.
constexpr FieldRow Style(TypeKey t, uint32_t factory = 0) {
  return {t, "logpen.lopnStyle", &TypeDefaults::penStyle, factory, Rule::kReplace, 0, 4, factory};
}
constexpr FieldRow Width(TypeKey t) { return {t, "logpen.lopnWidth.x", &TypeDefaults::penWidth, 0, Rule::kReplace, 0, 8, 0}; }
// Colours have no range to check, so the default rule takes the stored number as it is.
constexpr FieldRow Colour(TypeKey t, uint32_t c) { return {t, "logpen.lopnColor", &TypeDefaults::penColor, c}; }
constexpr FieldRow Flag(TypeKey t, const char* name, uint32_t TypeDefaults::*m, uint32_t factory) {
  return {t, name, m, factory};
}
constexpr FieldRow Brush(TypeKey t) { return {t, "logbrush.lbColor", &TypeDefaults::brushColor, 0xC0C0C0}; }
constexpr FieldRow Filled(TypeKey t) { return Flag(t, "bBrush", &TypeDefaults::bBrush, 0); }
constexpr FieldRow LabelPos(TypeKey t) { return {t, "labelpos", &TypeDefaults::labelpos, 0, Rule::kReplace, 0, 1, 0}; }

// The auxiliary-line pen of the parallel and perpendicular types: dotted, own colour.
constexpr std::array<FieldRow, 4> AuxPen(TypeKey t, uint32_t c) {
  // Style 2 is both the factory value and the replacement here, unlike the main pen from Style(),
  // which uses 0 for both unless told otherwise.
  return {{Flag(t, "blogpenx", &TypeDefaults::blogpenx, 1),
           {t, "logpenx.lopnStyle", &TypeDefaults::auxPenStyle, 2, Rule::kReplace, 0, 4, 2},
           {t, "logpenx.lopnWidth.x", &TypeDefaults::auxPenWidth, 0, Rule::kReplace, 0, 8, 0},
           {t, "logpenx.lopnColor", &TypeDefaults::auxPenColor, c}}};
}

template <size_t... N>
constexpr auto Join(const std::array<FieldRow, N>&... parts) {
  // The array length is the sum of the lengths of the parts, so adding a row needs no count to be
  // kept up to date.
  std::array<FieldRow, (N + ...)> out{};
  // The fold below runs from left to right, so i is the offset of the current part while it is
  // copied. Parts of 2 and 3 rows land at 0 and 2.
  size_t i = 0;
  ((std::ranges::copy(parts, out.begin() + i), i += N), ...);
  return out;
}

// Packs single rows into an array, since Join accepts nothing else; the length comes from the
// number of arguments.
template <class... R>
constexpr std::array<FieldRow, sizeof...(R)> Rows(const R&... rows) {
  return {rows...};
}

constexpr std::array<FieldRow, 3> Pen(TypeKey t, uint32_t c) { return {Style(t), Width(t), Colour(t, c)}; }

// Reset, load and save all walk this table, so a new row is enough to give a field its factory
// value and storage. Fields with a form of their own, such as labelMix, hstyle and the text font,
// are handled separately in those functions. The factory value of Random_Connection is already
// squared: 16 stands for a length of 4.
constexpr auto kFieldRows = Join(
    Rows(Colour(POINT, 0xFF3E00), Flag(POINT, "len", &TypeDefaults::len, 8)),
    Pen(ANGLE, 0x00FFFF), Rows(Flag(ANGLE, "Marker", &TypeDefaults::Marker, 0)),
    Pen(ANGLE4P, 0x00FFFF),
    Rows(FieldRow{ANGLE4P, "arrow", &TypeDefaults::arrow, 0, Rule::kLimitAbove, 0, 2},
         Flag(ANGLE4P, "Marker", &TypeDefaults::Marker, 0)),
    Pen(ARC, 0x00FFD2),
    Pen(ANNULUS, 0x00C0C0), Rows(Filled(ANNULUS), Brush(ANNULUS)),
    Pen(TWOCIRCLE, 0x00C026), Rows(Filled(TWOCIRCLE), Brush(TWOCIRCLE)),
    Pen(PROFILEDEGREE, 0x605078), Pen(FLATNESSRATIO, 0x60C060), Pen(CIRCLEHOLLOWNESS, 0x6078FF),
    Pen(POLYHOLLOWNESS, 0x5050C0), Pen(NCR, 0xFFFF80),
    Pen(PARALLEL, 0xC000FF), AuxPen(PARALLEL, 0xC000FF),
    Pen(PARALLEL4, 0x800080), AuxPen(PARALLEL4, 0x800080),
    Pen(PARALLEL3, 0x8000FF),
    Pen(PARALLELANY, 0x800080), Rows(Flag(PARALLELANY, "cumulative", &TypeDefaults::cumulative, 0)),
    AuxPen(PARALLELANY, 0x800080),
    Pen(VERTICAL, 0x008000), AuxPen(VERTICAL, 0x008000),
    Pen(VERTICALANY, 0x008000), AuxPen(VERTICALANY, 0x008000),
    Pen(RECTANGLE, 0x805000),
    Rows(Filled(RECTANGLE), Flag(RECTANGLE, "bCross", &TypeDefaults::bCross, 0), Brush(RECTANGLE)),
    Pen(ELLIPSE, 0x0042FF), Rows(Filled(ELLIPSE), Flag(ELLIPSE, "bCross", &TypeDefaults::bCross, 0), Brush(ELLIPSE)),
    Pen(CIRCLE, 0x00C0C0),
    Rows(Filled(CIRCLE), Brush(CIRCLE), Flag(CIRCLE, "bDiameter", &TypeDefaults::bDiameter, 1),
         Flag(CIRCLE, "bCross", &TypeDefaults::bCross, 0), LabelPos(CIRCLE)),
    Pen(LINE, 0x0000FF),
    Rows(FieldRow{LINE, "arrow1", &TypeDefaults::arrow1, 0, Rule::kClamp, 0, 5},
         FieldRow{LINE, "arrow2", &TypeDefaults::arrow2, 0, Rule::kClamp, 0, 5}, LabelPos(LINE),
         Flag(LINE, "midpoint", &TypeDefaults::midpoint, 0), Flag(LINE, "auxiliary", &TypeDefaults::auxiliary, 0)),
    Pen(LINE3P, 0x0000FF), Rows(FieldRow{LINE3P, "arrow", &TypeDefaults::arrow, 0, Rule::kClamp, 0, 2}),
    Rows(Width(ARROW), Colour(ARROW, 0x0000FF), FieldRow{ARROW, "arrow", &TypeDefaults::arrow, 0, Rule::kClamp, 0, 1}),
    Pen(POLY, 0x508000),
    Rows(FieldRow{POLY, "Random_Connection", &TypeDefaults::Random_Connection, 16, Rule::kRandomConnection, 3, 10},
         Filled(POLY), Brush(POLY), Flag(POLY, "bConnectionPoint", &TypeDefaults::bConnectionPoint, 0)),
    Pen(POLY2, 0x508000),
    Pen(CURVE1, 0x508000), Rows(Flag(CURVE1, "bConnectionPoint", &TypeDefaults::bConnectionPoint, 1)),
    Pen(CURVE2, 0x508000), Rows(LabelPos(CURVE2), Flag(CURVE2, "bConnectionPoint", &TypeDefaults::bConnectionPoint, 1)),
    Pen(LINEMULTI, 0x508000), Rows(LabelPos(LINEMULTI)),
    Rows(Colour(SCALEBAR, 0x0000FF), FieldRow{SCALEBAR, "logpen.lopnStyle", &TypeDefaults::penStyle, 0, Rule::kWriteOnly},
         FieldRow{SCALEBAR, "logpen.lopnWidth.x.Percent", &TypeDefaults::widthPercent, 100, Rule::kReplace, 25, 400, 100},
         FieldRow{SCALEBAR, "fontsizePercent", &TypeDefaults::fontsizePercent, 100, Rule::kClamp, 25, 400},
         Flag(SCALEBAR, "color", &TypeDefaults::color, 0x0000FF), Flag(SCALEBAR, "bkcolor", &TypeDefaults::bkcolor, 0xFFFFFF),
         Flag(SCALEBAR, "bkmode", &TypeDefaults::bkmode, 1), Flag(SCALEBAR, "mag", &TypeDefaults::mag, 0),
         FieldRow{SCALEBAR, "fnWeight", &TypeDefaults::fnWeight, 0, Rule::kLimitAbove, 0, 2},
         FieldRow{SCALEBAR, "rotate", &TypeDefaults::rotate, 0, Rule::kClamp, 0, 3}),
    Pen(TEXT, 0x800000),
    Rows(Flag(TEXT, "bPen", &TypeDefaults::bPen, 0), Filled(TEXT), Brush(TEXT),
         Flag(TEXT, "color", &TypeDefaults::color, 0x0000FF),
         FieldRow{TEXT, "format", &TypeDefaults::format, 1, Rule::kReplace, 0, 2, 1}));

constexpr uint64_t Bits(std::initializer_list<int> bits) {
  uint64_t v = 0;
  // The 1 is widened before the shift so that bits above 31 would work too. Bits({20, 21}) gives
  // 0x300000.
  for (const int b : bits) v |= uint64_t(1) << b;
  return v;
}

// The label flags of one type. A legacy_value of 0 means there is no old form to translate.
struct LabelRow {
  TypeKey type;
  uint64_t factory;
  uint64_t allowed;
  uint64_t legacy_value = 0;  // a stored value of an older version ...
  uint64_t legacy_bits = 0;   // ... and what it means now
};

// ARROW, SCALEBAR and TEXT have no row, so their flags are neither given a factory value nor
// loaded or saved. Each factory mask lies within its allowed mask; otherwise a saved default would
// lose bits on the next load.
constexpr LabelRow kLabelRows[] = {
    {POINT, Bits({1}), Bits({11, 1})},
    {ANGLE, Bits({8}), Bits({11, 8})},
    {ANGLE4P, Bits({8}), Bits({11, 8})},
    {ARC, Bits({2}), Bits({11, 2, 7, 6, 8})},
    {ANNULUS, Bits({7}), Bits({11, 9, 3, 7, 6, 19})},
    {TWOCIRCLE, Bits({4}), Bits({11, 4, 19})},
    {PROFILEDEGREE, Bits({16}), Bits({11, 16})},
    {FLATNESSRATIO, Bits({18}), Bits({11, 18})},
    {CIRCLEHOLLOWNESS, Bits({17}), Bits({11, 17})},
    {POLYHOLLOWNESS, Bits({17}), Bits({11, 17})},
    {NCR, Bits({23}), Bits({11, 23})},
    {PARALLEL, Bits({4}), Bits({11, 4})},
    {PARALLEL4, Bits({4}), Bits({11, 4})},
    {PARALLEL3, Bits({4}), Bits({11, 4})},
    {PARALLELANY, Bits({20, 21}), Bits({11, 21, 22, 20}), 4, Bits({21})},
    {VERTICAL, Bits({2}), Bits({11, 2})},
    {VERTICALANY, Bits({2, 20, 21}), Bits({11, 2, 21, 22, 20}), 4, Bits({21})},
    {RECTANGLE, Bits({9}), Bits({11, 9, 3, 10, 19})},
    {ELLIPSE, Bits({5}), Bits({11, 9, 3, 5, 12, 19})},
    {CIRCLE, Bits({7}), Bits({11, 9, 3, 7, 6, 19})},
    {LINE, Bits({2}), Bits({11, 2})},
    {LINE3P, Bits({2}), Bits({11, 2})},
    {POLY, Bits({9}), Bits({11, 9, 3, 19})},
    {POLY2, Bits({9}), Bits({11, 9, 3, 19})},
    {CURVE1, Bits({2}), Bits({11, 2})},
    {CURVE2, Bits({14}), Bits({11, 14, 13, 15}), 2, Bits({14})},
    {LINEMULTI, Bits({13}), Bits({11, 14, 13, 15}), 2, Bits({14})},
};

// Shared values kept at exit, with their factory values and ranges.
struct SharedRow {
  // The limits lo and hi count only when `clamp` is set; otherwise the stored number is taken
  // whole.
  const char* name;
  uint32_t MeasureTypeDefaults::*member;
  uint32_t factory;
  bool boolean;  // written as 0 or 1
  bool clamp = false;
  int32_t lo = 0, hi = 0;
};

constexpr SharedRow kSharedRows[] = {
    {"Decimal", &MeasureTypeDefaults::Decimal, 2, false, true, 0, 6},
    {"DrawSize_Unit", &MeasureTypeDefaults::DrawSize_Unit, 1, false},
    {"DrawSize_Space", &MeasureTypeDefaults::DrawSize_Space, 0, false},
    {"ShowAllAngle", &MeasureTypeDefaults::ShowAllAngle, 0, true},
    {"Label_Color", &MeasureTypeDefaults::Label_Color, 0x0000FF, false},
    {"Auto_Name", &MeasureTypeDefaults::Auto_Name, 1, true},
};

constexpr int kLabelFontMin = 4, kLabelFontMax = 144;
// The upper limit does not fit into 32 bits, which is why this setting is stored as a QWORD and
// the ones below as DWORDs.
constexpr int64_t kLuaInstructionsMin = 1'000'000, kLuaInstructionsMax = 10'000'000'000;
constexpr int32_t kLuaMemoryMin = 4, kLuaMemoryMax = 4096;
constexpr int32_t kLuaTimeMin = 10, kLuaTimeMax = 60'000;

// CIRCLE with "bCross" gives "CIRCLE_bCross". The names written out in full in the load and save
// functions follow the same pattern.
std::string ValueName(TypeKey t, const char* field) { return std::string(TypeKeyName(t)) + "_" + field; }

// A DWORD value: present only when stored as an integer.
std::optional<int32_t> ReadDword(const ProfileStore& s, const std::string& name) {
  // The value is read twice with different fallbacks. A missing value returns 0 and then 1, so the
  // two differ; a stored 0 returns 0 both times and can thus be told from a missing one.
  const int a = s.GetProfileInt(kMeasureSection, name, 0);
  const int b = s.GetProfileInt(kMeasureSection, name, 1);
  if (a != b) return std::nullopt;
  return a;
}

// A QWORD value: a binary value of exactly 8 bytes, little-endian.
std::optional<uint64_t> ReadQword(const ProfileStore& s, const std::string& name) {
  const auto bytes = s.GetProfileBinary(kMeasureSection, name);
  if (!bytes || bytes->size() != 8) return std::nullopt;
  uint64_t v = 0;
  // Starts with the last byte, the most significant one, and shifts it up as the others follow.
  // The index is signed because the loop ends by going below 0.
  for (int i = 7; i >= 0; --i) v = v << 8 | (*bytes)[size_t(i)];
  return v;
}

bool WriteQword(ProfileStore& s, const std::string& name, uint64_t v) {
  std::vector<uint8_t> bytes(8);
  // The low byte goes first, as ReadQword expects: 0x300000 puts 0x30 into the third byte and 0
  // into the others.
  for (size_t i = 0; i < 8; ++i) bytes[i] = uint8_t(v >> (8 * i));
  return s.WriteProfileBinary(kMeasureSection, name, bytes);
}

uint32_t Apply(const FieldRow& row, uint32_t stored) {
  // Signed and unsigned views differ for negative input. A stored -1 is 0 under kClamp with 0..5,
  // but as the unsigned 0xFFFFFFFF it becomes 2 under kLimitAbove with hi 2, and the fallback
  // under kReplace.
  const int32_t s = int32_t(stored);
  switch (row.rule) {
    case Rule::kTake: return stored;
    case Rule::kClamp: return uint32_t(std::clamp(s, row.lo, row.hi));
    case Rule::kLimitAbove: return std::min(stored, uint32_t(row.hi));
    case Rule::kReplace: return stored < uint32_t(row.lo) || stored > uint32_t(row.hi) ? row.fallback : stored;
    case Rule::kRandomConnection: {
      // The length is limited before it is squared, so the result lies between 9 and 100: a stored
      // 4 gives 16, a stored 50 gives 100.
      const uint32_t n = uint32_t(std::clamp(s, row.lo, row.hi));
      return n * n;
    }
    // Loading skips these rows before it gets here, so this merely gives the rule a defined
    // result.
    case Rule::kWriteOnly: return row.factory;
  }
  return stored;
}

uint32_t IntegerSquareRoot(uint32_t v) {
  uint32_t r = uint32_t(std::sqrt(double(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// The menu font's height in pixels (negative: a character height).
int MenuFontHeight(const QFont& menu_font, int dpi_y) {
  // Qt reports a pixel size of -1 for a font set in points, and the height is then computed from
  // the points below: 9 points at 96 dpi give -12.
  if (menu_font.pixelSize() > 0) return -menu_font.pixelSize();
  return -MulDiv(int(std::lround(menu_font.pointSizeF())), dpi_y, 72);
}

}  // namespace

// There is no range check, so the key must be one of the enumerators that have a name in the
// table.
const char* TypeKeyName(TypeKey key) { return kTypeKeyNames[size_t(key)]; }

const char* LabelFlagKey(int bit) { return bit >= 0 && bit < kLabelFlagCount ? kLabelFlagKeys[size_t(bit)] : ""; }

QString LabelFlagCaption(int bit) {
  // The captions are translated once, on the first call, and later calls return those same texts.
  // The translations must therefore be available before anything asks for a caption.
  static const std::array<QString, kLabelFlagCount> captions = [] {
    std::array<QString, kLabelFlagCount> c;
    for (int i = 0; i < kLabelFlagCount; ++i) c[size_t(i)] = xlate_qstring(kLabelFlagKeys[size_t(i)]);
    return c;
  }();
  return bit >= 0 && bit < kLabelFlagCount ? captions[size_t(bit)] : QString();
}

uint64_t AllowedLabelFlags(TypeKey key) {
  for (const LabelRow& r : kLabelRows) {
    if (r.type == key) return r.allowed;
  }
  // A type without a row allows no label flags at all.
  return 0;
}

void ResetMeasureTypeDefaults(MeasureTypeDefaults& d, const QFont& menu_font, int dpi_y) {
  // Clears the whole struct first, so fields that no table row covers start from their own
  // initialisers instead of keeping earlier values.
  d = MeasureTypeDefaults{};
  for (const FieldRow& row : kFieldRows) d[row.type].*row.member = row.factory;
  for (const LabelRow& row : kLabelRows) d[row.type].labelMix = row.factory;
  // The scale bar's text style has no table row, because loading it needs the older value as a
  // second source.
  d[SCALEBAR].hstyle = 1;
  const int menu_height = MenuFontHeight(menu_font, dpi_y);
  LogFontW& f = d[TEXT].logfont;
  f = LogFontW{};
  // The menu height is negative, and doubling keeps the sign: a menu font of -12 gives a text
  // object font of -24.
  f.lfHeight = 2 * menu_height;
  f.lfWeight = 400;
  f.lfCharSet = kDefaultCharSet;
  // Must come after the font has been reset above, which would wipe out the name.
  SetLogFontFaceName(f, menu_font.family());
  for (const SharedRow& row : kSharedRows) d.*row.member = row.factory;
  // Turns the menu height back into points and adds a quarter. At 96 dpi, -12 gives 9 points, and
  // 125 percent of that is 11 after rounding; the clamp then covers very small and very large menu
  // fonts.
  d.Label_FontSize =
      std::clamp(MulDiv(std::abs(MulDiv(menu_height, 72, dpi_y)), 125, 100), kLabelFontMin, kLabelFontMax);
}

void LoadMeasureTypeDefaults(const ProfileStore& store, MeasureTypeDefaults& d) {
  // Leaves the value alone when nothing readable is stored, so the value from the reset stays in
  // force.
  const auto flag = [&store](const char* name, uint32_t& value) {
    if (const auto v = ReadDword(store, name)) value = uint32_t(*v);
  };
  // These two and the statistic options are read here, but SaveMeasureTypeDefaults does not write
  // them.
  flag("HideMoving", d.HideMoving);
  flag("ShowSubobj", d.ShowSubobj);
  for (size_t i = 0; i < kStatisticOptionNames.size(); ++i) flag(kStatisticOptionNames[i], d.statistics[i]);

  for (const FieldRow& row : kFieldRows) {
    // A stored style of the scale bar is ignored, so the field keeps the value it had before
    // loading.
    if (row.rule == Rule::kWriteOnly) continue;
    if (const auto v = ReadDword(store, ValueName(row.type, row.name))) d[row.type].*row.member = Apply(row, uint32_t(*v));
  }
  for (const LabelRow& row : kLabelRows) {
    const auto stored = ReadQword(store, ValueName(row.type, "labelMix"));
    if (!stored) continue;
    uint64_t v = *stored;
    // The old value has to be translated before the mask is applied. For PARALLELANY the old 4 is
    // bit 2, which its allowed mask lacks, so masking alone would give 0; translated, it becomes
    // bit 21.
    if (row.legacy_value != 0 && v == row.legacy_value) v = row.legacy_bits;
    // A stored 0 is kept as a choice of no label at all and does not bring back the factory flags.
    // Other values lose the bits their type does not allow.
    d[row.type].labelMix = v == 0 ? 0 : v & row.allowed;
  }
  // The scale bar's text style; an older version stored its opposite.
  if (const auto v = ReadDword(store, "SCALEBAR_hstyle")) {
    // The current name wins when both are stored; the older one is looked at only if this one is
    // absent.
    d[SCALEBAR].hstyle = uint32_t(std::clamp(*v, 0, 2));
  } else if (const auto legacy = ReadDword(store, "SCALEBAR_nohstyle")) {
    // The meaning is reversed: an old 0 becomes 1, and anything else becomes 0.
    d[SCALEBAR].hstyle = *legacy == 0 ? 1 : 0;
  }
  LogFontW& f = d[TEXT].logfont;
  if (const auto h = ReadDword(store, "TEXT_logfont.lfHeight")) {
    // Widened to 64 bits first, because the smallest 32-bit number has no positive counterpart in
    // 32 bits.
    const int64_t magnitude = std::llabs(int64_t(*h));
    // Heights out of range come back as negative limits, whatever their sign was: 200 gives -144
    // and 2 gives -4. A height within range keeps its sign.
    f.lfHeight = magnitude < 4 ? -4 : magnitude > 144 ? -144 : *h;
  }
  // Two weights are accepted; any number other than 700 counts as 400.
  if (const auto w = ReadDword(store, "TEXT_logfont.lfWeight")) f.lfWeight = *w == 700 ? 700 : 400;
  if (const auto i = ReadDword(store, "TEXT_logfont.lfItalic")) f.lfItalic = uint8_t(*i);
  const std::string face = store.GetProfileString(kMeasureSection, "TEXT_logfont.lfFaceName", "");
  // A font face name in LOGFONT has room for 32 UTF-16 units including the terminator, hence the
  // cut at 31. An empty or missing name keeps the face set by the reset.
  if (!face.empty()) SetLogFontFaceName(f, QString::fromStdString(face).left(31));

  for (const SharedRow& row : kSharedRows) {
    // With clamping, a stored Decimal of 9 becomes 6 and a negative one becomes 0.
    if (const auto v = ReadDword(store, row.name)) d.*row.member = row.clamp ? uint32_t(std::clamp(*v, row.lo, row.hi)) : uint32_t(*v);
  }
  if (const auto v = ReadDword(store, "Label_FontSize")) d.Label_FontSize = std::clamp(*v, kLabelFontMin, kLabelFontMax);
  if (const auto v = ReadDword(store, "Cursor")) d.Cursor = std::clamp(*v, 0, 3);
  // A stored number with the top bit set turns negative in the conversion to int64_t and is
  // therefore raised to the minimum.
  if (const auto v = ReadQword(store, "LuaInstructionBudget"))
    d.LuaInstructionBudget = std::clamp(int64_t(*v), kLuaInstructionsMin, kLuaInstructionsMax);
  if (const auto v = ReadDword(store, "LuaMemoryBudget")) d.LuaMemoryBudget = std::clamp(*v, kLuaMemoryMin, kLuaMemoryMax);
  if (const auto v = ReadDword(store, "LuaTimeLimit")) d.LuaTimeLimit = std::clamp(*v, kLuaTimeMin, kLuaTimeMax);
}

// Gives true only if each write succeeded. A failure does not end the saving, so the remaining
// settings still reach the store.
bool SaveMeasureTypeDefaults(ProfileStore& store, const MeasureTypeDefaults& d) {
  bool ok = true;
  const auto dword = [&](const std::string& name, uint32_t v) {
    // The write stands before `&& ok`, so that it is carried out even when an earlier one has
    // failed. The other writes below keep to the same order for the same reason.
    ok = store.WriteProfileInt(kMeasureSection, name, int(int32_t(v))) && ok;
  };
  for (const FieldRow& row : kFieldRows) {
    uint32_t v = d[row.type].*row.member;
    // Stores the length instead of its square, since loading squares it again: 16 is written as 4
    // and comes back as 16.
    if (row.rule == Rule::kRandomConnection && v > 1) v = IntegerSquareRoot(v);
    dword(ValueName(row.type, row.name), v);
  }
  for (const LabelRow& row : kLabelRows) ok = WriteQword(store, ValueName(row.type, "labelMix"), d[row.type].labelMix) && ok;
  // Once this name is stored, the next load no longer consults "SCALEBAR_nohstyle".
  dword("SCALEBAR_hstyle", d[SCALEBAR].hstyle);
  const LogFontW& f = d[TEXT].logfont;
  dword("TEXT_logfont.lfHeight", uint32_t(f.lfHeight));
  dword("TEXT_logfont.lfWeight", uint32_t(f.lfWeight));
  dword("TEXT_logfont.lfItalic", f.lfItalic);
  ok = store.WriteProfileString(kMeasureSection, "TEXT_logfont.lfFaceName", LogFontFaceName(f).toStdString()) && ok;
  // Boolean settings are reduced to 0 or 1 here, so a 5 taken over on loading is written as 1.
  for (const SharedRow& row : kSharedRows) dword(row.name, row.boolean ? uint32_t(d.*row.member != 0) : d.*row.member);
  dword("Label_FontSize", uint32_t(d.Label_FontSize));
  dword("Cursor", uint32_t(d.Cursor));
  ok = WriteQword(store, "LuaInstructionBudget", uint64_t(d.LuaInstructionBudget)) && ok;
  dword("LuaMemoryBudget", uint32_t(d.LuaMemoryBudget));
  dword("LuaTimeLimit", uint32_t(d.LuaTimeLimit));
  return ok;
}

QFont MakeLabelFont(int size, int dpi_y, const QString& family) {
  // The size in points becomes a negative pixel height: 12 points at 96 dpi give -16. If no font
  // can be made, the family is used with Qt's default size.
  const std::optional<QFont> font = CreateTextFormat(family, float(-MulDiv(size, dpi_y, 72)), 400);
  return font ? *font : QFont(family);
}

namespace {

// Our cursor images: file in the data folder and hot spot as drawn (at 32 x 32).
struct CursorImage {
  // The hot spot is measured in pixels of the 32 x 32 pixmap LoadCursor makes, so changing that
  // size means changing these numbers too.
  const char* file;
  int hot_x, hot_y;
};
constexpr CursorImage kMeasuringCursors[] = {
    {"cursor_measure_cross.svg", 15, 15},   // "Cursor" 1
    {"cursor_measure_pen.svg", 2, 29},      // 2
    {"cursor_measure_target.svg", 15, 15},  // 3
};
constexpr CursorImage kMoveCursor{"cursor_move.svg", 15, 15};
// A pointer over four arrows: moving a whole line (the calibration line, line objects).
constexpr CursorImage kLineMoveCursor{"cursor_line_move.svg", 9, 9};

std::optional<QCursor> LoadCursor(const CursorImage& image) {
  // The static local registers the resource on the first call and just once, before any image path
  // is opened; without it the paths below would not be found.
  static const bool registered = (InitMeasureCursors(), true);
  (void)registered;
  QSvgRenderer svg(QStringLiteral(":/measure/") + QString::fromLatin1(image.file));
  // An empty result lets each caller choose its own Qt shape as a replacement.
  if (!svg.isValid()) return std::nullopt;
  QPixmap pixmap(32, 32);
  // A new pixmap has undefined content, so it is cleared to transparent before the image is drawn
  // over it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  svg.render(&painter);
  // Drawing has to be finished before the pixmap is handed to the cursor.
  painter.end();
  return QCursor(pixmap, image.hot_x, image.hot_y);
}

}  // namespace

QCursor MeasuringCursor(uint32_t cursor_value) {
  // Values 1 to 3 pick the images at index 0 to 2. A 0, a larger number or an image that fails to
  // load ends in Qt's cross.
  if (cursor_value >= 1 && cursor_value <= 3) {
    if (const auto c = LoadCursor(kMeasuringCursors[cursor_value - 1])) return *c;
  }
  return QCursor(Qt::CrossCursor);
}

QCursor MoveCursor() { return LoadCursor(kMoveCursor).value_or(QCursor(Qt::SizeAllCursor)); }

QCursor LineMoveCursor() { return LoadCursor(kLineMoveCursor).value_or(QCursor(Qt::SizeAllCursor)); }

std::array<std::optional<QCursor>, 9> HandleCursorTable() {
  constexpr Qt::CursorShape kShapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                         Qt::SizeHorCursor};
  std::array<std::optional<QCursor>, 9> table;
  // Entries i and i + 4 share a shape, as opposite handles are dragged along the same line: 1 and
  // 5 get the first diagonal, 2 and 6 the vertical one. Entry 0 stays empty, so callers must check
  // before using it.
  for (size_t i = 0; i < 4; ++i) table[1 + i] = table[5 + i] = QCursor(kShapes[i]);
  return table;
}

}  // namespace kestrix
