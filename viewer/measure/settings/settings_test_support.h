// Shared by the settings tests: scratch folders, whole-file reads and writes, and a
// child process whose writes stop at a file-size limit.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cctype>
#include <csignal>
#include <span>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrix::settings_test {

inline std::string ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll().toStdString();
}

inline void WriteAll(const QString& path, const std::string& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes.data(), qint64(bytes.size()));
}

// Runs `body` in a forked child that cannot write files above `limit` bytes; answers
// the child's exit code (body's result: 0 for true), or -1 when it did not exit.
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<bool()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit l{limit, limit};
    setrlimit(RLIMIT_FSIZE, &l);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace kestrix::settings_test

namespace kestrix::settings_test {

// A preset byte string: the binary form of `guid_text` (first three groups
// little-endian), then `json`.
inline std::string PresetBytes(const std::string& guid_text, const std::string& json) {
  std::string hex;
  for (const char c : guid_text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) hex.push_back(c);
  }
  const auto byte = [&hex](size_t pair) { return char(std::stoi(hex.substr(2 * pair, 2), nullptr, 16)); };
  std::string out;
  for (const size_t pair : {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15}) out.push_back(byte(pair));
  return out + json;
}

inline std::span<const uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

inline const std::string kJdwGuid = "{673C306F-3A47-4281-8452-3EE15C813235}";
inline const std::string kJojGuid = "{C309EB05-8092-477C-A2D5-E7D19479A288}";
inline const std::string kJcoGuid = "{072B40DD-5C32-4E7E-9BCB-3A789DAB8BB8}";
inline const std::string kJroGuid = "{D1CB3100-3811-4E9D-88B7-AECFC849A9F0}";
inline const std::string kJluGuid = "{97426F71-4DAF-4024-A89F-CE8BFDAECD08}";
inline const std::string kJctGuid = "{60E3C9F9-31E3-4618-BF43-8D6562F2F2D6}";

}  // namespace kestrix::settings_test
