// The export of an object's segment lengths or vertex angles, chosen in the property
// pane's list rows: to the clipboard as text (destination 0) or to a CSV file
// (destination 1), the values joined by "," without spaces, header or line end.
// The file is written through a temporary file renamed over the target, so a failed
// write keeps the old file; the error is shown with the path.
#pragma once

#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace kestrix {

class Mobj;

// What the export asks of the program: the clipboard, the save dialog and the error
// box. Tests record the calls.
class SegmentExportHost {
 public:
  virtual ~SegmentExportHost() = default;
  virtual void SetClipboardText(QWidget* view, const QString& text) = 0;
  // The chosen file, or nothing when the user cancels.
  virtual std::optional<QString> AskCsvPath(QWidget* view) = 0;
  virtual void ShowError(QWidget* view, const QString& text) = 0;
};

// The program's forms: the application clipboard, a save dialog filtered for CSV
// files with an overwrite prompt, the message-box sink.
class QtSegmentExportHost final : public SegmentExportHost {
 public:
  void SetClipboardText(QWidget* view, const QString& text) override;
  std::optional<QString> AskCsvPath(QWidget* view) override;
  void ShowError(QWidget* view, const QString& text) override;
};

// Entry i of the list: a segment length in the calibrated unit, or a vertex angle in
// the angle unit, with the decimals setting; nothing when the value does not exist.
std::vector<std::optional<QString>> SegmentValueTexts(const Mobj& object, bool lengths);
// The texts that exist, joined by ",".
QString JoinSegmentValues(const std::vector<std::optional<QString>>& texts);

// Destination 0 clipboard, 1 CSV file; an empty list does nothing. False when a file
// could not be written (the error was shown).
bool ExportObjectValues(const Mobj& object, bool lengths, int destination, SegmentExportHost& host);

}  // namespace kestrix
