/*
 * Looks for a newer setup, downloads it and keeps a record of it for the user to open later.
 * Update first checks the record from an earlier run, then starts one thread that runs UpdateUrl:
 * fetch the description, check its signature, product, expiry and version, then download and
 * record the chosen setup. Execute checks the record again before the folder is opened. Client and
 * thread share a Core, whose mutex guards the record store and the ready state; it is not held
 * during transfers, so callers do not wait for the network.
 */
#include "patchwell_client.h"

#include "file_digest.h"
#include "publisher_signature.h"
#include "update_description.h"
#include "version_compare.h"
#include "win/thread.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace kestrix::updater {
namespace {

constexpr const char* kAgent = "patchwell";
// A description is a few lines; anything far larger is not one.
constexpr size_t kMaxDescriptionBytes = 1 << 20;

}  // namespace

// Held by shared pointer from both the client and the thread's function, so a thread that outlasts
// the client still has valid state.
struct PatchwellClient::Core {
  UpdaterConfig config;
  std::shared_ptr<RecordStore> store;
  std::shared_ptr<UpdateLog> log;
  CurlTransfer transfer;  // used by the update thread alone; Cancel() from anywhere

  mutable std::mutex mutex;  // guards the four below and every use of `store`
  std::string existing_version;
  bool ready = false;
  ReadyRecord ready_record;
  // An update thread shut-down stopped waiting for. Set by the user-interface thread
  // before it drops its reference, read only by ~Core: no lock (the update thread may
  // hold `mutex` while it cannot end).
  std::unique_ptr<win::Thread> orphan;

  // Creates the folder on the way. A failure is not reported here; it shows when the file is
  // opened.
  std::string SetupPath(const std::string& setup) const {
    std::error_code ec;
    std::filesystem::create_directories(config.setup_folder, ec);
    return (std::filesystem::path(config.setup_folder) / setup).string();
  }

  TransferOptions Options(const std::string& url, int64_t resume_from = 0) const {
    TransferOptions o;
    o.url = url;
    // Narrows the transfer's default, which would also admit plain HTTP.
    o.protocols = "https";
    o.ca_file = config.ca_file;
    o.user_agent = kAgent;
    o.resume_from = resume_from;
    return o;
  }

  int CheckExistLocked(std::string* version, std::string* path);
  std::optional<std::string> GetHttpFile(const std::string& url);
  bool HttpDownloadFile(const std::string& url, const std::string& part, uint64_t size);
  void DownloadFile(const SetupEntry& entry, const std::string& base);
  void UpdateUrl(const std::string& url);
};

// The caller must hold `mutex`. Returns 1 and fills both outputs for a fresh, matching and newer
// setup, otherwise -1 with the outputs untouched.
int PatchwellClient::Core::CheckExistLocked(std::string* version, std::string* path) {
  const std::optional<StoredRecord> stored = store->Read();
  std::optional<UpdateRecord> found;
  std::string setup_path;
  if (stored) {
    const std::optional<UpdateRecord> r = AcceptRecord(*stored);
    if (r && RecordFresh(*r, config.now())) {
      log->Write("check_exist: open registry ok, version = " + r->version + ", sha256 = " +
                 r->sha256 + ", setup = " + r->setup);
      setup_path = SetupPath(r->setup);
      if (FileSha256Equals(setup_path, r->sha256)) {
        found = r;
      } else {
        // A file that no longer matches is deleted, and as `found` stays empty the record is
        // cleared further down.
        log->Write("check_exist: check sha256 failed, " + setup_path);
        std::error_code ec;
        std::filesystem::remove(setup_path, ec);
      }
    }
  }
  if (found) {
    if (version_less(config.current_version, found->version)) {
      if (!FileSha256Equals(setup_path, found->sha256)) return -1;
      log->Write("check_exist: ok, " + setup_path);
      *version = found->version;
      *path = setup_path;
      return 1;
    }
    return -1;  // not newer: left until it expires
  }
  // Reached when a record exists but was not accepted, has expired or does not match its file;
  // without a record there is nothing to clear.
  if (stored) {
    store->Clear();
    log->Write("check_exist: clear all");
  }
  return -1;
}

std::optional<std::string> PatchwellClient::Core::GetHttpFile(const std::string& url) {
  std::string body;
  bool too_big = false;
  const TransferOutcome out = transfer.Run(
      Options(url),
      [&](const char* data, size_t size) {
        // Tested before appending, so the body never grows past 1,048,576 bytes: at 1,048,000 a
        // piece of 1,000 ends the transfer.
        if (body.size() + size > kMaxDescriptionBytes) {
          too_big = true;
          return false;
        }
        body.append(data, size);
        return true;
      },
      {});
  // Only a plain 200 with some content counts; other success codes are failures here.
  if (out.code != 0 || out.status != 200 || body.empty() || too_big) {
    log->Write("get_http_file: failed, url = " + url + (out.text.empty() ? "" : ", " + out.text));
    return std::nullopt;
  }
  log->Write("get_http_file: ok, url = " + url);
  return body;
}

