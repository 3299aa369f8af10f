#include "win/registry_store.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "win/debug_output.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using win::Hive;
using win::HiveStatus;
using win::RegistryKey;

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
}

// Gives every test its own empty registry folder through OSTREL_REGISTRY_DIR.
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("OSTREL_TEST_TMP");
    fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path() / "registry_store_test";
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = root / (std::string(info->test_suite_name()) + "." + info->name() + "." +
                   std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("OSTREL_REGISTRY_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("OSTREL_REGISTRY_DIR");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path HivePath(Hive hive) const { return win::HiveFilePath(hive); }

  fs::path dir_;
};

TEST_F(RegistryTest, OpenOfAMissingKeyFails) {
  EXPECT_FALSE(RegistryKey::Open(Hive::CurrentUser, "Software\\Halvane").has_value());
  EXPECT_EQ(win::CheckHive(Hive::CurrentUser).status, HiveStatus::kMissing);
}

TEST_F(RegistryTest, CreateMakesTheKeyAndItsParents) {
  auto key = RegistryKey::Create(Hive::CurrentUser, "Software\\Halvane\\capi\\M1");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->path(), "Software\\Halvane\\capi\\M1");
  EXPECT_TRUE(RegistryKey::Open(Hive::CurrentUser, "Software\\Halvane\\capi\\M1"));
  EXPECT_TRUE(RegistryKey::Open(Hive::CurrentUser, "Software\\Halvane"));
  EXPECT_TRUE(RegistryKey::Open(Hive::CurrentUser, "Software"));
  EXPECT_FALSE(RegistryKey::Open(Hive::CurrentUser, "Software\\Other"));
  EXPECT_EQ(RegistryKey::Open(Hive::CurrentUser, "Software\\Halvane")->SubKeyNames(),
            std::vector<std::string>{"capi"});
  // Creating an existing key opens it.
  EXPECT_TRUE(RegistryKey::Create(Hive::CurrentUser, "software\\halvane"));
  EXPECT_EQ(win::CheckHive(Hive::CurrentUser).status, HiveStatus::kOk);
}

TEST_F(RegistryTest, NormalisesSeparators) {
  ASSERT_TRUE(RegistryKey::Create(Hive::CurrentUser, "\\A\\\\B\\"));
  auto key = RegistryKey::Open(Hive::CurrentUser, "A\\B");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->path(), "A\\B");
}

TEST_F(RegistryTest, HivesAreSeparateFiles) {
  ASSERT_TRUE(RegistryKey::Create(Hive::LocalMachine, "SYSTEM"));
  EXPECT_FALSE(RegistryKey::Open(Hive::CurrentUser, "SYSTEM"));
  EXPECT_TRUE(fs::exists(HivePath(Hive::LocalMachine)));
  EXPECT_FALSE(fs::exists(HivePath(Hive::CurrentUser)));
}

