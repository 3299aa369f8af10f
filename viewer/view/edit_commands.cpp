/*
 * Decides whether Cut, Copy, Paste and Delete are available and carries them out. Both entry
 * points first take a snapshot of the layer state through the view's services. With a current
 * layer in the standard edition the commands act on measurement objects; otherwise Copy takes the
 * picture or a live frame, and Paste may create a layer first. Delete on a SER view removes the
 * current frame instead.
 */
#include "view/edit_commands.h"

#include <algorithm>

#include "imaging/picture_clipboard.h"
#include "imaging/ser_reader.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"

namespace kestrix {

namespace {

// A SER request for the current frame (any positive value but 1).
constexpr int32_t kSerCurrent = 2;

struct EditCase {
  bool objects = false;       // standard edition with a current layer
  int layers = 0;
  int selected = 0;
  bool clipboardObjects = false;
};

// A hook that is not installed counts as no layer, no selection or no clipboard objects, so a view
// without measurements needs no special case.
EditCase CaseOf(const CScopeView& v) {
  const ViewServices& s = v.Services();
  EditCase c;
  c.objects = s.edition == Edition::kStandard && s.layers.currentIndex && s.layers.currentIndex(&v) >= 0;
  c.layers = s.layers.count ? s.layers.count(&v) : 0;
  c.selected = s.layers.selectedObjects ? s.layers.selectedObjects(&v) : 0;
  c.clipboardObjects = s.layers.clipboardHasObjects && s.layers.clipboardHasObjects();
  return c;
}

// Kinds whose Copy grabs from the live frame: video, playback and any kind beyond focus stacking.
bool GrabsForCopy(unsigned kind) { return IsLiveKind(kind) || kind > kEdfKind; }

// Needs a grab hook, an engine that is not capturing, and the engine's agreement for the current
// capture format.
bool LiveCopyPossible(const CScopeView& v) {
  const ViewServices& s = v.Services();
  if (!s.liveMouse.grab) return false;
  HVgrab engine = s.live.engine ? s.live.engine(&v) : nullptr;
  if (!engine || (s.liveMouse.capturing && s.liveMouse.capturing(&v))) return false;
  return vgrab_can_grab(engine, s.liveMouse.captureFormat ? s.liveMouse.captureFormat(&v) : 0) > 0;
}

void RunLayer(CScopeView& v, LayerOperation op, bool shift) {
  if (v.Services().layers.run) v.Services().layers.run(&v, op, shift);
}

void RefreshProfile(CScopeView& v) {
  const auto& a = v.Services().analysis;
  if (a.profileShows && a.profileShows(&v) && a.updateProfile) a.updateProfile();
}

void CopyPicture(CScopeView& v) {
  if (GrabsForCopy(v.Kind())) {
    const Dib grabbed = v.Services().liveMouse.grab(&v);  // released when this ends
    if (grabbed) CopyDibAreaToClipboard(&grabbed, 0, 0, int32_t(grabbed.width()), int32_t(grabbed.height()));
    return;
  }
  const Dib& picture = v.Picture();
  if (!picture) return;
  CopyRegion r{0, 0, int(picture.width()), int(picture.height())};
  // A valid selection narrows the copy; otherwise the whole picture goes to the clipboard.
  if (v.Mouse().SelectionValid()) r = SelectionCopyRegion(v.Mouse().Selection());
  CopyDibAreaToClipboard(&picture, r.left, r.top, r.width, r.height);
}

void DeleteSerFrame(CScopeView& v) {
  SerFile* ser = v.Ser();
  const auto& ask = v.Services().askYesNo;
  if (!ser || !ask || !ask(&v, "ids_pddeletesure")) return;
  // Everything below relies on the frame being gone from the file, so a failed deletion leaves
  // slider, index and picture alone.
  if (!SerDeleteCurrentFrame(*ser)) return;
  const int count = int(ser->frameCount());
  if (auto* frame = qobject_cast<CScopeFrame*>(v.parentWidget())) frame->ShowSlider(count);
  // After deleting the last of six frames, index 5 becomes 4; elsewhere the index stays and now
  // names the following frame. Delete is enabled only from two frames up, so one always remains.
  ser->index = std::min(ser->index, count - 1);
  Dib next = SerReadFrame(*ser, kSerCurrent);
  if (!next) return;
  v.MutablePicture() = std::move(next);
  // The caches were made from the old frame and must go before the repaint.
  v.DropImageCaches();
  v.viewport()->update();
}

}  // namespace

// Rounds the edges and then subtracts, so the size fits the rounded corners: 10.6 to 50.4 gives 11
// to 50, a width of 39.
CopyRegion SelectionCopyRegion(const AreaRect& s) {
  const auto round = [](float value) { return int(value + 0.5f); };
  const int left = round(s.left);
  const int top = round(s.top);
  return {left, top, round(s.right) - left, round(s.bottom) - top};
}

std::optional<bool> EditCommandEnabled(const CScopeView& v, int command) {
  const EditCase c = CaseOf(v);
  const bool cut = c.objects && c.selected > 0;
  switch (command) {
    case kCmdCut: return cut;
    case kCmdCopy:
      if (GrabsForCopy(v.Kind())) return LiveCopyPossible(v);
      return c.objects ? c.selected > 0 : v.HasImage();
    // Without a current layer, pasting is offered only when there are no layers at all, the case
    // in which RunEditCommand adds one.
    case kCmdPaste: return c.clipboardObjects && (c.objects || c.layers == 0);
    case kCmdDelete:
      // The last remaining frame cannot be deleted.
      if (v.Kind() == kSerKind) return v.Ser() != nullptr && v.Ser()->frameCount() >= 2;
      return cut;
    // No value means the command belongs to someone else, which differs from a disabled one.
    default: return std::nullopt;
  }
}

bool RunEditCommand(CScopeView& v, int command, bool shiftHeld) {
  const EditCase c = CaseOf(v);
  switch (command) {
    case kCmdCut:
      // Still true, because the command was recognised even though there was nothing to cut.
      if (!c.objects) return true;
      RunLayer(v, LayerOperation::kCut, shiftHeld);
      RefreshProfile(v);
      return true;
    case kCmdCopy:
      if (c.objects) {
        RunLayer(v, LayerOperation::kCopy, shiftHeld);
      } else {
        CopyPicture(v);
      }
      return true;
    case kCmdPaste:
      if (c.objects) {
        RunLayer(v, LayerOperation::kPaste, shiftHeld);
        RefreshProfile(v);
      } else if (c.layers == 0 && v.Services().layers.add) {
        // The objects need a layer to land in, so it is added before the paste runs.
        v.Services().layers.add(&v);
        RunLayer(v, LayerOperation::kPaste, shiftHeld);
        RefreshProfile(v);
        v.SelectTool(1);
      }
      return true;
    case kCmdDelete:
      if (v.Kind() == kSerKind) {
        DeleteSerFrame(v);
      } else if (c.objects) {
        RunLayer(v, LayerOperation::kDelete, shiftHeld);
        RefreshProfile(v);
      }
      return true;
    default: return false;
  }
}

}  // namespace kestrix
