/*
 * Hands a view's picture to the receivers that the application plugs into ViewServices as
 * callbacks, and to the clipboard. A command comes in through RunHandOnCommand, which passes it to
 * a helper, while HandOnCommandEnabled answers whether it is available. A service callback may be
 * unset, so it is tested before it is called. Both ways into the database run through
 * ExportForDatabase, which writes a temporary file and reads its bytes back, and the view's
 * modified flags clear only after the receiver reports success. The view holds the lasting state;
 * the one thing kept here is the replaceable function behind RenameAsker.
 */
#include "view/hand_on.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QUuid>

#include "foundation/message_box_sink.h"
#include "imaging/dib_mime.h"
#include "view/save_road.h"
#include "view/scope_view.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr char kForbiddenFileCharacters[] = "<>:\"/\\|?*";

// The kinds whose picture is the view's own (not a SER file's frame).
bool PictureKind(unsigned kind) { return kind == kImageKind || kind == kStitchKind || kind == kEdfKind; }

// Only the second half of the callback's pair counts here; without a callback the answer is no.
bool LiveCanCapture(const CScopeView& v) {
  const auto& capture = v.Services().saving.liveCapture;
  return capture && capture(&v).second;
}

QString ExternalProgram(const CScopeView& v) {
  const auto& external = v.Services().handOn.externalProgram;
  return external ? external() : QString();
}

void StartExternal(CScopeView& v, const QString& program, const QString& path) {
  const auto& start = v.Services().handOn.startProgram;
  // One argument, no shell: blanks and shell characters in the path stay as they are.
  if (start) start(program, {path});
}

// A picture is quick-saved first because the program receives a path, not pixels. If the view
// still has no file afterwards there is nothing to pass, and nothing starts.
void ExternalApp(CScopeView& v) {
  const QString program = ExternalProgram(v);
  if (program.isEmpty()) return;
  if (PictureKind(v.Kind())) {
    v.QuickSave();
    if (v.HasFile()) StartExternal(v, program, v.Path());
    return;
  }
  if (!IsLiveKind(v.Kind()) || !LiveCanCapture(v)) return;
  const ViewServices::HandOn& h = v.Services().handOn;
  // True means that a still has been requested and will be handed on when it arrives. Going on
  // from here would start the program a second time.
  if (h.snapStillForExternal && h.snapStillForExternal(&v)) return;
  std::string written;
  if (!v.LiveQuickSave(&written) || written.empty()) return;
  const QString path = QString::fromStdString(written);
  if (h.quickSaveNotice) h.quickSaveNotice(&v, path);
  StartExternal(v, program, path);
}

void DeepCopy(CScopeView& v) {
  const Dib flat = v.RenderWithMeasurements(nullptr, nullptr, nullptr, nullptr);
  if (flat.empty()) return;
  // The clipboard takes ownership of the mime data. An empty rendering has returned before this,
  // so it leaves the clipboard's old content in place.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setMimeData(DibToClipboardMime(flat));
}

// Clears the modified flags the way a stored picture does, telling the title.
void ClearModified(CScopeView& v) {
  // The flags are compared before and after, so the title is updated only when one of them really
  // changed.
  const uint32_t before = v.Flags();
  if (PictureKind(v.Kind())) v.SetFlag(CScopeView::kPictureModified, false);
  v.SetFlag(CScopeView::kMeasurementsModified, false);
  if (v.Flags() != before) v.UpdateTitle();
}

void InsertIntoDatabase(CScopeView& v) {
  const ViewServices::HandOn& h = v.Services().handOn;
  if (!h.insertImages) return;
  std::vector<DbInsertItem> items(1);
  if (!ExportForDatabase(v, items[0])) return;
  if (!h.insertImages(items)) return;
  // The export leaves the record key empty; the receiver fills it in through the reference, so it
  // can only be read after the call. A refused insert leaves both the view's key and its flags as
  // they were.
  v.SetDbRecordKeyValue(items[0].recordKey);
  ClearModified(v);
}

void Report(CScopeView& v, const QString& templateName) {
  const auto& generate = v.Services().handOn.generateReport;
  if (!generate) return;
  Dib rendered = v.RenderWithMeasurements(nullptr, nullptr, nullptr, nullptr);
  if (rendered.empty()) return;
  std::vector<Dib> pictures;
  pictures.push_back(std::move(rendered));
  generate(&v, pictures, templateName);
}

