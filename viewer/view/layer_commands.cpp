/*
 * Answers whether each layer command of an image view is enabled or checked, and carries the
 * command out. Both questions go to optional hooks in the view's services, and a missing hook
 * reads as zero, none or off. RunLayerCommand asks LayerCommandStateOf first and acts just on an
 * enabled command, so its later steps can rely on what the state has tested. Custom measurement
 * items and the custom tool button meet in ArmCustomMeasurement.
 */
#include "view/layer_commands.h"

#include <QFileDialog>

#include <algorithm>

#include "view/scope_view.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

bool Astronomy(const CScopeView& v) { return v.Services().edition == Edition::kAstronomy; }

int LayerCount(const CScopeView& v) {
  const auto& hook = v.Services().layers.count;
  return hook ? hook(&v) : 0;
}
// Gives -1 without a hook, because index 0 is a real layer and callers test for >= 0.
int CurrentIndex(const CScopeView& v) {
  const auto& hook = v.Services().layers.currentIndex;
  return hook ? hook(&v) : -1;
}
int Selected(const CScopeView& v) {
  const auto& hook = v.Services().layers.selectedObjects;
  return hook ? hook(&v) : 0;
}
int ObjectTotal(const CScopeView& v) {
  const auto& hook = v.Services().layerMenu.objectTotal;
  return hook ? hook(&v) : 0;
}
int CustomCount(const CScopeView& v) {
  const auto& hook = v.Services().layerMenu.customCount;
  return hook ? hook() : 0;
}
// Without the hooks nothing may be combined or dissolved.
bool SelectionCombined(const CScopeView& v) {
  // A missing hook counts as already combined, since the Combine state negates this answer.
  const auto& hook = v.Services().layerMenu.selectionCombined;
  return !hook || hook(&v);
}
bool CanUncombine(const CScopeView& v) {
  const auto& hook = v.Services().layerMenu.canUncombine;
  return hook && hook(&v);
}

// Both ends belong to the range, and the entry index is the distance from the first id: 32005
// stands for entry 5.
bool IsCustomItem(int command) {
  return command >= kCmdFirstCustomMeasurement && command <= kCmdLastCustomMeasurement;
}

void Call(const std::function<void(CScopeView*)>& hook, CScopeView& v) {
  if (hook) hook(&v);
}

// Starts custom entry `index`: as every tool command, the last measuring tool is
// remembered and the view measures; then the measure-object tool runs the entry
// from its first step.
void ArmCustomMeasurement(CScopeView& v, int index) {
  const auto& menu = v.Services().layerMenu;
  // Just the upper bound is tested, so callers must pass an index of zero or more. With no entries
  // even index 0 stops here, before the tool is changed.
  if (!menu.armCustom || index >= CustomCount(v)) return;
  v.SelectTool(kMeasureObjectTool);
  menu.armCustom(index);
}

}  // namespace

const std::vector<int>& LayerCommandIds() {
  // Built on the first call and shared afterwards: 11 fixed commands and the 30 custom ids 32000
  // to 32029, 41 in all.
  static const std::vector<int> ids = [] {
    std::vector<int> out{kCmdNewLayer,     kCmdRemoveLayer, kCmdCurrentLayer,       kCmdShowHideLayers,
                         kCmdRenameLayer,  kCmdMergeToImage, kCmdCombine,           kCmdUncombine,
                         kCmdExportMeasurements, kCmdImportMeasurements, kCmdCustomTool};
    for (int id = kCmdFirstCustomMeasurement; id <= kCmdLastCustomMeasurement; ++id) out.push_back(id);
    return out;
  }();
  return ids;
}

