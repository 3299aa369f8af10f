/*
 * Signs small XML documents with freshly made keys, writes them to a temporary folder and reads
 * them back, checking either the error or the parsed Branding. One set of keys is made for the
 * suite and shared by its tests, while the folder belongs to a single test, so files under the
 * default name replace one another only within that test. Parsed signs, writes, reads and expects
 * success; the failure and splicing tests build raw bytes themselves. Defaults and astronomy rules
 * are applied by separate calls after reading, so a test can look at the values before and after
 * them.
 */
#include "branding.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>

#include "branding_signer.h"
#include "rsa_public_block.h"

namespace kestrix {
namespace {

using Bytes = std::vector<uint8_t>;

// Members are public: the failure table's makers reach them through the fixture.
class BrandingTest : public ::testing::Test {
 public:
  // Making RSA keys is slow, so it happens once for the suite. The check fails when either private
  // key is null, and the public halves are derived only after it.
  static void SetUpTestSuite() {
    keys_ = GenerateBrandingKeys(1024);
    ASSERT_TRUE(keys_);
    public_ = PublicBrandingKeys(keys_);
  }
  // Assigning an empty pair frees both private keys through their deleters before static objects
  // are destroyed at exit.
  static void TearDownTestSuite() { keys_ = {}; }

  // Copies the bytes, so the result may outlive a temporary argument.
  static QByteArray AsBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  }
  // Truncation lets the loops write one name again and again: a short file after a long one keeps
  // no old tail. The file is closed when f leaves scope, so the caller can read it at once.
  QString WriteRaw(const QByteArray& bytes, const QString& name = QStringLiteral("kestrix.exml")) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
  }
  // A null pointer means the suite's keys; other keys give a well-formed file that Read, which
  // checks with public_, must refuse.
  QString WriteSigned(const QByteArray& xml, const BrandingSigningKeys* keys = nullptr) {
    const Bytes file = SignBrandingFile(keys ? *keys : keys_, Bytes(xml.begin(), xml.end()));
    EXPECT_FALSE(file.empty());
    return WriteRaw(AsBytes(file));
  }
  // The blocks of `xml` alone, and the record that signs `signed_blocks` (the blocks
  // themselves when empty).
  static Bytes Blocks(const QByteArray& xml) {
    return SignBrandingBytes(keys_.block.get(), Bytes(xml.begin(), xml.end()));
  }
  static Bytes Record(const Bytes& signed_blocks) {
    return BrandingSignatureRecord(keys_.file.get(), signed_blocks);
  }
  BrandingError Read(const QString& path, Branding* b) { return ReadBrandingFile(path, public_, b); }
  // A failed expectation prints the XML but does not stop the test, so the caller may go on with a
  // partly filled Branding.
  Branding Parsed(const QByteArray& xml) {
    Branding b;
    EXPECT_EQ(Read(WriteSigned(xml), &b), BrandingError::kNone) << xml.constData();
    return b;
  }

  static inline BrandingSigningKeys keys_;
  static inline BrandingKeys public_;
  // Made anew for each test and deleted, with its files, along with the fixture.
  QTemporaryDir dir_;
};

