// The updater client: at start-up it looks, on a background thread, for a newer
// version in a signed description, downloads the matching setup over HTTPS, checks
// its SHA-256 and records it; at the next start the verified setup is offered and,
// when the user asks, shown in the file manager as a package to install with the
// system's tools. Downloaded files are never run or opened.
//
// Threads and ownership: the user-interface thread calls every public function. The
// update thread runs UpdateUrl on a shared Core, of which it holds a reference, so
// nothing it reads can be freed under it even when shut-down stops waiting for it.
// Core::mutex guards the existing version, the ready flag and record, and every use
// of the record store; the transfer's cancel is lock-free. Lock order: Core::mutex,
// then the log's own mutex. Qt-free.
#pragma once

#include "curl_transfer.h"
#include "update_log.h"
#include "update_record.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace win {
class Thread;
}

namespace kestrix::updater {

// Where the verified download is remembered between runs.
class RecordStore {
 public:
  virtual ~RecordStore() = default;
  // nullopt when there is no record at all.
  virtual std::optional<StoredRecord> Read() = 0;
  virtual bool Write(const UpdateRecord& record) = 0;
  virtual void Clear() = 0;
};

struct UpdaterConfig {
  std::string product = "Kestrix";
  std::string current_version;
  std::string setup_folder;                 // created when missing
  std::vector<std::string> publisher_keys;  // PEM public keys of accepted publishers
  std::string ca_file;                      // empty: the system's certificates
  std::function<int64_t()> now;             // wall clock, seconds since 1970
};

struct ReadyRecord {
  std::string version;  // empty: nothing to install
  std::string setup_path;
};

class PatchwellClient {
 public:
  // Answers whether the folder could be shown.
  using FolderOpener = std::function<bool(const std::string& folder)>;

  PatchwellClient(UpdaterConfig config, std::shared_ptr<RecordStore> store,
                  std::shared_ptr<UpdateLog> log);
  ~PatchwellClient();  // Shutdown()
  PatchwellClient(const PatchwellClient&) = delete;
  PatchwellClient& operator=(const PatchwellClient&) = delete;

  // Logs the start; clears the ready record.
  void Init();
  // Takes the existing verified download, then starts the update thread for the
  // description at `url`; a URL that is empty or begins with "0" disables the check.
  void Update(const std::string& url);
  // The ready record while the ready flag is set, else an empty one.
  ReadyRecord GetInfo() const;
  // Verifies the recorded setup again and shows its folder; then clears the record.
  bool Execute(const FolderOpener& open_folder);
  // Waits, without cancelling, until the update thread has ended (true) or `ms` have
  // passed on the installed clock (false).
  bool WaitForCheck(uint32_t ms);
  // Cancels the update thread's transfer and waits for it at most `join_ms` on the
  // installed clock; a thread still running is then left to end on its own.
  void Shutdown(uint32_t join_ms = 2000);

  // 1 when a verified setup newer than the running version exists (its version and
  // path given out), else -1. Clears a record that is invalid, expired or fails.
  int CheckExist(std::string* version, std::string* path);

  struct Core;

 private:
  std::shared_ptr<Core> core_;
  std::unique_ptr<win::Thread> thread_;
};

}  // namespace kestrix::updater
