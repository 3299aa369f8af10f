#pragma once
// Raw save options: byte order, zero padding and the file header layout (the order
// of six fields and the byte count of each). Works on a copy of the program's
// current options; OK hands the copy back and, when kept as defaults, stores it and
// makes it the current options.
#include "imaging/raw_save_options.h"
#include "imaging/save_option_dlg.h"

class QMenu;
class QTreeWidget;

class CRawDlg : public CSaveOptionDlg {
  Q_OBJECT
 public:
  CRawDlg(bool forceDefaults, int bitDepth, kestrix::RawSaveOptions& current, ProfileStore& profile,
          QWidget* parent = nullptr);

  void OnInitDialog() override;
  void OnDefaults() override;
  void OnOK() override;

  // Rewrites the six field rows and the total row.
  void FillList();
  void OnSelectionChanged();
  void OnUp();
  void OnDown();
  void OnReset();
  // The byte-count menu of a field row (0-based), counts the kind cannot take disabled;
  // null for the total row. The caller owns it.
  QMenu* CreateByteCountMenu(int row);
  // Stores a count chosen from the menu when the row's kind allows it.
  void SetByteCount(int row, int bytes);

  QTreeWidget* HeaderList() const { return list_; }
  QPushButton* UpButton() const { return up_; }
  QPushButton* DownButton() const { return down_; }

  kestrix::RawSaveOptions options;  // the dialog's copy; the caller reads it after OK

 private:
  void SetColumnWidths();
  void Move(int from, int to);
  void WriteRow(int row);
  void WriteTotal();
  bool eventFilter(QObject* watched, QEvent* event) override;

  bool forceDefaults_;
  int bitDepth_;
  kestrix::RawSaveOptions& current_;
  QTreeWidget* list_;
  QPushButton* up_;
  QPushButton* down_;
  QPushButton* reset_;
};
