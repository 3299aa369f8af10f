/*
 * Builds a dialog with two picking lists and turns its result into indices. The constructor
 * creates the controls, wires OK and Cancel, and fills the picker last, when the handlers are
 * already in place. Controls are found again by their numeric id, which is stored as the Qt object
 * name. RunHdrDialog runs the dialog modally and maps the picks back to the caller's list.
 */
#include "hdr_dialog.h"

#include <QListWidget>
#include <QPushButton>

#include <utility>

#include "foundation/screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

CHdrDlg::CHdrDlg(std::vector<ImageListEntry> available, QWidget* parent) : CResizableDialog(parent) {
  setObjectName(QString::number(kTemplate));
  setWindowTitle(QStringLiteral("High Dynamic Range (HDR)"));
  const auto place = [](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(ScaleX(x), ScaleY(y), ScaleX(width), ScaleY(height));
  };
  resize(ScaleX(420), ScaleY(250));
  picker_ = AddPickingControls(this, kAvailableSelectedPicking);
  AnchorControl(findChild<QListWidget*>(QString::number(kAvailable)), {0, 0}, QPoint(50, 100));
  AnchorControl(findChild<QListWidget*>(QString::number(kSelected)), {50, 0}, QPoint(100, 100));
  for (int id : {kAdd, kAddAll, kRemove, kClear}) AnchorControl(Button(id), QPoint(50, 0));
  const struct {
    int id;
    const char* text;
    int x;
  } kButtons[] = {{1, "OK", 256}, {2, "Cancel", 336}};
  for (const auto& b : kButtons) {
    auto* button = new QPushButton(QString::fromLatin1(b.text), this);
    // The name has to be set before Button(1) and Button(2) are used below, since findChild
    // searches by it.
    button->setObjectName(QString::number(b.id));
    button->setAutoDefault(b.id == 1);
    button->setDefault(b.id == 1);
    place(button, b.x, 220, 72, 23);
    AnchorControl(button, QPoint(100, 100));
  }
  picker_->changed = [this] { Button(1)->setEnabled(picker_->Selected().size() >= 2); };
  // Accepting depends on the count itself, not on the button being disabled.
  connect(Button(1), &QPushButton::clicked, this, [this] {
    if (picker_->Selected().size() >= 2) accept();
  });
  connect(Button(2), &QPushButton::clicked, this, &QDialog::reject);
  xlate_dialog(this, "IDD_HDR");
  FixInitialLayout();
  picker_->SetEntries(std::move(available));
}

QPushButton* CHdrDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

std::vector<size_t> RunHdrDialog(QWidget* owner, const std::vector<ImageListEntry>& offered) {
  CHdrDlg dialog(offered, owner);
  if (dialog.exec() != QDialog::Accepted) return {};
  // The dialog worked on its own copy, so the picks are matched against `offered` again.
  return PickedIndices(offered, dialog.Selected());
}

}  // namespace kestrix
