#include "temp_folder.h"

#include <QDir>
#include <QTemporaryDir>

namespace kestrix {

void RemoveAbandonedInstanceFolders(const QString& product_folder, const QString& keep) {
  const QDir dir(product_folder);
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QString path = dir.filePath(name);
    if (QDir::cleanPath(path) == QDir::cleanPath(keep)) continue;
    QLockFile probe(path + QLatin1Char('/') + QLatin1String(kInstanceLockName));
    // A lock held by a running process (this one included) keeps the folder; a
    // folder without a lock, or with one left by a dead process, is abandoned.
    probe.setStaleLockTime(0);
    if (!probe.tryLock(0)) continue;
    probe.unlock();
    QDir(path).removeRecursively();
  }
}

InstanceTempFolder::InstanceTempFolder(const QString& temp_root, const QString& product) {
  const QString product_folder = QDir(temp_root).filePath(product);
  if (!QDir().mkpath(product_folder)) return;
  QTemporaryDir made(product_folder + QStringLiteral("/instance-XXXXXX"));
  if (!made.isValid()) return;
  made.setAutoRemove(false);
  auto lock = std::make_unique<QLockFile>(made.path() + QLatin1Char('/') +
                                          QLatin1String(kInstanceLockName));
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    QDir(made.path()).removeRecursively();
    return;
  }
  path_ = made.path();
  lock_ = std::move(lock);
  RemoveAbandonedInstanceFolders(product_folder, path_);
}

InstanceTempFolder::~InstanceTempFolder() {
  if (!lock_) return;
  lock_->unlock();
  lock_.reset();
  QDir(path_).removeRecursively();
}

QString InstanceTempFolder::MakeTempFolderPath(const QString& file_name) const {
  return path_ + QLatin1Char('/') + file_name;
}

}  // namespace kestrix
