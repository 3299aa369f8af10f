// The fetched body in both storages: pieces land in order, the bytes are readable only
// once finished, moves hand them over, and a memory file that cannot grow keeps an
// exact size.
#include "download_body.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace kestrix {
namespace {

std::string Bytes(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + size_t(seed)) & 0xFF);
  return s;
}

std::string Read(const DownloadBody& body) {
  return body.data() == nullptr ? std::string() : std::string(body.begin(), body.end());
}

constexpr DownloadBody::Storage kStorages[] = {DownloadBody::Storage::MemoryFile,
                                               DownloadBody::Storage::Heap};

TEST(DownloadBody, PiecesArriveInOrderAndAreReadableOnceFinished) {
  const std::vector<std::vector<size_t>> cases = {
      {},                       // empty body
      {0, 0},                   // only empty pieces
      {1},                      //
      {4095, 1, 4097},          // around a page
      {131072, 0, 5 << 20, 7},  // large pieces as libcurl hands them
  };
  for (const DownloadBody::Storage storage : kStorages) {
    for (const auto& pieces : cases) {
      DownloadBody body(storage);
      std::string expected;
      int seed = 0;
      for (const size_t n : pieces) {
        const std::string piece = Bytes(n, ++seed);
        ASSERT_TRUE(body.Append(piece.data(), piece.size()));
        expected += piece;
      }
      EXPECT_EQ(body.size(), expected.size());
      EXPECT_EQ(body.empty(), expected.empty());
      EXPECT_EQ(body.data(), nullptr) << "readable before it is finished";
      ASSERT_TRUE(body.Finish());
      EXPECT_EQ(body.size(), expected.size());
      EXPECT_TRUE(Read(body) == expected) << int(storage) << " pieces " << pieces.size();
      EXPECT_EQ(body.data() == nullptr, expected.empty());
    }
  }
}

TEST(DownloadBody, FinishedBodyTakesNoMoreUntilClearedAndMovesHandItOver) {
  for (const DownloadBody::Storage storage : kStorages) {
    DownloadBody body(storage);
    const std::string first = Bytes(10000, 1), second = Bytes(300, 2);
    ASSERT_TRUE(body.Append(first.data(), first.size()));
    ASSERT_TRUE(body.Finish());
    EXPECT_FALSE(body.Append(second.data(), second.size()));
    EXPECT_TRUE(Read(body) == first);

    DownloadBody moved(std::move(body));
    EXPECT_TRUE(Read(moved) == first);
    EXPECT_TRUE(body.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_EQ(body.data(), nullptr);

    DownloadBody assigned(storage);
    ASSERT_TRUE(assigned.Append(second.data(), second.size()));
    assigned = std::move(moved);
    EXPECT_TRUE(Read(assigned) == first);

    assigned.Clear();
    EXPECT_TRUE(assigned.empty());
    EXPECT_EQ(assigned.data(), nullptr);
    ASSERT_TRUE(assigned.Append(second.data(), second.size()));
    ASSERT_TRUE(assigned.Finish());
    EXPECT_TRUE(Read(assigned) == second);
  }
}

// The process's file size limit stands in for a memory file that cannot grow: the
// piece is refused, the size counts only what made it in, and those bytes read back.
TEST(DownloadBody, MemoryFileThatCannotGrowRefusesThePieceAndKeepsAnExactSize) {
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 65536;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  DownloadBody body(DownloadBody::Storage::MemoryFile);
  const std::string piece = Bytes(40000, 3);
  const bool first = body.Append(piece.data(), piece.size());
  const bool second = body.Append(piece.data(), piece.size());
  const size_t size = body.size();

  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(size, 65536u);
  ASSERT_TRUE(body.Finish());
  EXPECT_TRUE(Read(body) == (piece + piece).substr(0, 65536));
}

}  // namespace
}  // namespace kestrix