void Rename(CScopeView& v) {
  const std::optional<QString> name = RenameAsker()(&v, v.Path());
  // An unchanged name returns here, so confirming the dialog without an edit does not mark the
  // picture as named by the user.
  if (!name || *name == v.Path()) return;
  v.SetUserName(*name);
}

bool HasReportImage(const CScopeView& v) { return IsLiveKind(v.Kind()) ? LiveEngineCanGrab(v) : v.HasImage(); }

}  // namespace

bool IsValidFileName(const QString& name) {
  for (const char c : std::string_view(kForbiddenFileCharacters))
    if (name.contains(QLatin1Char(c))) return false;
  return true;
}

bool StartProgramDetached(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

CFileNameDlg::CFileNameDlg(const QString& initialName, QWidget* parent)
    : CNameDlg(initialName, kFileNameLength, 1, parent) {}

void CFileNameDlg::OnOK() {
  QString text = Edit()->text();
  // Leaves at most 259 characters: 300 typed ones are cut to 259. The cut comes before the check,
  // so a forbidden character beyond it does not refuse the name.
  if (text.size() >= kFileNameLength) text.truncate(kFileNameLength - 1);
  if (!IsValidFileName(text)) {
    ShowMessageBox(this, xlate_qstring("ids_filenr"), MessageIcon::Information);
    Edit()->setFocus();
    return;
  }
  name = text;
  CloseWithOk();
}

// Returns a reference to one static function, so an assignment replaces the dialog for the whole
// process and lasts until the next one.
std::function<std::optional<QString>(CScopeView*, const QString& current)>& RenameAsker() {
  static std::function<std::optional<QString>(CScopeView*, const QString&)> ask =
      [](CScopeView* view, const QString& current) -> std::optional<QString> {
    CFileNameDlg dialog(current, view);
    if (dialog.DoModal() != IDOK) return std::nullopt;
    return dialog.name;
  };
  return ask;
}

QStringList ReportTemplates(const ViewServices& s) {
  if (!s.handOn.appDataFiles) return {};
  // The order matters: RunHandOnCommand uses a command's offset from kCmdFirstReport as an index
  // into this list.
  return s.handOn.appDataFiles(QStringLiteral("*.docx")) + s.handOn.appDataFiles(QStringLiteral("*.xlsx"));
}

std::optional<QString> MakeTempFolderPath(const ViewServices& s) {
  const QString instance = s.handOn.instanceFolder ? s.handOn.instanceFolder() : QString();
  if (instance.isEmpty()) return std::nullopt;
  const QString folder = instance + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
  if (!QDir().mkpath(folder)) return std::nullopt;
  return folder;
}

bool ExportForDatabase(CScopeView& v, DbInsertItem& item) {
  if (!!IsLiveKind(v.Kind()) || !v.HasImage()) return false;
  const ViewServices& s = v.Services();
  const std::optional<ViewSaveRoad> road = s.saving.road ? std::optional(s.saving.road(&v)) : std::nullopt;
  if (!road) return false;
  // A copy, so the resolution, quality and measurements set for the export do not reach the view's
  // own info.
  ImageInfo record = v.Info();
  record.resolution = v.Resolution();
  record.SetQuality(100);
  std::vector<uint8_t> block = v.SaveMeasurementBlock();
  // The record points into the local block, which therefore has to live until the save is done.
  record.measurementBlock = block.empty() ? nullptr : block.data();
  record.measurementSize = uint32_t(block.size());
  const std::optional<QString> folder = MakeTempFolderPath(s);
  if (!folder) return false;
  QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
  if (v.HasFile() && !v.Path().isEmpty()) {
    const QString suffix = QFileInfo(v.Path()).suffix();
    if (!suffix.isEmpty()) name += QLatin1Char('.') + suffix;
  }
  std::string path = (*folder + QLatin1Char('/') + name).toStdString();
  Dib copy = v.Picture().clone();
  bool read = false;
  // A picture without a file takes the current save format's extension.
  const SaveDibFlags flags{.keepName = v.HasFile(), .automatic = !v.HasFile()};
  // Only the kSavedPicture bit decides success. The file is then opened by the path as the save
  // left it, because the extension may have been added there.
  if (!copy.empty() && (SaveDibToFile(path, copy, &record, flags, road->quick.road) & kSavedPicture)) {
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.readAll();
      // readAll also returns what it got before an error, so the error is checked before the bytes
      // go into the item.
      read = file.error() == QFileDevice::NoError;
      if (read) item.bytes.assign(bytes.begin(), bytes.end());
    }
  }
  // Nothing returns between making the folder and this line, so it is removed after a failed save
  // or read too.
  QDir(*folder).removeRecursively();
  if (read && v.HasFile()) item.fileName = QFileInfo(v.Path()).fileName();
  return read;
}