// The body goes to "<path>.part" and never beyond `size` bytes; the caller renames it
// once its digest matches. A part left by an earlier start that ended abruptly is
// continued; any failure or cancel removes it.
bool PatchwellClient::Core::HttpDownloadFile(const std::string& url, const std::string& part, uint64_t size) {
  std::error_code ec;
  const auto have = std::filesystem::file_size(part, ec);
  // With `size` 1000 and 400 bytes on disk the download resumes at 400 and expects 600 more. A
  // missing part, or one already at or beyond the full size, starts again from 0.
  int64_t resume_from = ec || have >= size ? 0 : static_cast<int64_t>(have);
  TransferOutcome out;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Appending keeps the bytes already there; "wb" empties the file for a fresh start, also on
    // the second attempt.
    FILE* f = std::fopen(part.c_str(), resume_from > 0 ? "ab" : "wb");
    if (f == nullptr) break;
    bool write_failed = false;
    TransferOptions options = Options(url, resume_from);
    options.expected_bytes = size - static_cast<uint64_t>(resume_from);
    // The size and digest are those of the file itself, so the bytes must arrive undecoded.
    options.decode_content = false;
    out = transfer.Run(
        options,
        [&](const char* data, size_t n) {
          write_failed = std::fwrite(data, 1, n, f) != n;
          return !write_failed;
        },
        {});
    // Closing writes out buffered data, so a full disk may show only now. fclose stands first in
    // the condition so that it runs even after a failed write.
    write_failed = std::fclose(f) != 0 || write_failed;
    // A server that cannot continue where the earlier download stopped: start over.
    if (out.code == CURLE_RANGE_ERROR && resume_from > 0) {
      resume_from = 0;
      continue;
    }
    // 206 answers a resumed request, 200 one from the start.
    if (out.code == 0 && !write_failed && (out.status == 200 || out.status == 206)) {
      log->Write("http_download_file: ok, file = " + part + ", url = " + url);
      return true;
    }
    break;
  }
  log->Write("http_download_file: failed, file = " + part + ", url = " + url +
             (out.size_refused ? ", size refused (signed size " + std::to_string(size) + ")" : "") +
             (out.text.empty() ? "" : ", " + out.text));
  std::filesystem::remove(part, ec);
  return false;
}

// The order matters: download to the part file, check the digest, rename, and only then write the
// record, so a record never names a file that was not checked.
void PatchwellClient::Core::DownloadFile(const SetupEntry& entry, const std::string& base) {
  const std::string path = SetupPath(entry.setup);
  const std::string part = path + ".part";
  // On failure the part file has already been removed.
  if (!HttpDownloadFile(base + entry.setup, part, entry.size)) return;
  std::error_code ec;
  if (!FileSha256Equals(part, entry.sha256)) {
    std::filesystem::remove(part, ec);
    log->Write("download_file: bad sha256");
    return;
  }
  // Only a verified file ever carries the name the user is shown.
  std::filesystem::rename(part, path, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    log->Write("download_file: cannot rename " + part);
    return;
  }
  const UpdateRecord record{entry.ver, entry.sha256, entry.setup,
                            static_cast<uint32_t>(config.now())};
  // Taken only for the store, after the long download and hashing are over.
  std::lock_guard lock(mutex);
  if (!store->Write(record)) {
    log->Write("download_file: failed to create registry");
    return;
  }
  log->Write("download_file: finished");
}

// Runs on the update thread. Each check that fails logs its reason and ends the run, and nothing
// is downloaded before all of them have passed.
void PatchwellClient::Core::UpdateUrl(const std::string& url) {
  log->Write("update_url: url = " + url + ", curversion = " + config.current_version);
  if (url.rfind("https://", 0) != 0) {
    log->Write("update_url: not an https address, " + url);
    return;
  }
  const size_t slash = url.rfind('/');
  // Setups lie beside the description: an address ending in "/kx/list" gives a base ending in
  // "/kx/", to which the setup's name is added.
  const std::string base = url.substr(0, slash + 1);
  // Without a key no description could be accepted, so nothing is fetched.
  if (config.publisher_keys.empty()) {
    log->Write("update_url: no publisher key configured");
    return;
  }
  const std::optional<std::string> text = GetHttpFile(url);
  if (!text) {
    log->Write("update_url: error");
    return;
  }
  const std::optional<std::string> sig = GetHttpFile(url + ".sig");
  // The signature covers the text exactly as received and is checked before parsing, so the parser
  // sees only signed input. A signature that could not be fetched counts as malformed.
  const SignatureCheck check =
      sig ? CheckPublisherSignature(*text, *sig, config.publisher_keys) : SignatureCheck::kMalformed;
  if (check != SignatureCheck::kAccepted) {
    log->Write(std::string("update_url: description refused, ") + SignatureCheckText(check));
    return;
  }
  const std::optional<UpdateDescription> d =
      ParseUpdateDescription(*text, [this](const std::string& s) { log->Write(s); });
  if (!d) return;
  // A genuine description replayed after its time, or one made for another product,
  // is not this product's current one.
  if (d->product != config.product) {
    log->Write("update_url: description for another product refused, product = " + d->product);
    return;
  }
  if (config.now() >= d->expires) {
    log->Write("update_url: expired description refused, expires = " + std::to_string(d->expires));
    return;
  }
  // An equal version also ends here; only a strictly newer one goes on.
  if (!version_less(config.current_version, d->whole.ver)) {
    log->Write("update_url: need not, curversion = " + config.current_version +
               ", newVer = " + d->whole.ver);
    return;
  }
  const SetupChoice choice = ChooseSetup(*d, config.current_version);
  {
    std::lock_guard lock(mutex);
    if (!existing_version.empty()) {
      // With 2.4 on disk and 2.4 offered, the existing setup becomes ready and nothing is
      // downloaded. With 2.3 on disk its record is cleared and 2.4 is fetched.
      if (!version_less(existing_version, d->whole.ver)) {
        ready = true;
        log->Write("update_url: need not, existversion = " + existing_version +
                   ", newver = " + d->whole.ver);
        return;
      }
      store->Clear();
    }
  }
  log->Write(std::string("update_url: ") + (choice.whole ? "whole setup" : "update setup") +
             ", setup = " + choice.entry.setup + ", newver = " + d->whole.ver);
  DownloadFile(choice.entry, base);
}

