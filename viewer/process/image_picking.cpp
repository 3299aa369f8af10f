/*
 * The picking rule is a plain function over two entry vectors, and ImagePicker applies it to a
 * pair of list widgets. Row n of a widget stands for element n of the matching vector, so rows
 * serve directly as indices. A change of the selection ends in FillSelected, which rebuilds the
 * selected list, refreshes the buttons and then calls the `changed` hook. AddPickingControls
 * creates the widgets from a layout and wires them into a picker that the dialog or page owns.
 */
#include "image_picking.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <utility>

#include "foundation/message_box_sink.h"
#include "foundation/screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

QString ImageListName(const QString& title) {
  // A title ending in a slash has an empty file-name part, so it is kept whole instead of giving a
  // blank list row.
  const QString name = QFileInfo(title).fileName();
  return name.isEmpty() ? title : name;
}

namespace {
// A null or empty picture matches nothing, not even itself, so the size rule refuses it as soon as
// there is a reference to compare with.
bool SameSize(const Dib* a, const Dib* b) {
  return a != nullptr && b != nullptr && !a->empty() && !b->empty() && a->width() == b->width() &&
         a->height() == b->height();
}
}  // namespace

PickOutcome PickEntries(const std::vector<ImageListEntry>& selected,
                        const std::vector<ImageListEntry>& items, bool same_size) {
  PickOutcome out;
  // Looks in `out.added` as well, which grows during the loop, so a picture that occurs twice in
  // `items` is added once. Pictures are compared by address; two images with the same name stay
  // distinct.
  const auto chosen = [&](const Dib* picture) {
    const auto has = [picture](const ImageListEntry& e) { return e.picture == picture; };
    return std::any_of(selected.begin(), selected.end(), has) || std::any_of(out.added.begin(), out.added.end(), has);
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const ImageListEntry& item = items[i];
    if (selected.empty() && out.added.empty()) {
      out.added.push_back(item);  // the first fixes the size
      continue;
    }
    // The test above guarantees that one of the two vectors has a front element here.
    const Dib* reference = !selected.empty() ? selected.front().picture : out.added.front().picture;
    // The size is tested before the duplicate check, so a picture of another size stops the adding
    // even if it is already selected. With 8x6, 8x6, 9x6, 8x6 and nothing selected, the first two
    // are added and `refused` is 2.
    if (same_size && !SameSize(reference, item.picture)) {
      out.refused = int(i);
      break;
    }
    if (!chosen(item.picture)) out.added.push_back(item);
  }
  return out;
}

// A picked entry that was not offered gives no index, so the result can be shorter than `picked`.
// A picture offered twice gives its first index.
std::vector<size_t> PickedIndices(const std::vector<ImageListEntry>& offered,
                                  const std::vector<ImageListEntry>& picked) {
  std::vector<size_t> indices;
  for (const ImageListEntry& e : picked)
    for (size_t i = 0; i < offered.size(); ++i)
      if (offered[i].picture == e.picture) {
        indices.push_back(i);
        break;
      }
  return indices;
}

ImagePicker::ImagePicker(QWidget* owner, QListWidget* available, QListWidget* selected, QPushButton* add,
                         QPushButton* add_all, QPushButton* remove, QPushButton* clear)
    : QObject(owner), owner_(owner), available_list_(available), selected_list_(selected), add_(add),
      add_all_(add_all), remove_(remove), clear_(clear) {
  for (QListWidget* list : {available_list_, selected_list_}) {
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(list, &QListWidget::itemSelectionChanged, this, &ImagePicker::UpdateButtons);
  }
  // The lambdas swallow the bool that `clicked` carries; connected directly, it would arrive as
  // Add's `all`.
  connect(add_, &QPushButton::clicked, this, [this] { Add(false); });
  connect(add_all_, &QPushButton::clicked, this, [this] { Add(true); });
  connect(remove_, &QPushButton::clicked, this, &ImagePicker::Remove);
  connect(clear_, &QPushButton::clicked, this, &ImagePicker::Clear);
  UpdateButtons();
}

