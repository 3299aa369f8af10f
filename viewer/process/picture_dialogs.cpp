/*
 * Runs the picture commands' dialogs by template id from two tables. The rows of kCommands do the
 * whole job themselves, from dialog to undo step, and answer whether something was recorded. The
 * rows of kDialogs only make a dialog and read its result, while RunPictureDialog runs it modally
 * between the two. Both tables work on the caller's picture slot and pass a number in and out
 * through `value`. Dialogs that need settings get them from Settings(), which follows the pointer
 * given to SetPictureDialogSettings.
 */
#include "picture_dialogs.h"

#include <memory>

#include "adjust_dialogs.h"
#include "colour_select_dialogs.h"
#include "foundation/profile_store.h"
#include "view/view_services.h"
#include "curve_dialog.h"
#include "filter_preview_dialogs.h"
#include "filter_sheet.h"
#include "geometry_commands.h"
#include "image_settings.h"
#include "pseudo_colour_dialog.h"
#include "range_threshold.h"

namespace {

// Not owned. The object must outlive every dialog that was given a reference to it.
ImageSettings* pictureSettings = nullptr;

// The program's settings, or closed ones (defaults, nothing written) before start-up
// sets them.
ImageSettings& Settings() {
  // Static, so the returned reference stays valid after the call and every caller without settings
  // shares one object.
  static ImageSettings closed;
  return pictureSettings ? *pictureSettings : closed;
}

// A row's two functions belong together: `result` casts the dialog to a type that `make` must have
// created.
struct DialogRow {
  int templateId;
  // Makes the dialog from the command's arguments.
  std::unique_ptr<QDialog> (*make)(void* view, QWidget* owner, kestrix::Dib& slot,
                                   const CAdjustPreviewDlg::Refresh& repaint, int value);
  // What the command reads back after OK.
  int (*result)(const QDialog& dialog, int value);
};

// Fits dialogs that work on the picture while open. The incoming value is not used, so such a
// dialog starts from its own state.
template <class T>
std::unique_ptr<QDialog> Preview(void* view, QWidget* owner, kestrix::Dib& slot,
                                 const CAdjustPreviewDlg::Refresh& repaint, int) {
  return std::make_unique<T>(slot, repaint, view, owner);
}
// Fits dialogs that only ask for a number: `value` is handed over as the start value, and the
// picture is not touched.
template <class T>
std::unique_ptr<QDialog> Choice(void*, QWidget* owner, kestrix::Dib&, const CAdjustPreviewDlg::Refresh&, int value) {
  return std::make_unique<T>(value, owner);
}
// The incoming value is not passed on; the choice comes back through ChosenValue.
std::unique_ptr<QDialog> Channel(void*, QWidget* owner, kestrix::Dib&, const CAdjustPreviewDlg::Refresh&, int) {
  return std::make_unique<CColorDlg>(owner);
}
std::unique_ptr<QDialog> PseudoColor(void* view, QWidget* owner, kestrix::Dib& slot,
                                     const CAdjustPreviewDlg::Refresh& repaint, int) {
  return std::make_unique<CPseudoColorDlg>(Settings(), slot, slot.size(), repaint, view, owner);
}
// The id is a template parameter so that each instance is a plain function that fits
// DialogRow::make. FindFilterDialog must know the id, because its answer is dereferenced at once.
template <int Id>
std::unique_ptr<QDialog> FilterPreview(void* view, QWidget* owner, kestrix::Dib& slot,
                                       const CAdjustPreviewDlg::Refresh& repaint, int) {
  return std::make_unique<CFilterPreviewDlg>(*FindFilterDialog(Id), slot, repaint, view, owner);
}
// For dialogs whose result is the changed picture, so the caller gets its own number back.
int Unchanged(const QDialog&, int value) { return value; }
// The cast is not checked at run time, so this may stand only in the row that makes a
// CAdjustGammaDlg. A gamma of 1.5 comes back as 15.
int GammaTenths(const QDialog& d, int) { return static_cast<const CAdjustGammaDlg&>(d).Gamma(); }
// Valid only for dialogs derived from COptionChoiceDlg, here the channel and the bit count.
int ChosenValue(const QDialog& d, int) { return static_cast<const COptionChoiceDlg&>(d).Value(); }

// A new row needs a `result` that matches the type its `make` creates, since the compiler sees
// only QDialog and can't check the pair.
constexpr DialogRow kDialogs[] = {
    {CAdjustBCDlg::kTemplateId, Preview<CAdjustBCDlg>, Unchanged},
    {CAdjustColorDlg::kTemplateId, Preview<CAdjustColorDlg>, Unchanged},
    {CAdjustHmsDlg::kTemplateId, Preview<CAdjustHmsDlg>, Unchanged},
    {CAdjustGammaDlg::kTemplateId, Preview<CAdjustGammaDlg>, GammaTenths},
    {CColorDlg::kTemplateId, Channel, ChosenValue},
    {CPseudoColorDlg::kTemplateId, PseudoColor, Unchanged},
    {CColorBitsDlg::kTemplateId, Choice<CColorBitsDlg>, ChosenValue},
    {kNlmTemplate, FilterPreview<kNlmTemplate>, Unchanged},
    {kBm3dTemplate, FilterPreview<kBm3dTemplate>, Unchanged},
    {kBilateralTemplate, FilterPreview<kBilateralTemplate>, Unchanged},
    {kClaheTemplate, FilterPreview<kClaheTemplate>, Unchanged},
    {kUnsharpMaskTemplate, FilterPreview<kUnsharpMaskTemplate>, Unchanged},
    {kLocalColourTemplate, FilterPreview<kLocalColourTemplate>, Unchanged},
    {kEdgePreservingTemplate, FilterPreview<kEdgePreservingTemplate>, Unchanged},
    {kDetailEnhanceTemplate, FilterPreview<kDetailEnhanceTemplate>, Unchanged},
};

// Commands that run their dialog, change the picture and record their own undo
// steps; true when they recorded one.
struct CommandRow {
  int templateId;
  // `value` is a reference because some commands write an answer into it; the others leave it as
  // it came.
  bool (*run)(void* view, QWidget* owner, kestrix::Dib& slot, const CAdjustPreviewDlg::Refresh& repaint, int& value);
};

// Where a command answers with a number, only 1 counts as a recorded step. Settings() is called
// inside the functions, when a command runs, so the table works with settings that were set after
// it was built.
constexpr CommandRow kCommands[] = {
    {CCurve3Dlg::kTemplateId,
     [](void* view, QWidget* owner, kestrix::Dib& slot, const CAdjustPreviewDlg::Refresh& repaint, int&) {
       return AdjustCurvesOnImage(slot, view, repaint, owner) == 1;
     }},
    {CRangeDlg::kTemplateId,
     [](void* view, QWidget* owner, kestrix::Dib& slot, const CAdjustPreviewDlg::Refresh& repaint, int&) {
       return AdjustRangeOnImage(slot, view, repaint, owner) == 1;
     }},
    {CThresholdDlg::kTemplateId,
     [](void* view, QWidget* owner, kestrix::Dib& slot, const CAdjustPreviewDlg::Refresh& repaint, int&) {
       return BinarizeViewImage(slot, view, repaint, owner) == 1;
     }},
    // The free rotation; `value` is the angle (a quarter turn rotates at once).
    {CRotateDlg::kTemplateId,
     [](void* view, QWidget* owner, kestrix::Dib& slot, const CAdjustPreviewDlg::Refresh&, int& value) {
       return RotateViewImage(slot, view, value, Settings(), owner) == 1;
     }},
    {CScaleDlg::kTemplateId,
     [](void* view, QWidget* owner, kestrix::Dib& slot, const CAdjustPreviewDlg::Refresh&, int&) {
       return ScaleViewImage(slot, view, Settings(), owner) == 1;
     }},
    {CClrQuantDlg::kTemplateId,
     [](void* view, QWidget* owner, kestrix::Dib& slot, const CAdjustPreviewDlg::Refresh&, int&) {
       return QuantizeViewImage(slot, view, owner) == 1;
     }},
    // `value` comes in as the start page and goes back as 1 when steps were left.
    {CFilterSheet::kCommandId,
     [](void* view, QWidget* owner, kestrix::Dib& slot, const CAdjustPreviewDlg::Refresh& repaint, int& value) {
       return RunFilterSheet(Settings(), view, owner, slot, repaint, value, value);
     }},
    // Dyeing: `value` is the last dye colour in and the chosen one out (the view keeps
    // it); the chosen dye's name is kept beside it in the user's settings.
    {CDialogSelectColor::kTemplateId,
     [](void*, QWidget* owner, kestrix::Dib&, const CAdjustPreviewDlg::Refresh&, int& value) {
       ProfileStore* profile = kestrix::TheViewServices().profile;
       // Without a profile store the name starts empty, and the chosen one is not kept.
       QString dyeName = profile ? QString::fromStdString(profile->GetProfileString("Settings", "DyeName", "")) : QString();
       // The mask keeps the low 24 bits of the colour. The 64-bit answer leaves room for a
       // negative number that can't be mistaken for a colour.
       const int64_t colour = SelectDyeColor(owner, HueColour(value) & 0xFFFFFF, &dyeName);
       // Leaving here keeps both `value` and the stored dye name as they were.
       if (colour < 0) return false;
       if (profile) profile->WriteProfileString("Settings", "DyeName", dyeName.toStdString());
       value = int(colour);
       return true;
     }},
};

}  // namespace

