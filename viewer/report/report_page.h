// The preferences sheet's Report page: the current report template chosen from the
// template folder, Edit (the template itself, in the desktop's application for its
// kind), Clone under a new name, Delete (never the last one) and Reset to the shipped
// templates. File operations act at once; the setting changes only with Apply.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "app_paths.h"
#include "preferences_sheet.h"
#include "view/hand_on.h"

class ProfileStore;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace kestrix {

inline constexpr int kReportPageTemplate = 1575;
inline constexpr int kTemplateListId = 1143;
inline constexpr int kEditButtonId = 1092;
inline constexpr int kCloneButtonId = 1101;
inline constexpr int kDeleteButtonId = 1131;
inline constexpr int kResetButtonId = 1097;
inline constexpr int kTipTextId = 1141;
inline constexpr int kTemplateNameMax = 256;

// The clone's name dialog: refuses a name a file cannot have ("ids_filenr") and the
// name of a template the folder already holds ("ids_errsamename"), once completed with
// the kind's extension; the dialog stays open for another try.
class CReportNameDlg : public CNameDlg {
  Q_OBJECT
 public:
  CReportNameDlg(bool workbook, QString folder, QWidget* parent = nullptr);

  bool workbook;

 protected:
  void OnOK() override;

 private:
  QString folder_;
};

struct ReportPageServices {
  UserFilePlace place;
  QString shipped;  // the shipped templates' folder
  ProfileStore* profile = nullptr;
  // The clone's name; none when cancelled. Empty: CReportNameDlg.
  std::function<std::optional<QString>(QWidget* parent, bool workbook, const QString& folder)> askName;
  // Removes a template; false with errno telling why. Empty: the file system's.
  std::function<bool(const QString& path)> removeFile;
};

class CReportPage : public QWidget {
  Q_OBJECT
 public:
  CReportPage(ReportPageServices services, QWidget* parent = nullptr);

  QComboBox* List() const { return list_; }
  QPushButton* Button(int id) const;
  QPlainTextEdit* Tip() const { return tip_; }
  // The listed paths in list order.
  QStringList Paths() const;

  void OnEdit();
  void OnClone();
  void OnDelete();
  void OnReset();
  // Stores the selected template's file name; always succeeds.
  bool OnApply();

 signals:
  void Modified();

 private:
  void FillTemplateList();
  void AddPath(const QString& path);
  void UpdateButtons();
  QString SelectedPath() const;

  ReportPageServices services_;
  QComboBox* list_;
  QPushButton* edit_;
  QPushButton* clone_;
  QPushButton* delete_;
  QPushButton* reset_;
  QPlainTextEdit* tip_;
};

// Registers the page as the sheet's Report page.
void AddReportPage(PageRegistry& registry, ReportPageServices services);

}  // namespace kestrix