// Also ends in FillSelected, so `changed` is called for the emptied selection. The entries keep
// bare picture pointers, so the pictures must outlive their stay in the lists.
void ImagePicker::SetEntries(std::vector<ImageListEntry> entries) {
  available_ = std::move(entries);
  available_list_->clear();
  for (const ImageListEntry& e : available_) available_list_->addItem(e.name);
  selected_.clear();
  FillSelected();
}

void ImagePicker::Add(bool all) {
  std::vector<ImageListEntry> items;
  // Items are gathered in row order, whatever the order in which the user selected them, and that
  // decides which picture fixes the size.
  for (int row = 0; row < available_list_->count(); ++row)
    if (all || available_list_->item(row)->isSelected()) items.push_back(available_[size_t(row)]);
  PickOutcome out = PickEntries(selected_, items, same_size_);
  selected_.insert(selected_.end(), out.added.begin(), out.added.end());
  available_list_->clearSelection();
  // The accepted pictures are already in the list when the box appears. `refused` counts within
  // `items`, not within the available rows.
  FillSelected();
  // The message sink has no icon-less box: both buttons show the information icon.
  if (out.refused >= 0)
    ShowMessageBox(owner_, xlate_qformat("ids_imagesizenotsame", items[size_t(out.refused)].name),
                   MessageIcon::Information);
}

void ImagePicker::Remove() {
  // Going from the last row up keeps the lower row numbers valid while elements are erased. The
  // widget itself is not touched until FillSelected.
  for (int row = selected_list_->count() - 1; row >= 0; --row)
    if (selected_list_->item(row)->isSelected()) selected_.erase(selected_.begin() + row);
  FillSelected();
}

void ImagePicker::Clear() {
  selected_.clear();
  FillSelected();
}

void ImagePicker::FillSelected() {
  selected_list_->clear();
  for (const ImageListEntry& e : selected_) selected_list_->addItem(e.name);
  // Adding rows changes the counts without a selection signal, so the buttons need this explicit
  // refresh. `changed` comes last and sees the final state.
  UpdateButtons();
  if (changed) changed();
}

void ImagePicker::UpdateButtons() {
  add_->setEnabled(!available_list_->selectedItems().isEmpty());
  add_all_->setEnabled(available_list_->count() > 0);
  remove_->setEnabled(!selected_list_->selectedItems().isEmpty());
  clear_->setEnabled(selected_list_->count() > 0);
}

ImagePicker* AddPickingControls(QWidget* owner, const PickingLayout& layout) {
  const auto place = [](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(ScaleX(x), ScaleY(y), ScaleX(width), ScaleY(height));
  };
  place(new QLabel(QString::fromLatin1(layout.available_label), owner), 8, 4, 160, 14);
  place(new QLabel(QString::fromLatin1(layout.selected_label), owner), 252, 4, 160, 14);
  // Index 0 is the available list and 1 the selected one, the order in which the ImagePicker
  // constructor takes them.
  QListWidget* lists[2];
  const int list_ids[] = {layout.available, layout.selected};
  for (int i = 0; i < 2; ++i) {
    lists[i] = new QListWidget(owner);
    lists[i]->setObjectName(QString::number(list_ids[i]));
    place(lists[i], i == 0 ? 8 : 252, 20, 160, layout.list_height);
  }
  const struct {
    int id;
    const char* text;
    int y;
  } kButtons[] = {{layout.add, layout.add_text, 40},
                  {layout.add_all, layout.add_all_text, 68},
                  {layout.remove, layout.remove_text, 116},
                  {layout.clear, layout.clear_text, 144}};
  QPushButton* buttons[4];
  for (int i = 0; i < 4; ++i) {
    buttons[i] = new QPushButton(QString::fromLatin1(kButtons[i].text), owner);
    buttons[i]->setObjectName(QString::number(kButtons[i].id));
    // In a dialog a push button is auto-default unless told otherwise, and Enter could then press
    // one of these.
    buttons[i]->setAutoDefault(false);
    place(buttons[i], 176, kButtons[i].y, layout.button_width, 23);
  }
  // The picker is a child of `owner`, which deletes it; the caller must not.
  return new ImagePicker(owner, lists[0], lists[1], buttons[0], buttons[1], buttons[2], buttons[3]);
}

}  // namespace kestrix
