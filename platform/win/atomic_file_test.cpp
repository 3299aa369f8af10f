#include "win/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace win {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "atomic-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Write(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(WriteFileAtomically(path, bytes.data(), bytes.size()));
  }
  // Everything in the folder but `keep`: temporary files left behind.
  std::vector<std::string> Leftovers(const std::string& keep) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != keep) names.push_back(e.path().filename().string());
    return names;
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesTheContentAndKeepsTheTargetsMode) {
  const std::string target = Path("picture.fits");
  Write(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  Write(target, "new content");
  EXPECT_EQ(Read(target), "new content");
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_TRUE(Leftovers("picture.fits").empty());

  const mode_t mask = ::umask(027);
  Write(Path("fresh.bin"), "x");
  ::umask(mask);
  EXPECT_EQ(ModeOf(Path("fresh.bin")), 0640u);  // 0666 less the umask

  const std::string secret = Path("hive");
  ASSERT_TRUE(WriteFileAtomically(secret, "s", 1, {.mode = 0600, .sync_folder = false}));
  EXPECT_EQ(ModeOf(secret), 0600u);
}

TEST_F(AtomicFileTest, AReplacementWrittenInPiecesLandsOnlyWhenCommitted) {
  const std::string target = Path("still.raw");
  Write(target, "previous");
  {
    FileReplacement dropped(target);
    ASSERT_TRUE(dropped.status());
    ASSERT_TRUE(dropped.Write("half", 4));
  }  // dropped without a commit
  EXPECT_EQ(Read(target), "previous");
  EXPECT_TRUE(Leftovers("still.raw").empty());
  FileReplacement file(target);
  for (const char* piece : {"first ", "second ", "third"}) ASSERT_TRUE(file.Write(piece, std::strlen(piece)));
  EXPECT_EQ(Read(target), "previous");  // nothing shows before the commit
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Read(target), "first second third");
  EXPECT_TRUE(Leftovers("still.raw").empty());
  EXPECT_FALSE(file.Commit()) << "a second commit has nothing to move";
}

TEST_F(AtomicFileTest, AMissingFolderFailsAtCreation) {
  const ReplaceResult r = WriteFileAtomically(Path("no-such-folder/file"), "x", 1);
  EXPECT_EQ(r.failed, ReplaceStep::kCreate);
  EXPECT_EQ(r.error, ENOENT);
}

// A write that runs out of room (the file-size limit stands in for a full disk)
// leaves the previous file as it was and no temporary file.
TEST_F(AtomicFileTest, AFailedWriteKeepsThePreviousFile) {
  const std::string target = Path("dark.dfc");
  Write(target, "previous");
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(1 << 16, 'b');
    const ReplaceResult r = WriteFileAtomically(target, big.data(), big.size());
    ::_exit(r.failed == ReplaceStep::kWrite && r.error == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail as a full disk does";
  EXPECT_EQ(Read(target), "previous");
  EXPECT_TRUE(Leftovers("dark.dfc").empty());
}

// Two writers at once and a reader: each write lands whole, and the reader never
// sees a mixture or a part.
TEST_F(AtomicFileTest, TwoWritersAtOnceLeaveOneWholeFile) {
  const std::string target = Path("flat.ffc");
  const std::string a(1 << 18, 'a'), b(1 << 17, 'b');
  Write(target, a);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      const std::string seen = Read(target);
      if (seen != a && seen != b) ++torn;
    }
  });
  auto writer = [&](const std::string& bytes) {
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(WriteFileAtomically(target, bytes.data(), bytes.size()));
  };
  std::thread first(writer, std::cref(a)), second(writer, std::cref(b));
  first.join();
  second.join();
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  const std::string last = Read(target);
  EXPECT_TRUE(last == a || last == b);
  EXPECT_TRUE(Leftovers("flat.ffc").empty());
}

// A writer that creates its file by name: the reserved name is the writer's; a link
// found there at commit time is refused and removed, and nothing it points to changes.
TEST_F(AtomicFileTest, ANamedWritersFileIsCommittedButALinkInItsPlaceIsNot) {
  const std::string target = Path("image.fits");
  Write(target, "previous");
  int error = 0;
  std::string temp = ReserveReplacementName(target, &error);
  ASSERT_FALSE(temp.empty()) << error;
  EXPECT_EQ(fs::path(temp).parent_path(), dir_);
  ::unlink(temp.c_str());
  { std::ofstream(temp, std::ios::binary) << "by name"; }
  ASSERT_TRUE(CommitReplacement(temp, target));
  EXPECT_EQ(Read(target), "by name");

  const std::string outside = Path("outside.txt");
  Write(outside, "untouched");
  temp = ReserveReplacementName(target, &error);
  ::unlink(temp.c_str());
  fs::create_symlink(outside, temp);
  const ReplaceResult r = CommitReplacement(temp, target);
  EXPECT_FALSE(r);
  EXPECT_EQ(Read(target), "by name");
  EXPECT_EQ(Read(outside), "untouched");
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
}

}  // namespace
}  // namespace win
