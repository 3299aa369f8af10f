#pragma once
// The "Metadata" page of the preferences sheet: one owner-drawn row per metadata
// field of the edition, then (astronomy edition) one per user FITS keyword and a
// last row for adding one. A click on the "en" box switches a row on or off; a
// double click edits a value or adds a keyword; Delete removes a keyword. Changes
// go into the store at once and into the profile when the sheet applies the page.
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class ProfileStore;
class QLabel;
class QPainter;
class QStyleOptionViewItem;
class QTreeWidget;

namespace kestrix {
class MetadataStore;
}

class CMetadataPage : public QWidget {
  Q_OBJECT
 public:
  enum class Column { Fits, Exif, En, Value, Description };

  CMetadataPage(kestrix::MetadataStore& store, ProfileStore& profile, QWidget* parent = nullptr);

  void OnInitDialog();
  void FillList();
  // Row actions by row and column index; a row of -1 is below the last row.
  void OnClick(int row, int column);
  void OnDoubleClick(int row, int column);
  void OnDeleteKey();
  // Stores the fields and keywords in the profile.
  void OnApply();

  // Paints one cell as the list shows it; any QPainter will do.
  void DrawCell(QPainter& painter, const QStyleOptionViewItem& option, int row, int column) const;

  // Row identities: fields above 254 (255 + table position), keywords 1..254, the
  // adding row 0.
  static constexpr int kFieldBase = 255;
  int RowValue(int row) const;
  const std::vector<Column>& Columns() const;
  QTreeWidget* List() const { return list_; }
  QLabel* Description() const { return description_; }
  bool IsModified() const { return modified_; }

  // Asks a yes/no question; the message box unless a test replaces it.
  std::function<bool(QWidget*, const QString&)> askYesNo;

 signals:
  void Modified();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetModified();
  void SetColumnWidths();
  void ScrollToRow(int row);
  void EditField(int row);
  void EditKeyword(int index, int row);
  void AddKeyword();

  kestrix::MetadataStore& store_;
  ProfileStore& profile_;
  QTreeWidget* list_;
  QLabel* description_;
  std::vector<int> rows_;  // identity of each row, in row order
  QSize checkBoxSize_;     // measured once per page
  bool modified_ = false;
};
