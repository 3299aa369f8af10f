#pragma once
// The grid of an image view: the grid-line record, the four grid modes and what the
// Grids commands do to a view's lines. No widgets: the view applies these to itself
// and repaints. The lines are stored in the profile ("Ruler" "GridLineV2") and in
// grid presets as whole 16-byte records, exactly as they lie in memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class ProfileStore;

namespace kestrix {

// One grid line, or the single record of a divided grid.
struct GridLine {
  static constexpr uint32_t kVertical = 1;  // an x position (clear: a y position)
  static constexpr uint32_t kDivided = 2;   // lines repeated every `value` pixels
  static constexpr uint32_t kByLength = 4;  // the spacing is `length` metres

  uint32_t flags = 0;
  int32_t value = 0;   // position, or spacing in pixels (2..32767)
  double length = 0;   // spacing in metres (divided by length), else 0

  bool Vertical() const { return (flags & kVertical) != 0; }
  bool Divided() const { return (flags & kDivided) != 0; }
  bool ByLength() const { return (flags & kByLength) != 0; }
  bool operator==(const GridLine&) const = default;
};
static_assert(sizeof(GridLine) == 16);
static_assert(offsetof(GridLine, flags) == 0 && offsetof(GridLine, value) == 4 &&
              offsetof(GridLine, length) == 8);

enum GridMode : int { kNoGrid = 0, kAutoGrid = 1, kManualGrid = 2, kDividedGrid = 3 };

// The smallest calibration or spacing that counts as set.
inline constexpr double kCalibrationEpsilon = 2.220446049250313e-16;
inline constexpr int kMinDividedSpacing = 2;
inline constexpr int kMaxDividedSpacing = 32767;
inline constexpr int kMaxGridPresets = 20;

// Records as stored: a whole number of 16-byte records; a block of any other
// size is no grid at all (empty).
std::vector<GridLine> GridLinesFromBytes(std::span<const uint8_t> bytes);
std::vector<uint8_t> GridLinesToBytes(const std::vector<GridLine>& lines);

// A mode read from the profile, clamped to 0..3.
int ClampGridMode(int mode);
// What switching to `mode` does to the lines: manual lines cannot follow a
// divided record, so "Manual Grids" after a divided grid empties them.
void ApplyGridMode(int mode, std::vector<GridLine>& lines);
// Whether the first record suits the mode (mode 2 manual lines, mode 3 a divided
// record); LoadGridLines empties lines that do not.
bool LinesSuitMode(int mode, const std::vector<GridLine>& lines);

// Profile section "Ruler": "Grid" and "GridLineV2". A null store reads defaults
// and writes nothing.
int ReadGridMode(const ProfileStore* profile);
void WriteGridMode(ProfileStore* profile, int mode);
// The stored lines for modes 2 and 3 (empty for other modes or unsuitable lines).
std::vector<GridLine> LoadGridLines(const ProfileStore* profile, int mode);
// Stores the lines; no lines store an empty value.
void SaveGridLines(ProfileStore* profile, const std::vector<GridLine>& lines);

// The divided grid the Divide dialog asks for: a pixel spacing (clamped to
// 2..32767), or a length in metres.
GridLine DividedByPixels(int spacing);
GridLine DividedByLength(double metres);

// Applying a preset's lines: the mode the view takes (3 for a divided first
// record, else 2).
int PresetGridMode(const std::vector<GridLine>& presetLines);

// Update rules of the Grids commands.
struct GridCommandState {
  bool noGridsChecked, autoChecked, manualChecked, divideChecked;
  bool divideEnabled, removeAllEnabled, savePresetEnabled;
};
GridCommandState GridCommands(int mode, size_t lineCount, bool holdsPicture, size_t presetCount);

}  // namespace kestrix
