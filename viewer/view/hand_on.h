#pragma once
// Handing a view's picture on: report templates, the external program, a flattened
// copy on the clipboard, the image database, the rename of an unsaved picture, and
// the candidates the focus-stacking and comparison viewers collect.

#include <QString>
#include <QStringList>

#include <optional>

#include "foundation/name_dlg.h"
#include "view/view_services.h"

namespace kestrix {

class CScopeView;
class Dib;

inline constexpr int kCmdFirstReport = 30650;
inline constexpr int kCmdLastReport = 30681;
inline constexpr int kCmdCurrentReport = 31516;
inline constexpr int kCmdExternalApp = 31478;
inline constexpr int kCmdDeepCopy = 31526;
inline constexpr int kCmdDbInsert = 31648;
inline constexpr int kCmdRename = 31662;
// The rename dialog's template and its field's size in characters.
inline constexpr int kFileNameTemplate = 524;
inline constexpr int kFileNameLength = 260;

// A name a file can have: none of < > : " / \ | ? *.
bool IsValidFileName(const QString& name);

// The name dialog that refuses a name a file cannot have ("ids_filenr"; the dialog
// stays open with the focus in its edit).
class CFileNameDlg : public CNameDlg {
  Q_OBJECT
 public:
  CFileNameDlg(const QString& initialName, QWidget* parent = nullptr);

 protected:
  void OnOK() override;
};

// Starts `program` detached with `arguments`, each one argument as it is: no shell
// reads them. False when it could not be started.
bool StartProgramDetached(const QString& program, const QStringList& arguments);

// The report templates: the "*.docx" files of the per-user folder, then the "*.xlsx".
QStringList ReportTemplates(const ViewServices& services);

// A fresh folder of its own, named by a new GUID, below this instance's temporary
// folder; none without that folder or when it cannot be made.
std::optional<QString> MakeTempFolderPath(const ViewServices& services);
// The picture as a file of its form, with its measurements, for the database: true
// when the item holds the file's bytes. The file and its folder are removed again.
bool ExportForDatabase(CScopeView& view, DbInsertItem& item);
// The record the picture now is: kept only by pictures without a file, whose modified
// flags then clear.
void SetDbRecordKey(CScopeView& view, const QString& key);
// Writes the picture back under the view's database key, as Save does for a picture
// that came from the database: true when stored (its modified flags then clear).
bool SaveToDatabase(CScopeView& view);
// Whether Save writes the picture back to the database: it has no file, a database key,
// and the database is connected.
bool SavesToDatabase(const CScopeView& view);

// The entries the focus-stacking and comparison viewers offer: the view, its path
// text and its picture (a live view's comparison entry has none and the live mark).
struct StackCandidate {
  CScopeView* view = nullptr;
  QString path;
  const Dib* picture = nullptr;
  double resolution = 0;
};
struct CompareCandidate {
  CScopeView* view = nullptr;
  QString path;
  const Dib* picture = nullptr;
  bool live = false;
};
bool GetStackCandidate(CScopeView& view, StackCandidate& entry);
bool GetCompareCandidate(CScopeView& view, CompareCandidate& entry);

std::optional<bool> HandOnCommandEnabled(const CScopeView& view, int command);
// Runs one of the commands; false for another command. The rename asks through
// `RenameAsker` (tests answer it).
bool RunHandOnCommand(CScopeView& view, int command);
std::function<std::optional<QString>(CScopeView*, const QString& current)>& RenameAsker();

}  // namespace kestrix
