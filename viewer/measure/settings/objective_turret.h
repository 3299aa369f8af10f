// The microscope's objective nosepiece: vendor, serial port, motorised or not, and
// one record per objective with its resolution. While the table is active the
// current objective's resolution is the program's calibration. Kept in ".jnose".
#pragma once

#include <QString>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "preset_container.h"
#include "settings_files.h"

class ProfileStore;

namespace kestrix {

struct Objective {
  double xy = 0;  // resolution in pixels per metre; not above 0: not calibrated
  QString name;
  QString unit;
};

struct NosepieceTable {
  QString com;          // serial port as the user gave it
  std::string vendor;   // NoseVendorTable tag; empty: no nosepiece
  bool electric = false;
  std::vector<Objective> vec;  // slot 1 first
  // Takes part in calibration, the calibration list and the camera panel.
  bool IsActive() const { return !com.isEmpty() && !vendor.empty() && !vec.empty(); }
};

inline constexpr PresetKind kNosepieceFile{"jnose", GuidBytes("{5D9E8E87-903F-41D4-B8B8-4FD6C20758C1}")};
inline constexpr char kCurNoseSection[] = "Settings";
inline constexpr char kCurNoseValue[] = "CurNose";

// The serial protocol families of the nosepieces we drive.
enum class NoseProtocolFamily { kFrame };

struct NoseVendor {
  NoseProtocolFamily family;
  const char* tag;
  const char* name_en;
  const char* name_hans;
  const char* name_hant;
};
std::span<const NoseVendor> NoseVendorTable();
std::optional<NoseProtocolFamily> FindNoseProtocolFamily(const std::string& vendor);
// The vendors the branding enables, by display name in the interface language.
std::vector<std::pair<std::string, QString>> ListEnabledNoseVendors(const std::vector<std::string>& enabled_tags,
                                                                   const QString& language);

Json ObjectiveToJson(const Objective& objective);
Objective ObjectiveFromJson(const Json& value);
std::vector<Objective> ObjectivesFromJson(const Json& value);
Json NosepieceToJson(const NosepieceTable& table);
NosepieceTable NosepieceFromJson(const Json& value);

// Parses a ".jnose" image into `table` (replaced only when the whole image reads).
PresetRead ParseNosepiece(NosepieceTable& table, std::span<const uint8_t> bytes);
std::string NosepieceFileBytes(const NosepieceTable& table);

bool ObjectivesDiffer(const std::vector<Objective>& a, const std::vector<Objective>& b);
void SwapNosepieceTables(NosepieceTable& a, NosepieceTable& b);

// The live table and its current objective.
struct NosepieceState {
  std::optional<NosepieceTable> table;  // absent in the astronomy edition
  int CurrentObjective = -1;
  std::optional<NoseProtocolFamily> family;
  // The current objective of an active table, if any.
  const Objective* Current() const;
};

// Start-up: the table from `path` (names "#n" for unnamed objectives of an active
// table) and "CurNose" from `profile`.
void LoadNosepieceFile(NosepieceState& state, const QString& path, const ProfileStore& profile,
                       SettingsFileReport* report);
bool SaveNosepieceFile(const NosepieceTable& table, const QString& path, SettingsFileReport* report);

// `xy` of objective `index` with `decimals` digits, empty when not calibrated.
QString FormatObjectiveResolution(const NosepieceTable& table, int index, int decimals, QChar separator);

}  // namespace kestrix
