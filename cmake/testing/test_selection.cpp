#include "test_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define OSTREL_TEST_HAS_LSAN 1
#endif
#endif
#if defined(OSTREL_TEST_HAS_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

#if defined(OSTREL_TEST_HAS_LSAN)
// clang 14's leak checker takes a thread's dynamic TLS block that starts 16 bytes past
// a page for one of glibc 2.19's and reads its extent from the 16 bytes before it.
// Since 2.34 glibc malloc()s these blocks, so that is the allocator's chunk header: one
// run in a few hundred of a program that dlopen()s libraries with thread-local data
// (Mesa, the camera library) scanned a made-up range and died in the check ("Tracer
// caught signal 11") after every test had passed. The interception records glibc's
// heap blocks with no extent anyway, so the check loses nothing without it.
extern "C" const char* __lsan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace ostrel_test {
namespace {

constexpr std::string_view kFilesFlag = "--ostrel_test_files=";
constexpr std::string_view kCheckFlag = "--ostrel_check_test_files=";

std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(sep, start), text.size());
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Whether a case compiled from `compiled` (its __FILE__) belongs to `listed`, a path
// from the top of the source tree. __FILE__ is absolute in a plain build, and relative
// to the build folder (through a unity batch's own folder) where the compiler cache
// rewrote the paths, so both are compared by their trailing path components.
bool IsFile(std::string_view compiled, const std::string& listed) {
  std::string normal = std::filesystem::path(compiled).lexically_normal().generic_string();
  while (normal.rfind("../", 0) == 0) normal.erase(0, 3);
  if (normal == listed) return true;
  return normal.size() > listed.size() && normal.compare(normal.size() - listed.size(), listed.size(), listed) == 0 &&
         normal[normal.size() - listed.size() - 1] == '/';
}

bool InFiles(std::string_view compiled, const std::set<std::string>& files) {
  return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return IsFile(compiled, f); });
}

// Removes argv[i], keeping argv null-terminated as main received it.
void Erase(int* argc, char** argv, int i) {
  for (int k = i; k < *argc; ++k) argv[k] = argv[k + 1];
  --*argc;
}

template <typename Visit>
void ForEachTest(Visit visit) {
  const auto* unit = ::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit->total_test_suite_count(); ++s) {
    const auto* suite = unit->GetTestSuite(s);
    for (int t = 0; t < suite->total_test_count(); ++t) visit(*suite->GetTestInfo(t));
  }
}

std::string FullName(const ::testing::TestInfo& info) {
  return std::string(info.test_suite_name()) + "." + info.name();
}

int Check(const std::string& manifest) {
  std::ifstream in(manifest);
  if (!in) {
    std::fprintf(stderr, "test selection: cannot read %s\n", manifest.c_str());
    return 1;
  }
  std::map<std::string, std::vector<std::string>> owners;  // file -> entries
  std::vector<std::pair<std::string, std::set<std::string>>> entries;
  for (std::string line; std::getline(in, line);) {
    auto fields = Split(line, '|');
    if (fields.empty()) continue;
    const std::string entry = fields.front();
    std::set<std::string> files(fields.begin() + 1, fields.end());
    for (const auto& f : files) owners[f].push_back(entry);
    entries.emplace_back(entry, std::move(files));
  }
  int faults = 0;
  std::set<std::string> reported;
  ForEachTest([&](const ::testing::TestInfo& info) {
    const auto it = std::find_if(owners.begin(), owners.end(),
                                 [&](const auto& owner) { return IsFile(info.file(), owner.first); });
    if (it == owners.end()) {
      std::fprintf(stderr, "test selection: %s (%s) is run by no CTest entry\n",
                   FullName(info).c_str(), info.file());
      ++faults;
    } else if (it->second.size() > 1 && reported.insert(it->first).second) {
      std::fprintf(stderr, "test selection: the cases of %s run in both %s and %s\n",
                   it->first.c_str(), it->second[0].c_str(), it->second[1].c_str());
      ++faults;
    }
  });
  for (const auto& entry : entries) {
    bool any = false;
    ForEachTest([&](const ::testing::TestInfo& info) { any = any || InFiles(info.file(), entry.second); });
    if (!any) {
      std::fprintf(stderr, "test selection: CTest entry %s selects no test case\n", entry.first.c_str());
      ++faults;
    }
  }
  return faults == 0 ? 0 : 1;
}

}  // namespace

int SelectTestsByFile(int* argc, char** argv) {
  std::string files_arg, check_arg;
  bool have_files = false, have_check = false;
  for (int i = 1; i < *argc;) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kFilesFlag.size()) == kFilesFlag) {
      files_arg = arg.substr(kFilesFlag.size());
      have_files = true;
      Erase(argc, argv, i);
    } else if (arg.substr(0, kCheckFlag.size()) == kCheckFlag) {
      check_arg = arg.substr(kCheckFlag.size());
      have_check = true;
      Erase(argc, argv, i);
    } else {
      ++i;
    }
  }
  if (have_check) return Check(check_arg);
  if (!have_files) return -1;

  // The selection becomes GoogleTest's filter, so sharding, listing and repeating work
  // on it unchanged; a filter of the caller's own would be silently replaced.
  if (GTEST_FLAG_GET(filter) != "*") {
    std::fprintf(stderr, "test selection: --gtest_filter cannot be combined with %.*s\n",
                 int(kFilesFlag.size() - 1), kFilesFlag.data());
    return 2;
  }
  const auto list = Split(files_arg, ',');
  const std::set<std::string> files(list.begin(), list.end());
  std::string filter;
  ForEachTest([&](const ::testing::TestInfo& info) {
    if (!InFiles(info.file(), files)) return;
    if (!filter.empty()) filter += ':';
    filter += FullName(info);
  });
  if (filter.empty()) {
    std::fprintf(stderr, "test selection: no test case is defined in %s\n", files_arg.c_str());
    return 1;
  }
  GTEST_FLAG_SET(filter, filter);
  return -1;
}

void CheckLeaksNow() {
#if defined(OSTREL_TEST_HAS_LSAN)
  // Ends the process with the leak report when there is one; no check at exit then.
  __lsan_do_leak_check();
#endif
}

int RunTestsAndCheckLeaks() {
  const int result = RUN_ALL_TESTS();
  CheckLeaksNow();
  return result;
}

}  // namespace ostrel_test
