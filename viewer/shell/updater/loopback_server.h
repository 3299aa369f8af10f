// Starts the loopback test server (https_test_server.py) for one test program: a CA
// and a certificate for 127.0.0.1 made for the run with the openssl command, files
// served from a folder, every request logged. Stopped when the object goes.
#pragma once

#include <string>
#include <sys/types.h>

namespace kestrix::updater::testing {

class LoopbackServer {
 public:
  // `tls` false: plain HTTP. Throws when the server cannot be started.
  LoopbackServer(const std::string& work_dir, bool tls);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string Url(const std::string& path) const;  // path starts with "/"
  const std::string& root() const { return root_; }
  const std::string& ca_file() const { return ca_file_; }
  std::string Log() const;  // request lines so far

 private:
  std::string dir_, root_, log_, ca_file_;
  bool tls_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace kestrix::updater::testing
