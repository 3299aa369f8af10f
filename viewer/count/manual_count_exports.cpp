/*
 * Turns the classes of a manual count into a workbook, clipboard text or a picture.
 * ManualCountTableRows builds one table of texts that both the clipboard and the workbook use, so
 * the two agree on names, shares and the total row; the workbook then writes the figures again as
 * numbers. The picture does not use the table: the view renders it with its marks. The menu stores
 * a command number in each action, and RunManualExportCommand leads from that number to the
 * export.
 */
#include "manual_count_exports.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QSaveFile>
#include <QUrl>

#include <cmath>

#include "clipboard_text.h"
#include "count_auto_dialog.h"
#include "message_box_sink.h"
#include "office/xlsx_workbook.h"
#include "view/hand_on.h"
#include "view/scope_view.h"
#include "view_update_guard.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
// provides it on every return path, and copying is deleted because a copy would restore twice.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

struct ExportItem {
  int command;
  const char* text;
};
constexpr ExportItem kExportItems[] = {{kCmdManualExportSpreadsheet, "Export to &Spreadsheet"},
                                       {kCmdManualExportClipboard, "Export to &Clipboard"},
                                       {kCmdManualExportImage, "Export to &Image"}};

}  // namespace

void FillManualExportMenu(QMenu& menu) {
  // Clearing first lets the same menu be filled again without doubling its entries.
  menu.clear();
  for (const ExportItem& item : kExportItems) {
    QAction* a = menu.addAction(QString::fromLatin1(item.text));
    a->setData(item.command);
    a->setObjectName(QString::number(item.command));
  }
  // Runs after the actions exist, as it works on the filled menu. The command sits in the action's
  // data, so a translated text does not affect it.
  xlate_menu(&menu);
}

bool RunManualExportCommand(int command, CScopeView& view, const ManualCountList& classes, QWidget* owner) {
  if (classes.empty()) return false;
  switch (command) {
    case kCmdManualExportSpreadsheet: return ExportManualCountToSpreadsheet(view, classes, owner);
    case kCmdManualExportClipboard: CopyManualCountToClipboard(classes, owner); return true;
    case kCmdManualExportImage: return ExportManualCountToImage(view, classes);
    default: return false;
  }
}

std::vector<QStringList> ManualCountTableRows(const ManualCountList& classes) {
  std::vector<QStringList> rows;
  rows.push_back({xlate_qstring("ids_type"), xlate_qstring("ids_count"), xlate_qstring("ids_perct")});
  const size_t total = ManualMarkTotal(classes);
  for (const ManualCountClass& c : classes) {
    const size_t count = c.marks.size();
    // With 1 and 2 marks the shares are 33.33% and 66.67%. With no marks the division would be 0 /
    // 0, so the share stays empty.
    rows.push_back({c.name.isEmpty() ? xlate_qstring("ids_noname") : c.name, QString::asprintf("%zu", count),
                    total > 0 ? QString::asprintf("%.2f%%", double(count) * 100.0 / double(total)) : QString()});
  }
  // Stricter than the dialog's list, which shows its total row for two classes even when there are
  // no marks.
  if (total > 0 && classes.size() >= 2)
    rows.push_back({xlate_qstring("ids_total"), QString::asprintf("%zu", total), QStringLiteral("100%")});
  return rows;
}

QString ManualCountClipboardText(const ManualCountList& classes) {
  const std::vector<QStringList> rows = ManualCountTableRows(classes);
  // A header and one row per class are always there, so anything beyond that is the total row: two
  // classes with marks give 4 rows, more than 3.
  const bool totalRow = rows.size() > classes.size() + 1;
  QString text;
  for (size_t i = 0; i < rows.size(); ++i) {
    text += rows[i].join(QLatin1Char('\t'));
    if (!(totalRow && i + 1 == rows.size())) text += QStringLiteral("\r\n");
  }
  return text;
}

void CopyManualCountToClipboard(const ManualCountList& classes, QWidget* owner) {
  if (classes.empty()) return;
  CopyTextToClipboard(ManualCountClipboardText(classes), owner);
}

void FillManualCountWorkbook(office::XlsxWorkbook& book, const ManualCountList& classes) {
  // The texts of the clipboard's table; its numbers again as numbers.
  const std::vector<QStringList> rows = ManualCountTableRows(classes);
  for (size_t r = 0; r < rows.size(); ++r)
    for (qsizetype c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].isEmpty()) book.SetText(int(r), int(c), rows[r][c]);
  const size_t total = ManualMarkTotal(classes);
  // Rows and columns count from 0 and the header takes row 0. After the loop, row stands on the
  // total row, if there is one.
  int row = 1;
  for (const ManualCountClass& c : classes) {
    const size_t count = c.marks.size();
    book.SetNumber(row, 1, double(count));
    // Rounds to the two decimals the text shows: 1 of 3 gives 3333.33, rounded to 3333, then
    // 33.33.
    if (total > 0) book.SetNumber(row, 2, std::round(double(count) * 10000.0 / double(total)) / 100.0);
    ++row;
  }
  if (rows.size() > classes.size() + 1) {
    book.SetNumber(row, 1, double(total));
    book.SetNumber(row, 2, 100);
  }
}

bool ExportManualCountToSpreadsheet(CScopeView& view, const ManualCountList& classes, QWidget* parent) {
  if (classes.empty()) return false;
  const WaitCursor wait;
  office::XlsxWorkbook book;
  FillManualCountWorkbook(book, classes);
  const std::optional<QString> folder = MakeTempFolderPath(view.Services());
  if (!folder) return false;
  const QString path = QDir(*folder).filePath(QStringLiteral("ManualCount.xlsx"));
  // QSaveFile puts the file under its final name only on commit, so a failed write leaves no
  // partial workbook, and the launcher below is given a complete one.
  QSaveFile file(path);
  const QByteArray bytes = book.Package();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) return false;
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return true;
  ShowMessageBox(parent, xlate_qstring("ids_noexcel"), MessageIcon::Warning);
  return false;
}

bool ExportManualCountToImage(CScopeView& view, const ManualCountList& classes) {
  if (classes.empty()) return false;
  ViewUpdatesFlag flag(&view);
  PopupCleanupView* updates = &flag;
  updates->SetPopupCleanup(false);
  // Destroyed before the flag it refers to, since locals go in reverse order, and it also covers
  // the early return when no picture was made.
  const ReenableViewUpdatesGuard again(&updates);
  bool captured = false;
  CaptureInfo info;
  Dib picture = view.RenderManualCountExport(&captured, &info);
  if (!picture) return false;
  const auto& open = view.Services().layerMenu.openPicture;
  // The hook may be unset, so it is tested before the call; the picture is moved into it.
  return open && open(std::move(picture), info, captured, 0);
}

}  // namespace kestrix
