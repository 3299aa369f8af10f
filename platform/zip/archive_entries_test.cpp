/*
 * Builds small archives, some with false sizes or CRCs, and checks what ReadAllEntries keeps or
 * refuses. One test sends entries through WriteArchive and reads them again to compare the stored
 * bytes; another takes an archive apart and rejoins its pieces so that entries share data. Those
 * edits count on the byte layout BuildArchive produces.
 */
#include "zip/archive_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "zip/archive_builder.h"
#include "zip/archive_writer.h"

namespace zip {
namespace {

using testing::ArchiveEntry;
using testing::BuildArchive;

// The start of a directory entry: 0x02014b50, low byte first.
constexpr uint8_t kDirectorySignature[] = {'P', 'K', 1, 2};

// A view and not a copy: the string has to live as long as the span is used.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(ArchiveEntries, ReadsEveryEntryExpandedAndAsStored) {
  const auto archive = BuildArchive({ArchiveEntry{.name = "[Content_Types].xml", .data = "<Types/>"},
                                     ArchiveEntry{.name = "word/media/a.bin", .data = std::string(5000, 'z'), .deflate = false},
                                     ArchiveEntry{.name = "empty", .data = ""}});
  std::vector<StoredEntry> entries;
  ASSERT_EQ(ReadAllEntries(archive, entries), "");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "[Content_Types].xml");
  EXPECT_EQ(entries[0].data, "<Types/>");
  EXPECT_EQ(entries[0].method, 8);
  EXPECT_NE(entries[0].stored, entries[0].data) << "the deflated bytes";
  EXPECT_EQ(entries[1].method, 0);
  EXPECT_EQ(entries[1].stored, entries[1].data);
  EXPECT_EQ(entries[2].data, "");
}

TEST(ArchiveEntries, ARewriteCopiesUntouchedEntriesAsTheyWereStored) {
  // Stored at the best compression, which the writer's default level would not repeat.
  std::string text;
  // The numbers keep the text from being one short repeat: 0, 919, 838 and so on.
  for (int i = 0; i < 3000; ++i) text += "<w:p>" + std::to_string(i * 7919 % 1000) + "</w:p>";
  const auto archive = BuildArchive({ArchiveEntry{.name = "word/document.xml", .data = text},
                                     ArchiveEntry{.name = "raw.png", .data = "PNG", .deflate = false}});
  std::vector<StoredEntry> read;
  ASSERT_EQ(ReadAllEntries(archive, read), "");
  // The third member points into `read`, which must not change until the archive is written. The
  // empty second member is not what ends up in the entry, as the comparison of `data` shows.
  const std::vector<EntryData> rewrite{{"word/document.xml", "", &read[0]}, {"raw.png", "", &read[1]},
                                       {"new.xml", "<new/>"}};
  const std::string written = WriteArchive(rewrite);
  std::vector<StoredEntry> again;
  ASSERT_EQ(ReadAllEntries(Bytes(written), again), "");
  ASSERT_EQ(again.size(), 3u);
  // The third entry is new and has no stored original to compare with.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(again[i].stored, read[i].stored) << read[i].name;
    EXPECT_EQ(again[i].method, read[i].method) << read[i].name;
    EXPECT_EQ(again[i].crc, read[i].crc) << read[i].name;
    EXPECT_EQ(again[i].dos_date, read[i].dos_date) << read[i].name;
    EXPECT_EQ(again[i].data, read[i].data) << read[i].name;
  }
  EXPECT_EQ(again[2].data, "<new/>");
}

