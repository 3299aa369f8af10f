#pragma once
// Picking open images for a job (focus stacking, HDR, stitching): an "available" and a
// "selected" list with Add, Add all, Delete and Clear. A picture already selected is
// skipped. For jobs that need pictures of one size the first picked picture fixes the
// size and adding stops at the first picture of another size, naming it; stitching
// mixes sizes.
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
// are not looked at). Without `same_size` no picture is refused.
struct PickOutcome {
  std::vector<ImageListEntry> added;
  int refused = -1;
};
PickOutcome PickEntries(const std::vector<ImageListEntry>& selected,
                        const std::vector<ImageListEntry>& items, bool same_size = true);

// The picked entries as indices into `offered` (matched by picture), in picking order.
std::vector<size_t> PickedIndices(const std::vector<ImageListEntry>& offered,
                                  const std::vector<ImageListEntry>& picked);

// The two lists and four buttons of a picking dialog or page. The widgets belong to
// the owner; the picker keeps the entries and the buttons' enabling.
class ImagePicker : public QObject {
  Q_OBJECT
 public:
  ImagePicker(QWidget* owner, QListWidget* available, QListWidget* selected, QPushButton* add, QPushButton* add_all,
              QPushButton* remove, QPushButton* clear);

  // Shows every entry's name in the available list; the selected list starts empty.
  void SetEntries(std::vector<ImageListEntry> entries);
  // Off: pictures of any size may be picked together (set before the first Add).
  void SetSameSize(bool on) { same_size_ = on; }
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
  bool same_size_ = true;
};

// The control ids and texts of a picking page or dialog.
struct PickingLayout {
  int available, selected, add, add_all, remove, clear;
  const char* available_label;
  const char* selected_label;
  const char* add_text;
  const char* add_all_text;
  const char* remove_text;
  const char* clear_text;
  int list_height;   // 96-DPI pixels
  int button_width;  // 96-DPI pixels
};

// The lists and buttons of the stitching and HDR selections.
inline constexpr PickingLayout kAvailableSelectedPicking = {.available = 1441,
                                                           .selected = 1440,
                                                           .add = 1437,
                                                           .add_all = 1445,
                                                           .remove = 1438,
                                                           .clear = 1439,
                                                           .available_label = "Available",
                                                           .selected_label = "Selected",
                                                           .add_text = "Add>>",
                                                           .add_all_text = "Add all>>",
                                                           .remove_text = "Remove",
                                                           .clear_text = "Clear",
                                                           .list_height = 190,
                                                           .button_width = 72};

// Lays the two lists out side by side with their labels above and the four buttons
// between them, and answers the picker over them.
ImagePicker* AddPickingControls(QWidget* owner, const PickingLayout& layout);

}  // namespace kestrix