PatchwellClient::PatchwellClient(UpdaterConfig config, std::shared_ptr<RecordStore> store,
                                 std::shared_ptr<UpdateLog> log)
    : core_(std::make_shared<Core>()) {
  core_->config = std::move(config);
  core_->store = std::move(store);
  core_->log = std::move(log);
}

PatchwellClient::~PatchwellClient() { Shutdown(); }

void PatchwellClient::Init() {
  {
    std::lock_guard lock(core_->mutex);
    // Only the record is emptied; `ready` keeps its value.
    core_->ready_record = {};
  }
  core_->log->Write("patchwell_init: " + core_->config.product + ", " +
                    core_->config.current_version);
}

void PatchwellClient::Update(const std::string& url) {
  core_->log->Write("patchwell_update: " + url);
  // thread_ stays set after the thread has ended, so further calls do nothing until Shutdown
  // releases it.
  if (url.empty() || url.front() == '0' || thread_) return;
  std::string version, path;
  // CheckExist locks the mutex itself, and a std::mutex cannot be locked twice by one thread, so
  // the lock below comes after it.
  if (CheckExist(&version, &path) == 1) {
    std::lock_guard lock(core_->mutex);
    core_->existing_version = version;
    // The version shown is cut to 31 characters; existing_version keeps it whole for comparing.
    core_->ready_record = {version.substr(0, 31), path};
  }
  thread_ = std::make_unique<win::Thread>();
  // The function captures the Core and a copy of the address, never the client, which may be
  // destroyed first.
  thread_->Start([core = core_, url] { core->UpdateUrl(url); },
                 win::ThreadOptions().WithName("patchwell"));
}

ReadyRecord PatchwellClient::GetInfo() const {
  std::lock_guard lock(core_->mutex);
  // The record is held back until the update thread has found that the offered version is no newer
  // than the one on disk.
  return core_->ready ? core_->ready_record : ReadyRecord{};
}

bool PatchwellClient::Execute(const FolderOpener& open_folder) {
  std::string version, path;
  if (CheckExist(&version, &path) != 1) return false;
  core_->log->Write("patchwell_execute: begin to execute, " + path);
  // The opener runs without the lock, and if it fails the record stays, so the user can try again.
  if (!open_folder(core_->config.setup_folder)) return false;
  core_->log->Write("patchwell_execute: execute ok, " + path);
  std::lock_guard lock(core_->mutex);
  // Once the folder has been shown the record is dropped, so a second Execute returns false until
  // another setup is recorded.
  core_->store->Clear();
  return true;
}

int PatchwellClient::CheckExist(std::string* version, std::string* path) {
  std::lock_guard lock(core_->mutex);
  return core_->CheckExistLocked(version, path);
}

bool PatchwellClient::WaitForCheck(uint32_t ms) {
  // With no thread started there is nothing to wait for, which counts as finished.
  return !thread_ || thread_->Join(ms) == WAIT_OBJECT_0;
}

void PatchwellClient::Shutdown(uint32_t join_ms) {
  // Cancelling before the join lets a running transfer end soon instead of using up the waiting
  // time. The cancel lasts, so transfers the thread starts afterwards end at once too.
  core_->transfer.Cancel();
  if (!thread_) return;
  if (thread_->Join(join_ms) != WAIT_OBJECT_0) {
    core_->log->Write("patchwell_free: update thread still running, left to end");
    // Handed to the Core the thread holds: when the thread drops the last reference
    // (the client gone), the Thread is destroyed on itself and so detached; while the
    // client lives, its Core joins the ended thread at the end.
    core_->orphan = std::move(thread_);
  }
  // Releases a thread that was joined in time; after the hand-over above the pointer is already
  // empty.
  thread_.reset();
}

}  // namespace kestrix::updater
