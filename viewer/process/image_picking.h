#pragma once
// Picking open images for a job that needs pictures of one size (focus stacking, HDR):
// an "available" and a "selected" list with Add, Add all, Delete and Clear. The first
// picked picture fixes the size; adding stops at the first picture of another size,
// naming it, and a picture already selected is skipped.
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/dib.h"

class QListWidget;
class QPushButton;
class QWidget;

namespace kestrix {

// One image offered in a picking list.
struct ImageListEntry {
  uint64_t reserved = 0;
  QString name;                  // the file-name part of the window's title
  const Dib* picture = nullptr;  // identifies the image; read when the size is needed
  double resolution = 0;
};

// The file-name part of a window title or path.
QString ImageListName(const QString& title);

// What adding `items` to `selected` gives: the entries to append, in order, and the
// index into `items` of the picture whose size differs (-1: none; the items after it
// are not looked at).
struct PickOutcome {
  std::vector<ImageListEntry> added;
  int refused = -1;
};
PickOutcome PickEntries(const std::vector<ImageListEntry>& selected, const std::vector<ImageListEntry>& items);

// The two lists and four buttons of a picking dialog or page. The widgets belong to
// the owner; the picker keeps the entries and the buttons' enabling.
class ImagePicker : public QObject {
  Q_OBJECT
 public:
  ImagePicker(QWidget* owner, QListWidget* available, QListWidget* selected, QPushButton* add, QPushButton* add_all,
              QPushButton* remove, QPushButton* clear);

  // Shows every entry's name in the available list; the selected list starts empty.
  void SetEntries(std::vector<ImageListEntry> entries);
  // "Add>>" (the available list's selection) or "Add all" (every available entry).
  void Add(bool all);
  void Remove();  // the selected list's selected items
  void Clear();
  const std::vector<ImageListEntry>& Selected() const { return selected_; }
  void UpdateButtons();

  // Called after every change of the selected list.
  std::function<void()> changed;

 private:
  void FillSelected();

  QWidget* owner_;
  QListWidget* available_list_;
  QListWidget* selected_list_;
  QPushButton* add_;
  QPushButton* add_all_;
  QPushButton* remove_;
  QPushButton* clear_;
  std::vector<ImageListEntry> available_;
  std::vector<ImageListEntry> selected_;
};

}  // namespace kestrix
