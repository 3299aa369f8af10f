#pragma once
// The presets of the method dialogs (colour cube, Otsu and watershed, histogram): one
// class definition each, on the machinery every counting dialog shares. The colour-cube
// and Otsu presets share their file extension, so a colour-cube file imports into the
// Otsu presets (its bits and cubes dropped); the two histogram forms keep separate
// lists and share theirs.

#include <QString>

#include <functional>
#include <vector>

#include "count_presets.h"

namespace kestrix {

inline constexpr CountPresetStorage kColorCubePresetStorage{"CountColorCubeDlg", "preset1", u".ccpst"};
inline constexpr CountPresetStorage kOtsuPresetStorage{"CountOtsuDlg", "preset1", u".ccpst"};
inline constexpr CountPresetStorage kHistogramRgbPresetStorage{"CountHistogramRGBDlg", "preset1", u".chpst"};
inline constexpr CountPresetStorage kHistogramHsvPresetStorage{"CountHistogramHSVDlg", "preset1", u".chpst"};
// The list of the histogram dialog's form (RGB or HSV).
const CountPresetStorage& HistogramPresetStorage(bool rgbMode);

void LoadColorCubePresets(const ProfileStore* profile, std::vector<CountColorCubeSave>& list);
void LoadOtsuPresets(const ProfileStore* profile, std::vector<CountOtsuSave>& list);
void LoadHistogramPresets(const ProfileStore* profile, bool rgbMode, std::vector<CountHistogramSave>& list);

// The load items of the preset menus: a colour-cube or histogram preset is offered only
// on a picture of the bit count it was saved on; every Otsu preset is offered.
std::vector<CountPresetMenuEntry> ColorCubePresetMenu(const std::vector<CountColorCubeSave>& list, int bitCount);
std::vector<CountPresetMenuEntry> HistogramPresetMenu(const std::vector<CountHistogramSave>& list, int bitCount);
std::vector<CountPresetMenuEntry> OtsuPresetMenu(const std::vector<CountOtsuSave>& list);

using CMFCMenuButtonCountColorCube = CCountPresetMenuButton;
using CMFCMenuButtonCountOtsu = CCountPresetMenuButton;
using CMFCMenuButtonCountHistogram = CCountPresetMenuButton;

// The management dialogs; each lists every preset of its kind, whatever its bit count.
class CCountColorCubePresetDlg final : public CCountPreset<CCountColorCubePresetDlg, CountColorCubeSave> {
 public:
  CCountColorCubePresetDlg(ProfileStore* profile, QWidget* parent)
      : CCountPreset(profile, kColorCubePresetStorage, parent) {}
};
class CCountOtsuPresetDlg final : public CCountPreset<CCountOtsuPresetDlg, CountOtsuSave> {
 public:
  CCountOtsuPresetDlg(ProfileStore* profile, QWidget* parent) : CCountPreset(profile, kOtsuPresetStorage, parent) {}
};
// The form picks the profile value it reads and writes.
class CCountHistogramPresetDlg final : public CCountPreset<CCountHistogramPresetDlg, CountHistogramSave> {
 public:
  CCountHistogramPresetDlg(ProfileStore* profile, bool rgbMode, QWidget* parent)
      : CCountPreset(profile, HistogramPresetStorage(rgbMode), parent), rgbMode_(rgbMode) {}
  bool RgbMode() const { return rgbMode_; }

 private:
  bool rgbMode_;
};

// A method dialog's Save...: nothing when 32 presets exist; otherwise the name dialog
// proposes the dialog's trimmed category (a proposal that is taken is refused like a
// typed name) and the new preset made by `make` is stored with the whole list.
template <class Save>
bool SaveMethodPreset(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile, const CountPresetStorage& at,
                      std::vector<Save>& list, const QString& category,
                      const std::function<Save(const QString& name)>& make) {
  return SaveCountPreset(parent, updates, profile, at, list, category.trimmed(), make);
}

// A method dialog's Management...: the dialog of its kind over the stored list; after
// OK the method dialog's list is loaded again.
bool ManageColorCubePresets(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile,
                            std::vector<CountColorCubeSave>& list);
bool ManageOtsuPresets(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile,
                       std::vector<CountOtsuSave>& list);
bool ManageHistogramPresets(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile, bool rgbMode,
                            std::vector<CountHistogramSave>& list);

}  // namespace kestrix
