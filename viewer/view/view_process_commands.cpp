/*
 * Runs the picture processing commands from one constant table. A command id is looked up as a
 * row, the view must be editable and the needed service present, and the row's acceptance class
 * then decides from the bit depth and palette whether to run, ignore or refuse. The row's
 * operation picks the path: a dialog, an in-place routine, a replacement picture or the camera
 * library. These paths take the original snapshot before touching the picture and push an undo
 * step after success. Enabling uses a separate rule in the same row, so a command can be disabled
 * and still run when invoked.
 */
#include "view/view_process_commands.h"

#include <QApplication>
#include <QGuiApplication>

#include "foundation/processing_error.h"
#include "imaging/dib.h"
#include "message_box_sink.h"
#include "pixwork/pixwork.h"
#include "view/command_frame.h"
#include "view/crop_resolution.h"
#include "view/scaled_cache.h"
#include "view/scope_view.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

using enum ProcessUpdate;
using enum ProcessAcceptance;
using enum ProcessOperation;
using enum ProcessRoutine;

// clang-format off
constexpr ProcessCommandRow kProcessRows[] = {
    {31444, "&Adaptive Wiener Filter", kU1, kA, kInPlace, 0, kAwf, true, "ids_den", false},
    {30264, "&Bilateral Filter...", kU1, kA, kDialog, 1362, kNone, false, "ids_den", false},
    {30263, "&Non Local Means...", kU2, kB, kDialog, 495, kNone, false, "ids_den", false},
    {31524, "BM&3D...", kU3, kC, kDialog, 1588, kNone, false, "BM3D", true},
    {31403, "&UnSharp Mask...", kU1, kA, kDialog, 1365, kNone, false, "ids_sharpen", false},
    {31401, "&Laplacian Sharpen", kU1, kA, kInPlace, 0, kLaplacian, true, "ids_sharpen", false},
    {31400, "Histogram E&qualization...", kU2, kB, kDialog, 1364, kNone, false, "ids_pdhistogram", false},
    {30955, "Local Color Co&rrection...", kU2, kB, kDialog, 1368, kNone, false, "ids_llc", false},
    {31445, "&AMSR", kU1, kA, kInPlace, 0, kAmsr, true, "ids_amsr", false},
    {31449, "Deinterl&ace", kU1, kA, kInPlace, 0, kDeinterlace, false, "ids_deinterlace", false},
    {30781, "Edge Preserving &Smooth...", kU4, kD, kDialog, 1367, kNone, false, "ids_smooth", false},
    {30782, "&Detail Enhance...", kU4, kD, kDialog, 1366, kNone, false, "ids_detailenhance", false},
    {31021, "&Contrast Preserving Decolorization", kU5, kE, kDecolor, 0, kNone, true, "ids_decolor", false},
    {31577, "&White Balance", kU4, kD, kWhiteBalance, 0, kNone, false, "ids_whitebalance", false},
};
// clang-format on

constexpr bool ProcessRowsAgree() {
  // Ties the columns of a row together: a dialog id exactly for dialog rows, a routine exactly for
  // in-place rows.
  for (const ProcessCommandRow& r : kProcessRows) {
    if ((r.operation == kDialog) != (r.dialog != 0)) return false;
    if ((r.operation == kInPlace) != (r.routine != kNone)) return false;
  }
  return true;
}
// A row that breaks these ties stops the build, so the code below can use the dialog id and
// routine without testing them.
static_assert(ProcessRowsAgree());

// Returns null for an id outside the table, which both public functions use to tell foreign
// commands apart.
const ProcessCommandRow* FindProcessCommand(int id) {
  for (const ProcessCommandRow& r : kProcessRows)
    if (r.id == id) return &r;
  return nullptr;
}

bool GreyEight(const Dib& p) { return p.bitCount() == 8 && IsGrayPaletteDib(p); }

// Looser or tighter than Accept depending on the row. A 24-bit picture satisfies kU3 although kC
// refuses it, and a 32-bit one fails kU1 although kA runs it.
bool UpdateHolds(ProcessUpdate rule, const Dib& p) {
  const int bits = p.bitCount();
  const bool deep = DibIsDeepBitCount(bits);
  switch (rule) {
    case kU1: return deep || bits == 8 || bits == 24;
    case kU2: return bits == 24 || bits == 8;
    case kU3: return deep || bits > 8 || GreyEight(p);
    case kU4: return deep || bits == 24;
    case kU5: return bits == 24;
  }
  return false;
}

