// The export of an object's segment lengths or vertex angles, chosen in the property
// pane's list rows: to the clipboard as text (destination 0) or to a CSV file
// (destination 1), the values joined by "," without spaces, header or line end; or to
// a new .xlsx workbook (destination 2), value i in cell A(i + 1) as a number, a value
// that does not exist leaving its cell empty, opened with the desktop's application.
// Files are written through a temporary file renamed over the target, so a failed
// write keeps the old file; the error is shown with the path.
#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace kestrix {

class Mobj;

// What the export asks of the program: the clipboard, the save dialog, the error box,
// the workbooks' folder and their opening. Tests record the calls.
class SegmentExportHost {
 public:
  virtual ~SegmentExportHost() = default;
  virtual void SetClipboardText(QWidget* view, const QString& text) = 0;
  // The chosen file, or nothing when the user cancels.
  virtual std::optional<QString> AskCsvPath(QWidget* view) = 0;
  virtual void ShowError(QWidget* view, const QString& text) = 0;
  // Where new workbooks are written.
  virtual QString WorkbookFolder() = 0;
  // Opens a written workbook; false when nothing can open it.
  virtual bool OpenWorkbook(const QString& path) = 0;
};

// The program's forms: the application clipboard, a save dialog filtered for CSV
// files with an overwrite prompt, the message-box sink, workbooks in the instance's
// temporary folder (the system's when none is given) opened by QDesktopServices.
class QtSegmentExportHost final : public SegmentExportHost {
 public:
  explicit QtSegmentExportHost(QString workbookFolder = {}) : workbook_folder_(std::move(workbookFolder)) {}
  void SetClipboardText(QWidget* view, const QString& text) override;
  std::optional<QString> AskCsvPath(QWidget* view) override;
  void ShowError(QWidget* view, const QString& text) override;
  QString WorkbookFolder() override;
  bool OpenWorkbook(const QString& path) override;

 private:
  QString workbook_folder_;
};

// Entry i of the list: a segment length in the calibrated unit, or a vertex angle in
// the angle unit, with the decimals setting; nothing when the value does not exist.
std::vector<std::optional<QString>> SegmentValueTexts(const Mobj& object, bool lengths);
// The texts that exist, joined by ",".
QString JoinSegmentValues(const std::vector<std::optional<QString>>& texts);

// Destination 0 clipboard, 1 CSV file, 2 workbook. An empty list does nothing for 0
// and 1 and gives an empty workbook for 2. False when a file could not be written (the
// error was shown); a workbook that nothing opens is not reported.
bool ExportObjectValues(const Mobj& object, bool lengths, int destination, SegmentExportHost& host);

}  // namespace kestrix
