#include "camera_base_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHideEvent>
#include <QResizeEvent>

#include "dialog_template.h"
#include "xlate_qt.h"

namespace kestrix::camera {

CCameraBaseDlg::CCameraBaseDlg(const CameraPaneState* state) : CVisualManagerDialog(nullptr), state_(state) {}

const DialogTemplate* CCameraBaseDlg::FindTemplate(int templateId) const {
  return FindDialogTemplate(templateId);
}

bool CCameraBaseDlg::CreateFromTemplate(int templateId, QWidget* parent) {
  if (created_) return true;
  const DialogTemplate* templ = FindTemplate(templateId);
  if (templ == nullptr) return false;
  setParent(parent, Qt::Widget);  // lives inside its group, not as a window of its own
  kestrix::camera::CreateFromTemplate(*this, *templ);
  created_ = true;
  PrepareControls();
  ApplyTheme(false);
  xlate_dialog(this, GetTemplateName());
  anchors_.Capture(*this);
  InitControls();
  UpdateFromCamera();
  return true;
}

void CCameraBaseDlg::RelayoutAnchors() { anchors_.Apply(*this); }

void CCameraBaseDlg::resizeEvent(QResizeEvent* event) {
  CVisualManagerDialog::resizeEvent(event);
  if (anchors_.TakeWidthChange(*this)) RelayoutAnchors();
}

void CCameraBaseDlg::hideEvent(QHideEvent* event) {
  // Keys must not reach a control nobody sees.
  if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && (focus == this || isAncestorOf(focus)))
    focus->clearFocus();
  CVisualManagerDialog::hideEvent(event);
}

void ShowRecordingOnButton(QAbstractButton& record, bool recording) {
  static constexpr char kOwnText[] = "kxRecordText";
  if (!record.property(kOwnText).isValid()) record.setProperty(kOwnText, record.text());
  record.setText(recording ? xlate_qstring("ids_stop") : record.property(kOwnText).toString());
}

}  // namespace kestrix::camera