// The makers run inside the loop, not while the table is built: all but the first write the same
// file name, so making the files up front would leave only the last. The raw sizes differ in kind:
// 2 << 20 is 2,097,152 bytes, exactly 16,384 blocks of 128; 200 is not a whole number of blocks;
// 128 is one whole block of noise.
TEST_F(BrandingTest, FailuresGiveTheirMessage) {
  // The last row captures these keys by reference, so they must outlive the table.
  const BrandingSigningKeys other = GenerateBrandingKeys(1024);
  struct Case {
    const char* name;
    std::function<QString(BrandingTest*)> make;
    const char* message;
  } cases[] = {
      {"no file", [](BrandingTest* t) { return t->dir_.filePath("none.exml"); },
       "The exml file is missing."},
      {"0 bytes", [](BrandingTest* t) { return t->WriteRaw({}); }, "The exml file is corrupted."},
      {"2 MB", [](BrandingTest* t) { return t->WriteRaw(QByteArray(2 << 20, 'x')); },
       "The exml file is corrupted."},
      {"200 bytes", [](BrandingTest* t) { return t->WriteRaw(QByteArray(200, 'x')); },
       "The exml file is corrupted."},
      {"128 bytes of noise", [](BrandingTest* t) { return t->WriteRaw(QByteArray(128, 'x')); },
       "The exml file is corrupted."},
      {"version 3", [](BrandingTest* t) { return t->WriteSigned("<kestrix version=\"3\"/>"); },
       "Bad version of the exml file."},
      {"no version", [](BrandingTest* t) { return t->WriteSigned("<kestrix/>"); },
       "Bad version of the exml file."},
      {"other root", [](BrandingTest* t) { return t->WriteSigned("<other version=\"2\"/>"); },
       "Bad syntax in the exml file."},
      {"root in other case", [](BrandingTest* t) { return t->WriteSigned("<Kestrix version=\"2\"/>"); },
       "Bad syntax in the exml file."},
      {"malformed XML",
       [](BrandingTest* t) { return t->WriteSigned("<kestrix version=\"2\"><oem></kestrix>"); },
       "Failed to parse the exml file, loadXML error."},
      {"signed with another key",
       [&other](BrandingTest* t) { return t->WriteSigned("<kestrix version=\"2\"/>", &other); },
       "The exml file is corrupted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Branding b;
    const BrandingError error = Read(c.make(this), &b);
    // Comparing texts checks the reader's error and its message together.
    EXPECT_EQ(BrandingErrorText(error), QString::fromLatin1(c.message));
  }
}

// Blocks are recovered one by one, so only the whole-file signature notices blocks
// taken from two genuine files, put in another order or left out: each such file is
// refused as corrupted, whatever record it carries, and a genuine file opens with the
// record at its end or beside it.
TEST_F(BrandingTest, OnlyTheBlocksTheSignatureCoversInTheirOrderAreAccepted) {
  // The document in the first block, white space after it (other white space in each
  // file, so that their later blocks differ): any choice of blocks after a first one parses.
  const QByteArray first = "<kestrix version=\"2\"><oem app=\"First\"/></kestrix>" + QByteArray(300, ' ');
  const QByteArray second = "<kestrix version=\"2\"><oem app=\"Other\"/></kestrix>" + QByteArray(300, '\n');
  const Bytes a = Blocks(first), b = Blocks(second);
  // The document takes 49 bytes and the white space 300, so 349 bytes are cut into pieces of 117,
  // 117 and 115: three blocks, with the whole document inside the first.
  ASSERT_EQ(a.size(), 3 * kRsaBlockBytes);
  ASSERT_EQ(b.size(), a.size());
  // Copies bytes i * kRsaBlockBytes up to the start of the next block; i must be below the number
  // of blocks, since no range is checked.
  const auto block = [](const Bytes& file, size_t i) {
    return Bytes(file.begin() + ptrdiff_t(i * kRsaBlockBytes), file.begin() + ptrdiff_t((i + 1) * kRsaBlockBytes));
  };
  // An empty part adds nothing, so the row without a record gives just the blocks.
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Bytes spliced = join({block(a, 0), block(b, 1), block(b, 2)});
  const Bytes reordered = join({block(a, 0), block(a, 2), block(a, 1)});
  const Bytes shortened = join({block(a, 0), block(a, 1)});
  struct Case {
    const char* name;
    Bytes blocks;
    Bytes record;
  } cases[] = {
      {"spliced, first file's record", spliced, Record(a)},
      {"spliced, second file's record", spliced, Record(b)},
      {"reordered", reordered, Record(a)},
      {"shortened", shortened, Record(a)},
      {"a block repeated", join({block(a, 0), block(a, 1), block(a, 1), block(a, 2)}), Record(a)},
      {"no signature (the older form)", a, {}},
      {"a record made by another key", a,
       BrandingSignatureRecord(GenerateBrandingKeys(1024).file.get(), a)},
      {"a record with its signature bit flipped", a, [&] {
         // Only the lowest bit of the last byte changes. The record keeps its length, so its size
         // cannot be the reason for the refusal.
         Bytes r = Record(a);
         r.back() ^= 1;
         return r;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Branding parsed;
    // The blocks alone would pass: each decrypts to a document the parser takes.
    uint8_t* plain = nullptr;
    size_t plain_len = 0;
    // A failed decryption ends the test here, before plain is used.
    ASSERT_EQ(rsa_public_decrypt(c.blocks.data(), c.blocks.size(), public_.block_key.data(),
                                 public_.block_key.size(), &plain, &plain_len), 0);
    // QByteArray takes its own copy, so the decrypted buffer can be freed right after.
    const QByteArray xml(reinterpret_cast<const char*>(plain), qsizetype(plain_len));
    std::free(plain);
    EXPECT_EQ(ParseBrandingXml(xml, &parsed), BrandingError::kNone);
    EXPECT_EQ(Read(WriteRaw(AsBytes(join({c.blocks, c.record}))), &parsed), BrandingError::kCorrupted);
    // The same record as a detached file beside blocks alone.
    const QString path = WriteRaw(AsBytes(c.blocks));
    // With no record there is no side file either, and the blocks are read wholly unsigned.
    if (!c.record.empty()) WriteRaw(AsBytes(c.record), QStringLiteral("kestrix.exml.sig"));
    EXPECT_EQ(Read(path, &parsed), BrandingError::kCorrupted);
    // Without this, the next row's first read would find this row's record beside its file.
    QFile::remove(path + QStringLiteral(".sig"));
  }

  Branding genuine;
  ASSERT_EQ(Read(WriteRaw(AsBytes(join({a, Record(a)}))), &genuine), BrandingError::kNone);
  EXPECT_EQ(genuine.product, "First");
  Branding detached;
  const QString path = WriteRaw(AsBytes(b));
  // The side file is named by adding .sig to the whole file name, not by replacing the extension.
  WriteRaw(AsBytes(Record(b)), QStringLiteral("kestrix.exml.sig"));
  ASSERT_EQ(Read(path, &detached), BrandingError::kNone);
  EXPECT_EQ(detached.product, "Other");
  // A detached record of the wrong length is no record.
  WriteRaw(AsBytes(join({Record(b), Bytes{0}})), QStringLiteral("kestrix.exml.sig"));
  // The extra zero byte follows a record that is right in itself, so the length has to match
  // exactly.
  EXPECT_EQ(Read(path, &detached), BrandingError::kCorrupted);
}

// The product, company and library names become parts of paths (settings, data and
// temporary folders, the libraries loaded): each must stay one plain name.
TEST_F(BrandingTest, NamesThatAreNotPlainAreBadSyntax) {
  // The XML parser turns &#10; into a real line feed, so that name holds a control character. Dots
  // are refused at the start or two in a row, while the accepted name further down has single dots
  // inside.
  const char* const kNotPlain[] = {"../x", "a/b", "/usr/lib/x.so", ".hidden", "a..b", "..", "a\\b", "x&#10;y"};
  for (const char* attribute : {"app", "company", "ostrel", "varnix"}) {
    for (const char* value : kNotPlain) {
      SCOPED_TRACE(std::string(attribute) + "=" + value);
      Branding b;
      const QByteArray xml =
          QByteArray("<kestrix version=\"2\"><oem ") + attribute + "=\"" + value + "\"/></kestrix>";
      EXPECT_EQ(Read(WriteSigned(xml), &b), BrandingError::kBadSyntax);
    }
    const Branding plain =
        Parsed(QByteArray("<kestrix version=\"2\"><oem ") + attribute + "=\"libx.so.1 (A-Z_1)\"/></kestrix>");
    // Each document sets one attribute, so the other three fields are empty and the sum equals the
    // value given. It also shows that reading fills in no defaults; that takes
    // ApplyBrandingDefaults.
    EXPECT_EQ(plain.product + plain.company + plain.ostrel_file + plain.varnix_file, "libx.so.1 (A-Z_1)");
  }
}

// True in upper or lower case, or exactly 1, switches a flag on. The row with 01 shows that the
// text is not read as a number.
TEST_F(BrandingTest, FlagsFollowTheTrueOrOneRule) {
  struct Case {
    const char* text;
    bool astro;
  } cases[] = {{"TRUE", true}, {"true", true}, {"1", true}, {"yes", false}, {"01", false},
               {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Branding b = Parsed(QByteArray("<kestrix version=\"2\" ascom=\"") + c.text + "\"/>");
    EXPECT_EQ(b.astro_edition, c.astro);
  }
  // Flags on by default cannot be turned off by the file.
  const Branding b = Parsed("<kestrix version=\"2\" gige=\"false\" uvc=\"0\" gentl=\"True\"/>");
  EXPECT_TRUE(b.gige);
  EXPECT_TRUE(b.uvc);
  EXPECT_TRUE(b.gentl);
  // Absent from the document and off by default, unlike the three flags above.
  EXPECT_FALSE(b.rtp_over_rtsp);
}

TEST_F(BrandingTest, OemTextsAndStyle) {
  Branding b = Parsed(
      "<kestrix version=\"2\"><oem app=\"Scopy\" company=\"\" url=\"https://example.org\" "
      "ostrel=\"libcam\" varnix=\"libvx.so.2\" uistyle=\"obsidianblack\" uvcsam=\"1f\"/></kestrix>");
  // Before the defaults are applied these values come from the parser alone: url also serves as
  // the shown text when display is absent, and uvcsam is read as hexadecimal, 1f giving 31.
  EXPECT_EQ(b.url_display, "https://example.org");
  EXPECT_EQ(b.ui_style, 4);
  EXPECT_EQ(b.uvc_sam, 0x1Fu);
  ApplyBrandingDefaults(&b);
  EXPECT_EQ(b.product, "Scopy");
  EXPECT_EQ(b.company, "Halvane");  // empty text keeps the default
  // A bare library name gains .so, while one that already carries a versioned suffix is kept as
  // written.
  EXPECT_EQ(b.ostrel_file, "libcam.so");
  EXPECT_EQ(b.varnix_file, "libvx.so.2");
  EXPECT_EQ(b.version, "4.12.27893.20250304");

  // Here display wins over url, and ver replaces only the front of the version: 7.1 takes the
  // place of 4.12 and the rest stays.
  Branding aqua = Parsed("<kestrix version=\"2\"><oem uistyle=\"Aqua\" ver=\"7.1\" "
                         "url=\"u\" display=\"Shown\"/></kestrix>");
  EXPECT_EQ(aqua.ui_style, 0);
  EXPECT_EQ(aqua.url_display, "Shown");
  ApplyBrandingDefaults(&aqua);
  EXPECT_EQ(aqua.version, "7.1.27893.20250304");
  EXPECT_EQ(aqua.product, "Kestrix");
  EXPECT_EQ(aqua.ostrel_file, "libostrel.so");
}

// A title is UTF-16 with the low byte first, four hex digits to a unit: 41004200 gives 0x0041 and
// 0x0042, AB. Seven or six digits are no whole number of units and give an empty text. The rows
// with a plus sign and a space guard against number parsing that would accept them.
TEST_F(BrandingTest, HexTitles) {
  struct Case {
    const char* hex;
    const char* text;
  } cases[] = {{"41004200", "AB"}, {"4100420", ""}, {"410042", ""}, {"4100G200", ""},
               {"", ""}, {"e400", "\xc3\xa4"}, {"+100", ""}, {" 100", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(DecodeHexTitle(QString::fromLatin1(c.hex)), QString::fromUtf8(c.text));
  }
  const Branding b = Parsed(
      "<kestrix version=\"2\"><title><t lang=\"en\" val=\"41004200\"/><t lang=\"en\" "
      "val=\"43004400\"/><t lang=\"de\" val=\"41\"/><t lang=\"\" val=\"41004200\"/>"
      "<t lang=\"fr\" val=\"43004400\"/></title></kestrix>");
  // The first en entry wins over the second, the de entry falls out because its value does not
  // decode, and so does the one without a language.
  EXPECT_EQ(b.window_titles, (LanguageTexts{{"en", "AB"}, {"fr", "CD"}}));
  EXPECT_EQ(TextForLanguage(b.window_titles, "en"), "AB");
  // A language that is not listed gives an empty text, with no fallback to English.
  EXPECT_EQ(TextForLanguage(b.window_titles, "de"), "");
}

TEST_F(BrandingTest, HelpDocumentsInOrder) {
  const Branding b = Parsed(
      "<kestrix version=\"2\">"
      "<extra x64=\"doc/a.pdf\" title=\"First\"><t lang=\"de\" val=\"41004200\"/>"
      "<t lang=\"en\" val=\"43004400\"/></extra>"
      "<extra x86=\"doc/none.pdf\"/>"
      "<extra title=\"No path\"/>"
      "<extra x86=\"doc/b.pdf\" title=\"Second\"/></kestrix>");
  // Of four entries, the one without a title and the one without a path are dropped. The title
  // attribute becomes the English text and comes first, ahead of de, and the later en element does
  // not replace it.
  ASSERT_EQ(b.documents.size(), 2u);
  EXPECT_EQ(b.documents[0].x64_path, "doc/a.pdf");
  EXPECT_EQ(b.documents[0].titles, (LanguageTexts{{"en", "First"}, {"de", "AB"}}));
  EXPECT_EQ(b.documents[1].x86_path, "doc/b.pdf");
  EXPECT_EQ(b.documents[1].titles, (LanguageTexts{{"en", "Second"}}));
}

TEST_F(BrandingTest, CameraSectionsDevicesAndVendors) {
  const QByteArray body =
      "<camerapane><s e=\"roi\"/><s e=\"nosuch\"/><s e=\"\"/><s e=\"hardwarebin\"/>"
      "<s e=\"ROI\"/><s e=\"bitdepth\"/></camerapane>"
      "<uvc><d pidvid=\"vid_1234\" name=\"Cam A\"/><d pidvid=\"\" name=\"x\"/>"
      "<d pidvid=\"vid_9\"/></uvc>"
      "<nose vendor=\"first\"/><nose vendor=\"zeiss,olympus  nikon, leica\"/>";
  const Branding standard = Parsed("<kestrix version=\"2\">" + body + "</kestrix>");
  // Known names become numbers in document order: roi 11, hardwarebin 42, bitdepth 2. The unknown,
  // empty and upper-case entries add nothing.
  EXPECT_EQ(standard.camera_sections, (std::vector<int>{11, 42, 2}));
  // A device needs both an id and a name to be kept.
  EXPECT_EQ(standard.device_names,
            (std::vector<std::pair<QString, QString>>{{"vid_1234", "Cam A"}}));
  // The later nose element replaces the earlier one. Commas and spaces both separate vendors, and
  // a run of them makes no empty entry.
  EXPECT_EQ(standard.nose_vendors,
            (std::vector<std::string>{"zeiss", "olympus", "nikon", "leica"}));
  const Branding astro = Parsed("<kestrix version=\"2\" ascom=\"1\">" + body + "</kestrix>");
  EXPECT_TRUE(astro.device_names.empty());
  EXPECT_EQ(astro.camera_sections, standard.camera_sections);
}

TEST_F(BrandingTest, AstronomyEditionRules) {
  Branding b = Parsed("<kestrix version=\"2\" ascom=\"true\" rtpoverrtsp=\"1\"><oem "
                      "uistyle=\"silver\"/></kestrix>");
  ApplyBrandingDefaults(&b);
  ApplyAstroEditionRules(&b);
  EXPECT_EQ(b.product, "Nightdeck");
  EXPECT_EQ(b.ui_style, 4);
  // The file switches the first flag on and the others are on by default; one left on would fail
  // this check.
  EXPECT_FALSE(b.rtp_over_rtsp || b.uvc || b.varnix || b.gige);
  Branding standard = Parsed("<kestrix version=\"2\" rtpoverrtsp=\"1\"/>");
  // For the standard edition the same call must change nothing.
  ApplyAstroEditionRules(&standard);
  EXPECT_TRUE(standard.rtp_over_rtsp && standard.uvc && standard.varnix && standard.gige);
  EXPECT_EQ(standard.ui_style, 0);
}

// The byte E4 followed by a quote is not valid UTF-8, so the right product name shows that the
// declared encoding was used on the raw bytes.
TEST_F(BrandingTest, DocumentDeclarationDecidesTheEncoding) {
  const QByteArray latin1 =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><kestrix version=\"2\"><oem app=\"K\xe4\"/>"
      "</kestrix>";
  EXPECT_EQ(Parsed(latin1).product, QString::fromUtf8("K\xc3\xa4"));
  // A document of several blocks (more than 117 bytes) is joined before parsing.
  QByteArray long_doc = "<kestrix version=\"2\"><oem company=\"";
  // With 35 bytes before it and 13 after, the document has 448 bytes: three pieces of 117 and one
  // of 97. The company text crosses all three joins, so a byte lost or added there would show.
  long_doc += QByteArray(400, 'c');
  long_doc += "\"/></kestrix>";
  EXPECT_EQ(Parsed(long_doc).company, QString(400, 'c'));
}

}  // namespace
}  // namespace kestrix
