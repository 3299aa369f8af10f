/*
 * Converts grid lines to and from their stored bytes, keeps the grid mode and the lines in the
 * profile, and works out the state of the Grids commands. Loading turns the stored block into
 * records and then checks the first record against the mode, so the mode has to be known before
 * the lines are loaded. The functions hold no state of their own; the caller owns both mode and
 * lines.
 */
#include "view/grid_modes.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "profile_store.h"

static_assert(std::endian::native == std::endian::little, "grid records are stored as they lie in memory");

namespace kestrix {

namespace {

constexpr const char* kSection = "Ruler";
constexpr const char* kModeValue = "Grid";
constexpr const char* kLinesValue = "GridLineV2";

}  // namespace

std::vector<GridLine> GridLinesFromBytes(std::span<const uint8_t> bytes) {
  std::vector<GridLine> lines;
  // A 20-byte block leaves a remainder of 4 and gives no lines, rather than one line and a
  // fragment.
  if (bytes.empty() || bytes.size() % sizeof(GridLine) != 0) return lines;
  lines.resize(bytes.size() / sizeof(GridLine));
  std::memcpy(lines.data(), bytes.data(), bytes.size());
  return lines;
}

std::vector<uint8_t> GridLinesToBytes(const std::vector<GridLine>& lines) {
  std::vector<uint8_t> bytes(lines.size() * sizeof(GridLine));
  // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(bytes.data(), lines.data(), bytes.size());
  return bytes;
}

int ClampGridMode(int mode) { return std::clamp(mode, int(kNoGrid), int(kDividedGrid)); }

// Only the first record is examined. Switching to the divided mode leaves manual lines in place,
// though LoadGridLines would refuse the same pair.
void ApplyGridMode(int mode, std::vector<GridLine>& lines) {
  if (mode == kManualGrid && !lines.empty() && lines.front().Divided()) lines.clear();
}

bool LinesSuitMode(int mode, const std::vector<GridLine>& lines) {
  if (lines.empty()) return true;
  if (mode == kManualGrid) return !lines.front().Divided();
  if (mode == kDividedGrid) return lines.front().Divided();
  return true;
}

int ReadGridMode(const ProfileStore* profile) {
  return ClampGridMode(profile ? profile->GetProfileInt(kSection, kModeValue, kNoGrid) : kNoGrid);
}

void WriteGridMode(ProfileStore* profile, int mode) {
  if (profile) profile->WriteProfileInt(kSection, kModeValue, mode);
}

std::vector<GridLine> LoadGridLines(const ProfileStore* profile, int mode) {
  if (!profile || (mode != kManualGrid && mode != kDividedGrid)) return {};
  const std::optional<std::vector<uint8_t>> stored = profile->GetProfileBinary(kSection, kLinesValue);
  if (!stored) return {};
  std::vector<GridLine> lines = GridLinesFromBytes(*stored);
  // Only the returned copy is emptied; the profile keeps its value for a mode that suits it.
  if (!LinesSuitMode(mode, lines)) lines.clear();
  return lines;
}

void SaveGridLines(ProfileStore* profile, const std::vector<GridLine>& lines) {
  if (profile) profile->WriteProfileBinary(kSection, kLinesValue, GridLinesToBytes(lines));
}

GridLine DividedByPixels(int spacing) {
  return GridLine{GridLine::kDivided, std::clamp(spacing, kMinDividedSpacing, kMaxDividedSpacing), 0};
}

// The pixel value stays 0 here, so a reader must test ByLength() before using `value` as a
// spacing.
GridLine DividedByLength(double metres) { return GridLine{GridLine::kDivided | GridLine::kByLength, 0, metres}; }

int PresetGridMode(const std::vector<GridLine>& presetLines) {
  return !presetLines.empty() && presetLines.front().Divided() ? kDividedGrid : kManualGrid;
}

GridCommandState GridCommands(int mode, size_t lineCount, bool holdsPicture, size_t presetCount) {
  // Lines can outlive a switch to mode 0 or 1, so the count alone does not enable Remove All or
  // saving a preset.
  const bool hasLines = (mode == kManualGrid || mode == kDividedGrid) && lineCount > 0;
  return GridCommandState{
      .noGridsChecked = mode != kAutoGrid && mode != kManualGrid && mode != kDividedGrid,
      .autoChecked = mode == kAutoGrid,
      .manualChecked = mode == kManualGrid,
      .divideChecked = mode == kDividedGrid,
      .divideEnabled = holdsPicture,
      .removeAllEnabled = hasLines,
      .savePresetEnabled = hasLines && presetCount < size_t(kMaxGridPresets),
  };
}

}  // namespace kestrix
