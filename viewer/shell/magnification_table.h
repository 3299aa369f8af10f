// The magnification table: named lengths per pixel that turn pixels into lengths when
// no objective nosepiece decides, and its per-user ".magn" file (three older sizes are
// still read, the current one is written). The table belongs to the application and is
// used on the user-interface thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrix {

// One stored record, byte for byte as in the file (UTF-16 texts, zero-terminated).
struct MagnificationRecord {
  char16_t name[32];  // empty: a free record
  double resolution;  // pixels per metre; shown in the unit below
  char16_t unit[16];  // the unit's abbreviation in the units table
};
static_assert(sizeof(MagnificationRecord) == 104, "the stored record is 104 bytes");

inline constexpr int kMagnificationRecords = 1024;
// Sizes of the file forms: current, then the three older ones.
inline constexpr size_t kMagnFileSize = 106'516;
inline constexpr size_t kMagnFileSizeDoubles = 73'748;
inline constexpr size_t kMagnFileSizeIntegers = 69'652;
inline constexpr size_t kMagnFileSizeAnsi = 740;

struct MagnificationTable {
  std::array<MagnificationRecord, kMagnificationRecords> records{};
  int current = -1;  // -1: none chosen

  void Clear();
  // Leading records with a name (the named records form one run from record 0).
  int Count() const;
  // Keeps the index inside [0, count) when there are records: a negative one becomes
  // -1, one beyond the end the last record.
  void CorrectIndex();
  // Fills record `index` (names cut to 31 units, units to 15).
  void Set(int index, std::u16string_view name, double resolution, std::u16string_view unit);
  std::u16string Name(int index) const;
  std::u16string Unit(int index) const;
};

// Reads a ".magn" file into `table` (its records and current index); any failure (no
// file, another size, a short read, a digest mismatch) leaves the table empty with -1.
void ReadMagnificationFile(MagnificationTable& table, const std::string& path);
// The same over bytes already in memory; true when they held a verified table.
bool ParseMagnificationFile(MagnificationTable& table, std::span<const uint8_t> bytes);

// The current form of the file for `table` with `index`.
std::string SerializeMagnificationFile(const MagnificationTable& table, int index);
// Writes the current form through a temporary file renamed over the old one, so an
// interrupted write leaves the previous file whole. False when nothing was written.
bool WriteMagnificationFile(const MagnificationTable& table, int index, const std::string& path);

// True when a named record has `name`, compared without ASCII case.
bool MagnificationNameExists(const MagnificationTable& table, std::u16string_view name);
// True when the current index lies outside the table or names a free record.
bool IsMagnificationUnset(const MagnificationTable& table);

// The current objective of an active nosepiece table, when its index is valid: it then
// decides the calibration instead of the magnification table (resolution in pixels
// per metre).
struct ObjectiveCalibration {
  std::u16string name;
  double resolution = 0;
};

// The current resolution: the objective's when one is given (only when above 0),
// else the current magnification record's. False and 0 without a usable calibration.
bool GetPixelScale(const MagnificationTable& table, const ObjectiveCalibration* objective, double* scale);
// The current resolution scaled by reference / size when both are non-zero, so a
// calibration made at one resolution fits a picture of another; 0 without calibration.
double GetPixelScaleForSize(const MagnificationTable& table, const ObjectiveCalibration* objective, int size,
                            int reference);
// The current objective's or magnification record's name; false when there is none.
bool GetCalibrationName(const MagnificationTable& table, const ObjectiveCalibration* objective, std::u16string* name);

}  // namespace kestrix