TEST_F(RegistryTest, DwordIsStoredAsFourLittleEndianBytes) {
  auto key = RegistryKey::Create(Hive::CurrentUser, "Software\\Halvane");
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetDword("Gamma", 0x11223344u));
  EXPECT_EQ(key->QueryDword("Gamma"), 0x11223344u);
  const auto raw = key->Query("Gamma");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->type, win::REG_DWORD);
  EXPECT_EQ(raw->data, (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
}

TEST_F(RegistryTest, QueryDwordRefusesOtherSizesAndTypes) {
  auto key = RegistryKey::Create(Hive::CurrentUser, "Software\\Halvane");
  ASSERT_TRUE(key);
  const std::vector<uint8_t> three = {1, 2, 3}, four = {1, 2, 3, 4},
                             eight = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(key->Set("Dword3", win::REG_DWORD, three));
  ASSERT_TRUE(key->Set("Dword8", win::REG_DWORD, eight));
  ASSERT_TRUE(key->Set("Dword0", win::REG_DWORD, {}));
  ASSERT_TRUE(key->SetBinary("Binary3", three));
  ASSERT_TRUE(key->SetBinary("Binary4", four));
  ASSERT_TRUE(key->SetBinary("Binary8", eight));
  ASSERT_TRUE(key->SetString("Text", "1234"));
  for (const char* name : {"Dword3", "Dword8", "Dword0", "Binary3", "Binary4", "Binary8", "Text",
                           "Missing"}) {
    EXPECT_FALSE(key->QueryDword(name).has_value()) << name;
  }
  // The refused values are still there, with their types and sizes.
  EXPECT_EQ(key->Query("Dword8")->data, eight);
  EXPECT_EQ(key->Query("Binary3")->type, win::REG_BINARY);
  EXPECT_EQ(key->Query("Dword0")->data.size(), 0u);
}

TEST_F(RegistryTest, StringsAndBinaryKeepEveryByte) {
  auto key = RegistryKey::Create(Hive::CurrentUser, "Software\\Halvane");
  ASSERT_TRUE(key);
  std::string all;  // every byte but NUL, which ends a REG_SZ text
  for (int b = 1; b < 256; ++b) all += char(b);
  const std::string text = "Caf\xC3\xA9 \"quoted\" 100% \\ line\nbreak";
  ASSERT_TRUE(key->SetString("Title", text));
  ASSERT_TRUE(key->SetString("Every byte", all));
  ASSERT_TRUE(key->SetBinary("Blob", Bytes(all)));
  ASSERT_TRUE(key->SetString("", "default value"));
  ASSERT_TRUE(key->SetString(all, "odd name"));
  EXPECT_EQ(key->QueryString("Title"), text);
  EXPECT_EQ(key->QueryString("Every byte"), all);
  EXPECT_EQ(key->Query("Blob")->data, Bytes(all));
  EXPECT_EQ(key->Query("Blob")->type, win::REG_BINARY);
  EXPECT_FALSE(key->QueryString("Blob").has_value());  // not a REG_SZ
  EXPECT_EQ(key->QueryString(""), "default value");
  EXPECT_EQ(key->QueryString(all), "odd name");
  // A stored terminator (or any NUL) ends the text; the raw bytes stay whole.
  ASSERT_TRUE(key->Set("Terminated", win::REG_SZ, Bytes(std::string("abc\0def\0", 8))));
  EXPECT_EQ(key->QueryString("Terminated"), "abc");
  EXPECT_EQ(key->Query("Terminated")->data.size(), 8u);
  ASSERT_TRUE(key->SetBinary("With NUL", Bytes(std::string("\0\0x", 3))));
  EXPECT_EQ(key->Query("With NUL")->data, (std::vector<uint8_t>{0, 0, 'x'}));
  EXPECT_EQ(win::CheckHive(Hive::CurrentUser).status, HiveStatus::kOk);
  // The file stays line-oriented text: no raw control bytes escape into it.
  const std::string file = ReadText(HivePath(Hive::CurrentUser));
  for (char c : file) EXPECT_TRUE(c == '\n' || (uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F));
}

TEST_F(RegistryTest, PathsAndValueNamesIgnoreAsciiCase) {
  auto created = RegistryKey::Create(Hive::CurrentUser, "Software\\Halvane\\Capi");
  ASSERT_TRUE(created);
  ASSERT_TRUE(created->SetDword("LogLevel", 3));
  auto opened = RegistryKey::Open(Hive::CurrentUser, "SOFTWARE\\halvane\\cAPI");
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->QueryDword("loglevel"), 3u);
  ASSERT_TRUE(opened->SetDword("LOGLEVEL", 4));
  EXPECT_EQ(created->QueryDword("LogLevel"), 4u);
  // One value, keeping the case it was first written with.
  EXPECT_EQ(created->ValueNames(), std::vector<std::string>{"LogLevel"});
  // Only ASCII letters fold: these are two keys.
  ASSERT_TRUE(RegistryKey::Create(Hive::CurrentUser, "Software\\\xC3\xA9"));
  EXPECT_FALSE(RegistryKey::Open(Hive::CurrentUser, "Software\\\xC3\x89"));
}

TEST_F(RegistryTest, TwoKeyObjectsSeeEachOthersChanges) {
  auto a = RegistryKey::Create(Hive::CurrentUser, "Software\\Halvane\\capi\\M");
  auto b = RegistryKey::Open(Hive::CurrentUser, "Software\\Halvane\\capi\\M");
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->SetDword("ExposureTime", 10000));
  ASSERT_TRUE(a->SetString("Name", "first"));
  EXPECT_EQ(b->QueryDword("ExposureTime"), 10000u);
  ASSERT_TRUE(b->SetString("Name", "second"));
  EXPECT_EQ(a->QueryString("Name"), "second");
  EXPECT_EQ(a->ValueNames(), (std::vector<std::string>{"ExposureTime", "Name"}));
  ASSERT_TRUE(b->DeleteValue("exposuretime"));
  EXPECT_FALSE(a->Query("ExposureTime").has_value());
  EXPECT_FALSE(a->DeleteValue("ExposureTime"));  // already gone
  EXPECT_EQ(a->ValueNames(), std::vector<std::string>{"Name"});
}

