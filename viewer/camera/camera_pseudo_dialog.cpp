/*
 * Lets the user map a camera's image to false colours: a list picks off, a custom ramp between two
 * colours, or a named map, and a strip previews the result. Values flow from the camera into the
 * controls in ReloadValues, and from the controls to the camera in OnColour and OnTable. The
 * loading_ flag keeps the first direction from triggering the second. PrepareControls must run
 * before the rest, since it creates the widgets the other methods use.
 */
#include "camera_pseudo_dialog.h"

#include <QComboBox>

#include "camera_calls.h"
#include "camera_pane.h"
#include "color_button.h"
#include "color_popup_menu_ex.h"
#include "colour_gradient.h"
#include "ctrl_anchor_layout.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "xlate_qt.h"

namespace kestrix::camera {

// The first two entries are off and the ramp, so named maps start at entry 2 with code 1: entry 5
// gives code 4, and EntryOfCode turns 4 back into 5.
int32_t pseudo_group::CodeOfEntry(int entry) { return entry <= 0 ? kCodeOff : entry == 1 ? kCodeRamp : entry - 1; }
int pseudo_group::EntryOfCode(int32_t code) {
  if (code == kCodeRamp) return 1;
  // Codes outside 1 to 26 fall back to the off entry, so an unexpected value from the camera still
  // selects a valid row.
  return code >= 1 && code <= 26 ? code + 1 : 0;
}

namespace {

// The key of a map: its name with the first letter in lower case, after ids_ps.
QString MapEntryText(const QString& name) {
  // Kept in a local because asprintf reads through a pointer into it. A map named Abc gives the
  // key ids_psabc.
  const QByteArray lowered = (name.left(1).toLower() + name.mid(1)).toLatin1();
  return xlate_qstring(QString::asprintf("ids_ps%s", lowered.constData()).toLatin1().constData());
}

}  // namespace

CCameraPseudoDlg::CCameraPseudoDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  for (int id : {pseudo_group::kTable, pseudo_group::kStart, pseudo_group::kEnd, pseudo_group::kStrip}) AddAnchor(id, kAnchorStretch);
}

// Null unless the pane is attached to an Ostrel camera with both a camera object and an engine
// handle. The methods that talk to the camera go through this check first.
CameraCalls* CCameraPseudoDlg::Ostrel() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr && engineHandle() != 0
             ? owner()->OstrelCalls()
             : nullptr;
}

void CCameraPseudoDlg::PrepareControls() {
  start_ = ReplaceControl(*this, pseudo_group::kStart, new CColorButton(pseudo_group::kAutomaticStart, this));
  end_ = ReplaceControl(*this, pseudo_group::kEnd, new CColorButton(pseudo_group::kAutomaticEnd, this));
  strip_ = ReplaceControl(*this, pseudo_group::kStrip, new CPddllGradient(this));
  connect(start_, &CColorButton::colourChanged, this, [this](COLORREF c) { OnColour(true, c); });
  connect(end_, &CColorButton::colourChanged, this, [this](COLORREF c) { OnColour(false, c); });
  // The activated signal comes from the user's choice alone, so setCurrentIndex in ReloadValues
  // does not write the table back to the camera.
  connect(Control<QComboBox>(*this, pseudo_group::kTable), &QComboBox::activated, this, [this](int entry) { OnTable(entry); });
}

void CCameraPseudoDlg::InitControls() {
  // While this is set OnColour returns at once, so a change signalled by SetColor is not taken for
  // the user's.
  loading_ = true;
  start_->SetColor(pseudo_group::kAutomaticStart);
  end_->SetColor(pseudo_group::kAutomaticEnd);
  loading_ = false;
  strip_->startColor = pseudo_group::kAutomaticStart;
  strip_->endColor = pseudo_group::kAutomaticEnd;
  QComboBox* list = Control<QComboBox>(*this, pseudo_group::kTable);
  list->clear();
  list->addItem(xlate_qstring("ids_dis"));
  list->addItem(xlate_qstring("ids_custom"));
  // The maps follow the two fixed entries in the order of their codes, which CodeOfEntry relies
  // on.
  for (const QString& name : ColorMapNames()) list->addItem(MapEntryText(name));
  list->setCurrentIndex(0);
  EnableColours(false);
}

void CCameraPseudoDlg::EnableColours(bool on) {
  start_->setEnabled(on);
  end_->setEnabled(on);
}

void CCameraPseudoDlg::UpdateFromCamera() {
  const bool on = Ostrel() != nullptr;
  Control<QWidget>(*this, pseudo_group::kTable)->setEnabled(on);
  EnableColours(on);
  // Reloading narrows the colour buttons again: they stay enabled only if the camera runs the
  // ramp.
  if (on) ReloadValues();
}

void CCameraPseudoDlg::ReloadValues() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  int32_t start = int32_t(pseudo_group::kAutomaticStart), end = int32_t(pseudo_group::kAutomaticEnd), code = 0;
  // A failed read falls back to the automatic colour, whatever the call may have left in the
  // variable.
  if (cam->get_Option(pseudo_group::kOptionStart, &start) < 0) start = int32_t(pseudo_group::kAutomaticStart);
  if (cam->get_Option(pseudo_group::kOptionEnd, &end) < 0) end = int32_t(pseudo_group::kAutomaticEnd);
  cam->get_Option(pseudo_group::kOptionTable, &code);
  loading_ = true;
  start_->SetColor(COLORREF(start));
  end_->SetColor(COLORREF(end));
  loading_ = false;
  strip_->startColor = COLORREF(start);
  strip_->endColor = COLORREF(end);
  // The library keeps the ramp's code in a byte.
  if (code == 255) code = pseudo_group::kCodeRamp;
  Control<QComboBox>(*this, pseudo_group::kTable)->setCurrentIndex(pseudo_group::EntryOfCode(code));
  EnableColours(code == pseudo_group::kCodeRamp);
  strip_->colorMap = code;
  strip_->update();
}

void CCameraPseudoDlg::OnColour(bool start, COLORREF colour) {
  if (loading_) return;
  CameraCalls* cam = Ostrel();
  // The colours belong to the ramp, so a change is dropped while another entry is selected.
  // OnTable sends both colours when the ramp is chosen.
  if (cam == nullptr || Control<QComboBox>(*this, pseudo_group::kTable)->currentIndex() != pseudo_group::EntryOfCode(pseudo_group::kCodeRamp)) return;
  (start ? strip_->startColor : strip_->endColor) = colour;
  strip_->update();
  cam->put_Option(start ? pseudo_group::kOptionStart : pseudo_group::kOptionEnd, int32_t(colour));
}

void CCameraPseudoDlg::OnTable(int entry) {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  const int32_t code = pseudo_group::CodeOfEntry(entry);
  // The preview is updated before the camera is written and does not wait for the result.
  strip_->colorMap = code;
  strip_->update();
  EnableColours(code == pseudo_group::kCodeRamp);
  if (code == pseudo_group::kCodeRamp) {
    // The ramp's colours first, so it is whole when it is switched on.
    cam->put_Option(pseudo_group::kOptionStart, int32_t(start_->GetColor()));
    cam->put_Option(pseudo_group::kOptionEnd, int32_t(end_->GetColor()));
  }
  cam->put_Option(pseudo_group::kOptionTable, code);
}

void RegisterPseudoColourDialog(DialogRegistry& registry) {
  registry.Register("CCameraPseudoDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraPseudoDlg>(s); });
}

}  // namespace kestrix::camera
