// Each running instance works in a temporary folder of its own below the product's
// folder in the system's temporary folder, so one instance's exit never deletes files
// another instance still uses. The instance holds a lock file inside its folder for
// as long as it runs; a folder whose lock nobody holds belongs to no running instance.
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace kestrix {

class InstanceTempFolder {
 public:
  // Makes <temp root>/<product>/<unique name>, takes its lock, and removes the
  // folders of instances that no longer run. Check IsValid() afterwards.
  InstanceTempFolder(const QString& temp_root, const QString& product);
  // Removes this instance's folder with everything in it.
  ~InstanceTempFolder();
  InstanceTempFolder(const InstanceTempFolder&) = delete;
  InstanceTempFolder& operator=(const InstanceTempFolder&) = delete;

  bool IsValid() const { return lock_ != nullptr; }
  QString Path() const { return path_; }
  // A path for a temporary file of this instance.
  QString MakeTempFolderPath(const QString& file_name) const;

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
};

// The lock file name inside each instance folder.
inline constexpr char kInstanceLockName[] = "instance.lock";

// Removes the instance folders below `product_folder` whose lock no one holds.
void RemoveAbandonedInstanceFolders(const QString& product_folder, const QString& keep);

}  // namespace kestrix
