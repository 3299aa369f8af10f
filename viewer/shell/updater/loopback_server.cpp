/*
 * Starts the Python test server as a child process and learns its port from the first line it
 * prints. StartServerProcess does the pipe, fork and exec; the LoopbackServer constructor first
 * prepares the folder, the log and, for TLS, the certificates, because their paths are the
 * server's arguments. The destructor stops the child and collects it.
 */
#include "loopback_server.h"

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#ifndef KX_TEST_SERVER_SCRIPT
#error "KX_TEST_SERVER_SCRIPT must name https_test_server.py"
#endif

namespace kestrix::updater::testing {
namespace {

// Output is dropped, so the exception's command text is all a failed step leaves.
void Run(const std::string& cmd) {
  if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("failed: " + cmd);
  }
}

}  // namespace

// The caller takes over both results: it has to close `output` and wait for `pid`.
ServerProcess StartServerProcess(const std::vector<std::string>& argv, const std::string& dir, bool quiet) {
  std::vector<char*> args;
  // The pointers borrow the strings in `argv`, which outlive the exec call; the list must end in a
  // null pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int out[2];
  if (argv.empty() || pipe(out) != 0) throw std::runtime_error("cannot start a server process");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const int null = quiet ? open("/dev/null", O_WRONLY) : -1;
    if (null >= 0) dup2(null, STDERR_FILENO);
    // _exit skips the parent's exit handlers and buffered output, which the child has copies of.
    // The parent sees a failed chdir or exec only as an output that ends without a line.
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    execvp(args[0], args.data());
    _exit(127);
  }
  // While the parent held the write end, reading would never reach the end of the output, even
  // after the child had gone.
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    throw std::runtime_error("cannot start a server process");
  }
  FILE* output = fdopen(out[0], "r");
  if (output == nullptr) {
    close(out[0]);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    throw std::runtime_error("cannot read a server process");
  }
  return {pid, output};
}

LoopbackServer::LoopbackServer(const std::string& work_dir, bool tls) : dir_(work_dir), tls_(tls) {
  namespace fs = std::filesystem;
  root_ = dir_ + "/root";
  log_ = dir_ + "/requests.log";
  // Whatever an earlier run left in the work folder is deleted, so it must not hold anything else.
  fs::remove_all(dir_);
  fs::create_directories(root_);
  std::ofstream(log_).close();
  const std::string cert = dir_ + "/server.pem", key = dir_ + "/server.key";
  if (tls_) {
    ca_file_ = dir_ + "/ca.pem";
    const std::string q = "'" + dir_ + "/";
    Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
        " -subj /CN=test-ca -keyout " + q + "ca.key' -out " + q + "ca.pem'");
    Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1"
        " -keyout " + q + "server.key' -out " + q + "server.csr'");
    // Clients match an IP address against this extension, so the subject name alone would not do.
    std::ofstream(dir_ + "/ext.cnf") << "subjectAltName=IP:127.0.0.1\n";
    Run("openssl x509 -req -in " + q + "server.csr' -CA " + q + "ca.pem' -CAkey " + q +
        "ca.key' -CAcreateserial -days 2 -extfile " + q + "ext.cnf' -out " + q + "server.pem'");
  }
  std::vector<std::string> argv = {KX_TEST_PYTHON, KX_TEST_SERVER_SCRIPT, root_, log_};
  if (tls_) argv.insert(argv.end(), {cert, key});
  const ServerProcess process = StartServerProcess(argv, {});
  pid_ = process.pid;
  char line[32] = {};
  // Blocks until the server prints its port or ends; a line "43121" gives port 43121, and no line
  // gives 0, which counts as a failed start.
  const bool got = std::fgets(line, sizeof line, process.output) != nullptr;
  std::fclose(process.output);
  port_ = got ? std::atoi(line) : 0;
  if (port_ <= 0) throw std::runtime_error("test server did not start");
}

LoopbackServer::~LoopbackServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Waiting after the signal leaves no zombie and ensures the server is gone before the test
    // goes on.
    waitpid(pid_, nullptr, 0);
  }
}

std::string LoopbackServer::Url(const std::string& path) const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

std::string LoopbackServer::Log() const {
  std::ifstream f(log_);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace kestrix::updater::testing
