/*
 * Gives a running instance a locked folder of its own and clears away folders that dead instances
 * left. The constructor settles on a product folder, the usual one or a fresh one, makes and locks
 * the instance folder in it, and then starts the clean-up; the destructor undoes this. The lock
 * file is the state that processes share: whoever can take it may delete the folder around it.
 * Removals work relative to open folder descriptors, so a path swapped for a link meanwhile does
 * not redirect them.
 */
#include "temp_folder.h"

#include "branding.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QtDebug>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace kestrix {
namespace {

constexpr char kInstancePattern[] = "/instance-XXXXXX";

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

QString ErrnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Why a folder with these attributes cannot be this user's private folder; empty
// when it can.
QString PrivacyProblem(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return QStringLiteral("it is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return QStringLiteral("it is not a folder");
  if (st.st_uid != ::geteuid()) return QStringLiteral("it belongs to user %1").arg(st.st_uid);
  // The mask includes the set-id and sticky bits, so 01700 is refused as well as 0755.
  if ((st.st_mode & 07777) != 0700)
    return QStringLiteral("its mode is %1, not 0700").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
  return {};
}

// Makes the folder if it is missing and checks it is this user's private folder;
// `problem` says why not.
bool MakePrivateFolder(const QString& path, QString* problem) {
  const QByteArray native = QFile::encodeName(path);
  // EEXIST says that something has this name, be it folder, file or link; the checks below decide
  // which.
  const bool made = ::mkdir(native.constData(), 0700) == 0;
  if (!made && errno != EEXIST) {
    *problem = ErrnoText();
    return false;
  }
  struct stat seen {};
  if (::lstat(native.constData(), &seen) != 0) {
    *problem = ErrnoText();
    return false;
  }
  // O_NOFOLLOW makes the open fail if the last path component is a link, including one put there
  // after the lstat.
  const Fd fd(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat opened {};
  if (!fd.ok() || ::fstat(fd.get(), &opened) != 0) {
    // Saved first, because the reason found from the earlier lstat, such as a link or a foreign
    // owner, is preferred and errno would not last.
    const QString failure = ErrnoText();
    *problem = PrivacyProblem(seen);
    if (problem->isEmpty()) *problem = failure;
    return false;
  }
  // Device and inode together identify a folder; a difference means that the name was given to
  // another one between the two calls.
  if (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
    *problem = QStringLiteral("it changed while it was checked");
    return false;
  }
  // A folder just made carries the umask; the mode is set on the folder opened.
  if (made && opened.st_uid == ::geteuid() && ::fchmod(fd.get(), 0700) == 0) opened.st_mode = S_IFDIR | 0700;
  *problem = PrivacyProblem(opened);
  return problem->isEmpty();
}

// Removes `name` below the open folder `parent` and everything in it without
// following a link: a link is removed itself, a folder is entered only through a
// descriptor opened with O_NOFOLLOW.
void RemoveTreeAt(int parent, const char* name) {
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // The open fails this way for a link or a plain file, and the entry itself is then unlinked;
    // other failures leave it in place.
    if (errno == ELOOP || errno == ENOTDIR) ::unlinkat(parent, name, 0);
    return;
  }
  DIR* dir = ::fdopendir(fd);  // owns fd from here
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat st {};
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode))
      RemoveTreeAt(fd, entry->d_name);
    else
      ::unlinkat(fd, entry->d_name, 0);
  }
  ::closedir(dir);
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

// Removes `name` below `folder`; `folder` itself is opened without following a link.
void RemoveTreeBelow(const QString& folder, const QString& name) {
  const Fd parent(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (parent.ok()) RemoveTreeAt(parent.get(), QFile::encodeName(name).constData());
}

}  // namespace

bool IsInstanceFolderName(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^instance-[A-Za-z0-9]{6}$"));
  return pattern.match(name).hasMatch();
}