TEST_F(RegistryTest, DeleteKeyRemovesTheSubtree) {
  auto key = RegistryKey::Create(Hive::CurrentUser, "A\\B\\C");
  ASSERT_TRUE(key && key->SetDword("x", 1));
  ASSERT_TRUE(RegistryKey::Create(Hive::CurrentUser, "A\\Bee"));
  EXPECT_TRUE(RegistryKey::DeleteKey(Hive::CurrentUser, "a\\b"));
  EXPECT_FALSE(RegistryKey::Open(Hive::CurrentUser, "A\\B\\C"));
  EXPECT_FALSE(RegistryKey::Open(Hive::CurrentUser, "A\\B"));
  EXPECT_TRUE(RegistryKey::Open(Hive::CurrentUser, "A\\Bee"));
  EXPECT_FALSE(RegistryKey::DeleteKey(Hive::CurrentUser, "A\\B"));
  // A handle to a deleted key does not bring it back.
  EXPECT_FALSE(key->SetDword("x", 2));
  EXPECT_FALSE(RegistryKey::Open(Hive::CurrentUser, "A\\B"));
}

TEST_F(RegistryTest, ValuesAtTheHiveRoot) {
  auto root = RegistryKey::Open(Hive::LocalMachine, "");
  ASSERT_TRUE(root);
  EXPECT_FALSE(root->Query("x"));
  ASSERT_TRUE(root->SetDword("x", 7));
  EXPECT_EQ(RegistryKey::Open(Hive::LocalMachine, "\\")->QueryDword("x"), 7u);
}

TEST_F(RegistryTest, TheHiveFileIsReplacedNotRewrittenInPlace) {
  auto key = RegistryKey::Create(Hive::CurrentUser, "K");
  ASSERT_TRUE(key && key->SetDword("a", 1));
  struct stat st1 {}, st2 {};
  ASSERT_EQ(stat(HivePath(Hive::CurrentUser).c_str(), &st1), 0);
  ASSERT_TRUE(key->SetDword("a", 2));
  ASSERT_EQ(stat(HivePath(Hive::CurrentUser).c_str(), &st2), 0);
  EXPECT_NE(st1.st_ino, st2.st_ino);
  // No temporary files are left behind.
  for (const auto& e : fs::directory_iterator(dir_)) {
    const std::string name = e.path().filename();
    EXPECT_TRUE(name == "HKCU.hive" || name == "HKCU.hive.lock") << name;
  }
}

TEST_F(RegistryTest, CorruptFileReadsAsEmptyAndIsReported) {
  WriteText(HivePath(Hive::CurrentUser), "\x7F" "ELF garbage\n\x01\x02\x03");
  const win::HiveReport report = win::CheckHive(Hive::CurrentUser);
  EXPECT_EQ(report.status, HiveStatus::kCorrupt);
  EXPECT_EQ(report.line, 1u);
  EXPECT_FALSE(report.detail.empty());
  EXPECT_FALSE(RegistryKey::Open(Hive::CurrentUser, "Software"));

  // The next change rewrites the hive, keeps the damaged file and says so.
  std::vector<std::string> lines;
  win::SetDebugSinkForTesting([&](std::string_view t) { lines.emplace_back(t); });
  auto key = RegistryKey::Create(Hive::CurrentUser, "Software");
  win::SetDebugSinkForTesting(nullptr);
  ASSERT_TRUE(key);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("damaged"), std::string::npos);
  EXPECT_EQ(win::CheckHive(Hive::CurrentUser).status, HiveStatus::kOk);
  EXPECT_EQ(ReadText(HivePath(Hive::CurrentUser).string() + ".corrupt"),
            "\x7F" "ELF garbage\n\x01\x02\x03");
}

// A complete hive file with two keys and three values, for the damage tests.
std::string SampleHive() {
  win::HiveContents c;
  c.keys.push_back({"A", {{"one", {win::REG_DWORD, {1, 0, 0, 0}}},
                          {"two", {win::REG_SZ, Bytes("zwei")}}}});
  c.keys.push_back({"B", {{"three", {win::REG_BINARY, {3}}}}});
  return win::FormatHive(c);
}

TEST_F(RegistryTest, TruncatedFileKeepsItsCompleteLines) {
  const std::string full = SampleHive();
  // Cut in the middle of the line of value "three": A and its values survive.
  const size_t cut = full.find("value \"three\"") + 9;
  WriteText(HivePath(Hive::CurrentUser), full.substr(0, cut));
  const win::HiveReport report = win::CheckHive(Hive::CurrentUser);
  EXPECT_EQ(report.status, HiveStatus::kTruncated);
  auto a = RegistryKey::Open(Hive::CurrentUser, "A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->QueryDword("one"), 1u);
  EXPECT_EQ(a->QueryString("two"), "zwei");
  auto b = RegistryKey::Open(Hive::CurrentUser, "B");
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->Query("three"));
}

