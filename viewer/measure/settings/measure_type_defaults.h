// What a new measurement object looks like (pen, fill, label contents and a few
// switches, per type) and the values all measurements share (decimals, label font,
// naming, cursor, statistic rows). Factory values, ranges and value names are tables;
// the profile section "layerdll" keeps the user's values.
#pragma once

#include <QCursor>
#include <QFont>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "log_font.h"

class ProfileStore;

namespace kestrix {

inline constexpr char kMeasureSection[] = "layerdll";

// The per-type groups, in the order they are read and written.
enum class TypeKey : uint8_t {
  POINT, ANGLE, ANGLE4P, ARC, ANNULUS, TWOCIRCLE, PROFILEDEGREE, FLATNESSRATIO, CIRCLEHOLLOWNESS,
  POLYHOLLOWNESS, NCR, PARALLEL, PARALLEL4, PARALLEL3, PARALLELANY, VERTICAL, VERTICALANY, RECTANGLE,
  ELLIPSE, CIRCLE, LINE, LINE3P, ARROW, POLY, POLY2, CURVE1, CURVE2, LINEMULTI, SCALEBAR, TEXT,
};
inline constexpr size_t kTypeKeyCount = 30;
const char* TypeKeyName(TypeKey key);

// One type's group; a type uses the members its table rows name (others stay 0).
struct TypeDefaults {
  uint32_t penStyle = 0;  // 0 solid .. 4 dash-dot-dot
  uint32_t penWidth = 0;  // 0..8
  uint32_t penColor = 0;  // COLORREF
  uint32_t auxPenStyle = 0, auxPenWidth = 0, auxPenColor = 0;  // auxiliary lines
  uint32_t blogpenx = 0;  // the auxiliary lines use their own pen
  uint32_t brushColor = 0;
  uint32_t bBrush = 0;
  uint64_t labelMix = 0;  // label flags (bit n: value n shown)
  uint32_t len = 0, Marker = 0, arrow = 0, arrow1 = 0, arrow2 = 0, labelpos = 0, midpoint = 0, auxiliary = 0,
           cumulative = 0, bCross = 0, bDiameter = 0, Random_Connection = 0, bConnectionPoint = 0;
  // Scale bar.
  uint32_t widthPercent = 0, fontsizePercent = 0, color = 0, bkcolor = 0, bkmode = 0, mag = 0, hstyle = 0,
           fnWeight = 0, rotate = 0;
  // Text.
  uint32_t bPen = 0, format = 0;
  LogFontW logfont{};
  friend bool operator==(const TypeDefaults&, const TypeDefaults&) = default;
};

struct MeasureTypeDefaults {
  std::array<TypeDefaults, kTypeKeyCount> types{};
  TypeDefaults& operator[](TypeKey k) { return types[size_t(k)]; }
  const TypeDefaults& operator[](TypeKey k) const { return types[size_t(k)]; }

  uint32_t Decimal = 2;
  uint32_t ShowAllAngle = 0;
  uint32_t DrawSize_Unit = 1;
  uint32_t DrawSize_Space = 0;
  int32_t Label_FontSize = 11;
  uint32_t Label_Color = 0x0000FF;
  uint32_t Auto_Name = 1;
  int32_t Cursor = 0;  // measuring cursor 0..3
  uint32_t HideMoving = 0;
  uint32_t ShowSubobj = 1;
  // Statistic rows, in the order count, mean, maximum, minimum, population and sample
  // standard deviation.
  std::array<uint32_t, 6> statistics{};
  // The script sandbox's budgets.
  int64_t LuaInstructionBudget = 100'000'000;
  int32_t LuaMemoryBudget = 64;  // MiB
  // Wall-clock limit of one run: scripts run on the user-interface thread.
  int32_t LuaTimeLimit = 500;  // ms
  friend bool operator==(const MeasureTypeDefaults&, const MeasureTypeDefaults&) = default;
};

// The statistic options' value names, in the order of `statistics`.
inline constexpr std::array<const char*, 6> kStatisticOptionNames = {"StaCount", "StaMean", "StaMax",
                                                                      "StaMin", "StaPopulation", "StaSample"};

// Label flags: bit numbers of labelMix and the text keys of their captions.
inline constexpr int kLabelFlagCount = 24;
const char* LabelFlagKey(int bit);
// The captions, looked up once.
QString LabelFlagCaption(int bit);
// The flags type `key` may show (the mask applied to stored values).
uint64_t AllowedLabelFlags(TypeKey key);

// The factory values. The text font and the label font size follow the menu font.
void ResetMeasureTypeDefaults(MeasureTypeDefaults& d, const QFont& menu_font, int dpi_y);
// Reads every value from the "layerdll" section over the current values (a value of
// another kind or size counts as absent; out-of-range values are clamped or replaced).
void LoadMeasureTypeDefaults(const ProfileStore& store, MeasureTypeDefaults& d);
// Writes every per-type field and every value kept at exit; false when a write failed.
bool SaveMeasureTypeDefaults(ProfileStore& store, const MeasureTypeDefaults& d);

// The label font: `size` points at `dpi_y`, weight 400, the given family.
QFont MakeLabelFont(int size, int dpi_y, const QString& family);

// The measuring cursor for "Cursor" (1, 2, 3 our own images; else the cross), the
// move cursor, and the handle cursors (index 0 none, 1-4 and 5-8 the four sizing
// shapes NW-SE, N-S, NE-SW, W-E).
QCursor MeasuringCursor(uint32_t cursor_value);
QCursor MoveCursor();
QCursor LineMoveCursor();
std::array<std::optional<QCursor>, 9> HandleCursorTable();

}  // namespace kestrix
