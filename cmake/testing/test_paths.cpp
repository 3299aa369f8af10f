#include "test_paths.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>

#if !defined(OSTREL_TEST_SOURCE_TOP) || !defined(OSTREL_TEST_BUILD_TOP)
#error "OSTREL_TEST_SOURCE_TOP and OSTREL_TEST_BUILD_TOP must name the trees' tops"
#endif

namespace ostrel_test {
namespace {

const char* Intern(const char* top, const char* from_top) {
  // Never freed: destructors of other statics, and threads still running at exit, may
  // use the strings handed out.
  static std::mutex* const mutex = new std::mutex;
  static std::set<std::string>* const paths = new std::set<std::string>;
  std::string path = top;
  if (from_top != nullptr && *from_top != '\0') {
    path += '/';
    path += from_top;
  }
  const std::lock_guard<std::mutex> lock(*mutex);
  // A node's string never moves, so its characters stay where they are.
  return paths->insert(std::move(path)).first->c_str();
}

}  // namespace

const char* SourcePath(const char* from_top) { return Intern(OSTREL_TEST_SOURCE_TOP, from_top); }
const char* BuildPath(const char* from_top) { return Intern(OSTREL_TEST_BUILD_TOP, from_top); }

}  // namespace ostrel_test
