#include "branding.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "branding_signer.h"
#include "rsa_public_block.h"

namespace kestrix {
namespace {

using Bytes = std::vector<uint8_t>;

// Members are public: the failure table's makers reach them through the fixture.
class BrandingTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    key_ = GenerateBrandingKey(1024);
    ASSERT_TRUE(key_);
    record_ = PublicKeyRecord(key_.get());
  }
  static void TearDownTestSuite() { key_.reset(); }

  QString WriteRaw(const QByteArray& bytes) {
    const QString path = dir_.filePath(QStringLiteral("kestrix.exml"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
  }
  QString WriteSigned(const QByteArray& xml, EVP_PKEY* key = nullptr) {
    const Bytes file = SignBrandingBytes(key ? key : key_.get(), Bytes(xml.begin(), xml.end()));
    EXPECT_FALSE(file.empty());
    return WriteRaw(QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
  }
  BrandingError Read(const QString& path, Branding* b) { return ReadBrandingFile(path, record_, b); }
  Branding Parsed(const QByteArray& xml) {
    Branding b;
    EXPECT_EQ(Read(WriteSigned(xml), &b), BrandingError::kNone) << xml.constData();
    return b;
  }

  static inline PrivateKey key_;
  static inline Bytes record_;
  QTemporaryDir dir_;
};

TEST_F(BrandingTest, FailuresGiveTheirMessage) {
  PrivateKey other = GenerateBrandingKey(1024);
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
       [&other](BrandingTest* t) { return t->WriteSigned("<kestrix version=\"2\"/>", other.get()); },
       "The exml file is corrupted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Branding b;
    const BrandingError error = Read(c.make(this), &b);
    EXPECT_EQ(BrandingErrorText(error), QString::fromLatin1(c.message));
  }
}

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
  EXPECT_FALSE(b.rtp_over_rtsp);
}

TEST_F(BrandingTest, OemTextsAndStyle) {
  Branding b = Parsed(
      "<kestrix version=\"2\"><oem app=\"Scopy\" company=\"\" url=\"https://example.org\" "
      "ostrel=\"libcam\" varnix=\"libvx.so.2\" uistyle=\"obsidianblack\" uvcsam=\"1f\"/></kestrix>");
  EXPECT_EQ(b.url_display, "https://example.org");
  EXPECT_EQ(b.ui_style, 4);
  EXPECT_EQ(b.uvc_sam, 0x1Fu);
  ApplyBrandingDefaults(&b);
  EXPECT_EQ(b.product, "Scopy");
  EXPECT_EQ(b.company, "Halvane");  // empty text keeps the default
  EXPECT_EQ(b.ostrel_file, "libcam.so");
  EXPECT_EQ(b.varnix_file, "libvx.so.2");
  EXPECT_EQ(b.version, "4.12.27893.20250304");

  Branding aqua = Parsed("<kestrix version=\"2\"><oem uistyle=\"Aqua\" ver=\"7.1\" "
                         "url=\"u\" display=\"Shown\"/></kestrix>");
  EXPECT_EQ(aqua.ui_style, 0);
  EXPECT_EQ(aqua.url_display, "Shown");
  ApplyBrandingDefaults(&aqua);
  EXPECT_EQ(aqua.version, "7.1.27893.20250304");
  EXPECT_EQ(aqua.product, "Kestrix");
  EXPECT_EQ(aqua.ostrel_file, "libostrel.so");
}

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
  EXPECT_EQ(b.window_titles, (LanguageTexts{{"en", "AB"}, {"fr", "CD"}}));
  EXPECT_EQ(TextForLanguage(b.window_titles, "en"), "AB");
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
  EXPECT_EQ(standard.camera_sections, (std::vector<int>{11, 42, 2}));
  EXPECT_EQ(standard.device_names,
            (std::vector<std::pair<QString, QString>>{{"vid_1234", "Cam A"}}));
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
  EXPECT_FALSE(b.rtp_over_rtsp || b.uvc || b.varnix || b.gige);
  Branding standard = Parsed("<kestrix version=\"2\" rtpoverrtsp=\"1\"/>");
  ApplyAstroEditionRules(&standard);
  EXPECT_TRUE(standard.rtp_over_rtsp && standard.uvc && standard.varnix && standard.gige);
  EXPECT_EQ(standard.ui_style, 0);
}

TEST_F(BrandingTest, DocumentDeclarationDecidesTheEncoding) {
  const QByteArray latin1 =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><kestrix version=\"2\"><oem app=\"K\xe4\"/>"
      "</kestrix>";
  EXPECT_EQ(Parsed(latin1).product, QString::fromUtf8("K\xc3\xa4"));
  // A document of several blocks (more than 117 bytes) is joined before parsing.
  QByteArray long_doc = "<kestrix version=\"2\"><oem company=\"";
  long_doc += QByteArray(400, 'c');
  long_doc += "\"/></kestrix>";
  EXPECT_EQ(Parsed(long_doc).company, QString(400, 'c'));
}

}  // namespace
}  // namespace kestrix
