// The options dialog of the image database: the text search mode, the decimals of
// floating-point cells and the date format. OK writes the "Db" profile values and says
// what changed, so the caller can update the settings and the browser. Controls are
// named by their ids. User-interface thread only.
#pragma once

#include <QDialog>

class ProfileStore;
class QComboBox;
class QRadioButton;

// What OK wrote, and which of it differs from before.
struct DbOptionResult {
  int search = 0;  // 0: "*" is the wildcard; 1: the SQL LIKE syntax
  int decimals = 2;
  int date_format = 0;
  bool search_changed = false, decimals_changed = false, date_format_changed = false;
};

// The number format of floating-point cells for the decimals ("%.3f" for three).
QString DbDecimalFormat(int decimals);

class CDbOptionDlg : public QDialog {
  Q_OBJECT
 public:
  // `date_format`: the current date-format index (the browser's, not re-read).
  CDbOptionDlg(ProfileStore& profile, int date_format, QWidget* parent = nullptr);
  // OK: writes "DateFormat", "Decimal" and "Search" of "Db", then closes.
  void accept() override;
  const DbOptionResult& Result() const { return result_; }

 private:
  ProfileStore& profile_;
  int date_format_;
  DbOptionResult result_;
  QRadioButton* normal_;
  QRadioButton* sql_like_;
  QComboBox* decimals_;
  QComboBox* dates_;
};