TEST_F(RegistryTest, EveryPrefixOfAHiveParsesWithoutCrashing) {
  const std::string full = SampleHive();
  for (size_t n = 0; n < full.size(); ++n) {
    win::HiveContents c;
    const win::HiveReport r = win::ParseHive(std::string_view(full).substr(0, n), c);
    EXPECT_NE(r.status, HiveStatus::kOk) << n;
    EXPECT_LE(c.keys.size(), 2u);
  }
  win::HiveContents c;
  EXPECT_EQ(win::ParseHive(full, c).status, HiveStatus::kOk);
  ASSERT_EQ(c.keys.size(), 2u);
  EXPECT_EQ(win::FormatHive(c), full);
}

TEST_F(RegistryTest, DamagedLinesEndTheHiveAtTheValidPrefix) {
  const std::string full = SampleHive();
  struct Case {
    std::string from, to;
    HiveStatus status;
    size_t keys_read;
  };
  const std::vector<Case> cases = {
      {"ostrel-hive 1", "ostrel-hive 2", HiveStatus::kCorrupt, 0},
      {"key \"B\"", "kex \"B\"", HiveStatus::kCorrupt, 1},
      {"value \"three\" 3 x03", "value \"three\" 3 x0", HiveStatus::kCorrupt, 2},
      {"value \"two\" 1 \"zwei\"", "value \"two\" 1 \"zw%G1\"", HiveStatus::kCorrupt, 1},
      {"\"zwei\"", "\"zwej\"", HiveStatus::kCorrupt, 2},  // checksum catches it
      {"key \"B\"", "key \"A\"", HiveStatus::kCorrupt, 1},  // duplicate key
  };
  for (const Case& c : cases) {
    std::string text = full;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    win::HiveContents contents;
    const win::HiveReport r = win::ParseHive(text, contents);
    EXPECT_EQ(r.status, c.status) << c.to;
    EXPECT_EQ(contents.keys.size(), c.keys_read) << c.to << ": " << r.detail;
  }
  // Extra bytes after the end line.
  win::HiveContents contents;
  EXPECT_EQ(win::ParseHive(full + "junk\n", contents).status, HiveStatus::kCorrupt);
}

TEST_F(RegistryTest, RandomBytesNeverCrashTheParser) {
  std::mt19937 rng(1234);
  const std::string full = SampleHive();
  for (int i = 0; i < 2000; ++i) {
    std::string text = full;
    const int flips = 1 + int(rng() % 4);
    for (int f = 0; f < flips; ++f) text[rng() % text.size()] = char(rng());
    win::HiveContents c;
    win::ParseHive(text, c);
  }
}

TEST_F(RegistryTest, UnreadableHiveRefusesWrites) {
  fs::create_directories(HivePath(Hive::CurrentUser));  // a folder where the file should be
  EXPECT_EQ(win::CheckHive(Hive::CurrentUser).status, HiveStatus::kUnreadable);
  EXPECT_FALSE(RegistryKey::Create(Hive::CurrentUser, "K"));
}

TEST_F(RegistryTest, CreateFailsWhenTheFolderCannotBeMade) {
  WriteText(dir_ / "plain-file", "x");
  setenv("OSTREL_REGISTRY_DIR", (dir_ / "plain-file" / "sub").c_str(), 1);
  EXPECT_FALSE(RegistryKey::Create(Hive::CurrentUser, "K"));
}

TEST(RegistryDirectory, FollowsTheEnvironment) {
  const char* saved_dir = std::getenv("OSTREL_REGISTRY_DIR");
  const char* saved_xdg = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  const std::string d = saved_dir ? saved_dir : "", x = saved_xdg ? saved_xdg : "",
                    h = saved_home ? saved_home : "";

  setenv("OSTREL_REGISTRY_DIR", "/tmp/reg-test", 1);
  EXPECT_EQ(win::RegistryDirectory(), "/tmp/reg-test");
  EXPECT_EQ(win::HiveFilePath(Hive::LocalMachine), "/tmp/reg-test/HKLM.hive");
  unsetenv("OSTREL_REGISTRY_DIR");
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(win::RegistryDirectory(), "/cfg/ostrel");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored, as the XDG rules say
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(win::RegistryDirectory(), "/home/u/.config/ostrel");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(win::RegistryDirectory(), "/home/u/.config/ostrel");

  auto restore = [](const char* name, const char* saved, const std::string& value) {
    if (saved) setenv(name, value.c_str(), 1); else unsetenv(name);
  };
  restore("OSTREL_REGISTRY_DIR", saved_dir, d);
  restore("XDG_CONFIG_HOME", saved_xdg, x);
  restore("HOME", saved_home, h);
}

