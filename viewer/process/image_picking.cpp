#include "image_picking.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <utility>

#include "foundation/message_box_sink.h"
#include "xlate_qt.h"

namespace kestrix {

QString ImageListName(const QString& title) {
  const QString name = QFileInfo(title).fileName();
  return name.isEmpty() ? title : name;
}

namespace {
bool SameSize(const Dib* a, const Dib* b) {
  return a != nullptr && b != nullptr && !a->empty() && !b->empty() && a->width() == b->width() &&
         a->height() == b->height();
}
}  // namespace

PickOutcome PickEntries(const std::vector<ImageListEntry>& selected, const std::vector<ImageListEntry>& items) {
  PickOutcome out;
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
    const Dib* reference = !selected.empty() ? selected.front().picture : out.added.front().picture;
    if (!SameSize(reference, item.picture)) {
      out.refused = int(i);
      break;
    }
    if (!chosen(item.picture)) out.added.push_back(item);
  }
  return out;
}

ImagePicker::ImagePicker(QWidget* owner, QListWidget* available, QListWidget* selected, QPushButton* add,
                         QPushButton* add_all, QPushButton* remove, QPushButton* clear)
    : QObject(owner), owner_(owner), available_list_(available), selected_list_(selected), add_(add),
      add_all_(add_all), remove_(remove), clear_(clear) {
  for (QListWidget* list : {available_list_, selected_list_}) {
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(list, &QListWidget::itemSelectionChanged, this, &ImagePicker::UpdateButtons);
  }
  connect(add_, &QPushButton::clicked, this, [this] { Add(false); });
  connect(add_all_, &QPushButton::clicked, this, [this] { Add(true); });
  connect(remove_, &QPushButton::clicked, this, &ImagePicker::Remove);
  connect(clear_, &QPushButton::clicked, this, &ImagePicker::Clear);
  UpdateButtons();
}

void ImagePicker::SetEntries(std::vector<ImageListEntry> entries) {
  available_ = std::move(entries);
  available_list_->clear();
  for (const ImageListEntry& e : available_) available_list_->addItem(e.name);
  selected_.clear();
  FillSelected();
}

void ImagePicker::Add(bool all) {
  std::vector<ImageListEntry> items;
  for (int row = 0; row < available_list_->count(); ++row)
    if (all || available_list_->item(row)->isSelected()) items.push_back(available_[size_t(row)]);
  PickOutcome out = PickEntries(selected_, items);
  selected_.insert(selected_.end(), out.added.begin(), out.added.end());
  available_list_->clearSelection();
  FillSelected();
  // The message sink has no icon-less box: both buttons show the information icon.
  if (out.refused >= 0)
    ShowMessageBox(owner_, xlate_qformat("ids_imagesizenotsame", items[size_t(out.refused)].name),
                   MessageIcon::Information);
}

void ImagePicker::Remove() {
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
  UpdateButtons();
  if (changed) changed();
}

void ImagePicker::UpdateButtons() {
  add_->setEnabled(!available_list_->selectedItems().isEmpty());
  add_all_->setEnabled(available_list_->count() > 0);
  remove_->setEnabled(!selected_list_->selectedItems().isEmpty());
  clear_->setEnabled(selected_list_->count() > 0);
}

}  // namespace kestrix
