// The length units every measured value is shown in, the two current-unit settings
// and the per-user units file that keeps user units and both settings between runs.
// User-interface thread only.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "md5_digest.h"
#include "settings_files.h"

namespace kestrix {

inline constexpr int kUnitCount = 24;
inline constexpr int kBuiltInUnitCount = 10;
// Limits of the stored texts (the fields hold one more code unit, the NUL).
inline constexpr int kUnitNameMax = 63;
inline constexpr int kUnitSymbolMax = 15;
// Acceptable ratios of a user unit (units per metre).
inline constexpr double kMinUnitRatio = 1e-36;
inline constexpr double kMaxUnitRatio = 1e36;

struct UnitEntry {
  int32_t kind = 0;   // nonzero: built-in unit; 0: user unit
  int32_t inUse = 0;  // nonzero: the entry is defined
  double ratio = 0;   // units per metre; not above 0: no physical length (pixels)
  QString name;
  QString abbreviation;
  QString key;  // the built-in unit's fixed key; a user unit's symbol

  // The symbol appended to values: the abbreviation, else the key, else the name.
  QString Symbol() const;
};

// Defined entries form a prefix; the first ten are the built-in units.
using UnitTable = std::array<UnitEntry, kUnitCount>;

// The table with the two settings that travel with it.
struct UnitSettings {
  UnitTable table = BuiltInUnitTable();
  int32_t CurrentUnit = 0;  // index of the current length unit (0: pixels)
  int32_t AngleUnit = 1;    // 0 radian, 1 degree, 2 half-turn

  // The ten built-in units (texts still empty) and fourteen free entries.
  static UnitTable BuiltInUnitTable();
  // The number of leading defined entries.
  int DefinedCount() const;
};

// The fixed key of built-in unit `index` (0..9).
const char* BuiltInUnitKey(int index);
// Multiplies an angle in radians into `angle_unit`.
double AngleFactor(int angle_unit);

// Fills the built-in texts from the language table and resets the user entries.
void FillBuiltInUnitTexts(UnitSettings& units);

// The units file's kind and version, as its blocks are tagged (38 characters + NUL).
inline constexpr std::string_view kUnitsFileTagV2("{D67AA8E2-D559-4B75-9C1B-D03F58D42DE7}\0", 39);
inline constexpr std::string_view kUnitsFileTagV1("{064E3698-563A-4457-AB34-2A4B85014F4B}\0", 39);
inline constexpr size_t kUnitRecordBytes = 176;
inline constexpr size_t kUnitsFileBytes = 24 * (39 + kUnitRecordBytes) + 2 * (39 + 4) + 16;  // 5262

// Reads `count` tagged unit records from `in` (advanced past them), feeding each record
// to `md5` and adding its unit when acceptable; false on a short read or a wrong tag.
bool ReadUnitRecords(std::span<const uint8_t>& in, Md5Context* md5, int count, std::string_view tag,
                     UnitTable& table);

// Applies a units file's bytes to `units` (texts already filled). Empty on success;
// otherwise why the file is refused, and the user entries and both settings are back
// at their defaults.
QString ReadUnitsFileBytes(std::span<const uint8_t> bytes, UnitSettings& units);
// The version-2 file of `units`.
std::string UnitsFileBytes(const UnitSettings& units);

// Fills the built-in texts and loads the file at `path` (absent: nothing more). A file
// that fails its check is refused into `report`.
void LoadUnitsFile(UnitSettings& units, const QString& path, SettingsFileReport* report);
// Writes the file; false (the previous file kept, the failure in `report`) on failure.
bool SaveUnitsFile(const UnitSettings& units, const QString& path, SettingsFileReport* report);

}  // namespace kestrix