// Several writer threads rewrite one hive with large values while a reader checks
// every file it sees: each must be complete (kOk) and each value whole. Every
// writer's last write must survive (no lost update).
TEST_F(RegistryTest, ConcurrentReadersNeverSeeATornFile) {
  constexpr int kWriters = 3;
  constexpr int kWrites = 8;
  constexpr size_t kValueBytes = 4 * 1024;  // the file spans several pages
  ASSERT_TRUE(RegistryKey::Create(Hive::CurrentUser, "Software\\Halvane\\stress"));

  std::atomic<int> writers_left{kWriters};
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      auto key = RegistryKey::Open(Hive::CurrentUser, "Software\\Halvane\\stress");
      if (!key) failed = true;
      for (int i = 1; key && i <= kWrites; ++i) {
        const std::string name = "writer" + std::to_string(w);
        if (!key->SetBinary(name, std::vector<uint8_t>(kValueBytes, uint8_t(i))) ||
            !key->SetDword(name + ".count", uint32_t(i))) {
          failed = true;
        }
      }
      --writers_left;
    });
  }
  int reads = 0;
  std::thread reader([&] {
    auto key = RegistryKey::Open(Hive::CurrentUser, "Software\\Halvane\\stress");
    while (writers_left.load() > 0 || reads < 10) {
      const win::HiveReport report = win::CheckHive(Hive::CurrentUser);
      if (report.status != HiveStatus::kOk) {
        ADD_FAILURE() << "torn hive: " << report.detail;
        failed = true;
        break;
      }
      for (int w = 0; w < kWriters; ++w) {
        const auto v = key->Query("writer" + std::to_string(w));
        if (!v) continue;
        if (v->data.size() != kValueBytes ||
            std::count(v->data.begin(), v->data.end(), v->data[0]) != ptrdiff_t(kValueBytes)) {
          ADD_FAILURE() << "torn value of writer " << w;
          failed = true;
        }
      }
      ++reads;
    }
  });
  for (auto& t : threads) t.join();
  reader.join();
  EXPECT_FALSE(failed.load());
  auto key = RegistryKey::Open(Hive::CurrentUser, "Software\\Halvane\\stress");
  ASSERT_TRUE(key);
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(key->QueryDword("writer" + std::to_string(w) + ".count"), uint32_t(kWrites)) << w;
    EXPECT_EQ(key->Query("writer" + std::to_string(w))->data,
              std::vector<uint8_t>(kValueBytes, uint8_t(kWrites)));
  }
}

// Run only as a child of the next test: one writer process.
TEST(RegistryChild, DISABLED_Writer) {
  const char* name = std::getenv("REGISTRY_TEST_WRITER");
  ASSERT_NE(name, nullptr);
  auto key = RegistryKey::Create(Hive::CurrentUser, "Processes");
  ASSERT_TRUE(key);
  for (uint32_t i = 1; i <= 10; ++i) ASSERT_TRUE(key->SetDword(name, i));
}

// Writer processes each read-modify-write the hive; the advisory lock must keep
// every process's last value (without it, a writer's stale copy drops the others').
TEST_F(RegistryTest, WriterProcessesDoNotLoseEachOthersUpdates) {
  constexpr int kProcesses = 3;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const std::string writer_env = "REGISTRY_TEST_WRITER=proc" + std::to_string(p);
    std::vector<std::string> env_strings = {writer_env,
                                            std::string("OSTREL_REGISTRY_DIR=") + dir_.string()};
    for (char** e = environ; *e; ++e) {
      const std::string_view entry = *e;
      if (!entry.starts_with("OSTREL_REGISTRY_DIR=") && !entry.starts_with("REGISTRY_TEST_WRITER=")) {
        env_strings.emplace_back(entry);
      }
    }
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe");
    std::string filter = "--gtest_filter=RegistryChild.DISABLED_Writer";
    std::string disabled = "--gtest_also_run_disabled_tests";
    std::string brief = "--gtest_brief=1";
    char* argv[] = {exe.data(), filter.data(), disabled.data(), brief.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  auto key = RegistryKey::Open(Hive::CurrentUser, "Processes");
  ASSERT_TRUE(key);
  for (int p = 0; p < kProcesses; ++p) {
    EXPECT_EQ(key->QueryDword("proc" + std::to_string(p)), 10u) << p;
  }
  EXPECT_EQ(win::CheckHive(Hive::CurrentUser).status, HiveStatus::kOk);
}

}  // namespace