std::optional<CommandState> LayerCommandStateOf(const CScopeView& v, int command) {
  // An unknown id gives no state, which differs from a disabled state: RunLayerCommand returns
  // false for the first and true for the second.
  const bool known = IsCustomItem(command) || std::find(LayerCommandIds().begin(), LayerCommandIds().end(),
                                                        command) != LayerCommandIds().end();
  if (!known) return std::nullopt;
  // The astronomy edition measures nothing.
  if (Astronomy(v)) return CommandState{};
  const ViewServices& s = v.Services();
  // Without the hook the type is 0, which cannot match kMeasureObjectTool.
  const int type = s.tools.currentType ? s.tools.currentType() : 0;
  const bool measuring = v.MouseMode() == CScopeView::kMouseModeTool && type == kMeasureObjectTool;
  if (IsCustomItem(command)) {
    const int index = command - kCmdFirstCustomMeasurement;
    const int current = s.layerMenu.customCurrent ? s.layerMenu.customCurrent() : -1;
    // The item needs both an entry behind it and a current layer. With three entries 32002 (index
    // 2) can be enabled, while 32003 (index 3) stays off. The fallback -1 for the running entry
    // equals no index, so nothing is checked then.
    return CommandState{index < CustomCount(v) && CurrentIndex(v) >= 0, measuring && current == index};
  }
  switch (command) {
    case kCmdNewLayer: return CommandState{bool(s.layerMenu.newLayer), false};
    // A dialog not there yet leaves its command off.
    case kCmdRemoveLayer: return CommandState{LayerCount(v) > 0 && bool(s.layerMenu.removeLayer), false};
    case kCmdCurrentLayer: return CommandState{LayerCount(v) > 0 && bool(s.layerMenu.chooseCurrent), false};
    case kCmdShowHideLayers: return CommandState{LayerCount(v) > 0 && bool(s.layerMenu.showHide), false};
    case kCmdRenameLayer:
      return CommandState{LayerCount(v) > 0 && CurrentIndex(v) >= 0 && bool(s.layerMenu.rename), false};
    // The picture is not asked: a live view grabs one.
    case kCmdMergeToImage:
    case kCmdExportMeasurements: return CommandState{ObjectTotal(v) > 0, false};
    case kCmdCombine:
      // Combining needs at least two selected objects that do not already form one combination.
      return CommandState{CurrentIndex(v) >= 0 && Selected(v) > 1 && !SelectionCombined(v), false};
    case kCmdUncombine: return CommandState{CurrentIndex(v) >= 0 && CanUncombine(v), false};
    case kCmdImportMeasurements: return CommandState{bool(s.layerMenu.importFile), false};
    // The check mark follows the tool type alone here, while a custom item also needs the view to
    // be in tool mouse mode.
    case kCmdCustomTool: return CommandState{v.HasContent(), v.HasContent() && type == kMeasureObjectTool};
    default: return std::nullopt;
  }
}

bool RunLayerCommand(CScopeView& v, int command) {
  const std::optional<CommandState> state = LayerCommandStateOf(v, command);
  if (!state) return false;
  // A disabled command still counts as handled, so the caller does not offer it elsewhere.
  if (!state->enabled) return true;
  const auto& menu = v.Services().layerMenu;
  if (IsCustomItem(command)) {
    ArmCustomMeasurement(v, command - kCmdFirstCustomMeasurement);
    return true;
  }
  switch (command) {
    case kCmdNewLayer: Call(menu.newLayer, v); break;
    case kCmdRemoveLayer: Call(menu.removeLayer, v); break;
    case kCmdCurrentLayer: Call(menu.chooseCurrent, v); break;
    case kCmdShowHideLayers: Call(menu.showHide, v); break;
    case kCmdRenameLayer: Call(menu.rename, v); break;
    case kCmdMergeToImage: v.MergeToImage(); break;
    case kCmdCombine:
    case kCmdUncombine:
      // One hook serves both directions and its flag tells them apart, true for Combine. The
      // selection count is tested here because the Uncombine state does not look at it.
      if (menu.combine && Selected(v) > 1) menu.combine(&v, command == kCmdCombine);
      break;
    case kCmdExportMeasurements: Call(menu.exportFile, v); break;
    case kCmdImportMeasurements:
      // importFile is called without a test because the command is enabled just when that hook
      // exists. An empty path means the dialog was cancelled and nothing is imported.
      if (const QString path = ImportPathChooser()(&v); !path.isEmpty()) menu.importFile(&v, path);
      break;
    // The button runs the entry the tool runs, else the first one.
    case kCmdCustomTool: {
      const int current = menu.customCurrent ? menu.customCurrent() : -1;
      ArmCustomMeasurement(v, current >= 0 ? current : 0);
      break;
    }
    default: break;
  }
  return true;
}

// Returns a reference to one shared function object, so an assignment to it changes what later
// Import commands ask.
std::function<QString(QWidget* parent)>& ImportPathChooser() {
  static std::function<QString(QWidget*)> chooser = [](QWidget* parent) {
    const QString filter = QStringLiteral("Measurement Files (*.msm);;%1 (*)").arg(xlate_qstring("ids_allfiles"));
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("msm"));
    // The list is tested before front(), which is undefined on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
  };
  return chooser;
}

}  // namespace kestrix
