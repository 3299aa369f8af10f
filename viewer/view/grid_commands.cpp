/*
 * Answers the Grids commands by id in two steps: one function works out whether a command is
 * known, enabled and checked, and the other runs it only after asking the first. The preset list
 * is reached through one shared set of callbacks, any of which may be empty, so each is tested
 * before it is called. Divide and Save go through modal dialogs and change nothing when these are
 * cancelled.
 */
#include "view/grid_commands.h"

#include "message_box_sink.h"
#include "name_dlg.h"
#include "view/divide_dialog.h"
#include "view/ruler_draw.h"
#include "view/scope_view.h"
#include "xlate.h"

namespace kestrix {

namespace {

// A local static is built on first use, so the callbacks can be set or read at any time, even
// during start-up.
GridPresetAccess& Access() {
  static GridPresetAccess access;
  return access;
}

size_t PresetCount() { return Access().names ? Access().names().size() : 0; }

// The preset name dialog: at most 255 characters, refusing a name that is taken.
class CGridPresetNameDlg : public CNameDlg {
 public:
  // The names are a copy taken when the dialog is created, and later changes to the list are not
  // seen by its check.
  CGridPresetNameDlg(std::vector<QString> taken, QWidget* parent)
      : CNameDlg(QString(), 256, 1, parent), taken_(std::move(taken)) {}

 protected:
  // A taken name returns before CloseWithOk, so the user can correct it.
  void OnOK() override {
    ReadTrimmedName();
    if (!GridPresetNameFree(name, taken_)) {
      ShowMessageBox(this, QString::fromUtf8(xlate_string("ids_errsamename")), MessageIcon::Information);
      return;
    }
    CloseWithOk();
  }

 private:
  std::vector<QString> taken_;
};

void Divide(CScopeView& view) {
  const ViewServices& s = view.Services();
  // The negated comparison also sends a resolution that is not a number to the pixels-only form.
  const bool pixelsOnly = s.edition == Edition::kAstronomy || !(view.Resolution() > kCalibrationEpsilon);
  CDivideDlg dialog(pixelsOnly, s.edition, CurrentUnitSettings(), &view);
  dialog.integerMode = true;
  if (dialog.exec() != QDialog::Accepted) return;
  view.SetGridMode(kDividedGrid);
  const GridLine record = dialog.integerMode ? DividedByPixels(dialog.count) : DividedByLength(dialog.length);
  // The new record replaces the whole list, so earlier guide lines do not survive a division.
  view.SetGridLines({record}, true);
}

void SavePreset(CScopeView& view) {
  if (!Access().add || view.GridLines().empty()) return;
  CGridPresetNameDlg dialog(Access().names ? Access().names() : std::vector<QString>{}, &view);
  if (dialog.DoModal() != IDOK) return;
  Access().add(dialog.name, view.GridLines());
}

}  // namespace

void SetGridPresetAccess(GridPresetAccess access) { Access() = std::move(access); }
const GridPresetAccess& TheGridPresetAccess() { return Access(); }

bool GridPresetNameFree(const QString& name, const std::vector<QString>& existing) {
  for (const QString& taken : existing)
    if (taken == name) return false;
  return true;
}

const std::vector<int>& GridCommandIds() {
  // Built once, on the first call: eight fixed ids and the twenty preset ids 30210 to 30229.
  static const std::vector<int> ids = [] {
    std::vector<int> out{kCmdNoGrids,        kCmdAutoGrids,          kCmdManualGrids, kCmdDivideGrid,
                         kCmdMergeGrid,      kCmdRemoveAllGrids,     kCmdSaveViewGridPreset, kCmdCalibrate};
    for (int id = kCmdFirstViewGridPreset; id <= kCmdLastViewGridPreset; ++id) out.push_back(id);
    return out;
  }();
  return ids;
}

// An empty result means the id is not a Grids command, while a disabled state means it is one that
// cannot run now. Preset ids map to list positions by subtraction: 30212 is index 2 and needs at
// least three presets.
std::optional<CommandState> GridCommandStateOf(const CScopeView& view, int command) {
  const GridCommandState s = view.GridCommandStates(PresetCount());
  switch (command) {
    case kCmdNoGrids: return CommandState{true, s.noGridsChecked};
    case kCmdAutoGrids: return CommandState{true, s.autoChecked};
    case kCmdManualGrids: return CommandState{true, s.manualChecked};
    case kCmdDivideGrid: return CommandState{s.divideEnabled, s.divideChecked};
    case kCmdMergeGrid: return CommandState{view.CanMergeGrid(), false};
    case kCmdRemoveAllGrids: return CommandState{s.removeAllEnabled, false};
    case kCmdSaveViewGridPreset: return CommandState{s.savePresetEnabled && bool(Access().add), false};
    case kCmdCalibrate: return CommandState{view.HasContent() && !view.CalibrationDialog(), false};
    default: break;
  }
  if (command >= kCmdFirstViewGridPreset && command <= kCmdLastViewGridPreset)
    return CommandState{size_t(command - kCmdFirstViewGridPreset) < PresetCount(), false};
  return std::nullopt;
}

bool RunGridCommand(CScopeView& view, int command) {
  const std::optional<CommandState> state = GridCommandStateOf(view, command);
  if (!state) return false;
  // A known but disabled command counts as handled, so the caller does not look for another
  // handler.
  if (!state->enabled) return true;
  switch (command) {
    case kCmdNoGrids: view.SetGridMode(kNoGrid); break;
    case kCmdAutoGrids: view.SetGridMode(kAutoGrid); break;
    case kCmdManualGrids: view.SetGridMode(kManualGrid); break;
    case kCmdDivideGrid: Divide(view); break;
    case kCmdMergeGrid: view.MergeGridIntoPicture(); break;
    case kCmdRemoveAllGrids: view.RemoveAllGrids(); break;
    case kCmdSaveViewGridPreset: SavePreset(view); break;
    case kCmdCalibrate: view.OpenCalibrateDlg(); break;
    default:
      // Only preset ids get here, since the state lookup has turned away unknown ids and indices
      // past the end of the list.
      if (Access().lines) view.ApplyGridPreset(Access().lines(command - kCmdFirstViewGridPreset));
      break;
  }
  return true;
}

}  // namespace kestrix