TEST(ArchiveEntries, DamagedArchivesAreRefusedWithNothingKept) {
  const std::string body(3000, 'x');
  struct Case {
    const char* what;
    std::vector<ArchiveEntry> entries;
    const char* message;  // a part of the message
  };
  const std::vector<Case> cases = {
      {"wrong CRC", {ArchiveEntry{.name = "a", .data = body, .declared_crc = 0x1234}}, "damaged"},
      {"stored, wrong CRC", {ArchiveEntry{.name = "a", .data = body, .deflate = false, .declared_crc = 1}}, "damaged"},
      {"stored, sizes differ", {ArchiveEntry{.name = "a", .data = body, .deflate = false, .declared_size = 4000}},
       "two different sizes"},
      {"expands beyond deflate's reach", {ArchiveEntry{.name = "a", .data = "x", .declared_size = 400u << 20}},
       "more data than"},
      {"declares less than it holds", {ArchiveEntry{.name = "a", .data = body, .declared_size = 10}}, "a"},
      {"a name twice", {ArchiveEntry{.name = "a", .data = "1"}, ArchiveEntry{.name = "a", .data = "2"}}, "twice"},
  };
  for (const Case& c : cases) {
    // Starts with an old entry, so an empty result shows that the failure cleared it.
    std::vector<StoredEntry> out{StoredEntry{.name = "old", .data = "", .stored = ""}};
    const std::string error = ReadAllEntries(BuildArchive(c.entries), out);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(out.empty()) << c.what;
  }
  std::vector<StoredEntry> out;
  EXPECT_EQ(ReadAllEntries(Bytes("PK\3\4 not really"), out), "not a zip archive");
  // Three directory entries sharing the first entry's stored bytes: each would expand
  // them again, so a small archive would hold many times its size.
  std::string noise(3000, '\0');
  // Varied bytes that are the same on each run.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
  const auto whole = BuildArchive({ArchiveEntry{.name = "a", .data = noise, .deflate = false},
                                   ArchiveEntry{.name = "b", .data = noise, .deflate = false},
                                   ArchiveEntry{.name = "c", .data = noise, .deflate = false}});
  // Local header, one-letter name and data: 30 + 1 + 3000 = 3031, where the second entry starts.
  const size_t local = 30 + 1 + noise.size();
  const auto directory = std::search(whole.begin(), whole.end(), std::begin(kDirectorySignature), std::end(kDirectorySignature));
  // Keeps the first entry's local part and appends the directory and end record; the data of "b"
  // and "c" are left out.
  std::vector<uint8_t> shared(whole.begin(), whole.begin() + local);
  shared.insert(shared.end(), directory, whole.end());
  for (auto at = shared.begin() + local; at != shared.end();) {
    at = std::search(at, shared.end(), std::begin(kDirectorySignature), std::end(kDirectorySignature));
    if (at == shared.end()) break;
    std::fill(at + 42, at + 46, 0);  // its local header: the first entry's
    // Steps past the signature just found, or the search would find it again.
    at += 4;
  }
  // The end record has 22 bytes when it carries no comment, and the directory's offset sits at its
  // byte 16; 3031 goes in as d7 0b 00 00.
  const size_t end = shared.size() - 22;
  for (int i = 0; i < 4; ++i) shared[end + 16 + i] = uint8_t(local >> (8 * i));  // the directory's offset
  // The archive is now 3031 + 3 * 47 + 22 = 3194 bytes long. The second entry brings the declared
  // sum to 6000, so it is refused before its data are read.
  EXPECT_NE(ReadAllEntries(shared, out).find("more stored bytes"), std::string::npos) << ReadAllEntries(shared, out);
  auto cut = BuildArchive("a.xml", body);
  // Takes the end record's 22 bytes and the last 8 of the directory.
  cut.resize(cut.size() - 30);
  EXPECT_FALSE(ReadAllEntries(cut, out).empty()) << "a cut directory";
}

TEST(ArchiveEntries, BoundsAreKept) {
  const auto archive = BuildArchive({ArchiveEntry{.name = "a", .data = std::string(2000, 'a')},
                                     ArchiveEntry{.name = "b", .data = std::string(2000, 'b')}});
  std::vector<StoredEntry> out;
  // Each call sets one limit just below what the archive needs and leaves the others at their
  // defaults; the last sets all three to the exact need, which passes.
  EXPECT_NE(ReadAllEntries(archive, out, {.entry = 1999}).find("too large"), std::string::npos);
  EXPECT_NE(ReadAllEntries(archive, out, {.total = 3999}).find("together"), std::string::npos);
  EXPECT_NE(ReadAllEntries(archive, out, {.entries = 1}).find("more entries"), std::string::npos);
  EXPECT_EQ(ReadAllEntries(archive, out, {.entry = 2000, .total = 4000, .entries = 2}), "");
}

}  // namespace
}  // namespace zip
