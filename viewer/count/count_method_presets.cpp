/*
 * Ties each kind of method preset to its place in the profile, and forwards the work to the shared
 * preset functions. Loading and management for one kind name the same storage constant, so a list
 * is read from the value its dialog writes. The histogram functions choose that value by rgbMode,
 * which a caller must pass alike to both. Menus are built from a list already loaded and never
 * touch the profile.
 */
#include "count_method_presets.h"

namespace kestrix {
namespace {

// Filters by bit count without renumbering: each entry keeps the command of its position in the
// full list. With presets of 24, 48 and 24 bits, a 24-bit picture gets commands 31529 and 31531,
// so a chosen command still indexes the unfiltered list.
template <class Save>
std::vector<CountPresetMenuEntry> OfBitCount(const std::vector<Save>& list, int bitCount) {
  return CountPresetMenuEntries(list, [bitCount](const Save& s) { return s.bits == bitCount; });
}

}  // namespace

const CountPresetStorage& HistogramPresetStorage(bool rgbMode) {
  return rgbMode ? kHistogramRgbPresetStorage : kHistogramHsvPresetStorage;
}

void LoadColorCubePresets(const ProfileStore* profile, std::vector<CountColorCubeSave>& list) {
  LoadCountPresets(profile, kColorCubePresetStorage, list);
}

void LoadOtsuPresets(const ProfileStore* profile, std::vector<CountOtsuSave>& list) {
  LoadCountPresets(profile, kOtsuPresetStorage, list);
}

void LoadHistogramPresets(const ProfileStore* profile, bool rgbMode, std::vector<CountHistogramSave>& list) {
  LoadCountPresets(profile, HistogramPresetStorage(rgbMode), list);
}

std::vector<CountPresetMenuEntry> ColorCubePresetMenu(const std::vector<CountColorCubeSave>& list, int bitCount) {
  return OfBitCount(list, bitCount);
}

std::vector<CountPresetMenuEntry> HistogramPresetMenu(const std::vector<CountHistogramSave>& list, int bitCount) {
  return OfBitCount(list, bitCount);
}

std::vector<CountPresetMenuEntry> OtsuPresetMenu(const std::vector<CountOtsuSave>& list) {
  return AllCountPresetMenuEntries(list);
}

bool ManageColorCubePresets(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile,
                            std::vector<CountColorCubeSave>& list) {
  CCountColorCubePresetDlg dialog(profile, parent);
  return ManageCountPresets(dialog, updates, profile, kColorCubePresetStorage, list);
}

bool ManageOtsuPresets(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile,
                       std::vector<CountOtsuSave>& list) {
  CCountOtsuPresetDlg dialog(profile, parent);
  return ManageCountPresets(dialog, updates, profile, kOtsuPresetStorage, list);
}

bool ManageHistogramPresets(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile, bool rgbMode,
                            std::vector<CountHistogramSave>& list) {
  CCountHistogramPresetDlg dialog(profile, rgbMode, parent);
  return ManageCountPresets(dialog, updates, profile, HistogramPresetStorage(rgbMode), list);
}

}  // namespace kestrix
