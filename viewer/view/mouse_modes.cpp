/*
 * Ties command ids to measurement tools, mouse modes and selection operations, and answers whether
 * a command is enabled and checked. RunMouseModeCommand looks an id up and calls the matching
 * member of CScopeView, and the members that change the mode go through EnterMode, which sets it
 * in the view and in the shared services. MouseModeCommandState reads the same tables and
 * services, so a tool shows checked once both the mode and the current type match. The callbacks
 * in the services are optional: they are tested before use, and a missing one counts as no tool,
 * no layer or nothing to do.
 */
#include "view/mouse_modes.h"

#include <algorithm>

#include "foundation/screen_dpi.h"
#include "view/scope_view.h"
#include "view/view_mouse.h"

namespace kestrix {

namespace {

// Commands and tool types are each unique, and the lookup goes by command, so the order of rows
// carries no meaning for it. A new tool that belongs to a drop-down must also be added to one of
// the lists below, or its group will not show checked.
constexpr ToolCommand kTools[] = {
    {30864, 1, nullptr, nullptr},
    {30851, 3, "ids_angle3p", nullptr},
    {30850, 4, "ids_angle4p", nullptr},
    {30852, 2, "ids_point", nullptr},
    {31017, 5, "ids_line", nullptr},
    {31019, 20, "ids_hline", nullptr},
    {31020, 19, "ids_vline", nullptr},
    {30887, 30, "ids_linemulti", nullptr},
    {31475, 27, "ids_line3p", nullptr},
    {31514, 29, "ids_hline3p", nullptr},
    {31515, 28, "ids_vline3p", nullptr},
    {31642, 40, "ids_line3", nullptr},
    {30925, 10, "ids_line2", nullptr},
    {30936, 23, "ids_line4", nullptr},
    {31660, 39, nullptr, nullptr},
    {30924, 11, "ids_vertical4p", nullptr},
    {30934, 18, "ids_vertical3p", nullptr},
    {31669, 41, nullptr, nullptr},
    {31624, 6, "ids_rect2p", nullptr},
    {31623, 33, "ids_rect3p", nullptr},
    {31621, 7, "ids_ellipse2p", nullptr},
    {31626, 32, "ids_ellipse3p", nullptr},
    {31622, 31, "ids_ellipse5p", nullptr},
    {30928, 13, "ids_circle1", nullptr},
    {30930, 14, "ids_circle2", nullptr},
    {30931, 15, "ids_circle3", nullptr},
    {31589, 16, "ids_annulus2", nullptr},
    {31590, 17, "ids_annulus3", nullptr},
    {31434, 22, "ids_twocircle2p", nullptr},
    {31433, 21, "ids_twocircle3p", nullptr},
    {30932, 12, "ids_arc", nullptr},
    {30858, 9, nullptr, nullptr},
    {31191, 8, "ids_polygon", "ids_multicon"},
    {31192, 34, "ids_polygon", "ids_randomcon"},
    {31442, 24, "ids_curve", "ids_randomcon"},
    {31443, 25, "ids_curve", "ids_multicon"},
    {31573, 35, "ids_pdegree", nullptr},
    {31574, 38, "ids_fratio", nullptr},
    {31568, 42, "ids_ncr", "ids_multicon"},
    {31581, 43, "ids_ncr", "ids_randomcon"},
    {31571, 36, "ids_chollowness", nullptr},
    {31572, 37, "ids_phollowness", nullptr},
    {31474, 26, nullptr, nullptr},
};

constexpr int kAngle[] = {3, 4};
constexpr int kRectangle[] = {6, 33};
constexpr int kEllipse[] = {7, 31, 32};
constexpr int kPolygon[] = {8, 34};
constexpr int kCircle[] = {13, 14, 15};
constexpr int kAnnulus[] = {16, 17};
constexpr int kTwoCircles[] = {21, 22};
constexpr int kVertical[] = {11, 18, 41};
constexpr int kParallel[] = {10, 23, 39, 40};
constexpr int kCurve[] = {24, 25};

// The spans point at the lists above, which live as long as the program. No type is in two lists,
// so at most one group is checked at a time: type 14 checks 30927 alone.
constexpr ToolGroup kGroups[] = {
    {30849, kAngle},   {30854, kRectangle}, {30856, kEllipse},  {30857, kPolygon}, {30927, kCircle},
    {30933, kAnnulus}, {30947, kTwoCircles}, {30944, kVertical}, {31661, kParallel}, {1261, kCurve},
};

// 0 stands for no tool. The table's types begin at 1, so it matches no command and no group.
int CurrentToolType(const ViewServices& s) { return s.tools.currentType ? s.tools.currentType() : 0; }
int LayerCount(const CScopeView& v) { return v.Services().layers.count ? v.Services().layers.count(&v) : 0; }
// -1 means that no layer is current, and it is also the answer without a layer container. The
// callers test for below 0.
int CurrentLayerIndex(const CScopeView& v) {
  return v.Services().layers.currentIndex ? v.Services().layers.currentIndex(&v) : -1;
}
int CurrentLayerObjects(const CScopeView& v) {
  return v.Services().layers.currentLayerObjects ? v.Services().layers.currentLayerObjects(&v) : 0;
}
// Decides whether the drawing tools and the scale bar are enabled: a view may have content and
// still no area laid out to draw on.
bool PictureRectEmpty(const CScopeView& v) {
  // Without a layer container the laid-out picture is the view's own.
  const auto& empty = v.Services().layers.pictureRectEmpty;
  if (empty) return empty(&v);
  const RECT r = v.GetImageRect();
  return r.right <= r.left || r.bottom <= r.top;
}
bool Astronomy(const CScopeView& v) { return v.Services().edition == Edition::kAstronomy; }
// The image selection applies rather than the layer's objects.
bool ImageSelectionCase(const CScopeView& v) { return Astronomy(v) || CurrentLayerIndex(v) < 0; }

void RunLayer(CScopeView& v, LayerOperation op) {
  if (v.Services().layers.run) v.Services().layers.run(&v, op, false);
}

// The mode commands' common part: the split pen left, the mode taken as the
// program's default, the GDI cross lines off screen, redraw.
void EnterMode(CScopeView& v, int mode) {
  // The split pen is left before the new mode is set, and the redraw comes last so that it shows
  // the final state.
  v.Mouse().SetSplitMode(false);
  v.SetMouseMode(mode);
  v.Services().currentMouseMode = mode;
  v.Mouse().HideCrossLines();
  v.viewport()->update();
}

}  // namespace

std::span<const ToolCommand> ToolCommands() { return kTools; }

const ToolCommand* FindToolCommand(int command) {
  const auto it = std::find_if(std::begin(kTools), std::end(kTools), [&](const ToolCommand& t) { return t.command == command; });
  // The pointer leads into the static table, so it stays valid and must not be freed.
  return it == std::end(kTools) ? nullptr : &*it;
}

std::span<const ToolGroup> ToolGroups() { return kGroups; }

void CScopeView::SelectTool(int toolType) {
  if (!HasContent()) return;
  const ViewServices& s = services();
  // Type 1 works on objects in a layer. Without a layer the call returns before the mode or the
  // current type is touched.
  if (toolType == 1 && LayerCount(*this) < 1) return;
  EnterMode(*this, kMouseModeTool);
  // The old type must be read before setCurrentType replaces it.
  const int old = CurrentToolType(s);
  // Types 0 and 1 are not remembered. Going from type 14 to 1 stores 14, and going on from 1 to 3
  // leaves 14 stored.
  if (old > 1 && s.tools.setPreviousType) s.tools.setPreviousType(old);
  if (s.tools.setCurrentType) s.tools.setCurrentType(toolType);
  if (toolType == 1) {
    // An already current layer is kept; otherwise the first one becomes current.
    if (CurrentLayerIndex(*this) < 0 && s.layers.setCurrent) s.layers.setCurrent(this, 0);
  } else if (toolType != 44 && s.tools.resetPending) {  // the measure-object tool keeps its object
    s.tools.resetPending();
  }
  viewport()->update();
}

void CScopeView::OnTrackTool() {
  // Choosing the current mode again changes nothing, so the split pen and the cross lines are left
  // as they are.
  if (!HasContent() || mouseMode_ == kMouseModeTrack) return;
  EnterMode(*this, kMouseModeTrack);
}

void CScopeView::OnPipette() {
  if (!HasContent() || mouseMode_ == kMouseModePipette) return;
  EnterMode(*this, kMouseModePipette);
}

void CScopeView::OnImageSelect() {
  if (!HasContent()) return;
  if (mouseMode_ != kMouseModeImageSelect) {
    EnterMode(*this, kMouseModeImageSelect);
    // With no layer current, ImageSelectionCase becomes true, and a following select all marks the
    // picture instead of the layer's objects. The astronomy edition gets the image case anyway.
    if (!Astronomy(*this) && CurrentLayerIndex(*this) >= 0 && services().layers.setCurrent) {
      services().layers.setCurrent(this, -1);
    }
  }
  // Runs outside the mode test, so choosing the command a second time clears the selection.
  mouse_->DropSelection();
}

void CScopeView::OnSelectAll() {
  if (!ImageSelectionCase(*this)) {
    RunLayer(*this, LayerOperation::kSelectAll);
    return;
  }
  // A live view takes its size from the live geometry, any other from its picture. Without a
  // picture both sizes are 0 and the selection stays as it was.
  const bool live = IsLiveKind(kind_);
  const int w = live ? GetLiveWidth(TheLiveGeometry()) : (HasImage() ? int(picture_.width()) : 0);
  const int h = live ? GetLiveHeight(TheLiveGeometry()) : (HasImage() ? int(picture_.height()) : 0);
  if (w <= 0 || h <= 0) return;
  mouse_->SetSelection({0, 0, float(w), float(h)});
}

void CScopeView::OnSelectNone() {
  const auto& selected = services().layers.selectedObjects;
  // The layer operation runs only when something is selected; the image selection is dropped in
  // either case.
  if (CurrentLayerIndex(*this) >= 0 && selected && selected(this) > 0) RunLayer(*this, LayerOperation::kSelectNone);
  mouse_->DropSelection();
}

void CScopeView::OnScaleBar() {
  if (Astronomy(*this) || !HasContent()) return;
  const RECT r = GetImageRect();
  const ViewPoint s = ScrollPosition();
  const ZoomRatio z = zoom_;
  // Converts the middle of the client area into picture pixels: add the scroll offset, take off
  // the picture's left edge, then divide by the zoom. With a client width of 800, a scroll of 100,
  // a left edge at 20 and a zoom of 2:1 this gives (400 + 100 - 20) x 1 / 2 = 240. MulDiv rounds
  // to the nearest pixel.
  const ViewPoint centre{MulDiv(ClientWidth() / 2 + s.x - r.left, z.denominator, z.numerator),
                         MulDiv(ClientHeight() / 2 + s.y - r.top, z.denominator, z.numerator)};
  if (services().layers.insertScaleBar) services().layers.insertScaleBar(this, centre);
  // Must follow the insertion: SelectTool(1) returns early while the view has no layer.
  SelectTool(1);
  viewport()->update();
}

bool IsModeChoosingCommand(int command) {
  if (FindToolCommand(command)) return true;
  for (const ToolGroup& g : kGroups)
    if (g.id == command) return true;
  return command == kCmdTrack || command == kCmdPipette || command == kCmdImageSelect;
}

std::optional<CommandState> MouseModeCommandState(const CScopeView& v, int command) {
  const ViewServices& s = v.Services();
  const bool content = v.HasContent();
  const int mode = v.MouseMode();
  const int type = CurrentToolType(s);
  if (const ToolCommand* tool = FindToolCommand(command)) {
    // Type 1 needs a layer to pick from, the other tools need a picture area to draw on.
    const bool enabled = tool->toolType == 1 ? content && LayerCount(v) > 0 : content && !PictureRectEmpty(v);
    return CommandState{enabled, content && mode == CScopeView::kMouseModeTool && type == tool->toolType};
  }
  for (const ToolGroup& g : kGroups) {
    if (g.id != command) continue;
    // A group looks at the tool type alone, not at the mouse mode, so it stays checked after a
    // change to another mode.
    const bool member = std::find(g.toolTypes.begin(), g.toolTypes.end(), type) != g.toolTypes.end();
    return CommandState{content, content && member};
  }
  const bool imageCase = ImageSelectionCase(v);
  switch (command) {
    case kCmdTrack: return CommandState{content, mode == CScopeView::kMouseModeTrack};
    case kCmdPipette:
      // A live view gets the command disabled and unchecked. That differs from nullopt, which says
      // the command is not handled here at all.
      if (IsLiveKind(v.Kind())) return CommandState{};
      return CommandState{content, mode == kMouseModePipette};
    case kCmdImageSelect: return CommandState{content, mode == CScopeView::kMouseModeImageSelect};
    case kCmdSelectAll: return CommandState{imageCase ? content : CurrentLayerObjects(v) > 0, false};
    case kCmdSelectNone:
      // In the image case there must be a valid selection to clear, while with a layer the
      // presence of objects is enough.
      return CommandState{imageCase ? v.Mouse().SelectionValid() : CurrentLayerObjects(v) > 0, false};
    case kCmdScaleBar: return CommandState{!Astronomy(v) && content && !PictureRectEmpty(v), false};
    case kCmdZTop:
    case kCmdZBottom:
    case kCmdZUp:
    case kCmdZDown: {
      const bool single = s.layers.singleSelection && s.layers.singleSelection(&v);
      return CommandState{!Astronomy(v) && CurrentLayerIndex(v) >= 0 && single, false};
    }
    default: return std::nullopt;
  }
}

bool RunMouseModeCommand(CScopeView& v, int command) {
  if (const ToolCommand* tool = FindToolCommand(command)) {
    v.SelectTool(tool->toolType);
    return true;
  }
  // A group's button opens its menu of tools; the view has nothing to run.
  for (const ToolGroup& g : kGroups)
    if (g.id == command) return true;
  constexpr std::pair<int, LayerOperation> kZOrder[] = {{kCmdZTop, LayerOperation::kTop},
                                                         {kCmdZBottom, LayerOperation::kBottom},
                                                         {kCmdZUp, LayerOperation::kUp},
                                                         {kCmdZDown, LayerOperation::kDown}};
  for (const auto& [id, op] : kZOrder) {
    if (id != command) continue;
    // The four order commands count as handled even when the edition or a missing layer keeps them
    // from running, so the caller does not look for another handler.
    if (!Astronomy(v) && CurrentLayerIndex(v) >= 0) RunLayer(v, op);
    return true;
  }
  switch (command) {
    case kCmdTrack: v.OnTrackTool(); return true;
    case kCmdPipette: v.OnPipette(); return true;
    case kCmdImageSelect: v.OnImageSelect(); return true;
    case kCmdSelectAll: v.OnSelectAll(); return true;
    case kCmdSelectNone: v.OnSelectNone(); return true;
    case kCmdScaleBar: v.OnScaleBar(); return true;
    default: return false;
  }
}

}  // namespace kestrix
