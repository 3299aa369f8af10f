// Loads a copy of the built libostrel.so beside an options file and a log file, the
// way a program loads it, and checks what the load step did and what the library
// shows of itself.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SharedLibraryLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("ostrel_load_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "lib");
    fs::create_directories(dir_ / "registry");
    library_ = dir_ / "lib" / "libostrel.so";
    fs::copy_file(OSTREL_LIBRARY_FILE, library_);
    // A link to the library: the files are looked for beside the real file.
    fs::create_symlink(library_, dir_ / "libostrel-link.so");
    setenv("OSTREL_REGISTRY_DIR", (dir_ / "registry").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("OSTREL_REGISTRY_DIR");
    fs::remove_all(dir_);
  }
  fs::path dir_, library_;
};

TEST_F(SharedLibraryLoadTest, LoadStepReadsTheFilesBesideTheLibrary) {
  std::ofstream(dir_ / "lib" / "libostrel.ini") << "LogLevel=debug\nFrontEnd=7\nGvspLost=12\nDisableSIMD=6169031\n";
  std::ofstream(dir_ / "lib" / "libostrel.log") << "";

  // Kept mapped after dlclose so that the sanitizer runtimes it pulled in stay
  // symbolised for the leak check at exit (their own start-up allocations are
  // suppressed by name).
  void* library = dlopen((dir_ / "libostrel-link.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  ASSERT_NE(library, nullptr) << dlerror();
  using GetFlag = uint32_t (*)();
  using GetOption = int32_t (*)(void*, uint32_t, int32_t*);
  auto get_flag = reinterpret_cast<GetFlag>(dlsym(library, "DllgetPrivateFlag"));
  auto get_option = reinterpret_cast<GetOption>(dlsym(library, "Ostrel_get_Option"));
  ASSERT_NE(get_flag, nullptr);
  ASSERT_NE(get_option, nullptr);

  // The log file turned on verbose, the options file then chose the normal level and
  // turned SIMD off; the IPP switch stays on.
  EXPECT_EQ(get_flag(), 0x2000u | 0x200u);
  int32_t lost = 0;
  EXPECT_EQ(get_option(nullptr, 0x1007, &lost), 0);
  EXPECT_EQ(lost, 12);

  const std::string log = ReadFile(dir_ / "lib" / "libostrel.log");
  EXPECT_NE(log.find("]sdk: libostrel.so, 57.27893.20250304\n"), std::string::npos) << log;
  EXPECT_NE(log.find("]simd: true\n"), std::string::npos) << log;
  EXPECT_NE(log.find("]ipp: false\n"), std::string::npos) << log;
  EXPECT_NE(log.find("]DllCfg: frontend = 7\n"), std::string::npos) << log;
  EXPECT_NE(log.find("]DllCfg: DisableSIMD\n"), std::string::npos) << log;
  EXPECT_NE(log.find("]log: debug\n"), std::string::npos) << log;

  // Internal names are not reachable.
  EXPECT_EQ(dlsym(library, "_ZN6ostrel14g_private_flagE"), nullptr);
  EXPECT_EQ(dlsym(library, "_ZN6ostrel9g_optionsE"), nullptr);
  EXPECT_EQ(dlclose(library), 0);
}

// No name of the library's own code is a dynamic symbol besides the exports
// (Ostrel_*, Dll*): neither C names nor anything in the ostrel or win namespaces.
TEST_F(SharedLibraryLoadTest, OnlyTheExportsOfOurCodeAreDynamicSymbols) {
  const std::string command = "nm -D --defined-only '" + library_.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  const std::set<std::string> linker_made = {"_init", "_fini", "__bss_start", "_edata", "_end"};
  char line[4096];
  int exports = 0;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    fields >> address >> type >> name;
    if (name.empty() || linker_made.count(name) != 0) continue;
    if (name.starts_with("Ostrel_") || name.starts_with("Dll") || name.starts_with("Handle")) {
      ++exports;
      continue;
    }
    const bool ours = !name.starts_with("_Z") || name.find("6ostrel") != std::string::npos ||
                      name.find("3win") != std::string::npos;
    EXPECT_FALSE(ours) << "internal symbol visible: " << name;
  }
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_GT(exports, 10) << "nm found too few exports";
}

}  // namespace
