/*
 * Runs the picture-changing menu commands from one constant table, looked up by command id.
 * ImageCommandEnabled and RunImageCommand put the same two questions to a row, RuleHolds and
 * DialogReady, so a command shown as off also does nothing when it is invoked. A run works on the
 * view's own picture in place: the opening snapshot, then the row's dialog, then Apply, then the
 * undo step, the layout and the change notice. The value a dialog hands back travels on to Apply
 * and StepNameOf. A cancelled dialog or a failed operation ends the run before anything is
 * recorded.
 */
#include "view/command_frame.h"

#include <cstdio>

#include "foundation/profile_store.h"
#include "imaging/dib_geometry.h"
#include "imaging/dib_histogram.h"
#include "imaging/dib_tone.h"
#include "imaging/picture_clipboard.h"
#include "view/scope_view.h"
#include "view/undo_store.h"
#include "xlate.h"

namespace kestrix {

namespace {

using enum ImageUpdateRule;
using enum ImageOperation;

// clang-format off
constexpr ImageCommandRow kRows[] = {
    {.id = 30889, .menuText = "Brightness/Contr&ast...", .update = kEditable, .refusesDeep = false, .dialog = 519,
     .dialogValue = 0, .operation = kByDialog, .name = StepName::kKey, .stepKey = "ids_pdbcadj", .relayout = false, .angle = 0},
    {.id = 30890, .menuText = "C&olor...", .update = kNotDeep, .refusesDeep = true, .dialog = 527,
     .dialogValue = 0, .operation = kByDialog, .name = StepName::kKey, .stepKey = "ids_pdcoloradj", .relayout = false, .angle = 0},
    {.id = 30891, .menuText = "&HMS...", .update = kNotDeep, .refusesDeep = true, .dialog = 509,
     .dialogValue = 0, .operation = kByDialog, .name = StepName::kKey, .stepKey = "ids_pdhmsadj", .relayout = false, .angle = 0},
    {.id = 30892, .menuText = "&Gamma...", .update = kEditable, .refusesDeep = false, .dialog = 508,
     .dialogValue = 10, .operation = kByDialog, .name = StepName::kGamma, .stepKey = "ids_pdgammaadj", .relayout = false, .angle = 0},
    {.id = 30884, .menuText = "C&urve...", .update = kNotDeep, .refusesDeep = true, .dialog = 112,
     .dialogValue = 0, .operation = kByDialog, .name = StepName::kRecorded, .stepKey = "ids_pdcurve", .relayout = false, .angle = 0},
    {.id = 30893, .menuText = "&Filter Color...", .update = kEditable, .refusesDeep = false, .dialog = kColourChoiceDialog,
     .dialogValue = 1, .operation = kFilterColour, .name = StepName::kColour, .stepKey = "ids_pdfiltercolor", .relayout = false, .angle = 0},
    {.id = 30894, .menuText = "&Extract Color...", .update = kNotDeep, .refusesDeep = true, .dialog = kColourChoiceDialog,
     .dialogValue = 1, .operation = kExtractColour, .name = StepName::kColour, .stepKey = "ids_pdextractcolor", .relayout = false, .angle = 0},
    {.id = 30895, .menuText = "&Invert", .update = kEditable, .refusesDeep = false, .dialog = 0,
     .dialogValue = 0, .operation = kInvert, .name = StepName::kKey, .stepKey = "ids_pdinvert", .relayout = false, .angle = 0},
    {.id = 30900, .menuText = "Flip &Horizontal", .update = kEditable, .refusesDeep = false, .dialog = 0,
     .dialogValue = 0, .operation = kFlipHorizontal, .name = StepName::kKey, .stepKey = "ids_pdfliphorz", .relayout = false, .angle = 0},
    {.id = 30901, .menuText = "Flip &Vertical", .update = kEditable, .refusesDeep = false, .dialog = 0,
     .dialogValue = 0, .operation = kFlipVertical, .name = StepName::kKey, .stepKey = "ids_pdflipvert", .relayout = false, .angle = 0},
    {.id = 30883, .menuText = "&Gray Scale", .update = kColourPicture, .refusesDeep = false, .dialog = 0,
     .dialogValue = 0, .operation = kGreyScale, .name = StepName::kKey, .stepKey = "ids_pdgray", .relayout = false, .angle = 0},
    {.id = 30882, .menuText = "Color &Quantize...", .update = kEditable, .refusesDeep = false, .dialog = 530,
     .dialogValue = 8, .operation = kByDialog, .name = StepName::kRecorded, .stepKey = "ids_pdcolorquantize", .relayout = false, .angle = 0},
    {.id = 30908, .menuText = "&Binary...", .update = kNotDeep, .refusesDeep = true, .dialog = 150,
     .dialogValue = 0, .operation = kByDialog, .name = StepName::kRecorded, .stepKey = "ids_pdbinary", .relayout = false, .angle = 0},
    {.id = 30906, .menuText = "&Range...", .update = kNotDeep, .refusesDeep = true, .dialog = 137,
     .dialogValue = 0, .operation = kByDialog, .name = StepName::kRecorded, .stepKey = "ids_pdrange", .relayout = false, .angle = 0},
    {.id = 30903, .menuText = "&Image Size...", .update = kEditable, .refusesDeep = false, .dialog = 482,
     .dialogValue = 0, .operation = kByDialog, .name = StepName::kRecorded, .stepKey = "ids_pdimagescale", .relayout = true, .angle = 0},
    {.id = 30896, .menuText = "&90(CW)", .update = kNotDeep, .refusesDeep = true, .dialog = 0,
     .dialogValue = 0, .operation = kQuarterTurn, .name = StepName::kQuarterTurn, .stepKey = "ids_rotate", .relayout = true, .angle = 90},
    {.id = 30897, .menuText = "&180(CW)", .update = kNotDeep, .refusesDeep = true, .dialog = 0,
     .dialogValue = 0, .operation = kQuarterTurn, .name = StepName::kQuarterTurn, .stepKey = "ids_rotate", .relayout = true, .angle = 180},
    {.id = 30898, .menuText = "&270(CW)", .update = kNotDeep, .refusesDeep = true, .dialog = 0,
     .dialogValue = 0, .operation = kQuarterTurn, .name = StepName::kQuarterTurn, .stepKey = "ids_rotate", .relayout = true, .angle = 270},
    {.id = 30899, .menuText = "&Arbitary...", .update = kNotDeep, .refusesDeep = true, .dialog = kRotateDialog,
     .dialogValue = 50, .operation = kByDialog, .name = StepName::kRecorded, .stepKey = "ids_pdrotatecw", .relayout = true, .angle = 0},
    {.id = 30910, .menuText = "&Pseudo Color...", .update = kPseudoColour, .refusesDeep = false, .dialog = 507,
     .dialogValue = 0, .operation = kByDialog, .name = StepName::kKey, .stepKey = "ids_pdpseudocolor", .relayout = false, .angle = 0},
    {.id = 30905, .menuText = "F&ilter...", .update = kFilterSheet, .refusesDeep = true, .dialog = kFilterSheetDialog,
     .dialogValue = 0, .operation = kByDialog, .name = StepName::kNone, .stepKey = "ids_pdfilters", .relayout = false, .angle = 0},
    {.id = 30885, .menuText = "Auto &Level", .update = kNotDeep, .refusesDeep = true, .dialog = 0,
     .dialogValue = 0, .operation = kAutoLevel, .name = StepName::kKey, .stepKey = "ids_pdautolevel", .relayout = false, .angle = 0},
    {.id = 30886, .menuText = "Auto Contras&t", .update = kNotDeep, .refusesDeep = true, .dialog = 0,
     .dialogValue = 0, .operation = kAutoContrast, .name = StepName::kKey, .stepKey = "ids_pdautocontrast", .relayout = false, .angle = 0},
};
// clang-format on

// A row that refuses deep colour must be disabled for it, and a dialog row must name its dialog.
constexpr bool RowsAgree() {
  for (const ImageCommandRow& r : kRows) {
    // The two rules allowed here both shut deep colour out, kFilterSheet by taking 8 or 24 bits
    // alone. With another rule a command could look enabled and then be refused.
    if (r.refusesDeep && r.update != kNotDeep && r.update != kFilterSheet) return false;
    // A row works by dialog exactly when it names one. The colour choice rows are exempt: their
    // dialog merely picks the channel, and the row's own operation does the work.
    if ((r.operation == kByDialog) != (r.dialog != 0) && r.dialog != kColourChoiceDialog) return false;
    // The angle belongs to quarter turns. The free rotation row keeps 0 because its dialog does
    // the turning.
    if ((r.operation == kQuarterTurn) != (r.angle != 0)) return false;
  }
  return true;
}
// Checked while compiling, so a new row that breaks one of these agreements stops the build.
static_assert(RowsAgree());

// 16 bits is the common depth that is missing here, so such a picture leaves the command off.
bool PseudoColourBits(int bits) {
  return (bits >= 1 && bits <= 8) || bits == 24 || bits == 30 || bits == 32 || bits == 33 || bits == 36 ||
         bits == 42 || bits == 48;
}

// The editable test comes first and overrides each row's own rule. The switch has no default, so a
// new rule needs its own case; without one it falls through to false and the command stays off.
bool RuleHolds(const CScopeView& view, const ImageCommandRow& row) {
  if (!view.IsEditable()) return false;
  const Dib& picture = view.Picture();
  const int bits = picture.bitCount();
  if (row.refusesDeep && DibIsDeepBitCount(bits)) return false;
  switch (row.update) {
    case kEditable: return true;
    case kNotDeep: return !DibIsDeepBitCount(bits);
    // An 8-bit picture with a grey table is no colour picture, so Gray Scale is off for it; one
    // coloured table entry is enough to turn it on.
    case kColourPicture: return IsColorImage(&picture);
    case kPseudoColour: return PseudoColourBits(bits);
    case kFilterSheet: return bits == 8 || bits == 24;
  }
  return false;
}

// A row without a dialog is always ready. Otherwise the run hook must be set, while has is
// optional: without it every dialog counts as present, and with it a row is off when has denies
// its id.
bool DialogReady(const CScopeView& view, const ImageCommandRow& row) {
  const auto& dialogs = view.Services().pictureDialogs;
  return row.dialog == 0 || (dialogs.run && (!dialogs.has || dialogs.has(row.dialog)));
}

// The null result doubles as the range check: Apply tests it before it touches the picture, so a
// dialog value such as 0 or 4 changes nothing.
const char* ColourKey(int channel) {
  switch (channel) {
    case 1: return "ids_red";
    case 2: return "ids_green";
    case 3: return "ids_blue";
    default: return nullptr;
  }
}

// The toolkit's extraction keeps its input when it cannot convert it: only palette
// pictures and 24-bit ones (which become 8-bit) are extracted.
bool ExtractChannel(Dib& slot, int channel) {
  const int bits = slot.bitCount();
  if (DibPaletteCount(slot) != 0) {
    DibExtractChannel(slot, channel);
    return true;
  }
  if (bits != 24) return false;
  DibExtractChannel(slot, channel);
  // The depth tells whether the conversion took place: 24 bits went in, so 8 must come out.
  return slot.bitCount() == 8;
}

// False means that nothing is to be recorded or refreshed, as RunImageCommand stops on it. The
// operations change the view's picture itself, so whatever has to keep the old pixels must have
// copied them earlier.
bool Apply(CScopeView& view, const ImageCommandRow& row, int value) {
  Dib& slot = view.MutablePicture();
  switch (row.operation) {
    // The dialog has already changed the picture by the time this is reached.
    case kByDialog: return true;
    case kFilterColour: return ColourKey(value) && DibFilterColor(slot, value);
    case kExtractColour: return ColourKey(value) && ExtractChannel(slot, value);
    case kInvert: return DibInvert(slot);
    case kFlipHorizontal: return DibFlipHorizontal(slot);
    case kFlipVertical: return DibFlipVertical(slot);
    case kGreyScale: return DibToGrey(slot);
    case kQuarterTurn: return DibRotate(slot, float(row.angle), 3);
    case kAutoLevel:
    case kAutoContrast: {
      const auto [low, high] = AdjustFractions(view, row.operation == kAutoContrast);
      return row.operation == kAutoLevel ? DibAutoLevel(slot, low, high) : DibAutoContrast(slot, low, high);
    }
  }
  return false;
}

std::string StepNameOf(const ImageCommandRow& row, int value) {
  const std::string key = xlate_string(row.stepKey);
  // snprintf cuts a long translated text to fit and still terminates it, so a name made here has
  // at most 159 bytes.
  char text[160];
  switch (row.name) {
    case StepName::kKey: return key;
    case StepName::kColour:
      // The colour key cannot be null here, because Apply has already turned away values outside 1
      // to 3.
      std::snprintf(text, sizeof text, "%s: %s", key.c_str(), xlate_string(ColourKey(value)));
      return text;
    case StepName::kGamma:
      // A dialog value of 13 gives "Gamma: 1.3".
      std::snprintf(text, sizeof text, "%s: %.1f", key.c_str(), value / 10.0);
      return text;
    case StepName::kQuarterTurn:
      std::snprintf(text, sizeof text, "%s: %d%s", key.c_str(), row.angle, xlate_string("ids_anglesym1"));
      return text;
    // RunImageCommand does not ask for these names; the empty text just completes the switch.
    case StepName::kRecorded:
    case StepName::kNone: return {};
  }
  return {};
}

int StoredFraction(const CScopeView& view, const char* name) {
  const ProfileStore* profile = view.Services().profile;
  // 50 stands in both for a missing profile and for a missing entry. A stored 0 is a value of its
  // own and is kept.
  return profile ? profile->GetProfileInt("Adjust", name, 50) : 50;
}

}  // namespace

std::span<const ImageCommandRow> ImageCommandRows() { return kRows; }

const ImageCommandRow* FindImageCommand(int id) {
  for (const ImageCommandRow& r : kRows)
    if (r.id == id) return &r;
  return nullptr;
}

std::pair<double, double> AdjustFractions(const CScopeView& view, bool contrast) {
  const int low = StoredFraction(view, contrast ? "low_contrast" : "low_level");
  const int high = StoredFraction(view, contrast ? "high_contrast" : "high_level");
  // The high entry is stored as a distance from the top: 50 and 50 give 0.005 and 0.995, and a
  // high entry of 200 gives 0.98.
  return {low / 10000.0, 1 - high / 10000.0};
}

// Has to be called before the picture changes, as it hands over the present pixels as the opened
// ones. An empty picture is skipped.
void EnsureOriginalSnapshot(CScopeView& view) {
  if (UndoStore* store = TheUndoStore(); store && view.Picture().size() != 0)
    store->EnsureOriginalSnapshot(&view, view.Picture());
}

// To be called after the change: the step takes the picture as it is now, so an earlier call would
// record the old pixels under the new name.
bool PushViewUndoStep(CScopeView& view, const std::string& name) {
  return PushUndoStep(&view, name, &view.Picture(), kUndoSnapshot, 0) != 0;
}

void PreviewRepaint(CScopeView* view) {
  if (view) view->UpdateImageLayout(0);
}

// The empty result means the id is not in the table, which a caller can tell apart from false, a
// known command that is off.
std::optional<bool> ImageCommandEnabled(const CScopeView& view, int command) {
  const ImageCommandRow* row = FindImageCommand(command);
  if (!row) return std::nullopt;
  return RuleHolds(view, *row) && DialogReady(view, *row);
}

bool RunImageCommand(CScopeView& view, int command) {
  const ImageCommandRow* row = FindImageCommand(command);
  if (!row) return false;
  // True says that the id belongs to the table, not that anything changed. The tests are repeated
  // here because a key or button can invoke a command whose menu entry is off.
  if (!RuleHolds(view, *row) || !DialogReady(view, *row)) return true;
  // Must come before the dialog, not just before Apply: a preview already changes the live
  // picture, and a cancel needs the untouched pixels to return to.
  EnsureOriginalSnapshot(view);
  // A copy, because the dialog writes its answer into it and the row is constant.
  int value = row->dialogValue;
  // The filter sheet starts from a page number kept in the profile instead of the row's value, and
  // from page 0 when none is stored.
  if (row->dialog == kFilterSheetDialog && view.Services().profile)
    value = view.Services().profile->GetProfileInt("Share_Data", "CurrentPage", 0);
  if (row->dialog != 0) {
    const bool ok = view.Services().pictureDialogs.run(row->dialog, &view, view.MutablePicture(), PreviewRepaint, value);
    // The sheet's pages record their own steps; the view follows when one applied.
    if (row->dialog == kFilterSheetDialog) {
      if (ok || value == 1) view.OnImageChanged(true);
      return true;
    }
    // Cancelled: the dialog itself has put the picture back, so there is no step to record and no
    // change to announce.
    if (!ok) return true;
  }
  if (!Apply(view, *row, value)) return true;
  // A kRecorded dialog has made its own step; a second one here would make the user undo the same
  // change twice.
  if (row->name != StepName::kRecorded && row->name != StepName::kNone) PushViewUndoStep(view, StepNameOf(*row, value));
  // A quarter turn makes 8 x 6 into 6 x 8, so the layout is brought up to date before anyone is
  // told of the change.
  if (row->relayout) view.UpdateImageLayout(255);
  view.OnImageChanged(true);
  return true;
}

}  // namespace kestrix
