/*
 * Checks the writer by reading an archive back with ReadFirstEntry and by comparing whole archives
 * byte for byte, then checks which entry lists it refuses.
 */
#include "zip/archive_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "zip/memory_archive.h"

namespace zip {
namespace {

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(ArchiveWriter, TheReaderGetsTheFirstEntryBackWithItsCheck) {
  std::string body;
  for (int i = 0; i < 5000; ++i) body += "<row r=\"" + std::to_string(i) + "\"/>";
  // The empty entry in the middle takes the path that skips the write call, between two entries
  // that do write.
  const std::vector<EntryData> entries{{"[Content_Types].xml", body}, {"empty", ""}, {"x/y.xml", "<y/>"}};
  const std::string archive = WriteArchive(entries);
  EXPECT_LT(archive.size(), body.size() / 4) << "deflated";
  std::string out;
  const EntryResult r = ReadFirstEntry(Bytes(archive), out);
  ASSERT_TRUE(r.ok()) << int(r.step) << " " << r.code;
  EXPECT_EQ(out, body);
  EXPECT_EQ(WriteArchive(entries), archive) << "the same entries give the same bytes";
  // Bytes the caller keeps and lends are written as its own would be.
  std::vector<EntryData> lent = entries;
  // With `data` changed as well, equal archives prove that the borrowed bytes are the ones used.
  lent[0].data = "not these";
  lent[0].borrowed = &body;
  EXPECT_EQ(WriteArchive(lent), archive);
}

TEST(ArchiveWriter, RefusesNamesThatNoReaderCouldTellApart) {
  // In the second list the repeated "a" has "b" between its two uses, so comparing neighbours
  // alone would miss it.
  const std::vector<std::vector<EntryData>> refused{{{"", "a"}}, {{"a", "1"}, {"b", "2"}, {"a", "3"}}};
  for (const auto& entries : refused) EXPECT_THROW(WriteArchive(entries), std::invalid_argument);
  EXPECT_FALSE(WriteArchive({}).empty()) << "an empty archive still has its end record";
}

}  // namespace
}  // namespace zip
