#pragma once
// The folder browser's file operations on a list of paths: clipboard copy, cut and
// paste of files, paste of links, files dropped on the browser, deletion to the
// desktop trash or for good, the file's properties and opening a folder in the file
// manager. The browse view calls these with its selection (each item's own path: a
// link item hands over the link, not its target) and refreshes its list afterwards.
//
// Clipboard: copy and cut put three formats, so file managers and this program read
// them alike: "text/uri-list", "x-special/gnome-copied-files" ("copy" or "cut", then
// one URI a line) and the private effect value (4 bytes, little-endian: 5 = copy and
// link for Copy, 2 = move for Cut). Paste reads the private value first, then the
// first line of the desktop format, else it copies. Payloads of other programs are
// outside data: what does not parse does nothing.
//
// Transfers are our own, file by file: an existing name asks Yes (replace), No (skip
// this file) or Cancel (stop); every file that could not be handled is named in one
// message at the end. A replaced file is written beside its target and renamed over
// it, so a failed copy leaves the old file whole. A move across file systems copies
// first and removes the source only once the copy is complete; a source that cannot be
// removed then is reported and stays.
//
// Everything here runs on the user-interface thread.

#include <QEvent>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMimeData;
class QWidget;

namespace kestrix {

inline constexpr char kUriListMime[] = "text/uri-list";
inline constexpr char kGnomeCopiedFilesMime[] = "x-special/gnome-copied-files";
inline constexpr char kPreferredDropEffectMime[] = "application/x-kestrix-preferred-dropeffect";

// Bits of the effect value.
inline constexpr uint32_t kEffectCopyBit = 1, kEffectMoveBit = 2, kEffectLinkBit = 4;
inline constexpr uint32_t kCopyEffectValue = kEffectCopyBit | kEffectLinkBit;  // 5
inline constexpr uint32_t kCutEffectValue = kEffectMoveBit;                    // 2

// Commands of the browse view served here.
inline constexpr int kCmdBrowseCopy = 57634;
inline constexpr int kCmdBrowseCut = 57635;
inline constexpr int kCmdBrowsePaste = 57637;
inline constexpr int kCmdBrowsePasteShortcut = 57638;
inline constexpr int kCmdBrowseDelete = 30231;
inline constexpr int kCmdBrowseProperties = 31243;

// Message 1135: a file list dropped on the browse view, posted by the view to itself.
inline constexpr int kBrowseDropMessage = 1135;

enum class TransferEffect { kCopy, kMove, kLink };
enum class Answer { kYes, kNo, kCancel };

// The two calls a transfer makes that tests replace (a move across file systems, a
// source that cannot be removed). Each answers 0 or the errno value.
struct FileSystemCalls {
  std::function<int(const std::string& from, const std::string& to)> rename;
  std::function<int(const std::string& path)> remove;
};

// What the operations need from their window. Unset members take the real forms: the
// question is a message box with Yes, No and Cancel; the calls are rename(2) and
// unlink(2). Plain messages and the confirmation of a deletion for good go through the
// viewer's message box sink.
struct FileOpsHost {
  QWidget* owner = nullptr;
  std::function<Answer(const QString& text)> ask;
  FileSystemCalls calls;
};

// ---- Clipboard ----

// The three formats for `paths` (cut: the move effect, else copy and link).
QMimeData* MakeFileClipboardData(const QStringList& paths, bool cut);
// Puts them on the clipboard; nothing for an empty list.
void PutFilesOnClipboard(const QStringList& paths, bool cut);

// The private effect value: exactly 4 bytes, else nothing.
std::optional<uint32_t> ReadPreferredDropEffect(const QByteArray& payload);
// The desktop format: a first line "copy" or "cut", then the local files of the URI
// lines; nothing when the first line is neither.
struct CopiedFiles {
  bool cut = false;
  QStringList files;
};
std::optional<CopiedFiles> ReadGnomeCopiedFiles(const QByteArray& payload);

// What a paste would take from `data`: its local files (the URI list, or the desktop
// format's lines when there is no URI list) and the effect bits (the private value;
// else 2 or 1 from the desktop format's first line; else 1). `linkable` tells whether
// the private value is present with the link bit. Nothing without a local file.
struct ClipboardFiles {
  QStringList files;
  uint32_t effect = kEffectCopyBit;
  bool linkable = false;
};
std::optional<ClipboardFiles> ReadClipboardFiles(const QMimeData* data);

// ---- Enable rules ----

// The view's state an enable rule reads.
struct FileCommandState {
  int selected = 0;           // selected items
  bool folder_shown = false;  // the view shows a folder (not the "Computer" node)
  const QMimeData* clipboard = nullptr;
};
// Enabled or not for the commands above; nothing for another command.
std::optional<bool> BrowseFileCommandEnabled(int command, const FileCommandState& state);

// ---- Transfers ----

struct TransferOutcome {
  QStringList made;    // files created in the destination folder
  QStringList failed;  // one line per file that could not be handled, with the reason
  bool cancelled = false;
  bool Succeeded() const { return !cancelled && failed.isEmpty(); }
};

// Copies, moves or links `sources` into `folder`; the failures are shown in one
// message before it returns.
TransferOutcome TransferFiles(const QStringList& sources, const QString& folder, TransferEffect effect,
                              const FileOpsHost& host);

// One link in `folder` named like `source`, pointing at its absolute path. An existing
// name asks "ids_browseshutcut": No skips (-1), Cancel stops (0), Yes replaces it.
// Answers 1 when made, -1 when skipped or failed (`failure` says why when it failed),
// 0 when the user cancelled.
int CreateShortcutInFolder(const QString& source, const QString& folder, const FileOpsHost& host,
                           QString* failure = nullptr);

// Paste (`shortcut` false) and "Paste &Shortcut" (true) from the clipboard into
// `folder`. A move that succeeded for every file empties the clipboard; links need the
// link bit of the private value. Nothing happens when the clipboard holds no files.
TransferOutcome PasteFiles(const QString& folder, bool shortcut, const FileOpsHost& host);

// ---- Drops ----

// The answer to a drag entering or moving over the view: nothing without a folder or
// local files; a drag that started in this view links with Alt or Ctrl+Shift and does
// nothing otherwise (a plain drag within the folder would move files onto themselves);
// other drags link with Ctrl+Shift or Alt, copy with Ctrl and move otherwise.
Qt::DropAction BrowseDropAction(const QMimeData* data, bool folder_shown, bool from_this_view,
                                Qt::KeyboardModifiers modifiers);

// Message 1135, owning the destination folder and the dropped files.
class BrowseDropEvent : public QEvent {
 public:
  BrowseDropEvent(QString folder, QStringList files, TransferEffect effect)
      : QEvent(QEvent::Type(kBrowseDropMessage)), folder(std::move(folder)), files(std::move(files)),
        effect(effect) {}
  const QString folder;
  const QStringList files;
  const TransferEffect effect;
};
// The event for a drop of `data` with `action` into `folder`; null when the payload
// holds no local file or the action is none.
std::unique_ptr<BrowseDropEvent> MakeBrowseDrop(const QMimeData* data, const QString& folder,
                                                Qt::DropAction action);
// The handler of 1135: the transfer into the event's folder.
TransferOutcome HandleBrowseDrop(const BrowseDropEvent& drop, const FileOpsHost& host);

// ---- Deletion ----

struct DeleteOutcome {
  QStringList gone;    // paths that no longer exist (deleted, or gone already)
  QStringList failed;  // one line per file that could not be deleted, with the reason
  bool aborted = false;
};
// Delete: every path to the desktop trash. Shift+Delete (`permanent`): removed for
// good after a Yes to the confirmation; No deletes nothing (aborted). Failures are
// shown in one message.
DeleteOutcome DeleteFiles(const QStringList& paths, bool permanent, const FileOpsHost& host);

// ---- The file manager ----

// "&Properties...": the desktop file manager's properties of `path` when one answers
// on the session bus, else the program's own dialog with the path, size, times and
// the picture's size (`picture` when the caller knows it, else read from the file).
void ShowBrowseProperties(QWidget* owner, const QString& path, std::optional<QSize> picture = std::nullopt);
// Opens `folder` in the desktop's file manager.
bool ExploreFolder(const QString& folder);

}  // namespace kestrix
