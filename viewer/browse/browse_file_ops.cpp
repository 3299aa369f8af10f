/*
 * Copies, moves, links and deletes picture files for the browse view, and exchanges file lists
 * with other programs through the clipboard and drag and drop. Pastes and drops both become a list
 * of cleaned local paths plus an effect, and end in TransferFiles, which handles one source at a
 * time. The helpers below it return 0 or an errno value; failures are gathered as text lines and
 * shown in one box after the loop, so one bad file does not stop the rest. Only a Cancel answer
 * ends a batch early, and what was done before it stays done. FileOpsHost carries the owner window
 * and optional replacements for the question, rename and remove.
 */
#include "browse_file_ops.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/message_box_sink.h"
#include "shell/drop_target.h"
#include "win/atomic_file.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The path in the file system's byte encoding, as the POSIX calls below need it.
std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

Answer AskQuestion(const FileOpsHost& host, const QString& text) {
  if (host.ask) return host.ask(text);
  const auto button = QMessageBox::question(host.owner, QGuiApplication::applicationDisplayName(), text,
                                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // Closing the box or pressing Escape counts as Cancel, so a dismissed question stops the batch
  // instead of overwriting.
  return button == QMessageBox::Yes ? Answer::kYes : button == QMessageBox::No ? Answer::kNo : Answer::kCancel;
}

// A replacement in host.calls has to keep the same convention, 0 or an errno value, because
// TransferOne compares the result with EXDEV.
int Rename(const FileOpsHost& host, const std::string& from, const std::string& to) {
  if (host.calls.rename) return host.calls.rename(from, to);
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Remove(const FileOpsHost& host, const std::string& path) {
  if (host.calls.remove) return host.calls.remove(path);
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

// The local files of a URI list, cleaned: "file://///tmp/a" names "/tmp/a", and a path
// that keeps its leading "//" has no file URI to be written back as.
QStringList LocalFiles(const QByteArray& uris) {
  QStringList files = ReadUriListPayload(uris);
  for (QString& file : files) file = QDir::cleanPath(file);
  return files;
}

// The root folder already ends in a slash: "/" and "a.png" give "/a.png", not "//a.png".
QString Destination(const QString& folder, const QString& source) {
  return folder.endsWith(QLatin1Char('/')) ? folder + FileName(source) : folder + QLatin1Char('/') + FileName(source);
}

// Inode numbers are unique only within one device, so both fields must match.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether replacing the entry `dest` (as lstat saw it) would destroy `source` itself or,
// for a link, the file it points at: the same file under another name, or a link's own
// target that a copy of the link or a new link would replace by a loop.
bool ReplacingLosesSource(const std::string& source, const struct stat& dest) {
  struct stat s {};
  // lstat catches the same path spelled differently and hard links. `dest` comes from lstat too,
  // so a link at the destination that merely points at the source does not match: replacing it
  // loses only the link.
  if (::lstat(source.c_str(), &s) == 0 && SameFile(s, dest)) return true;
  // stat follows the source: if /p/a.png links to /q/a.png, copying it into /q would put a link to
  // /q/a.png at /q/a.png itself.
  return ::stat(source.c_str(), &s) == 0 && SameFile(s, dest);
}

// A link with `target`, made beside `to` and renamed over it.
int CopyLink(const std::string& target, const std::string& to) {
  int error = 0;
  const std::string temp = win::ReserveReplacementName(to, &error);
  if (temp.empty()) return error ? error : EIO;
  ::unlink(temp.c_str());
  // symlink fails with EEXIST on a name that is taken, hence the unlink of the reserved one first.
  // The rename then replaces `to` in one step, so `to` never goes missing in between.
  if (::symlink(target.c_str(), temp.c_str()) != 0 || ::rename(temp.c_str(), to.c_str()) != 0) {
    // Saved before the unlink, which may overwrite errno.
    error = errno;
    ::unlink(temp.c_str());
    return error;
  }
  return 0;
}

// A whole copy of the regular file or link `from` at `to` (replaced atomically), with
// the source's mode and times; 0 or the errno value. A failure leaves `to` as it was.
int CopyEntry(const std::string& from, const struct stat& source, const std::string& to) {
  if (S_ISLNK(source.st_mode)) {
    // st_size is the length of the target, but some file systems, such as /proc, report 0 for
    // links; 4096 serves there. The extra byte makes truncation visible.
    std::string target(size_t(source.st_size > 0 ? source.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    // readlink cuts a long target without an error. With st_size 12 the buffer has 13 bytes: 12
    // read is complete, while 13 means the link has changed since lstat and the target may be cut
    // off.
    if (size_t(n) >= target.size()) return ENAMETOOLONG;
    target.resize(size_t(n));
    return CopyLink(target, to);
  }
  // Anything but a regular file is refused before open, which would block on a FIFO that has no
  // writer.
  if (!S_ISREG(source.st_mode)) return S_ISDIR(source.st_mode) ? EISDIR : EINVAL;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  // Nothing appears at `to` until Commit, so each early return below leaves an existing file there
  // untouched.
  win::FileReplacement out(to);
  int error = out.status() ? 0 : out.status().error;
  static constexpr size_t kChunk = 1 << 20;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  while (error == 0) {
    const ssize_t n = ::read(in, buffer.get(), kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    // Zero is the end of the file and leaves error at 0; a negative count has just set it.
    if (n <= 0) break;
    // The EIO fallback keeps a failed write from being returned as 0, which would let a move
    // delete its source.
    if (!out.Write(buffer.get(), size_t(n))) error = out.status().error ? out.status().error : EIO;
  }
  ::close(in);
  if (error != 0) return error;
  // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644.
  const win::ReplaceResult committed = out.Commit({.mode = mode_t(source.st_mode & 07777)});
  if (!committed) return committed.error ? committed.error : EIO;
  // A copy keeps the picture's times: users sort and find captures by them.
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  ::utimensat(AT_FDCWD, to.c_str(), times, 0);
  // The result of setting the times is not looked at: the data is in place by then, and the copy
  // counts as made.
  return 0;
}

QString FailureLine(const QString& path, const QString& reason) {
  return xlate_qformat("ids_browsefileerror", path, reason);
}

void ShowFailures(const FileOpsHost& host, const QStringList& failed) {
  if (failed.isEmpty()) return;
  ShowMessageBox(host.owner, xlate_qformat("ids_browsefilesfailed", failed.join(QLatin1Char('\n'))),
                 MessageIcon::Warning);
}

// TransferFiles acts on kCancelled alone. A skipped file leaves no trace in the outcome, and a
// failed one has already added its line there.
enum class Step { kDone, kSkipped, kFailed, kCancelled };

// One copy or move of `source` into `folder`.
Step TransferOne(const QString& source, const QString& folder, TransferEffect effect, const FileOpsHost& host,
                 TransferOutcome& outcome) {
  const QString dest = Destination(folder, source);
  const std::string from = Local(source), to = Local(dest);
  struct stat s {}, d {};
  // lstat, so that a link is transferred as a link, even when its target is missing.
  if (::lstat(from.c_str(), &s) != 0) {
    outcome.failed << FailureLine(source, ErrorText(errno));
    return Step::kFailed;
  }
  if (::lstat(to.c_str(), &d) == 0) {
    // This has to come before the question, since a Yes could not be honoured. It also matters for
    // moves: rename between two hard links of one file does nothing and still reports success.
    if (ReplacingLosesSource(from, d)) {
      outcome.failed << FailureLine(source, xlate_qstring("ids_browsesamefile"));
      return Step::kFailed;
    }
    switch (AskQuestion(host, xlate_qformat("ids_browseoverwrite", FileName(dest)))) {
      case Answer::kYes: break;
      case Answer::kNo: return Step::kSkipped;
      case Answer::kCancel: return Step::kCancelled;
    }
  }
  if (effect == TransferEffect::kMove) {
    const int renamed = Rename(host, from, to);
    if (renamed == 0) {
      outcome.made << dest;
      return Step::kDone;
    }
    // EXDEV means the folders lie on different file systems, where rename cannot work; the move
    // goes on as a copy followed by removing the source. Other errors are final.
    if (renamed != EXDEV) {
      outcome.failed << FailureLine(source, ErrorText(renamed));
      return Step::kFailed;
    }
  }
  if (const int copied = CopyEntry(from, s, to); copied != 0) {
    outcome.failed << FailureLine(source, ErrorText(copied));
    return Step::kFailed;
  }
  // Recorded before the source is removed: if that removal fails, the copy exists all the same,
  // and the outcome holds both the new file and a failure line.
  outcome.made << dest;
  if (effect == TransferEffect::kMove) {
    if (const int removed = Remove(host, from); removed != 0) {
      outcome.failed << FailureLine(source, xlate_qformat("ids_browsesourcestays", ErrorText(removed)));
      return Step::kFailed;
    }
  }
  return Step::kDone;
}

}  // namespace

// ---- Clipboard ----

QMimeData* MakeFileClipboardData(const QStringList& paths, bool cut) {
  QByteArray uris, gnome = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
  for (const QString& path : paths) {
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    uris += uri + "\r\n";
    gnome += '\n' + uri;
  }
  const uint32_t value = cut ? kCutEffectValue : kCopyEffectValue;
  QByteArray effect(4, '\0');
  // Shifting writes the low byte first whatever the host's byte order; ReadPreferredDropEffect
  // reverses it.
  for (int i = 0; i < 4; ++i) effect[i] = char(value >> (8 * i));
  // The caller owns the result until it hands it on; QClipboard::setMimeData takes ownership.
  auto* data = new QMimeData;
  data->setData(QLatin1String(kUriListMime), uris);
  data->setData(QLatin1String(kGnomeCopiedFilesMime), gnome);
  data->setData(QLatin1String(kPreferredDropEffectMime), effect);
  return data;
}

void PutFilesOnClipboard(const QStringList& paths, bool cut) {
  // An empty selection leaves the present clipboard contents alone.
  if (paths.isEmpty()) return;
  QGuiApplication::clipboard()->setMimeData(MakeFileClipboardData(paths, cut));
}

std::optional<uint32_t> ReadPreferredDropEffect(const QByteArray& payload) {
  if (payload.size() != 4) return std::nullopt;
  uint32_t value = 0;
  // Starts from the highest byte: 05 00 00 00 gives 5. The cast to uint8_t keeps a byte of 0x80 or
  // more from being sign-extended into the bits above it.
  for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(payload[i]);
  return value;
}

std::optional<CopiedFiles> ReadGnomeCopiedFiles(const QByteArray& payload) {
  const qsizetype end = payload.indexOf('\n');
  // Without a newline the whole payload is the verb and the file list stays empty. Trimming also
  // removes a carriage return before the newline.
  const QByteArray first = (end < 0 ? payload : payload.left(end)).trimmed();
  CopiedFiles copied;
  if (first == "cut") {
    copied.cut = true;
  } else if (first != "copy") {
    return std::nullopt;
  }
  if (end >= 0) copied.files = LocalFiles(payload.mid(end + 1));
  return copied;
}

std::optional<ClipboardFiles> ReadClipboardFiles(const QMimeData* data) {
  if (!data) return std::nullopt;
  const std::optional<CopiedFiles> desktop = data->hasFormat(QLatin1String(kGnomeCopiedFilesMime))
                                                 ? ReadGnomeCopiedFiles(data->data(QLatin1String(kGnomeCopiedFilesMime)))
                                                 : std::nullopt;
  ClipboardFiles clip;
  if (data->hasFormat(QLatin1String(kUriListMime)))
    clip.files = LocalFiles(data->data(QLatin1String(kUriListMime)));
  else if (desktop)
    clip.files = desktop->files;
  // Once a URI list is present it alone decides: if it names no local file, the GNOME list is not
  // tried instead.
  if (clip.files.isEmpty()) return std::nullopt;
  const std::optional<uint32_t> own = data->hasFormat(QLatin1String(kPreferredDropEffectMime))
                                          ? ReadPreferredDropEffect(data->data(QLatin1String(kPreferredDropEffectMime)))
                                          : std::nullopt;
  // The explicit effect outranks the GNOME verb, and it is the only one that can set `linkable`
  // here. With neither, the clip keeps its default effect.
  if (own) {
    clip.effect = *own;
    clip.linkable = (*own & kEffectLinkBit) != 0;
  } else if (desktop) {
    clip.effect = desktop->cut ? kEffectMoveBit : kEffectCopyBit;
  }
  return clip;
}

// ---- Enable rules ----

std::optional<bool> BrowseFileCommandEnabled(int command, const FileCommandState& state) {
  // An empty result means the command is none of these, which differs from false, a known command
  // that is disabled now.
  switch (command) {
    case kCmdBrowseCopy:
    case kCmdBrowseCut:
    case kCmdBrowseDelete: return state.selected >= 1;
    case kCmdBrowseProperties: return state.selected == 1;
    case kCmdBrowsePaste:
    case kCmdBrowsePasteShortcut: {
      if (!state.folder_shown) return false;
      const std::optional<ClipboardFiles> clip = ReadClipboardFiles(state.clipboard);
      return clip && (command == kCmdBrowsePaste || clip->linkable);
    }
    default: return std::nullopt;
  }
}

// ---- Transfers ----

int CreateShortcutInFolder(const QString& source, const QString& folder, const FileOpsHost& host,
                           QString* failure) {
  const QString link = Destination(folder, source);
  // The target is made absolute because a relative one would be resolved from the folder the link
  // lies in.
  const std::string target = Local(QFileInfo(source).absoluteFilePath()), to = Local(link);
  struct stat d {};
  if (::lstat(to.c_str(), &d) == 0) {
    // The name is the source itself (a link pasted into the source's own folder) or
    // the file a linked source points at: replacing it would lose the picture.
    if (ReplacingLosesSource(target, d)) {
      if (failure) *failure = xlate_qstring("ids_browsesamefile");
      return -1;
    }
    switch (AskQuestion(host, xlate_qformat("ids_browseshutcut", FileName(link)))) {
      case Answer::kYes: break;
      // Returns -1 with *failure untouched, which is how TransferFiles tells a declined overwrite
      // from an error; 0 is kept for Cancel.
      case Answer::kNo: return -1;
      case Answer::kCancel: return 0;
    }
  }
  if (const int error = CopyLink(target, to); error != 0) {
    if (failure) *failure = ErrorText(error);
    return -1;
  }
  return 1;
}

TransferOutcome TransferFiles(const QStringList& sources, const QString& folder, TransferEffect effect,
                              const FileOpsHost& host) {
  TransferOutcome outcome;
  for (const QString& source : sources) {
    if (effect == TransferEffect::kLink) {
      QString failure;
      const int made = CreateShortcutInFolder(source, folder, host, &failure);
      if (made == 0) {
        outcome.cancelled = true;
        break;
      }
      if (made > 0) outcome.made << Destination(folder, source);
      if (!failure.isEmpty()) outcome.failed << FailureLine(source, failure);
      continue;
    }
    if (TransferOne(source, folder, effect, host, outcome) == Step::kCancelled) {
      outcome.cancelled = true;
      break;
    }
  }
  ShowFailures(host, outcome.failed);
  return outcome;
}

TransferOutcome PasteFiles(const QString& folder, bool shortcut, const FileOpsHost& host) {
  // Read out first: the questions of the transfer run event loops, and the clipboard
  // may change meanwhile.
  const std::optional<ClipboardFiles> clip = ReadClipboardFiles(QGuiApplication::clipboard()->mimeData());
  if (!clip) return {};
  if (shortcut) {
    if (!clip->linkable) return {};
    return TransferFiles(clip->files, folder, TransferEffect::kLink, host);
  }
  // Tests the bit rather than the whole value, so an effect that allows several actions is a move
  // as soon as it includes moving.
  const bool move = (clip->effect & kEffectMoveBit) != 0;
  TransferOutcome outcome = TransferFiles(clip->files, folder, move ? TransferEffect::kMove : TransferEffect::kCopy, host);
  // The cut files are gone from where the clipboard names them.
  if (move && outcome.Succeeded()) QGuiApplication::clipboard()->clear();
  return outcome;
}

// ---- Drops ----

Qt::DropAction BrowseDropAction(const QMimeData* data, bool folder_shown, bool from_this_view,
                                Qt::KeyboardModifiers modifiers) {
  if (!folder_shown || !data || !data->hasFormat(QLatin1String(kUriListMime))) return Qt::IgnoreAction;
  // A list that holds only remote addresses is refused while still being dragged.
  if (ReadUriListPayload(data->data(QLatin1String(kUriListMime))).isEmpty()) return Qt::IgnoreAction;
  const bool alt = modifiers & Qt::AltModifier, ctrl = modifiers & Qt::ControlModifier,
             shift = modifiers & Qt::ShiftModifier;
  // Within the view, only Alt or Ctrl+Shift has an effect, and it makes a link.
  if (from_this_view) return alt || (ctrl && shift) ? Qt::LinkAction : Qt::IgnoreAction;
  if (ctrl && shift) return Qt::LinkAction;
  if (ctrl) return Qt::CopyAction;
  // For drags from elsewhere, no modifier or Shift alone moves, Ctrl copies, and Alt or Ctrl+Shift
  // links.
  return alt ? Qt::LinkAction : Qt::MoveAction;
}

std::unique_ptr<BrowseDropEvent> MakeBrowseDrop(const QMimeData* data, const QString& folder,
                                                Qt::DropAction action) {
  if (!data || folder.isEmpty()) return nullptr;
  TransferEffect effect;
  switch (action) {
    case Qt::CopyAction: effect = TransferEffect::kCopy; break;
    case Qt::MoveAction: effect = TransferEffect::kMove; break;
    case Qt::LinkAction: effect = TransferEffect::kLink; break;
    default: return nullptr;
  }
  // The paths are read out now because the drag's data need not outlive the drop, while the event
  // is handled later by HandleBrowseDrop.
  QStringList files = LocalFiles(data->data(QLatin1String(kUriListMime)));
  if (files.isEmpty()) return nullptr;
  return std::make_unique<BrowseDropEvent>(folder, std::move(files), effect);
}

TransferOutcome HandleBrowseDrop(const BrowseDropEvent& drop, const FileOpsHost& host) {
  return TransferFiles(drop.files, drop.folder, drop.effect, host);
}

// ---- Deletion ----

DeleteOutcome DeleteFiles(const QStringList& paths, bool permanent, const FileOpsHost& host) {
  DeleteOutcome outcome;
  if (paths.isEmpty()) return outcome;
  // One question covers the whole list, and it is asked only for permanent deletion; moving to the
  // trash goes ahead without one.
  if (permanent) {
    const QString question = paths.size() == 1 ? xlate_qformat("ids_browsedeleteone", FileName(paths.front()))
                                               : xlate_qformat("ids_browsedeletemany", int(paths.size()));
    if (!AskYesNoBox(host.owner, question, MessageIcon::Question)) {
      outcome.aborted = true;
      return outcome;
    }
  }
  for (const QString& path : paths) {
    const std::string local = Local(path);
    int error = 0;
    if (permanent) {
      error = ::unlink(local.c_str()) == 0 ? 0 : errno;
    } else if (QFile file(path); !file.moveToTrash()) {
      struct stat s {};
      // moveToTrash gives no errno, so lstat finds out which case it is: a file still there could
      // not be trashed and stays in the list, and a missing one carries on with ENOENT.
      error = ::lstat(local.c_str(), &s) == 0 ? 0 : errno;
      if (error == 0) {
        outcome.failed << FailureLine(path, xlate_qstring("ids_browsenotrash"));
        continue;
      }
    }
    // A file that had already vanished gets a failure line here and is counted as gone below.
    if (error != 0) outcome.failed << FailureLine(path, ErrorText(error));
    // A file that was gone already leaves the list as well.
    if (error == 0 || error == ENOENT) outcome.gone << path;
  }
  ShowFailures(host, outcome.failed);
  return outcome;
}

// fromLocalFile encodes characters such as '#', which a URL parsed from the plain path would take
// as the start of a fragment.
bool ExploreFolder(const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

}  // namespace kestrix