void RemoveAbandonedInstanceFolders(const QString& product_folder, const QString& keep) {
  const Fd parent(
      ::open(QFile::encodeName(product_folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!parent.ok()) return;
  QStringList candidates;
  {
    // closedir closes the descriptor it was given, so it gets a duplicate and parent stays open
    // for the removals. Names are gathered first, so that the listing is finished before entries
    // disappear.
    DIR* dir = ::fdopendir(::dup(parent.get()));
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
      const QString name = QFile::decodeName(entry->d_name);
      if (!IsInstanceFolderName(name)) continue;
      struct stat st {};
      if (::fstatat(parent.get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
      candidates << name;
    }
    ::closedir(dir);
  }
  const QString kept = QDir::cleanPath(keep);
  for (const QString& name : candidates) {
    const QString path = product_folder + QLatin1Char('/') + name;
    if (QDir::cleanPath(path) == kept) continue;
    QLockFile probe(path + QLatin1Char('/') + QLatin1String(kInstanceLockName));
    // A lock held by a running process (this one included) keeps the folder; a
    // folder without a lock, or with one left by a dead process, is abandoned.
    probe.setStaleLockTime(0);
    if (!probe.tryLock(0)) continue;
    // Taking the lock shows that no running instance holds it; unlocking deletes the lock file,
    // and the tree goes next.
    probe.unlock();
    RemoveTreeAt(parent.get(), QFile::encodeName(name).constData());
  }
}

void RemoveAbandonedFallbackFolders(const QString& temp_root, const QString& product, const QString& usual,
                                    const QString& keep) {
  // Another instance that has just made its folder is given a minute to put its
  // locked instance folder inside.
  constexpr time_t kSettleSeconds = 60;
  const Fd root(::open(QFile::encodeName(temp_root).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root.ok()) return;
  const QRegularExpression pattern(QStringLiteral("^%1-[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(product)));
  const QString usual_name = QFileInfo(usual).fileName(), keep_clean = QDir::cleanPath(keep);
  QStringList candidates;
  {
    DIR* dir = ::fdopendir(::dup(root.get()));
    if (!dir) return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
      const QString name = QFile::decodeName(entry->d_name);
      // A six-digit user id also fits the pattern: for user 100000 the usual folder is the product
      // name and -100000, so it is excluded by name.
      if (!pattern.match(name).hasMatch() || name == usual_name) continue;
      struct stat st {};
      if (::fstatat(root.get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      // A folder changed 59 seconds ago is skipped, one changed 60 seconds ago qualifies.
      if (!PrivacyProblem(st).isEmpty() || now - st.st_mtime < kSettleSeconds) continue;
      candidates << name;
    }
    ::closedir(dir);
  }
  for (const QString& name : candidates) {
    const QString path = temp_root + QLatin1Char('/') + name;
    if (QDir::cleanPath(path) == keep_clean) continue;
    RemoveAbandonedInstanceFolders(path, QString());
    // Empty once no instance runs in it; a folder still in use keeps its locked entry.
    ::unlinkat(root.get(), QFile::encodeName(name).constData(), AT_REMOVEDIR);
  }
}

InstanceTempFolder::InstanceTempFolder(const QString& temp_root, const QString& runtime_dir,
                                       const QString& product) {
  // The name becomes a path component and part of a search pattern, so it is checked before a
  // folder is made.
  if (!IsPlainName(product)) {
    notice_ = QStringLiteral("No temporary folder: \"%1\" is not a plain product name.").arg(product);
    qWarning().noquote() << notice_;
    return;
  }
  const QString usual = runtime_dir.isEmpty()
                            ? QDir(temp_root).filePath(product + QLatin1Char('-') + QString::number(::geteuid()))
                            : QDir(runtime_dir).filePath(product);
  QString problem;
  if (MakePrivateFolder(usual, &problem)) {
    product_folder_ = usual;
  } else {
    QByteArray pattern = QFile::encodeName(QDir(temp_root).filePath(product + QStringLiteral("-XXXXXX")));
    // mkdtemp writes the chosen letters over the X's in pattern and creates the folder with mode
    // 0700.
    if (!::mkdtemp(pattern.data())) {
      notice_ = QStringLiteral("No temporary folder: %1 cannot be used (%2), and no other folder could be "
                               "made in %3 (%4).")
                    .arg(usual, problem, temp_root, ErrnoText());
      qWarning().noquote() << notice_;
      return;
    }
    product_folder_ = QFile::decodeName(pattern);
    fresh_product_folder_ = true;
    notice_ = QStringLiteral("The temporary folder %1 is not used because %2; this instance uses %3. Remove "
                             "or repair %1 to use it again.")
                  .arg(usual, problem, product_folder_);
    qWarning().noquote() << notice_;
  }
  QByteArray instance = QFile::encodeName(product_folder_ + QLatin1String(kInstancePattern));
  // Without a folder lock_ stays null, which is how IsValid() reports it.
  if (!::mkdtemp(instance.data())) return;
  const QString made = QFile::decodeName(instance);
  auto lock = std::make_unique<QLockFile>(made + QLatin1Char('/') + QLatin1String(kInstanceLockName));
  // Zero turns off expiry by age, so a long-running instance does not lose its lock; the lock of a
  // dead process can still be taken over.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    RemoveTreeBelow(product_folder_, QFileInfo(made).fileName());
    return;
  }
  // path_ and lock_ are set together, after the lock is held; the clean-up comes later still, when
  // this instance's folder can already be recognised as in use.
  path_ = made;
  lock_ = std::move(lock);
  // A fresh folder was made a moment ago for this instance and has no abandoned ones to clear.
  if (!fresh_product_folder_) RemoveAbandonedInstanceFolders(product_folder_, path_);
  RemoveAbandonedFallbackFolders(temp_root, product, usual, product_folder_);
}

InstanceTempFolder::~InstanceTempFolder() {
  if (!lock_) return;
  // The lock goes first because its file lies inside the tree that is removed next.
  lock_->unlock();
  lock_.reset();
  RemoveTreeBelow(product_folder_, QFileInfo(path_).fileName());
  // rmdir succeeds on an empty folder alone, so anything else found there stays.
  if (fresh_product_folder_) ::rmdir(QFile::encodeName(product_folder_).constData());
}

// Joins the name as given and creates nothing; path_ is empty unless IsValid().
QString InstanceTempFolder::MakeTempFolderPath(const QString& file_name) const {
  return path_ + QLatin1Char('/') + file_name;
}

}  // namespace kestrix
