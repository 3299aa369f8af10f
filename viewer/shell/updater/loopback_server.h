// Starts the loopback test server (https_test_server.py) for one test program: a CA
// and a certificate for 127.0.0.1 made for the run with the openssl command, files
// served from a folder, every request logged. Stopped when the object goes.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kestrix::updater::testing {

// A server process started for a test or benchmark: its standard output comes back on
// `output` (its first lines name the port).
struct ServerProcess {
  pid_t pid = -1;
  FILE* output = nullptr;
};
// `argv[0]` is looked up in PATH; `dir` empty: the current folder; `quiet` drops its
// error output. Throws when the process cannot be made.
ServerProcess StartServerProcess(const std::vector<std::string>& argv, const std::string& dir,
                                 bool quiet = false);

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
  // The server's certificate and key (made for the run; empty files without TLS).
  std::string cert_file() const { return dir_ + "/server.pem"; }
  std::string key_file() const { return dir_ + "/server.key"; }
  std::string Log() const;  // request lines so far

 private:
  std::string dir_, root_, log_, ca_file_;
  bool tls_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace kestrix::updater::testing