void SetPictureDialogSettings(ImageSettings* settings) { pictureSettings = settings; }

// Searches the same two tables as RunPictureDialog, so a new row is known to both without further
// work.
bool HasPictureDialog(int templateId) {
  for (const CommandRow& row : kCommands)
    if (row.templateId == templateId) return true;
  for (const DialogRow& row : kDialogs)
    if (row.templateId == templateId) return true;
  return false;
}

bool RunPictureDialog(int templateId, void* view, QWidget* owner, kestrix::Dib& slot,
                      const std::function<void(void* view)>& repaint, int& value) {
  // Commands are searched first, so an id present in both tables would run as a command. The row's
  // answer and whatever it left in `value` go straight back.
  for (const CommandRow& row : kCommands)
    if (row.templateId == templateId) return row.run(view, owner, slot, repaint, value);
  for (const DialogRow& row : kDialogs) {
    if (row.templateId != templateId) continue;
    // The pointer owns the dialog until the end of the block, so it is still alive when its result
    // is read and is destroyed on either way out.
    const std::unique_ptr<QDialog> dialog = row.make(view, owner, slot, repaint, value);
    // After a Cancel `value` keeps what the caller passed in.
    if (dialog->exec() != QDialog::Accepted) return false;
    value = row.result(*dialog, value);
    return true;
  }
  // No dialog ran, so nothing was applied: the filter sheet's caller reads 1 as
  // "a page applied a filter" even after a false answer.
  value = 0;
  return false;
}
