// Where the program finds its shipped files: the data folder ($KESTRIX_DATA_DIR when
// set, else <program dir>/../share/kestrix), then the program's own folder.
#pragma once

#include <QString>
#include <QStringList>

namespace kestrix {

// Where the per-user files are: the data home and the branding's names.
struct UserFilePlace {
  QString data_home;
  QString company;
  QString product;
};

// The user's data home (the desktop's generic data location).
QString UserDataHome();
// A per-user file: <data home>/<company>/<product>/kestrix.<extension>; the folder is
// made on first use. Empty when there is no data home or the folder cannot be made.
QString GetAppDataFilePath(const QString& data_home, const QString& company, const QString& product,
                           const QString& extension);

// The plain files of the per-user folder that match `pattern` ("*.docx"), as names,
// in the folder's own order; none when the folder is missing.
QStringList FindAppDataFiles(const QString& data_home, const QString& company, const QString& product,
                             const QString& pattern);

// The program data folder for a program in `program_dir`.
QString ProgramDataFolder(const QString& program_dir);

// The path of a shipped file: the first of the data folder and the program folder
// that holds it; the data-folder path when neither does.
QString GetModuleDataFilePath(const QString& program_dir, const QString& name);

}  // namespace kestrix

namespace kestrix {

// The help document for the interface language: help/<code>.pdf, else help/en.pdf,
// in the places GetModuleDataFilePath looks; empty when there is none.
QString FindHelpDocument(const QString& program_dir, const QString& language);

}  // namespace kestrix
