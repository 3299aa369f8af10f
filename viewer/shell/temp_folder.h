// Each running instance works in a temporary folder of its own below the user's
// private product folder, so one instance's exit never deletes files another instance
// still uses. The instance holds a lock file inside its folder for as long as it runs;
// a folder whose lock nobody holds belongs to no running instance.
//
// The product folder is private to the user: `<runtime folder>/<product>` where the
// user has a runtime folder, else `<temp root>/<product>-<uid>`. A folder another user
// could have made or can write (not a folder of this user, not mode 0700, a link) is
// refused and a fresh folder made with mkdtemp is used instead. Nothing here follows
// a symbolic link when it removes files.
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace kestrix {

class InstanceTempFolder {
 public:
  // Makes <product folder>/instance-XXXXXX, takes its lock, and removes the folders of
  // this user's instances that no longer run. Check IsValid() afterwards.
  // `runtime_dir` empty: the product folder goes below `temp_root`.
  InstanceTempFolder(const QString& temp_root, const QString& runtime_dir, const QString& product);
  // Removes this instance's folder with everything in it.
  ~InstanceTempFolder();
  InstanceTempFolder(const InstanceTempFolder&) = delete;
  InstanceTempFolder& operator=(const InstanceTempFolder&) = delete;

  bool IsValid() const { return lock_ != nullptr; }
  QString Path() const { return path_; }
  // Why the usual product folder was refused or no folder was made; empty when it
  // was used as it is.
  QString Notice() const { return notice_; }
  // A path for a temporary file of this instance.
  QString MakeTempFolderPath(const QString& file_name) const;

 private:
  QString product_folder_;
  QString path_;
  QString notice_;
  bool fresh_product_folder_ = false;  // made by mkdtemp for this instance alone
  std::unique_ptr<QLockFile> lock_;
};

// The lock file name inside each instance folder.
inline constexpr char kInstanceLockName[] = "instance.lock";

// Whether `name` has the form of an instance folder's name ("instance-" and six
// letters or digits, as mkdtemp makes them).
bool IsInstanceFolderName(const QString& name);

// Removes the instance folders below `product_folder` that this user owns and whose
// lock no one holds. Links, foreign folders and other names are left alone.
void RemoveAbandonedInstanceFolders(const QString& product_folder, const QString& keep);

// Removes the fresh product folders (`<temp root>/<product>-XXXXXX`) that earlier
// instances made when the usual folder was refused and left behind when they crashed:
// folders of this user, mode 0700, untouched for a minute, with no instance folder
// whose lock is held. `keep` (this instance's folder) and `usual` are left alone.
void RemoveAbandonedFallbackFolders(const QString& temp_root, const QString& product, const QString& usual,
                                    const QString& keep);

}  // namespace kestrix