void SetDbRecordKey(CScopeView& v, const QString& key) {
  if (v.HasFile()) return;
  v.SetDbRecordKeyValue(key);
  ClearModified(v);
}

bool SavesToDatabase(const CScopeView& v) {
  const ViewServices::HandOn& h = v.Services().handOn;
  return !v.HasFile() && !v.DbRecordKey().isEmpty() && h.updateImage && h.databaseConnected && h.databaseConnected();
}

bool SaveToDatabase(CScopeView& v) {
  const auto& update = v.Services().handOn.updateImage;
  if (!update || v.DbRecordKey().isEmpty()) return false;
  DbInsertItem item;
  if (!ExportForDatabase(v, item)) return false;
  // The export does not set the key, so the view's own is added here. If the update fails, the
  // modified flags stay set and the picture still counts as unsaved.
  item.recordKey = v.DbRecordKey();
  if (!update(item)) return false;
  ClearModified(v);
  return true;
}

bool GetStackCandidate(CScopeView& v, StackCandidate& entry) {
  if (!v.HasImage() || v.Picture().bitCount() != 24) return false;
  // The entry points at the view's own picture instead of copying it, so it is valid only as long
  // as the view keeps that picture.
  entry = {&v, v.Path(), &v.Picture(), v.Resolution()};
  return true;
}

bool GetCompareCandidate(CScopeView& v, CompareCandidate& entry) {
  if (IsLiveKind(v.Kind())) {
    entry = {&v, v.Path(), nullptr, true};
    return true;
  }
  if (!v.HasImage()) return false;
  entry = {&v, v.Path(), &v.Picture(), false};
  return true;
}

// An empty result means the command is not one of these, which differs from false, a known command
// that is unavailable.
std::optional<bool> HandOnCommandEnabled(const CScopeView& v, int command) {
  const ViewServices::HandOn& h = v.Services().handOn;
  if (command >= kCmdFirstReport && command <= kCmdLastReport)
    return bool(h.generateReport);  // an item past the templates does nothing
  switch (command) {
    case kCmdCurrentReport: return bool(h.generateReport) && HasReportImage(v);
    case kCmdExternalApp:
      if (ExternalProgram(v).isEmpty()) return false;
      if (PictureKind(v.Kind())) return true;
      return IsLiveKind(v.Kind()) && LiveCanCapture(v);
    case kCmdDeepCopy: return IsLiveKind(v.Kind()) ? LiveEngineCanGrab(v) : v.HasImage();
    case kCmdDbInsert:
      return !IsLiveKind(v.Kind()) && v.HasImage() && h.insertImages && h.databaseConnected && h.databaseConnected();
    case kCmdRename: return !IsLiveKind(v.Kind()) && !v.HasFile();
    default: return std::nullopt;
  }
}

// True says that the command belongs here, not that it did something: an unavailable one is taken
// and ignored.
bool RunHandOnCommand(CScopeView& v, int command) {
  if (command >= kCmdFirstReport && command <= kCmdLastReport) {
    const QStringList templates = ReportTemplates(v.Services());
    const int index = command - kCmdFirstReport;
    // With three templates, 30652 gives index 2 and reports with the last one; 30653 gives index 3
    // and does nothing.
    if (index < templates.size()) Report(v, templates[index]);
    return true;
  }
  switch (command) {
    case kCmdCurrentReport:
      if (HasReportImage(v)) Report(v, QString());
      return true;
    case kCmdExternalApp: ExternalApp(v); return true;
    case kCmdDeepCopy:
      if (HandOnCommandEnabled(v, command).value_or(false)) DeepCopy(v);
      return true;
    case kCmdDbInsert:
      if (HandOnCommandEnabled(v, command).value_or(false)) InsertIntoDatabase(v);
      return true;
    case kCmdRename:
      if (!IsLiveKind(v.Kind()) && !v.HasFile()) Rename(v);
      return true;
    default: return false;
  }
}

}  // namespace kestrix
