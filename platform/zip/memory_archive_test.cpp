/*
 * Runs ReadFirstEntry on archives made by BuildArchive, some with false sizes or checksums, and on
 * bytes that are no archive. The cases pin down the step reported and whether the output is
 * replaced, cleared or left alone.
 */
#include "zip/memory_archive.h"

#include <gtest/gtest.h>

#include "zip/archive_builder.h"

namespace zip {
namespace {

using testing::ArchiveEntry;
using testing::BuildArchive;

TEST(MemoryArchive, ReadsTheFirstEntryOnly) {
  // Both passes expect the same text, so stored and deflated entries are held to one result.
  for (const bool deflate : {true, false}) {
    const auto archive = BuildArchive({ArchiveEntry{.name = "a.xml", .data = "<first/>", .deflate = deflate},
                                       ArchiveEntry{.name = "b.xml", .data = "<second/>"}});
    // The old content shows that the output is replaced, not appended to.
    std::string out = "old";
    const EntryResult r = ReadFirstEntry(archive, out);
    EXPECT_TRUE(r.ok()) << int(r.step);
    EXPECT_EQ(out, "<first/>") << "deflate " << deflate;
  }
}

TEST(MemoryArchive, RefusedArchivesClearTheOutput) {
  const std::string body(3000, 'x');
  struct Case {
    const char* what;
    ArchiveEntry entry;
    EntryStep step;
  };
  // Each entry is wrong in one respect, so the step names its cause. 17 MiB is just over the
  // default bound of 16 MiB, and 4000 declared bytes over 3000 stored ones make the read fall
  // short.
  const Case cases[] = {
      {"empty entry", ArchiveEntry{.data = ""}, EntryStep::kEmpty},
      {"declares 17 MiB", ArchiveEntry{.data = body, .declared_size = 17u << 20}, EntryStep::kTooLarge},
      {"wrong CRC", ArchiveEntry{.data = body, .declared_crc = 0x12345678}, EntryStep::kCheck},
      {"stored, wrong CRC", ArchiveEntry{.data = body, .deflate = false, .declared_crc = 1},
       EntryStep::kCheck},
      {"declares more than its data", ArchiveEntry{.data = body, .deflate = false, .declared_size = 4000},
       EntryStep::kRead},
  };
  for (const Case& c : cases) {
    std::string out = "previous";
    const EntryResult r = ReadFirstEntry(BuildArchive({c.entry}), out);
    EXPECT_EQ(r.step, c.step) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

TEST(MemoryArchive, TheBoundIsTheCallers) {
  std::string out;
  // The bound is inclusive: 100 bytes are refused at 99 and accepted at 100.
  EXPECT_EQ(ReadFirstEntry(BuildArchive("e", std::string(100, 'a')), out, 99).step,
            EntryStep::kTooLarge);
  EXPECT_TRUE(ReadFirstEntry(BuildArchive("e", std::string(100, 'a')), out, 100).ok());
  EXPECT_EQ(out.size(), 100u);
}

TEST(MemoryArchive, BytesThatAreNoArchiveLeaveTheOutput) {
  const std::string text = "<RegisterDescription/>";
  const std::vector<uint8_t> plain(text.begin(), text.end());
  for (const auto& bytes : {plain, std::vector<uint8_t>{}, std::vector<uint8_t>(22, 0)}) {
    std::string out = "kept";
    EXPECT_EQ(ReadFirstEntry(bytes, out).step, EntryStep::kOpen);
    EXPECT_EQ(out, "kept");
  }
}

TEST(MemoryArchive, TruncatedArchivesFailWithoutReadingPastTheirEnd) {
  const auto whole = BuildArchive("e", std::string(2000, 'q'));
  for (size_t cut = 0; cut < whole.size(); cut += 7) {
    // Each prefix is a buffer of its own, so a read past the cut would leave the allocation and
    // not just meet the rest of the archive. The uncut archive is never tried, as `cut` stays
    // below its size.
    std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
    std::string out;
    EXPECT_FALSE(ReadFirstEntry(part, out).ok()) << cut;
  }
}

}  // namespace
}  // namespace zip
