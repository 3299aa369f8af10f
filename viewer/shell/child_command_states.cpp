/*
 * Finds the object in a child frame that answers for a command, and asks that object for the
 * command's state and check mark. The search goes from the child to its descendant widgets and
 * then to a ViewCommands object kept under its image view; the first one that answers wins.
 * ViewCommands holds nothing but the view pointer and hands each command down a chain of feature
 * functions until one takes it. The list of ids offered through children is built once from a
 * fixed array and the features' own tables, and ChildCommandStates merely asks the frame's routing
 * to update.
 */
#include "child_command_states.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "capture/live_frame.h"
#include "capture/live_watermark_commands.h"
#include "command_routing.h"
#include "main_frame.h"
#include "view/command_frame.h"
#include "view/composite_dyeing.h"
#include "view/crop_resolution.h"
#include "view/view_file_commands.h"
#include "view/analysis_commands.h"
#include "view/hand_on.h"
#include "view/segmentation_display.h"
#include "view/view_process_commands.h"
#include "view/edit_commands.h"
#include "view/grey_calibration.h"
#include "view/grid_commands.h"
#include "view/layer_commands.h"
#include "view/mouse_modes.h"
#include "view/reticles.h"
#include "view/scope_view.h"
#include "view/view_save.h"

namespace kestrix {
namespace {

// Ids that start the list in ChildHandledCommands. The later additions are checked against them,
// but the array itself is copied unchecked, so an id must not be entered here twice.
constexpr int kCommands[] = {1261,  30849, 30854, 30856, 30857, 30927, 30933, 30944, 30947,
                             31620, 31661, 30985, 31246, 31441, 31447, 31450, 31458, 31399};

// Also serves as the test for "is this a reticle command": null means the id is not in
// kReticleCommands. The pointer refers into that table, so nothing is to be freed.
const ReticleCommand* FindReticleCommand(int command) {
  for (const ReticleCommand& c : kReticleCommands)
    if (c.id == command) return &c;
  return nullptr;
}

// The cast goes sideways from QWidget to an unrelated interface, hence dynamic_cast; a null widget
// or one without the interface gives null. The optional is tested for having a value, not for
// being true: a widget that answers false still counts as the handler, so its "disabled" stands
// and no further widget is asked.
ChildCommandHandler* Answering(QWidget* widget, int command) {
  auto* handler = dynamic_cast<ChildCommandHandler*>(widget);
  return handler && handler->CommandEnabled(command) ? handler : nullptr;
}

// An image view's mouse-mode, tool, selection and Edit commands, answered for the
// view (it lives as long as the view).
class ViewCommands final : public QObject, public ChildCommandHandler {
 public:
  // The object name is how ViewAnswering finds this object again instead of making another one.
  explicit ViewCommands(CScopeView* view) : QObject(view), view_(view) { setObjectName(kName); }
  // The first feature that answers decides, and nullopt passes the command on. RunCommand goes
  // through the features in the same order; a feature added to one chain belongs at the same place
  // in the other, or a command could be enabled by one feature and run by another.
  std::optional<bool> CommandEnabled(int command) const override {
    if (const LiveFrameSource* live = LiveSourceOfView(view_))
      if (const std::optional<bool> state = LiveWatermarkCommandEnabled(live->Engine(), command)) return state;
    if (command == kCmdGreyCalibration) return GreyCalibrationEnabled(*view_);
    if (const std::optional<bool> state = SaveCommandEnabled(*view_, command)) return state;
    // The view alone decides here, so all reticle commands are enabled or disabled together.
    if (FindReticleCommand(command)) return ReticleCommandEnabled(*view_);
    if (const std::optional<CommandState> state = MouseModeCommandState(*view_, command)) return state->enabled;
    if (const std::optional<CommandState> state = GridCommandStateOf(*view_, command)) return state->enabled;
    if (const std::optional<CommandState> state = LayerCommandStateOf(*view_, command)) return state->enabled;
    if (const std::optional<bool> state = ImageCommandEnabled(*view_, command)) return state;
    if (const std::optional<bool> state = CropCommandEnabled(*view_, command)) return state;
    if (const std::optional<bool> state = ProcessCommandEnabled(*view_, command)) return state;
    if (const std::optional<bool> state = DyeingEnabled(*view_, command)) return state;
    if (const std::optional<bool> state = ColourCompositeEnabled(*view_, command)) return state;
    if (const std::optional<bool> state = ViewFileCommandEnabled(*view_, command)) return state;
    if (const std::optional<bool> state = AnalysisCommandEnabled(*view_, command)) return state;
    if (const std::optional<bool> state = SegmentationCommandEnabled(*view_, command)) return state;
    if (const std::optional<bool> state = HandOnCommandEnabled(*view_, command)) return state;
    // Last in the chain: whatever the edit commands answer, nullopt included, is the view's
    // answer.
    return EditCommandEnabled(*view_, command);
  }
  std::optional<bool> CommandChecked(int command) const override {
    // The mode and tool commands carry a check mark; the centre and selection commands do not.
    const ReticleCommand* reticle = FindReticleCommand(command);
    // A reticle command with mode 0 chooses no mode. It falls through to the tests below and gets
    // nullopt if none of them takes it.
    if (reticle && reticle->mode != 0) return ReticleCommandChecked(*view_, command);
    if (command == kCmdGreyCalibration) return GreyCalibrationShown(*view_);
    if (const std::optional<bool> state = AnalysisCommandChecked(*view_, command)) return state;
    if (const std::optional<bool> state = SegmentationCommandChecked(*view_, command)) return state;
    // MouseModeCommandState may also answer for commands that choose no mode; without this test
    // those would get a check mark state too.
    if (IsModeChoosingCommand(command))
      if (const std::optional<CommandState> state = MouseModeCommandState(*view_, command)) return state->checked;
    // The state is read without a test for nullopt, so GridCommandStateOf has to answer for each
    // id named in this condition.
    if (command == kCmdNoGrids || command == kCmdAutoGrids || command == kCmdManualGrids || command == kCmdDivideGrid)
      return GridCommandStateOf(*view_, command)->checked;
    // The custom measurement items and the custom tool's button show the running entry.
    if (command == kCmdCustomTool || (command >= kCmdFirstCustomMeasurement && command <= kCmdLastCustomMeasurement))
      return LayerCommandStateOf(*view_, command)->checked;
    return std::nullopt;
  }
  // Each function reports whether it took the command, and the first that did ends the run. Grey
  // calibration has no such result, so its id is compared here.
  void RunCommand(int command) override {
    if (const LiveFrameSource* live = LiveSourceOfView(view_))
      if (RunLiveWatermarkCommand(live->Engine(), command, view_->window())) return;
    if (command == kCmdGreyCalibration) {
      OnGreyCalibration(*view_);
      return;
    }
    if (RunSaveCommand(*view_, command)) return;
    if (OnReticleCommand(*view_, command)) return;
    if (RunMouseModeCommand(*view_, command)) return;
    if (RunGridCommand(*view_, command)) return;
    if (RunLayerCommand(*view_, command)) return;
    if (RunImageCommand(*view_, command)) return;
    if (RunCropCommand(*view_, command)) return;
    if (RunProcessCommand(*view_, command)) return;
    if (RunDyeing(*view_, command)) return;
    if (RunColourComposite(*view_, command)) return;
    if (RunViewFileCommand(*view_, command)) return;
    if (RunAnalysisCommand(*view_, command)) return;
    if (RunSegmentationCommand(*view_, command)) return;
    if (RunHandOnCommand(*view_, command)) return;
    // The command arrives as a bare id, so the Shift key is read from the application at the
    // moment of running.
    RunEditCommand(*view_, command, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
  }
  // No other direct child object of a view may bear this name, since ViewAnswering looks the
  // object up by it.
  static constexpr char kName[] = "ViewCommands";

 private:
  CScopeView* view_;
};

// Takes the child itself if it is an image view, else the first view below it. The ViewCommands
// object is made at the first question about a view, even if it then does not answer for the
// command, and is found again on later ones.
ChildCommandHandler* ViewAnswering(const QWidget* child, int command) {
  auto* view = const_cast<CScopeView*>(qobject_cast<const CScopeView*>(child));
  if (!view) view = child->findChild<CScopeView*>();
  if (!view) return nullptr;
  // ViewCommands declares no Q_OBJECT, so qobject_cast could not tell it apart; the lookup goes by
  // name and the type is confirmed with dynamic_cast. Looking at direct children alone keeps it to
  // this view's own object.
  auto* commands = dynamic_cast<ViewCommands*>(view->findChild<QObject*>(QLatin1String(ViewCommands::kName),
                                                                         Qt::FindDirectChildrenOnly));
  if (!commands) commands = new ViewCommands(view);
  return commands->CommandEnabled(command) ? commands : nullptr;
}

}  // namespace

// The vector is a function static, so the span stays valid after the call and later calls cost
// nothing. Every addition is searched for first, because an id may stand in more than one of the
// tables.
std::span<const int> ChildHandledCommands() {
  // The Layer menu acts on the active view's container alone.
  static const std::vector<int> all = [] {
    std::vector<int> ids(std::begin(kCommands), std::end(kCommands));
    for (const int id : LayerCommandIds())
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    // The picture commands change the active view's picture alone.
    for (const ImageCommandRow& row : ImageCommandRows())
      if (std::find(ids.begin(), ids.end(), row.id) == ids.end()) ids.push_back(row.id);
    for (const int id : {kCmdCrop, kCmdResolution, kCmdDpi, kCmdDyeing, kCmdColourComposite, kCmdZoomStepIn, kCmdZoomStepOut,
                          kCmdCopyFullPath, kCmdBrowseFolder, kCmdOpenFolder, kCmdFileProperties,
                          kCmdSurfacePlot, kCmdProfile, kCmdHistogram, kCmdSplitPen, kCmdManualCount, kCmdAutoCount,
                          kCmdCurrentReport, kCmdExternalApp, kCmdDeepCopy, kCmdDbInsert, kCmdRename})
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    // The report ids form a closed range: kCmdLastReport is included.
    for (int id = kCmdFirstReport; id <= kCmdLastReport; ++id)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    for (const ProcessCommandRow& row : ProcessCommandRows())
      if (std::find(ids.begin(), ids.end(), row.id) == ids.end()) ids.push_back(row.id);
    return ids;
  }();
  return all;
}

// A null child, as when no child is active, has no handler. The child's own answer comes before
// those of its widgets, and both come before the view's command chain.
ChildCommandHandler* ChildHandlerOf(const QWidget* child, int command) {
  if (!child) return nullptr;
  // The routing hands the handler the command to run: it is not changed by asking.
  if (ChildCommandHandler* handler = Answering(const_cast<QWidget*>(child), command)) return handler;
  for (QWidget* w : child->findChildren<QWidget*>())
    if (ChildCommandHandler* handler = Answering(w, command)) return handler;
  // ViewCommands is a QObject but no widget, so the loop above cannot meet it; it needs this
  // separate step.
  return ViewAnswering(child, command);
}

// The handler is asked twice, once while it is searched for and once for the answer, so
// CommandEnabled must not change anything.
std::optional<bool> ChildCommandState(const QWidget* child, int command) {
  const ChildCommandHandler* handler = ChildHandlerOf(child, command);
  return handler ? handler->CommandEnabled(command) : std::nullopt;
}

// The handler is chosen by CommandEnabled. An object that keeps a check mark but does not answer
// for the enabling is therefore not asked, and nullopt covers both "no handler" and "no mark".
std::optional<bool> ChildCommandChecked(const QWidget* child, int command) {
  const ChildCommandHandler* handler = ChildHandlerOf(child, command);
  return handler ? handler->CommandChecked(command) : std::nullopt;
}

// Updating here gives the commands their right state before the first update pass. The frame is
// the parent and deletes this object.
ChildCommandStates::ChildCommandStates(CMainFrame* frame) : QObject(frame), frame_(frame) { Update(); }

void ChildCommandStates::Update() { frame_->Routing().Update(); }

}  // namespace kestrix
