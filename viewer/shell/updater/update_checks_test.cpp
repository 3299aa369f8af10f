// The checks a description, its signature, a stored record and a downloaded setup
// pass before anything of them is used.
#include "file_digest.h"
#include "publisher_signature.h"
#include "test_signer.h"
#include "update_description.h"
#include "update_record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestrix::updater {
namespace {

const std::string kSha(64, 'a');
// Ends in a capital to show that either case is accepted and that the digest is kept as written.
const std::string kSha2 = std::string(63, 'b') + "C";

// The size, product and expiry every description of this form names.
const std::string kForm = " size=\"1000\" product=\"Kestrix\" expires=\"1760000000\"";

// A description valid in every top-level attribute, so that a test using it varies the children
// alone.
std::string Description(const std::string& children) {
  return "<?xml version=\"1.0\"?>\n<version ver=\"4.12.27894.1\" sha256=\"" + kSha +
         "\" setup=\"kestrix-4.12.deb\"" + kForm + ">" + children + "</version>";
}

struct Logged {
  std::vector<std::string> lines;
  // The returned function holds `this`, so the Logged object must stay in place for as long as the
  // function is used.
  LogFn fn() {
    return [this](const std::string& s) { lines.push_back(s); };
  }
  bool Has(std::string_view part) const {
    for (const auto& l : lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

TEST(SetupName, OnlyPlainNamesInsideTheFolder) {
  struct Case {
    std::string_view name;
    bool plain;
  };
  // 255 bytes is the longest name allowed and 256 the first refused. Both strings must outlive
  // kCases, which only views them.
  const std::string longest(255, 'a');
  const std::string too_long(256, 'a');
  const Case kCases[] = {
      {"kestrix-4.12_amd64.deb", true}, {longest, true},   {"../x", false},
      {".hidden", false},               {"a/b", false},    {"..", false},
      {"", false},                      {too_long, false}, {"a b", false},
      {"a\\b", false},                  {"setup.exe", true}, {"x\xc3\xa9", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(IsPlainSetupName(c.name), c.plain) << c.name;
}

TEST(Description, ReadsTopLevelAndUsableChildrenInOrder) {
  Logged log;
  // Children c, d and e each break one rule: a digest of 5 characters, no size, and size 0. A
  // missing size is read as 0, so d and e fail the same test.
  const auto d = ParseUpdateDescription(
      Description("<a ver=\"4.12.*\" sha256=\"" + kSha2 + "\" setup=\"up-412.deb\" size=\"12\"/>"
                  "<b ver=\"4.11.*\" sha256=\"" + kSha + "\" setup=\"up-411.deb\" size=\"11\"/>"
                  "<c ver=\"4.10.*\" sha256=\"short\" setup=\"up-410.deb\" size=\"10\"/>"
                  "<d ver=\"4.9.*\" sha256=\"" + kSha + "\" setup=\"up-49.deb\"/>"
                  "<e ver=\"4.8.*\" sha256=\"" + kSha + "\" setup=\"up-48.deb\" size=\"0\"/>"),
      log.fn());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->whole.ver, "4.12.27894.1");
  EXPECT_EQ(d->whole.setup, "kestrix-4.12.deb");
  EXPECT_EQ(d->whole.size, 1000u);
  EXPECT_EQ(d->product, "Kestrix");
  EXPECT_EQ(d->expires, 1760000000);
  // Left out: the child with a short digest and those without a size.
  ASSERT_EQ(d->updates.size(), 2u);
  EXPECT_EQ(d->updates[0].setup, "up-412.deb");
  EXPECT_EQ(d->updates[0].size, 12u);
  EXPECT_EQ(d->updates[1].setup, "up-411.deb");
}

TEST(Description, UnusableDocumentsAnswerNothing) {
  // The cases reach different exits of the parser: the first two are XML errors, "other" ends the
  // loop at once, the next five have a missing or unusable attribute, and the last stops at its
  // DTD.
  const std::string kCases[] = {
      "",
      "<version",
      "<other ver=\"1\" sha256=\"" + kSha + "\" setup=\"a.deb\"" + kForm + "/>",
      "<version sha256=\"" + kSha + "\" setup=\"a.deb\"" + kForm + "/>",
      "<version ver=\"1\" sha256=\"" + kSha.substr(1) + "\" setup=\"a.deb\"" + kForm + "/>",
      "<version ver=\"1\" sha256=\"" + std::string(64, 'g') + "\" setup=\"a.deb\"" + kForm + "/>",
      "<version ver=\"1\" sha256=\"" + kSha + "\" setup=\"\"" + kForm + "/>",
      "<version ver=\"1\" sha256=\"" + kSha + "\" setup=\"../../.profile\"" + kForm + "/>",
      "<!DOCTYPE v [<!ENTITY e \"x\">]><version ver=\"1&e;\" sha256=\"" + kSha +
          "\" setup=\"a.deb\"" + kForm + "/>",
  };
  for (const std::string& xml : kCases) {
    // A new log for each case, so that a line from an earlier one cannot satisfy the check.
    Logged log;
    EXPECT_FALSE(ParseUpdateDescription(xml, log.fn())) << xml;
    EXPECT_FALSE(log.lines.empty()) << xml;
  }
}

// The older form (no size, product or expiry) is refused: a download it names would
// have no bound and a replay of it no end. Numbers are plain decimal digits.
TEST(Description, TheOlderFormAndUnreadableSizesOrExpiriesAreRefused) {
  // The tag is left open; each form adds its attributes and the loop closes it.
  const std::string top = "<version ver=\"1\" sha256=\"" + kSha + "\" setup=\"a.deb\"";
  // Each way of being unreadable is covered: "+1" does not start with a digit, "1e3" stops at the
  // 'e', 4294967297 is one above the limit, and the 23-digit number overflows 64 bits.
  const std::string kForms[] = {
      "",
      " product=\"Kestrix\" expires=\"1760000000\"",
      " size=\"1000\" expires=\"1760000000\"",
      " size=\"1000\" product=\"Kestrix\"",
      " size=\"\" product=\"Kestrix\" expires=\"1760000000\"",
      " size=\"0\" product=\"Kestrix\" expires=\"1760000000\"",
      " size=\"-1\" product=\"Kestrix\" expires=\"1760000000\"",
      " size=\"+1\" product=\"Kestrix\" expires=\"1760000000\"",
      " size=\"1e3\" product=\"Kestrix\" expires=\"1760000000\"",
      " size=\"4294967297\" product=\"Kestrix\" expires=\"1760000000\"",
      " size=\"99999999999999999999999\" product=\"Kestrix\" expires=\"1760000000\"",
      " size=\"1000\" product=\"Kestrix\" expires=\"soon\"",
      " size=\"1000\" product=\"Kestrix\" expires=\"-1760000000\"",
  };
  for (const std::string& form : kForms) {
    Logged log;
    EXPECT_FALSE(ParseUpdateDescription(top + form + "/>", log.fn())) << form;
    // The message proves that the form caused the refusal, not the digest or the setup name.
    EXPECT_TRUE(log.Has("older form refused")) << form;
  }
  Logged log;
  // 4294967296 is 4 << 30, so the limit itself is allowed. An expiry of 1 passes because the
  // parser does not compare it with the clock.
  const auto d = ParseUpdateDescription(top + " size=\"4294967296\" product=\"P\" expires=\"1\"/>", log.fn());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->whole.size, kMaxSetupBytes);
}

TEST(Description, ChildWithUnsafeNameIsRefusedAndLogged) {
  for (std::string name : {"../x", ".hidden"}) {
    Logged log;
    const auto d = ParseUpdateDescription(
        Description("<a ver=\"4.12.*\" sha256=\"" + kSha + "\" setup=\"" + name + "\" size=\"1\"/>"), log.fn());
    // A bad child costs only itself; the description stays usable.
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->updates.empty());
    EXPECT_TRUE(log.Has("refused setup name, setup = " + name));
    // The refused child's pattern was meant for this version, so the choice falls back to the
    // whole setup.
    EXPECT_EQ(ChooseSetup(*d, "4.12.27893.20250304").entry.setup, "kestrix-4.12.deb");
  }
}

TEST(Description, LastMatchingChildSelectsTheUpdateSetupElseTheWholeSetup) {
  Logged log;
  const auto d = ParseUpdateDescription(
      Description("<a ver=\"4.1?.*\" sha256=\"" + kSha + "\" setup=\"first.deb\" size=\"1\"/>"
                  "<b ver=\"4.12.*\" sha256=\"" + kSha2 + "\" setup=\"second.deb\" size=\"2\"/>"
                  "<c ver=\"4.13.*\" sha256=\"" + kSha + "\" setup=\"third.deb\" size=\"3\"/>"),
      log.fn());
  ASSERT_TRUE(d);
  // second.deb must win although first.deb stands before it, and the later third.deb must not
  // replace it, as its pattern is for 4.13.
  const SetupChoice on412 = ChooseSetup(*d, "4.12.27893.20250304");
  EXPECT_FALSE(on412.whole);
  EXPECT_EQ(on412.entry.setup, "second.deb");
  EXPECT_EQ(on412.entry.sha256, kSha2);
  // The version reported is the top-level one, not the child's pattern "4.12.*".
  EXPECT_EQ(on412.entry.ver, "4.12.27894.1");
  EXPECT_EQ(on412.entry.size, 2u);
  const SetupChoice on39 = ChooseSetup(*d, "3.9.1.20240101");
  EXPECT_TRUE(on39.whole);
  EXPECT_EQ(on39.entry.setup, "kestrix-4.12.deb");
}

TEST(PublisherSignature, OnlyAnAcceptedPublishersSignatureOverTheExactBytes) {
  const testing::TestPublisher publisher, other;
  const std::string doc = Description("");
  const std::string sig = publisher.Sign(doc);
  std::string changed = doc;
  // Flips one bit in the middle, which leaves the length the same.
  changed[changed.size() / 2] ^= 1;
  // Both keys are in one text with the unrelated one first, so the check has to go on after a key
  // that does not fit.
  const std::vector<std::string> keys{other.PublicPem() + publisher.PublicPem()};

  EXPECT_EQ(CheckPublisherSignature(doc, sig, keys), SignatureCheck::kAccepted);
  // A line end after the signature, as a text file may have, does no harm.
  EXPECT_EQ(CheckPublisherSignature(doc, sig + "\n", keys), SignatureCheck::kAccepted);
  EXPECT_EQ(CheckPublisherSignature(changed, sig, keys), SignatureCheck::kRejected);
  // A genuine signature over the right bytes, but by a publisher whose key is not in the list.
  EXPECT_EQ(CheckPublisherSignature(doc, other.Sign(doc), {publisher.PublicPem()}),
            SignatureCheck::kRejected);
  EXPECT_EQ(CheckPublisherSignature(doc, sig, {}), SignatureCheck::kNoPublisherKey);
  // A text that holds no key counts the same as an empty list.
  EXPECT_EQ(CheckPublisherSignature(doc, sig, {"not a key"}), SignatureCheck::kNoPublisherKey);
  EXPECT_EQ(CheckPublisherSignature(doc, "", keys), SignatureCheck::kMalformed);
  // Without its first 4 characters the text is still base64, but of 61 bytes instead of 64.
  EXPECT_EQ(CheckPublisherSignature(doc, sig.substr(4), keys), SignatureCheck::kMalformed);
  std::string bad_char = sig;
  // '*' is not in the base64 alphabet; the length stays right, so only the character can be the
  // cause.
  bad_char[10] = '*';
  EXPECT_EQ(CheckPublisherSignature(doc, bad_char, keys), SignatureCheck::kMalformed);
}

std::filesystem::path TempDir() {
  const char* t = std::getenv("OSTREL_TEST_TMP");
  std::filesystem::path p = t ? t : std::filesystem::temp_directory_path() / "update_checks_test";
  std::filesystem::create_directories(p);
  return p;
}

TEST(FileDigest, MatchesKnownDigestsAndTreatsUnreadableAsDifferent) {
  const auto dir = TempDir();
  const std::string abc = (dir / "abc").string();
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // it is hashed.
  std::ofstream(abc, std::ios::binary) << "abc";
  const std::string big = (dir / "big").string();
  {
    // The scope closes the file before it is read. It holds 3 * 1048576 + 4 = 3145732 bytes.
    std::ofstream f(big, std::ios::binary);
    const std::string mb(1 << 20, 'a');
    for (int i = 0; i < 3; ++i) f << mb;
    f << "tail";  // crosses the block size
  }
  // The published SHA-256 test value for "abc", in the lower case that FileSha256 returns.
  const std::string abc_sha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(FileSha256(abc), abc_sha);
  EXPECT_TRUE(FileSha256Equals(abc, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
  EXPECT_FALSE(FileSha256Equals(abc, std::string(64, '0')));
  // A file that cannot be read compares as different, so a missing download never passes for a
  // verified one.
  EXPECT_FALSE(FileSha256Equals((dir / "missing").string(), abc_sha));
  // 63 correct digits are not enough; a prefix must not match.
  EXPECT_FALSE(FileSha256Equals(abc, abc_sha.substr(0, 63)));
  // Compared with the digest the system tool computes for the multi-block file.
  const std::string cmd = "sha256sum '" + big + "' > '" + big + ".sum'";
  // Needs sha256sum on the path, and a directory name without single quotes because the command
  // puts it between them.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string tool;
  // Reading stops at the first blank, which leaves out the file name printed after the digest.
  std::ifstream(big + ".sum") >> tool;
  EXPECT_EQ(FileSha256(big), tool);
}

TEST(Record, AcceptanceRules) {
  const StoredRecord good{"4.12.27894.1", kSha, "kestrix.deb", 1700000000};
  ASSERT_TRUE(AcceptRecord(good));
  EXPECT_EQ(AcceptRecord(good)->time, 1700000000u);
  EXPECT_TRUE(AcceptRecord(StoredRecord{"", kSha, "kestrix.deb", 0}));  // empty version: a text

  struct Case {
    const char* what;
    StoredRecord r;
  };
  // Each record breaks a single rule. The limits are missed by one where that is possible: a
  // version of 260 characters against 259, and a time of 2^32 against 2^32 - 1.
  const Case kBad[] = {
      {"no version", {std::nullopt, kSha, "k.deb", 1}},
      {"no sha256", {"1", std::nullopt, "k.deb", 1}},
      {"no setup", {"1", kSha, std::nullopt, 1}},
      {"no time", {"1", kSha, "k.deb", std::nullopt}},
      {"md5-sized digest", {"1", std::string(32, 'a'), "k.deb", 1}},
      {"digest not hex", {"1", std::string(64, 'z'), "k.deb", 1}},
      {"long version", {std::string(260, '1'), kSha, "k.deb", 1}},
      {"path as setup", {"1", kSha, "../k.deb", 1}},
      {"negative time", {"1", kSha, "k.deb", -1}},
      {"time beyond 32 bits", {"1", kSha, "k.deb", int64_t{1} << 32}},
  };
  for (const Case& c : kBad) EXPECT_FALSE(AcceptRecord(c.r)) << c.what;
}

TEST(Record, FreshForFiftySixHoursOnly) {
  UpdateRecord r{"1", kSha, "k.deb", 1700000000};
  EXPECT_TRUE(RecordFresh(r, 1700000000));
  // 56 * 3600 = 201600, and the limit is exclusive: the last second on offer is 201599.
  EXPECT_TRUE(RecordFresh(r, 1700000000 + 201599));
  EXPECT_FALSE(RecordFresh(r, 1700000000 + 201600));
  EXPECT_FALSE(RecordFresh(r, 1700000000 - 1));  // clock went back
  r.time = 0xFFFFFF00u;                          // written just before the 32-bit wrap
  // 0xFFFFFF00 is 256 below 2^32 and `now` is 100 above it, so the age comes out as 356 seconds.
  EXPECT_TRUE(RecordFresh(r, (int64_t{1} << 32) + 100));
}

}  // namespace
}  // namespace kestrix::updater
