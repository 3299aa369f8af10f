#pragma once
// Dye lists: a header line, one line per dye (emission, excitation, red, green, blue,
// each followed by a tab, then the name), and a terminator of five -1 values. The
// per-user copy takes precedence over the installed one. Files are read as UTF-8 when
// they are valid UTF-8, else as CP1252, and written as UTF-8 with CR LF line ends.
// No Qt, so the readers can be fuzzed alone.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One dye in memory: wavelengths in nm and its colour 0x00BBGGRR.
struct DyeRecord {
  int32_t excitation = 546;
  int32_t emission = 647;
  uint32_t colour = 0x0000FF;
};

// Colour to the (UTF-8) name of the first dye of that colour.
using DyeNameMap = std::map<uint32_t, std::string>;

struct DyeEntry {
  DyeRecord record;
  std::string name;  // UTF-8
};

// Where each reader stops: the editing dialog and the dye names refuse wavelengths
// outside 300..800; the colour selection refuses only -1.
enum class DyeStopRule { kWavelengthRange, kMinusOne };

struct DyeFile {
  bool opened = false;
  std::string header;  // the first line without its line end
  std::vector<DyeEntry> entries;
};

// Parses the bytes of a dye list; reading ends without error at the first line that
// meets the rule (fewer than five numbers, a wavelength it refuses, a colour value -1).
DyeFile ParseDyeList(std::string_view bytes, DyeStopRule rule);
// Reads `path`; `opened` false when it cannot be read.
DyeFile ReadDyeListFile(const std::string& path, DyeStopRule rule);
// The user copy, else the installed copy; `opened` false when neither opens.
DyeFile ReadDyeList(DyeStopRule rule);

// The longest name (bytes of UTF-8) whose line reads back whole.
inline constexpr size_t kMaxDyeNameBytes = 198;
// The header written when none was read.
inline constexpr std::string_view kDefaultDyeHeader = "Dye list";

// The file text of a list: names cut at a character boundary to kMaxDyeNameBytes.
std::string FormatDyeList(std::string_view header, const std::vector<DyeEntry>& entries);
// Writes it to `path` in place of the old file; false when it cannot be written.
bool WriteDyeListFile(const std::string& path, std::string_view header, const std::vector<DyeEntry>& entries);

// The two places, set by the shell at start-up (the same paths that enable its
// "Edit Dye List" command). Empty: that copy does not exist.
void SetDyeListFiles(std::string userCopy, std::string installedCopy);
const std::string& DyeListUserFile();
const std::string& DyeListInstalledFile();

// Adds colour -> name for each named dye of the user copy, else the installed copy,
// unless the colour is present (the first dye of a colour wins). Not cleared first.
void LoadDyeNames(DyeNameMap& names);
