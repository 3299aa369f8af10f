// The report template folder: the per-user folder where the shell keeps its files
// (<data home>/<company>/<product>), its templates (the "*.docx" then the "*.xlsx"
// files, listed afresh every time) and the installation of the shipped defaults from
// the program's "mso" folder. User-interface thread only.
#pragma once

#include <QString>
#include <QStringList>

#include "app_paths.h"

namespace kestrix {

// The folder, made when missing; empty when it cannot be determined or made.
QString ReportFolder(const UserFilePlace& place);

// The full paths of the plain files (not hidden, not folders or links) of the folder
// that match `pattern`, in the folder's own order.
QStringList ListTemplatePaths(const UserFilePlace& place, const QString& pattern);
// Every template: the documents, then the workbooks.
QStringList ListAllTemplatePaths(const UserFilePlace& place);

// Where the shipped templates are (the shell's shipped-file rule).
QString ShippedTemplateFolder(const QString& program_dir);

// Copies the shipped files of `source` matching `pattern` into the report folder,
// overwriting, each under its installed name (an "@" name decoded; one that does not
// decode is skipped). Answers how many were copied.
int InstallDefaultTemplates(const QString& source, const UserFilePlace& place, const QString& pattern);
// Both kinds, documents first; the start-up's, the page's and the report's seeding.
int InstallAllDefaultTemplates(const QString& source, const UserFilePlace& place);

// Start-up: a folder holding no template of either kind receives the shipped ones.
void SeedReportTemplates(const QString& program_dir, const UserFilePlace& place);

// Copies a file's bytes over `target` (replaced whole, or left as it was); false with
// errno telling why.
bool CopyTemplateFile(const QString& source, const QString& target);

}  // namespace kestrix
