/*
 * Shows the user's templates in a sorted combo box and edits, clones, deletes or resets them. The
 * box's entries are the paths themselves, so the page keeps no second list that could drift from
 * it. The list is read from the folder at construction and after a reset, while a clone or delete
 * touches only its own entry. The stored setting picks the first selection, and only OnApply
 * writes it back. Operations that change the list end in UpdateButtons, which follows the new
 * count and selection.
 */
#include "report/report_page.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>

#include "error_boxes.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "report/generate_report.h"
#include "report/report_folder.h"
#include "report/report_names.h"
#include "report/wait_cursor.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The page's buttons in their row, named by their control ids.
constexpr std::pair<int, const char*> kButtons[] = {
    {kEditButtonId, "Edit"}, {kCloneButtonId, "Clone..."}, {kDeleteButtonId, "Delete"}, {kResetButtonId, "Reset"}};

// Stands in when `askName` is empty. Closing the dialog other than with OK gives no name, and
// OnClone then makes nothing.
std::optional<QString> ProgramNameDialog(QWidget* parent, bool workbook, const QString& folder) {
  CReportNameDlg dialog(workbook, folder, parent);
  if (dialog.DoModal() != IDOK) return std::nullopt;
  return dialog.name;
}

bool RemoveFile(const QString& path) {
  // Cleared first, so that an old error is not taken for this one's reason. If the failed removal
  // leaves no code, EACCES is set to give the error box something to tell.
  errno = 0;
  if (QFile::remove(path)) return true;
  if (errno == 0) errno = EACCES;
  return false;
}

}  // namespace

CReportNameDlg::CReportNameDlg(bool workbook_, QString folder, QWidget* parent)
    : CNameDlg(QString(), kTemplateNameMax, 1, parent), workbook(workbook_), folder_(std::move(folder)) {}

// `name` stays as typed: the completed form only serves the test for an existing file, and OnClone
// completes the name again. "Counts." for a workbook is looked up as "Counts.xlsx".
void CReportNameDlg::OnOK() {
  ReadTrimmedName();
  if (!IsValidFileName(name)) {
    Edit()->setFocus();
    ShowMessageBox(this, xlate_qstring("ids_filenr"), MessageIcon::Information);
    return;
  }
  const QString completed = CompleteTemplateName(name, workbook);
  // With no folder the test is skipped; the path would otherwise point to the root directory.
  if (!folder_.isEmpty() && QFileInfo::exists(folder_ + QLatin1Char('/') + completed)) {
    ShowMessageBox(this, xlate_qstring("ids_errsamename"), MessageIcon::Information);
    return;
  }
  CloseWithOk();
}

CReportPage::CReportPage(ReportPageServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("IDD_REPORT"));
  setWindowTitle(xlate_qstring("ids_report"));
  auto* group = new QGroupBox(QStringLiteral("Template"), this);
  group->setObjectName(QStringLiteral("group_template"));
  list_ = new QComboBox(group);
  list_->setObjectName(QString::number(kTemplateListId));
  list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  auto* grid = new QGridLayout(group);
  grid->addWidget(list_, 0, 0, 1, int(std::size(kButtons)));
  QPushButton* buttons[std::size(kButtons)];
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    buttons[i] = new QPushButton(QString::fromLatin1(kButtons[i].second), group);
    buttons[i]->setObjectName(QString::number(kButtons[i].first));
    grid->addWidget(buttons[i], 1, int(i));
  }
  // The indexes follow the order of kButtons; reordering that table alone would connect the
  // buttons to the wrong actions.
  edit_ = buttons[0];
  clone_ = buttons[1];
  delete_ = buttons[2];
  reset_ = buttons[3];
  auto* tips = new QGroupBox(QStringLiteral("Tips"), this);
  tips->setObjectName(QStringLiteral("group_tips"));
  tip_ = new QPlainTextEdit(tips);
  tip_->setObjectName(QString::number(kTipTextId));
  tip_->setReadOnly(true);
  (new QVBoxLayout(tips))->addWidget(tip_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(tips, 1);
  xlate_dialog(this, "IDD_REPORT");
  tip_->setPlainText(xlate_qstring("ids_reporttip"));
  connect(edit_, &QPushButton::clicked, this, &CReportPage::OnEdit);
  connect(clone_, &QPushButton::clicked, this, &CReportPage::OnClone);
  connect(delete_, &QPushButton::clicked, this, &CReportPage::OnDelete);
  connect(reset_, &QPushButton::clicked, this, &CReportPage::OnReset);
  // `activated` comes from a user's choice only, not from setCurrentIndex, so filling the list or
  // restoring a selection does not mark the page as modified.
  connect(list_, &QComboBox::activated, this, [this] {
    emit Modified();
    UpdateButtons();
  });
  // Seeding happens only when no template is left at all, so shipped templates the user deleted
  // singly do not come back. It must precede FillTemplateList, or the new files would not be
  // listed.
  if (ListAllTemplatePaths(services_.place).isEmpty()) {
    WaitCursor wait;
    InstallAllDefaultTemplates(services_.shipped, services_.place);
  }
  FillTemplateList();
  UpdateButtons();
}

QPushButton* CReportPage::Button(int id) const {
  for (QPushButton* b : {edit_, clone_, delete_, reset_})
    if (b->objectName() == QString::number(id)) return b;
  return nullptr;
}

QStringList CReportPage::Paths() const {
  QStringList paths;
  for (int i = 0; i < list_->count(); ++i) paths << list_->itemText(i);
  return paths;
}

