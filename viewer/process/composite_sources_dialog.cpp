/*
 * Shows the composite's channels as one list row each and lets the user reorder or remove them.
 * Row number and index in `channels_` are the same thing: edits change the vector first, then
 * `FillList` rebuilds the rows from it. Selection changes and rebuilds both end in
 * `UpdateButtons`, which enables Up, Down and Remove by the same `CanEdit` test the edits repeat
 * before they run.
 */
#include "composite_sources_dialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

#include "foundation/screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix::composite {

CCompositeAvaDlg::CCompositeAvaDlg(std::vector<CompositeChannel> channels, QWidget* parent)
    : CResizableDialog(parent), channels_(std::move(channels)) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Source Images"));
  // Places at 96 DPI: the list fills the left, the buttons stand at the right.
  const auto place = [](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(ScaleX(x), ScaleY(y), ScaleX(width), ScaleY(height));
  };
  resize(ScaleX(320), ScaleY(220));
  list_ = new QTreeWidget(this);
  list_->setObjectName(QString::number(kList));
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setHeaderLabels({xlate_qstring("ids_name")});
  place(list_, 8, 8, 224, 204);
  const struct {
    int id;
    const char* text;
    int y;
  } kButtons[] = {{kUp, "Up", 8}, {kDown, "Down", 36}, {kRemove, "Remove", 64}, {1, "OK", 160}, {2, "Cancel", 189}};
  for (const auto& b : kButtons) {
    auto* button = new QPushButton(QString::fromLatin1(b.text), this);
    button->setObjectName(QString::number(b.id));
    button->setAutoDefault(b.id == 1);
    button->setDefault(b.id == 1);
    place(button, 240, b.y, 72, 23);
    AnchorControl(button, {100, b.id <= 2 ? 100 : 0});
  }
  AnchorControl(list_, {0, 0}, QPoint(100, 100));
  // `Button` finds a button by its object name, so the loop above must have created and named them
  // all before these connections and before `FillList`.
  connect(Button(1), &QPushButton::clicked, this, &QDialog::accept);
  connect(Button(2), &QPushButton::clicked, this, &QDialog::reject);
  connect(Button(kUp), &QPushButton::clicked, this, &CCompositeAvaDlg::OnUp);
  connect(Button(kDown), &QPushButton::clicked, this, &CCompositeAvaDlg::OnDown);
  connect(Button(kRemove), &QPushButton::clicked, this, &CCompositeAvaDlg::OnRemove);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CCompositeAvaDlg::UpdateButtons);
  xlate_dialog(this, "IDD_COMPOSITE_AVA");
  list_->setColumnWidth(0, ScaleX(224 - 10));
  FixInitialLayout();
  FillList();
}

QPushButton* CCompositeAvaDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

void CCompositeAvaDlg::FillList() {
  list_->clear();
  for (const CompositeChannel& c : channels_) {
    auto* item = new QTreeWidgetItem(list_, {QString::fromStdString(c.name)});
    item->setToolTip(0, item->text(0));  // the whole name where the column cuts it
  }
  UpdateButtons();
}

// Sorted because `selectedItems` promises no row order, while moving and removing both rely on it.
std::vector<int> CCompositeAvaDlg::SelectedRows() const {
  std::vector<int> rows;
  for (QTreeWidgetItem* item : list_->selectedItems()) rows.push_back(list_->indexOfTopLevelItem(item));
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CCompositeAvaDlg::Select(const std::vector<int>& rows) {
  list_->clearSelection();
  for (int row : rows)
    if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
      item->setSelected(true);
      // `NoUpdate` moves the current item without touching the selection; a plain `setCurrentItem`
      // could drop rows selected earlier in the loop.
      list_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
  UpdateButtons();
}

// With a single channel left, neither moving nor removing is possible.
bool CCompositeAvaDlg::CanEdit() const { return channels_.size() >= 2 && !list_->selectedItems().isEmpty(); }

void CCompositeAvaDlg::UpdateButtons() {
  const bool edit = CanEdit();
  for (int id : {kUp, kDown, kRemove}) Button(id)->setEnabled(edit);
}

void CCompositeAvaDlg::MoveSelected(int direction) {
  if (!CanEdit()) return;
  std::vector<int> rows = SelectedRows();
  const int end = direction < 0 ? 0 : int(channels_.size()) - 1;
  // Refusing the whole move here also keeps `row + direction` inside the vector below.
  if (std::find(rows.begin(), rows.end(), end) != rows.end()) return;
  // Moving down starts at the highest row, so a block of rows moves as one.
  if (direction > 0) std::reverse(rows.begin(), rows.end());
  // For A B C D with rows 1 and 2 moving down, row 2 swaps first (A B D C), then row 1 (A D B C).
  // `rows` ends as the new positions, needed because `FillList` discards the selection.
  for (int& row : rows) {
    std::swap(channels_[size_t(row)], channels_[size_t(row + direction)]);
    row += direction;
  }
  FillList();
  Select(rows);
}

void CCompositeAvaDlg::OnRemove() {
  if (!CanEdit()) return;
  const std::vector<int> rows = SelectedRows();
  // Erasing from the highest row down keeps the remaining indices valid: for rows 0 and 2, erasing
  // 0 first would shift the other channel to 1.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) channels_.erase(channels_.begin() + *it);
  FillList();
}

// Compares picture pointers, not pixels or other channel fields; lists of different length are
// unequal, and two null pictures count as the same.
bool SameSources(const std::vector<CompositeChannel>& a, const std::vector<CompositeChannel>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const CompositeChannel& x, const CompositeChannel& y) { return x.image == y.image; });
}

}  // namespace kestrix::composite
