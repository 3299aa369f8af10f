// The report command: a copy of the chosen template, made in a fresh folder of this
// instance, filled with the pictures, the sheets, the units and the moment's stamps,
// then handed to the desktop's application for its kind. Shows its own messages.
// User-interface thread only.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "app_paths.h"
#include "report/report_data.h"

class ProfileStore;
class QWidget;

namespace kestrix {

// The HRESULT of a template that is not a readable package (ERROR_INVALID_DATA).
inline constexpr uint32_t kInvalidTemplateCode = 0x8007000Du;

struct ReportServices {
  UserFilePlace place;        // the template folder's place
  QString shipped;            // the shipped templates' folder
  ProfileStore* profile = nullptr;  // "Settings" "Report"
  // A fresh folder of its own below this instance's temporary folder; none: no copy.
  std::function<std::optional<QString>()> makeTempFolder;
  const UnitSettings* units = nullptr;         // null: the built-in table, pixels
  const MeasureListLayout* layout = nullptr;   // null: the factory layout
  std::function<QDateTime()> clock;            // empty: the local time
  QLocale locale;
  QWidget* owner = nullptr;
  // Fills the copy at `path`; false when it is not a readable package (the copy stays
  // as it was). Empty: FillReportPackage, the program's.
  std::function<bool(const QString& path, const office::ReportValues& values, bool workbook)> fill;
};

// The template a report takes: `templateName` (a name of the folder's list), else the
// setting; only a file-name part is ever taken.
QString ReportTemplatePath(const ReportServices& services, const QString& templateName);

// Runs the report. Answers the filled copy's path (empty when nothing was opened).
QString GenerateReport(const ReportServices& services, const std::vector<Dib>& pictures,
                       const std::vector<ReportSheet>& sheets, const QString& templateName);

// The desktop's application for the file; false, with "ids_noexcel" or "ids_noword"
// shown, when none takes it. Also the page's Edit, on the template itself.
bool OpenReportFile(QWidget* owner, const QString& path);
inline bool OpenTemplateInWordProcessor(QWidget* owner, const QString& path) { return OpenReportFile(owner, path); }
inline bool OpenTemplateInSpreadsheet(QWidget* owner, const QString& path) { return OpenReportFile(owner, path); }

}  // namespace kestrix
