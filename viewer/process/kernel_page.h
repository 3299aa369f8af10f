#pragma once
// The kernel page of the filter sheet: a kernel picked by name from one of the user's
// two lists, a convolution kernel applied with passes and strength or a structuring
// element applied as erosion, dilation, opening or closing. The page creates, edits
// (the kernel editor) and deletes entries; every change of a list is written to the
// kernel files at once. The lists are read when the page is first shown.
#include "filter_sheet.h"
#include "kernel_files.h"

class QButtonGroup;
class QListWidget;
class QPushButton;

class CKerPage : public CFilterPage {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 514;
  static constexpr int kListId = 1136;
  static constexpr int kEditId = 1412;
  static constexpr int kNewId = 1413;
  static constexpr int kDeleteId = 1148;
  enum Kind { kConvolution = 0, kMorphological = 1 };
  enum Operation { kErode = 0, kDilate = 1, kOpen = 2, kClose = 3 };

  CKerPage(CFilterSheet& sheet, const Identity& identity);

  // A stored kind or operation that names none reads as the first.
  void LoadSettings() override;
  void UpdateControls() override;
  bool TakeControls() override;
  void ShowFields() override;
  // The selected entry of the shown kind on the picture, with the page's fields.
  int RunFilter(kestrix::Dib& picture) override;
  // The first showing reads the lists (and writes them at the first opening).
  void OnSetActive() override;

  struct Fields {
    int kind = kConvolution;
    int operation = kErode;
    int convolution = 0;  // the remembered entries, -1: none
    int element = 0;
    int passes = 1;
    int strength = 1;
  };
  const Fields& Values() const { return f_; }
  const KernelLists& Lists() const { return lists_; }
  QListWidget* List() const { return list_; }
  QButtonGroup* Kinds() const { return kinds_; }
  QButtonGroup* Operations() const { return operations_; }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* NewButton() const { return new_; }
  QPushButton* DeleteButton() const { return delete_; }
  const EditControls& Passes() const { return passes_; }
  const EditControls& Strength() const { return strength_; }

  // ---- What the kernel editor changes ----
  int Kind() const { return f_.kind; }
  // The list the page shows, in the list box's order.
  const KernelList& ShownList() const;
  // The entry named `name` as a whole, ignoring case; -1 when there is none.
  int FindShown(const QString& name) const;
  void RemoveShown(int index);
  // Puts the kernel at its sorted place in the shown list and the list box and selects
  // it; that place.
  int InsertShown(KernelRecord kernel);
  // Both lists into their files; a failure has been reported.
  bool SaveKernelFiles();

  // The page's commands.
  void OnEdit();
  void OnNew();
  void OnDelete();

 private:
  KernelList& Shown();
  int& Remembered();
  // The names of the shown list into the list box, the remembered entry selected (-1
  // becomes 0).
  void FillList();
  void SelectRemembered();
  void KindClicked();
  // Opens the editor on `edited` (null: a new kernel).
  void RunEditor(const KernelRecord* edited);

  Fields f_;
  KernelLists lists_;
  bool listsRead_ = false;
  QListWidget* list_;
  QButtonGroup* kinds_;
  QButtonGroup* operations_;
  QPushButton* edit_;
  QPushButton* new_;
  QPushButton* delete_;
  EditControls passes_, strength_;
};