// Empty when nothing is selected, which the callers take as nothing to do.
QString CReportPage::SelectedPath() const { return list_->currentIndex() >= 0 ? list_->currentText() : QString(); }

// The list keeps itself sorted, as a sorted drop-down list does.
void CReportPage::AddPath(const QString& path) {
  // Entries equal but for case are passed, so the new path lands behind them. With a.xlsx and
  // b.docx of the same folder listed, Kestrix.docx goes to index 2.
  int at = 0;
  while (at < list_->count() && QString::compare(list_->itemText(at), path, Qt::CaseInsensitive) <= 0) ++at;
  list_->insertItem(at, path);
}

void CReportPage::FillTemplateList() {
  list_->clear();
  for (const QString& path : ListAllTemplatePaths(services_.place)) AddPath(path);
  const std::string product = services_.place.product.toStdString();
  // The template the report command takes for the setting (completed as it completes it).
  const QString current = TemplateSettingFileName(
      services_.profile ? QString::fromStdString(services_.profile->GetProfileString("Settings", "Report", product))
                        : QString(),
      services_.place.product);
  // The first entry is the fallback when the setting names no listed file; an empty list gives -1,
  // no selection.
  int selected = list_->count() > 0 ? 0 : -1;
  for (int i = 0; i < list_->count(); ++i) {
    if (QFileInfo(list_->itemText(i)).fileName().compare(current, Qt::CaseInsensitive) == 0) {
      selected = i;
      break;
    }
  }
  list_->setCurrentIndex(selected);
}

void CReportPage::UpdateButtons() {
  const bool selected = list_->currentIndex() >= 0;
  delete_->setEnabled(list_->count() > 1);
  edit_->setEnabled(selected);
  clone_->setEnabled(selected);
}

void CReportPage::OnEdit() {
  const QString path = SelectedPath();
  if (path.isEmpty()) return;
  // The template itself is edited, not a copy.
  if (IsWorkbookTemplate(path))
    OpenTemplateInSpreadsheet(this, path);
  else
    OpenTemplateInWordProcessor(this, path);
}

void CReportPage::OnClone() {
  const QString source = SelectedPath();
  if (source.isEmpty()) return;
  const bool workbook = IsWorkbookTemplate(source);
  const QString folder = ReportFolder(services_.place);
  const std::optional<QString> name =
      services_.askName ? services_.askName(this, workbook, folder) : ProgramNameDialog(this, workbook, folder);
  if (name) {
    // Held off while the file is copied and opened; UpdateButtons at the end sets them again,
    // whether the copy worked or not.
    for (QPushButton* b : {delete_, edit_, clone_}) b->setEnabled(false);
    const QString target = folder + QLatin1Char('/') + CompleteTemplateName(*name, workbook);
    errno = 0;
    if (!folder.isEmpty() && CopyTemplateFile(source, target)) {
      // A copy made over a listed path gets no second entry.
      if (!Paths().contains(target)) {
        // Kept as text, since an insertion above the selection shifts its index: cloning b.docx as
        // a.docx moves b.docx from 0 to 1.
        const QString keep = SelectedPath();
        AddPath(target);
        list_->setCurrentIndex(list_->findText(keep));
      }
      OpenReportFile(this, target);
    } else {
      ShowLastErrorBox();
    }
  }
  UpdateButtons();
}

void CReportPage::OnDelete() {
  // Repeats the rule of the disabled button, as this method can also be called directly.
  if (list_->count() <= 1) return;
  if (AskYesNoBox(this, xlate_qstring("ids_deleteitem"), MessageIcon::Information)) {
    const QString path = SelectedPath();
    const bool removed = services_.removeFile ? services_.removeFile(path) : RemoveFile(path);
    if (removed) {
      list_->removeItem(list_->currentIndex());
      // At least one entry is left here, because the count was above 1. The file is already gone,
      // but the setting changes only in OnApply.
      list_->setCurrentIndex(0);
      emit Modified();
    } else {
      // The file is still there: its entry stays, and the user is told why.
      ShowLastErrorBox();
    }
  }
  UpdateButtons();
}

void CReportPage::OnReset() {
  if (!AskYesNoBox(this, xlate_qstring("ids_reportresall"), MessageIcon::Information)) return;
  {
    WaitCursor wait;
    for (const QString& path : ListAllTemplatePaths(services_.place)) RemoveFile(path);
    InstallAllDefaultTemplates(services_.shipped, services_.place);
  }
  // The selection is taken from the stored setting again, so a choice not yet applied is dropped.
  FillTemplateList();
  UpdateButtons();
}

// Only the file name is stored, as the folder is known from `place`. Without a selection or a
// profile the setting stays as it was.
bool CReportPage::OnApply() {
  const QString path = SelectedPath();
  if (!path.isEmpty() && services_.profile)
    services_.profile->WriteProfileString("Settings", "Report", QFileInfo(path).fileName().toStdString());
  return true;
}

// The factory keeps `services` and gives each page it creates its own copy, so it can be called
// more than once. The sheet's apply reaches the page through the callback given to HostedPage.
void AddReportPage(PageRegistry& registry, ReportPageServices services) {
  registry[PrefsPage::Report] = [services = std::move(services)](QWidget* parent) {
    auto* page = new CReportPage(services, parent);
    return HostedPage(page, [page] { return page->OnApply(); });
  };
}

}  // namespace kestrix
