/*
 * Lets the user tick images to compare with the current one and passes the choice on. The
 * constructor keeps the candidates that have a path and places the controls. exec() fills the list
 * through OnInitDialog before the modal loop starts, so a caller that does without exec() has to
 * call OnInitDialog itself. A changed tick recounts the boxes and switches OK, and OnOK copies the
 * ticked entries for Checked(). RunCompareCommand does not touch the dialog class: it works with
 * the two callbacks it is given.
 */
#include "compare_dlg.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "xlate_qt.h"

CCompareDlg::CCompareDlg(const std::vector<CompareCandidate>& candidates, const QString& currentPath, QWidget* parent)
    : CResizableDialog(parent),
      hintLabel_(new QLabel(this)),
      list_(new QListWidget(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
  setWindowTitle(QStringLiteral("Compare"));
  hint_ = xlate_qformat("ids_cmptip", QFileInfo(currentPath).fileName());
  // Row i of the list stands for entries_[i], so candidates without a path are dropped here,
  // before a row exists.
  for (const CompareCandidate& c : candidates)
    if (!c.path.isEmpty()) entries_.push_back(c);
  hintLabel_->setObjectName(QStringLiteral("1141"));
  list_->setObjectName(QStringLiteral("1136"));
  ok_->setObjectName(QStringLiteral("1"));
  cancel_->setObjectName(QStringLiteral("2"));
  hintLabel_->setWordWrap(true);
  // The template's layout, in pixels.
  resize(400, 240);
  hintLabel_->setGeometry(8, 8, 384, 36);
  list_->setGeometry(8, 48, 384, 148);
  ok_->setGeometry(118, 204, 80, 26);
  cancel_->setGeometry(202, 204, 80, 26);
  connect(list_, &QListWidget::itemChanged, this, &CCompareDlg::OnCheckChange);
  connect(ok_, &QPushButton::clicked, this, &CCompareDlg::OnOK);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

int CCompareDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CCompareDlg::OnInitDialog() {
  xlate_dialog(this, "IDD_COMPARE");
  hintLabel_->setText(hint_);
  // setCheckState on a listed item emits itemChanged. The blocker holds that back while the list
  // fills, and the direct OnCheckChange call at the end sets OK once.
  const QSignalBlocker blocker(list_);
  list_->clear();
  for (const CompareCandidate& c : entries_) {
    auto* item = new QListWidgetItem(QFileInfo(c.path).fileName(), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(entries_.size() == 1 ? Qt::Checked : Qt::Unchecked);
  }
  if (entries_.size() > size_t(kTemplateRows)) {
    const int listHeight = list_->height();
    // Growth stops at 1.3 times the height. From 148 pixels, 13 entries give 13 * 148 / 12 = 160,
    // and 20 entries give min(192, 246) = 192.
    const int grown = std::min(13 * listHeight / 10, int(entries_.size()) * listHeight / kTemplateRows);
    const int delta = grown - listHeight;
    list_->resize(list_->width(), grown);
    // The buttons and the dialog take the same delta, so the grown list does not cover the
    // buttons.
    for (QWidget* w : {static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_)}) w->move(w->x(), w->y() + delta);
    resize(width(), height() + delta);
  }
  AnchorControl(list_, {0, 0}, QPoint(100, 100));
  AnchorControl(ok_, {50, 100});
  AnchorControl(cancel_, {50, 100});
  AnchorControl(hintLabel_, {0, 0}, QPoint(100, 0));
  FixInitialLayout();
  OnCheckChange();
}

void CCompareDlg::OnCheckChange() {
  int checked = 0;
  for (int i = 0; i < list_->count(); ++i) checked += list_->item(i)->checkState() == Qt::Checked ? 1 : 0;
  ok_->setEnabled(checked == 1 || checked == 3);
}

void CCompareDlg::OnOK() {
  // A direct call does not pass through the button, so the rule on the count is enforced here too.
  if (!ok_->isEnabled()) return;
  checked_.clear();
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->checkState() == Qt::Checked) checked_.push_back(entries_[size_t(i)]);
  accept();
}

bool CompareCommandEnabled(const std::vector<CompareCandidate>& candidates) { return !candidates.empty(); }

bool RunCompareCommand(const std::vector<CompareCandidate>& candidates, const CompareCandidate& current,
                       const std::function<std::vector<CompareCandidate>(const std::vector<CompareCandidate>&)>& choose,
                       const std::function<void(const std::vector<CompareCandidate>&)>& makeFrame) {
  // With no candidates `choose` is not called, so it may be empty in that case.
  if (!CompareCommandEnabled(candidates)) return false;
  const std::vector<CompareCandidate> chosen = choose(candidates);
  if (chosen.empty()) return false;
  std::vector<CompareCandidate> images{current};
  images.insert(images.end(), chosen.begin(), chosen.end());
  makeFrame(images);
  return true;
}