// Dialog and white balance rows depend on callbacks that may be empty, and calling an empty
// std::function throws. White balance also needs a valid selection. The other rows pass, since
// their run functions deal with an empty routine themselves.
bool HookReady(const CScopeView& v, const ProcessCommandRow& row) {
  const ViewServices& s = v.Services();
  if (row.operation == kDialog) return bool(s.pictureDialogs.run);
  if (row.operation == kWhiteBalance) return bool(s.cameraLibrary.awbOnce) && v.Mouse().SelectionValid();
  return true;
}

// A literal name goes into the undo step as written; otherwise the column is a translation key.
std::string StepOf(const ProcessCommandRow& row) { return row.literal ? row.stepName : xlate_string(row.stepName); }

// The wait cursor for the routines that take a while.
class WaitCursor {
 public:
  // Qt keeps override cursors on a stack, so the set here must be matched by exactly one restore;
  // `on_` remembers whether there is one to undo.
  explicit WaitCursor(bool on) : on_(on) {
    if (on_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~WaitCursor() {
    if (on_) QGuiApplication::restoreOverrideCursor();
  }
  // A copy would restore the cursor a second time.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool on_;
};

// Looks the routine up at each call, so a replacement put into TheProcessRoutines takes effect at
// once. The default branch serves deinterlacing; kNone cannot arrive from an in-place row, as the
// table check shows.
const std::function<int32_t(BITMAPINFOHEADER*)>& RoutineOf(ProcessRoutine r) {
  ProcessRoutines& all = TheProcessRoutines();
  switch (r) {
    case kAwf: return all.awf;
    case kLaplacian: return all.laplacian;
    case kAmsr: return all.amsr;
    default: return all.deinterlace;
  }
}

// Call this after the picture has changed, because the step is meant to follow the change it
// names.
void Recorded(CScopeView& v, const ProcessCommandRow& row) {
  PushViewUndoStep(v, StepOf(row));
  v.OnImageChanged(true);
}

// Negative results are failures; zero and positive values count as success and are recorded.
void RunInPlace(CScopeView& v, const ProcessCommandRow& row) {
  int32_t result = 0;
  {
    // The inner block ends the wait cursor before a message box can appear.
    const WaitCursor wait(row.waitCursor);
    // Must come before the routine, which overwrites the picture's own pixels.
    EnsureOriginalSnapshot(v);
    const auto& routine = RoutineOf(row.routine);
    // An empty routine becomes the "not implemented" HRESULT, negative as int32_t, and so takes
    // the failure path.
    result = routine ? routine(&v.MutablePicture().header()) : int32_t(0x80004001u);
  }
  if (result < 0) {
    ShowProcessingError(&v, result);
    return;
  }
  Recorded(v, row);
}

// The result is a new picture of another bit depth, so the layout is updated and the view marked
// modified here instead of through Recorded.
void RunDecolor(CScopeView& v, const ProcessCommandRow& row) {
  int32_t code = 0;
  {
    const WaitCursor wait(true);
    EnsureOriginalSnapshot(v);
    const auto& decolor = TheProcessRoutines().decolor;
    Dib grey = decolor ? Dib::adopt(decolor(&v.Picture().header(), &code)) : Dib();
    // Without a result the old picture stays and no step is pushed. A message then depends on
    // `code` alone: no picture with code 0 passes silently.
    if (grey) {
      v.MutablePicture() = std::move(grey);
      PushViewUndoStep(v, StepOf(row));
      v.UpdateImageLayout(255);
      v.SetModified(true);
      v.viewport()->update();
    }
  }
  if (code < 0) ShowProcessingError(&v, code);
}

void RunWhiteBalance(CScopeView& v, const ProcessCommandRow& row) {
  const RECT r = CropRectangle(v.Mouse().Selection());
  // A selection can be valid yet round to no pixels; leaving before the snapshot keeps the undo
  // history untouched.
  if (r.right <= r.left || r.bottom <= r.top) return;
  EnsureOriginalSnapshot(v);
  Dib& p = v.MutablePicture();
  // Deep and 24-bit pictures carry no colour table: the rows follow the header.
  if (v.Services().cameraLibrary.awbOnce(DibGetBits(p), int32_t(p.width()), int32_t(p.height()), r.left, r.top,
                                         r.right, r.bottom, p.bitCount() / 3) != 0)
    return;
  Recorded(v, row);
}

}  // namespace

ProcessRoutines& TheProcessRoutines() {
  // Built on first use and shared by the whole process. Callers get a mutable reference, so a
  // changed entry stays changed until it is put back.
  static ProcessRoutines routines{pxop_awf, pxop_laplaciansharp, pxop_amsr, pxop_deinterlace, pxop_decolor};
  return routines;
}

std::span<const ProcessCommandRow> ProcessCommandRows() { return kProcessRows; }

ProcessVerdict Accept(ProcessAcceptance accepts, int bits, bool greyPalette) {
  const bool deep = DibIsDeepBitCount(bits);
  // The palette flag matters at 8 bits alone; at other depths it is disregarded.
  const bool grey8 = bits == 8 && greyPalette;
  const bool palette = bits == 1 || bits == 4 || (bits == 8 && !greyPalette);
  switch (accepts) {
    case kA:
      if (deep || bits == 24 || bits == 32 || grey8) return ProcessVerdict::kRun;
      return palette ? ProcessVerdict::kRefuse : ProcessVerdict::kIgnore;
    case kB:
      if (bits == 24 || grey8) return ProcessVerdict::kRun;
      // 32-bit pictures fall under refusal here along with 1, 4 and colour 8, while deep ones are
      // passed over without a message.
      return deep ? ProcessVerdict::kIgnore : ProcessVerdict::kRefuse;
    case kC:
      if (grey8) return ProcessVerdict::kRun;
      return deep || bits == 24 || bits == 32 ? ProcessVerdict::kRefuse : ProcessVerdict::kIgnore;
    case kD: return deep || bits == 24 ? ProcessVerdict::kRun : ProcessVerdict::kIgnore;
    case kE: return bits == 24 ? ProcessVerdict::kRun : ProcessVerdict::kIgnore;
  }
  return ProcessVerdict::kIgnore;
}

std::optional<bool> ProcessCommandEnabled(const CScopeView& v, int command) {
  const ProcessCommandRow* row = FindProcessCommand(command);
  // An empty optional means the command is not in the table, as distinct from false, which means
  // disabled.
  if (!row) return std::nullopt;
  return v.IsEditable() && UpdateHolds(row->update, v.Picture()) && HookReady(v, *row);
}

bool RunProcessCommand(CScopeView& v, int command) {
  const ProcessCommandRow* row = FindProcessCommand(command);
  if (!row) return false;
  // The update rule is not asked again: a command invoked another way runs on
  // whatever its acceptance takes.
  if (!v.IsEditable() || !HookReady(v, *row)) return true;
  // Refusal and ignoring both return true: the command belonged to this table and is dealt with,
  // even though nothing ran.
  switch (Accept(row->accepts, v.Picture().bitCount(), IsGrayPaletteDib(v.Picture()))) {
    case ProcessVerdict::kIgnore: return true;
    case ProcessVerdict::kRefuse:
      ShowMessageBox(&v, xlate_qstring("ids_unsupportformat"), MessageIcon::Information);
      return true;
    case ProcessVerdict::kRun: break;
  }
  switch (row->operation) {
    case kDialog: {
      // The dialog receives the mutable picture, so the snapshot has to exist first. A false
      // return from the dialog records no step.
      EnsureOriginalSnapshot(v);
      int value = 0;
      if (v.Services().pictureDialogs.run(row->dialog, &v, v.MutablePicture(), PreviewRepaint, value))
        Recorded(v, *row);
      break;
    }
    case kInPlace: RunInPlace(v, *row); break;
    case kDecolor: RunDecolor(v, *row); break;
    case kWhiteBalance: RunWhiteBalance(v, *row); break;
  }
  return true;
}

}  // namespace kestrix
