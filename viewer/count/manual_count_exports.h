#pragma once
// Manual counting's exports of the dialog's class list: the count table as a new
// spreadsheet workbook opened on the desktop, the same table as tab-separated text on
// the clipboard, and the view's picture with the marks burnt in, opened in a new image
// window. Each is one call the dialog's Export menu makes; none does anything without
// classes.

#include <QString>
#include <QStringList>

#include <vector>

#include "manual_count.h"

class QMenu;
class QWidget;

namespace office {
class XlsxWorkbook;
}

namespace kestrix {

class CScopeView;

// The Export button's commands.
inline constexpr int kCmdManualExportSpreadsheet = 31562;
inline constexpr int kCmdManualExportClipboard = 31563;
inline constexpr int kCmdManualExportImage = 31589;

// The Export button's menu, translated; each action's data is its command.
void FillManualExportMenu(QMenu& menu);
// Runs the export `command` on `classes`, the list of `view`'s dialog `owner`; false
// for any other command, without classes, or when the export made nothing.
bool RunManualExportCommand(int command, CScopeView& view, const ManualCountList& classes, QWidget* owner);

// The table as texts: the header ("ids_type", "ids_count", "ids_perct"), one row per
// class (its name or "ids_noname", its count, its share as "%.2f%%" or an empty text
// while there is no mark at all), and the total row ("ids_total", the total, "100%")
// when there are marks and two or more classes.
std::vector<QStringList> ManualCountTableRows(const ManualCountList& classes);

// The table's rows, TAB between cells, CR LF after every row but the total row.
QString ManualCountClipboardText(const ManualCountList& classes);
// Puts that text on the clipboard as plain text; nothing without classes.
void CopyManualCountToClipboard(const ManualCountList& classes, QWidget* owner);

// The table from cell A1 on: headings and names as texts, the counts and their shares
// (in percent, to two decimals) as numbers a spreadsheet can add up; empty shares get
// no cell.
void FillManualCountWorkbook(office::XlsxWorkbook& book, const ManualCountList& classes);
// Writes the workbook into a fresh folder below the instance's temporary folder and
// hands it to the desktop's launcher; says "ids_noexcel" when no application takes
// it. A folder or file that cannot be made ends the export silently. False when no
// workbook was opened.
bool ExportManualCountToSpreadsheet(CScopeView& view, const ManualCountList& classes, QWidget* parent);

// "Export to Image": the view's updates flag cleared meanwhile, the mark export
// options asked, the picture rendered at 1:1 with the marks and opened in a new image
// window with the view's capture record. False when cancelled or nothing opened.
bool ExportManualCountToImage(CScopeView& view, const ManualCountList& classes);

}  // namespace kestrix
