/*
 * Runs outside FITS tools through the shell and takes their printed output apart. ReadWithAstropy
 * and ExpectVerified each put all paths into one command and pass it to Run, which drops the exit
 * status, so a tool that fails shows up as missing text. Paths are wrapped in single quotes and
 * must not contain one.
 */
#pragma once
// Test helpers: the FITS files' independent readers (astropy through fits_oracle.py,
// fitsverify), run with Debian's interpreter.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kestrix::fits_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Empties the folder if it exists, so two tests must not share a name while either still needs its
// files.
inline std::string Folder(const std::string& name) {
  const char* dir = std::getenv("OSTREL_TEST_TMP");
  fs::path p = fs::path(dir ? dir : fs::temp_directory_path().string()) / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

// A command that cannot be started gives an empty string, the same as one that prints nothing.
inline std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// A file that cannot be opened gives no bytes, just like an empty one.
inline Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// One line of the oracle's output, taken apart with plain string searches.
struct Oracle {
  std::string line;
  std::string Key(const std::string& key) const {
    // The opening quote is part of the tag, so GAIN does not match inside a longer name such as
    // EGAIN.
    const std::string tag = "\"" + key + "\": ";
    const size_t at = line.find(tag);
    if (at == std::string::npos) return "<none>";
    const size_t from = at + tag.size();
    if (line[from] == '"') return line.substr(from + 1, line.find('"', from + 1) - from - 1);
    // Numbers and other unquoted values run to the next comma or closing brace.
    const size_t to = line.find_first_of(",}", from);
    std::string v = line.substr(from, to - from);
    return v;
  }
};

inline std::map<std::string, Oracle> ReadWithAstropy(const std::vector<std::string>& paths) {
  std::string command = std::string(KX_PYTHON) + " " + KX_FITS_ORACLE + " read";
  for (const auto& p : paths) command += " '" + p + "'";
  std::map<std::string, Oracle> out;
  std::istringstream lines(Run(command));
  for (std::string line; std::getline(lines, line);) {
    // 9 is the length of the searched text, so a points at the first character of the path.
    const size_t a = line.find("\"path\": \"") + 9;
    out[line.substr(a, line.find('"', a) - a)] = Oracle{line};
  }
  return out;
}

// fitsverify's one-line verdict per file; every file must pass with no warnings.
inline void ExpectVerified(const std::vector<std::string>& paths) {
  std::string command = std::string(KX_FITSVERIFY) + " -q";
  for (const auto& p : paths) command += " '" + p + "'";
  const std::string out = Run(command + " 2>&1");
  for (const auto& p : paths) {
    const size_t at = out.find(p);
    ASSERT_NE(at, std::string::npos) << p << "\n" << out;
    // On the first line rfind returns npos, and adding 1 wraps it to 0, the start of the output.
    const size_t lineStart = out.rfind('\n', at) + 1;
    const std::string line = out.substr(lineStart, out.find('\n', at) - lineStart);
    EXPECT_NE(line.find("verification OK"), std::string::npos) << line;
    EXPECT_EQ(line.find("warning"), std::string::npos) << line;
  }
}

}  // namespace kestrix::fits_test
