#include "imaging/frame_rows.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "imaging/byte_source.h"

namespace kestrix {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Counting(size_t n) {
  Bytes b(n);
  std::iota(b.begin(), b.end(), uint8_t(0));
  return b;
}

TEST(FrameRows, FlipReversesTheRowsOfEvenAndOddCounts) {
  for (size_t rows : {0u, 1u, 2u, 3u, 4u}) {
    Bytes data = Counting(rows * 3);
    FlipRows(data.data(), 3, rows);
    for (size_t r = 0; r < rows; ++r)
      for (size_t i = 0; i < 3; ++i) EXPECT_EQ(data[r * 3 + i], (rows - 1 - r) * 3 + i) << rows;
  }
}

TEST(FrameRows, BytePairsSwapAndAnOddLastByteStays) {
  Bytes data = {1, 2, 3, 4, 5};
  SwapBytePairs(data.data(), data.size());
  EXPECT_EQ(data, (Bytes{2, 1, 4, 3, 5}));
}

TEST(FrameRows, ReadingTurnsTheFrameOverAndFailsOnAShortSource) {
  const Bytes file = Counting(2 + 4 * 3);  // two bytes before the rows
  MemoryByteSource source(file);
  Bytes rows(4 * 3);
  ASSERT_TRUE(ReadRowsBottomUp(source, 2, rows.data(), 3, 4));
  EXPECT_EQ(rows, (Bytes{11, 12, 13, 8, 9, 10, 5, 6, 7, 2, 3, 4}));
  EXPECT_FALSE(ReadRowsBottomUp(source, 3, rows.data(), 3, 4));  // the last row is one byte short
}

// A file reads its rows many to a call; frames taller than one call, and files that end
// inside the last row, must read as the row-by-row road of memory sources does.
TEST(FrameRows, FilesReadManyRowsACallLikeMemory) {
  const char* dir = std::getenv("OSTREL_TEST_TMP");
  const std::filesystem::path folder =
      std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / "frame_rows";
  std::filesystem::create_directories(folder);
  const size_t rowBytes = 5;
  for (size_t rows : {1u, 4u, 1024u, 1025u, 2500u}) {
    for (bool cut : {false, true}) {
      Bytes file(2 + rows * rowBytes);
      for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i * 31 + i / 251);
      if (cut) file.pop_back();
      const std::string path = (folder / "rows.bin").string();
      std::ofstream(path, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
      MemoryByteSource memory(file);
      FdByteSource disk(::open(path.c_str(), O_RDONLY), false);
      Bytes fromMemory(rows * rowBytes, 0), fromDisk(rows * rowBytes, 0);
      EXPECT_EQ(ReadRowsBottomUp(memory, 2, fromMemory.data(), rowBytes, rows), !cut) << rows;
      EXPECT_EQ(ReadRowsBottomUp(disk, 2, fromDisk.data(), rowBytes, rows), !cut) << rows;
      if (cut) continue;
      EXPECT_EQ(fromDisk, fromMemory) << rows;
      EXPECT_EQ(fromDisk[(rows - 1) * rowBytes], file[2]) << rows;  // the first row lands last
    }
  }
}

}  // namespace
}  // namespace kestrix
