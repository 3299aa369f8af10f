/*
 * Fills a check list with one row per column and writes the ticked state back to the caller's
 * columns when the dialog is accepted. Each tick runs UpdateOk, which enables the OK button, and
 * accept relies on that button's state to decide whether the choice may be stored. Row i stands
 * for columns_[i], so neither the list nor the vector may be reordered while the dialog lives. The
 * columns and the changed flag are held by reference and must outlive it.
 */
#include "db_show_dialog.h"

#include <QListWidget>
#include <QPushButton>

#include "screen_dpi.h"
#include "xlate_qt.h"

CDbShowDlg::CDbShowDlg(std::vector<DbColumn>& columns, std::function<void(const DbColumn&)> save, bool& changed,
                       QWidget* parent)
    : CResizableDialog(parent), columns_(columns), save_(std::move(save)), changed_(changed) {
  setObjectName(QStringLiteral("1707"));
  setWindowTitle(QStringLiteral("Show/Hide Column"));
  resize(ScaleX(240), ScaleY(260));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("1136"));
  list_->setGeometry(ScaleX(7), ScaleY(7), ScaleX(226), ScaleY(212));
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("1"));
  ok_->setGeometry(ScaleX(47), ScaleY(227), ScaleX(70), ScaleY(24));
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setGeometry(ScaleX(123), ScaleY(227), ScaleX(70), ScaleY(24));
  // The list follows both corners; the buttons stay at the bottom centre.
  AnchorControl(list_, {0, 0}, QPoint(100, 100));
  AnchorControl(ok_, QPoint(50, 100));
  AnchorControl(cancel, QPoint(50, 100));
  FixInitialLayout();
  connect(ok_, &QPushButton::clicked, this, &CDbShowDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CDbShowDlg::reject);
  xlate_dialog(this, "IDD_DBSHOW");
  for (const DbColumn& c : columns_) {
    auto* item = new QListWidgetItem(c.display_name, list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
  }
  // Connected after the fill, since setting each row's check state would emit itemChanged too; the
  // direct call then sets the first state.
  connect(list_, &QListWidget::itemChanged, this, &CDbShowDlg::UpdateOk);
  UpdateOk();
}

void CDbShowDlg::UpdateOk() {
  int checked = 0;
  for (int i = 0; i < list_->count(); ++i) checked += list_->item(i)->checkState() == Qt::Checked;
  ok_->setEnabled(checked > 1);
}

void CDbShowDlg::accept() {
  if (!ok_->isEnabled()) return;
  for (size_t i = 0; i < columns_.size() && int(i) < list_->count(); ++i) {
    const bool visible = list_->item(int(i))->checkState() == Qt::Checked;
    // Untouched columns are neither saved nor flagged; changed_ is never reset to false here.
    if (columns_[i].visible == visible) continue;
    columns_[i].visible = visible;
    if (save_) save_(columns_[i]);
    changed_ = true;
  }
  CResizableDialog::accept();
}
