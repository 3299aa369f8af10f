/*
 * Builds small packages in memory, opens, edits and saves them through Package, and judges the
 * result by what comes back out of the saved bytes. The input comes from BuildPackage and
 * DocxParts; the helpers below open it and also read a saved archive entry by entry, past Package,
 * so stored bytes can be compared. The tests share no state, since each makes its own package or
 * document. Refusals are judged by their error kind, which tells one cause from another, and in
 * several tests by whether the message names the file or part. The last test leaves packages and
 * compares images encoded together with the same images encoded alone.
 */
#include "office/package.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "office/package_builder.h"
#include "zip/archive_builder.h"

namespace office {
namespace {

using testing::BuildPackage;
using testing::DocxParts;

// One internal and one external relationship. The target of rId7 has to be supplied as an extra
// part; a test that leaves it out gets a dangling reference, which the test of Check() relies on.
// The ids leave a gap below 7, so an added relationship cannot simply follow the highest one
// unnoticed.
constexpr char kImageRel[] =
    R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image1.png"/>)"
    R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/a" TargetMode="External"/>)";

// EXPECT rather than ASSERT, since ASSERT needs a function returning void. After a failure the
// test therefore goes on with whatever the result holds. The explicit move matters: a member of a
// local is not moved out by a plain return, so the package would be copied.
Package Open(const QByteArray& bytes) {
  Result<Package> p = Package::FromBytes(bytes);
  EXPECT_TRUE(p.ok()) << p.error.message.toStdString();
  return std::move(p.value);
}

// Both relationships of kImageRel are in order here, as the image is supplied, so Check() passes
// until a test changes something. Each call builds a fresh package.
Package SmallDocx() {
  return Open(BuildPackage(DocxParts("<w:p><w:r><w:t>x</w:t></w:r></w:p>", kImageRel,
                                     {{"word/media/image1.png", testing::SolidPng(2, 2, 0xff0000).toStdString()}})));
}

// ReadAllEntries reports trouble as text, so the empty string is success. The span only borrows
// `bytes`, cast because QByteArray holds char.
std::vector<zip::StoredEntry> Entries(const QByteArray& bytes) {
  std::vector<zip::StoredEntry> out;
  const std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  EXPECT_EQ(zip::ReadAllEntries(view, out), "");
  return out;
}

TEST(Package, ASaveKeepsUntouchedPartsAsStoredAndWritesTheChangedOnes) {
  // The image's contents are the three letters "PNG": opening and saving must carry a part along
  // without looking at whether it is a picture.
  const QByteArray original = BuildPackage(DocxParts("<w:p/>", kImageRel, {{"word/media/image1.png", "PNG"}}));
  Package package = Open(original);
  // Names come in archive order, without a leading slash. The entry-by-entry comparison below
  // depends on a save keeping that order.
  EXPECT_EQ(package.PartNames(), (QStringList{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                              "word/_rels/document.xml.rels", "word/media/image1.png"}));
  package.WritePart(QStringLiteral("/word/document.xml"), "<changed/>");
  package.WritePart(QStringLiteral("word/new.xml"), "<new/>");
  // One of the two writes replaces and the other adds: "/word/document.xml" names the existing
  // part despite its slash, so five entries become six and not seven.
  const Result<QByteArray> saved = package.Save();
  ASSERT_TRUE(saved.ok()) << saved.error.message.toStdString();
  const auto before = Entries(original);
  const auto after = Entries(saved.value);
  // Must stop the test on a mismatch, since the loop indexes `after` by the positions of `before`.
  ASSERT_EQ(after.size(), before.size() + 1);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].name, before[i].name);
    if (before[i].name == "word/document.xml") {
      EXPECT_EQ(after[i].data, "<changed/>");
    } else {
      // Compares the bytes as they lie in the archive, not the unpacked contents: a part unpacked
      // and compressed again could have equal contents and still fail here.
      EXPECT_EQ(after[i].stored, before[i].stored) << before[i].name;
      EXPECT_EQ(after[i].crc, before[i].crc) << before[i].name;
    }
  }
  EXPECT_EQ(after.back().name, "word/new.xml");
  EXPECT_EQ(Open(saved.value).ReadPart(QStringLiteral("word/new.xml")).value, "<new/>");
}

TEST(Package, FilesThatAreNoUsablePackageAreRefused) {
  using zip::testing::ArchiveEntry;
  // QByteArray copies from this constructor, so the vector may be a temporary that dies with the
  // expression.
  const auto bytes = [](const std::vector<uint8_t>& v) { return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size())); };
  struct Case {
    const char* what;
    QByteArray bytes;
    ErrorKind kind;
  };
  // The kinds separate the stages: no readable archive, no content types, content types that are
  // not XML. In the last case the declared CRC is wrong on the document while the content types
  // are intact, so opening has to notice damage in an entry beyond the one it parses.
  const Case cases[] = {
      {"not a zip archive", QByteArray("just text"), ErrorKind::kArchive},
      {"empty", QByteArray(), ErrorKind::kArchive},
      {"a zip without content types", BuildPackage({{"word/document.xml", "<w:document/>"}}), ErrorKind::kMissingPart},
      {"content types that do not parse", BuildPackage({{"[Content_Types].xml", "<Types>"}}), ErrorKind::kXml},
      {"a damaged entry",
       bytes(zip::testing::BuildArchive({ArchiveEntry{.name = "[Content_Types].xml", .data = "<Types/>"},
                                         ArchiveEntry{.name = "word/document.xml", .data = "<d/>", .declared_crc = 7}})),
       ErrorKind::kArchive},
  };
  for (const Case& c : cases) {
    const Result<Package> p = Package::FromBytes(c.bytes);
    EXPECT_EQ(p.error.kind, c.kind) << c.what << ": " << p.error.message.toStdString();
    EXPECT_FALSE(p.error.message.isEmpty()) << c.what;
  }
  // A new temporary folder is empty, so the file is certain not to exist.
  const QTemporaryDir dir;
  const Result<Package> missing = Package::FromFile(dir.filePath(QStringLiteral("none.docx")));
  EXPECT_EQ(missing.error.kind, ErrorKind::kFile);
  EXPECT_TRUE(missing.error.message.contains(QStringLiteral("none.docx")));
}

TEST(Package, AnEntryNamedWithALeadingSlashIsTheSamePartAndStaysReadable) {
  testing::PartList parts = DocxParts("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
  for (auto& part : parts)
    if (part.first == "word/document.xml") part.first = "/word/document.xml";
  // The slash is now in the archive's own entry name, not merely in the name a caller passes.
  const QByteArray original = BuildPackage(parts);
  Package package = Open(original);
  ASSERT_TRUE(package.PartNames().contains(QStringLiteral("word/document.xml")));
  for (const QString& name : package.PartNames()) EXPECT_TRUE(package.ReadPart(name).ok()) << name.toStdString();
  EXPECT_TRUE(package.ReadXml(QStringLiteral("/word/document.xml")).ok());
  const Result<QByteArray> saved = package.Save();
  ASSERT_TRUE(saved.ok()) << saved.error.message.toStdString();
  // Written back under the part's name, with its stored bytes copied as they were.
  const auto before = Entries(original);
  const auto after = Entries(saved.value);
  ASSERT_EQ(after.size(), before.size());
  // Index 2 is the document, after the content types and the package relationships. The name loses
  // its slash although nothing was written to the part, so a save may rename an entry and still
  // copy its stored bytes.
  EXPECT_EQ(after[2].name, "word/document.xml");
  EXPECT_EQ(after[2].stored, before[2].stored);
}

TEST(Package, XmlSurvivesARewriteAsWritten) {
  // Blank-only text, prefixes and declarations that no element uses (Ignorable needs
  // them), comments and the declaration all stay.
  const QByteArray xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="urn:w" xmlns:mc="urn:mc" xmlns:w14="urn:w14" mc:Ignorable="w14"><!-- note -->)"
      R"(<w:p><w:r><w:t xml:space="preserve"> </w:t></w:r><w:r><w:t>a &amp; &lt;b&gt; "c"</w:t></w:r></w:p></w:document>)";
  QDomDocument doc;
  ASSERT_TRUE(ParseXml(xml, doc).ok());
  const QByteArray again = SerializeXml(doc);
  EXPECT_TRUE(again.startsWith(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)")) << again.toStdString();
  // The last string shows the one accepted change of spelling: "&gt;" comes back as a bare ">",
  // which means the same in text, while "&lt;" and "&amp;" have to stay escaped.
  for (const char* kept : {R"(xmlns:w14="urn:w14")", R"(mc:Ignorable="w14")", "<!-- note -->",
                           R"(<w:t xml:space="preserve"> </w:t>)", "<w:t>a &amp; &lt;b> \"c\"</w:t>"})
    EXPECT_TRUE(again.contains(kept)) << kept << " in " << again.toStdString();
  QDomDocument doc2;
  ASSERT_TRUE(ParseXml(again, doc2).ok());
  // The first rewrite may respell things, the second may not: written XML has to be a fixed point,
  // or a part would change a little with each save.
  EXPECT_EQ(SerializeXml(doc2), again);
}

TEST(Package, WrittenXmlReadsBackToTheSameTextsAndValues) {
  // What a reader would fold or misread unless escaped: line ends and tabs in values,
  // a carriage return in text, "]]>", quotes, and characters beyond ASCII and the BMP.
  const QString texts[] = {
      QStringLiteral("a & <b> \"c\" 'd'"), QStringLiteral("line\nnext\ttab"), QStringLiteral("cr\rhere"),
      QStringLiteral("ends ]]> here"),      QStringLiteral("µm – Ω 漢字 \U0001F600"), QStringLiteral("  "),
  };
  for (const QString& text : texts) {
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("w:root"));
    doc.appendChild(root);
    root.setAttribute(QStringLiteral("w:val"), text);
    // appendChild returns the node it added, so the second call puts the text inside w:t and not
    // beside it.
    root.appendChild(doc.createElement(QStringLiteral("w:t"))).appendChild(doc.createTextNode(text));
    // A CDATA section ends at the first "]]>", so "ends ]]> here" cannot sit in one section as it
    // stands. text() joins all pieces below the element, so the check holds however the writer
    // divides them.
    root.appendChild(doc.createElement(QStringLiteral("w:c"))).appendChild(doc.createCDATASection(text));
    root.appendChild(doc.createElement(QStringLiteral("w:empty")));
    const QByteArray xml = SerializeXml(doc);
    QDomDocument again;
    ASSERT_TRUE(ParseXml(xml, again).ok()) << xml.toStdString();
    const QDomElement read = again.documentElement();
    // XML readers turn raw line ends and tabs in an attribute into spaces: "line\nnext\ttab" would
    // come back as "line next tab" unless both were written as character references.
    EXPECT_EQ(read.attribute(QStringLiteral("w:val")), text) << xml.toStdString();
    EXPECT_EQ(read.firstChildElement(QStringLiteral("w:t")).text(), text) << xml.toStdString();
    // A CDATA section cannot carry a carriage return: readers make every line end a line feed.
    EXPECT_EQ(read.firstChildElement(QStringLiteral("w:c")).text(), QString(text).replace(u'\r', u'\n')) << xml.toStdString();
    // Also pins that nothing is added between or after the elements: an indent or a final line end
    // would break the match, and in a document could count as text.
    EXPECT_TRUE(xml.endsWith("<w:empty/></w:root>")) << xml.toStdString();
  }
}

TEST(Package, XmlThatCannotBeTrustedIsRefused) {
  // Well-formed, so depth is the sole reason to refuse it. Together with the 500 levels accepted
  // at the end of the test, this puts the limit at 500 or more and below 600.
  const QByteArray deep = QByteArray("<a>").repeated(600) + QByteArray("</a>").repeated(600);
  // The cases with a null give their length, as a plain C string would end there: "<a><w w"
  // instead of all 17 bytes. The entity case expands to a mere 4 x 8 = 32 characters, so it is
  // refused for what it declares and not for its size.
  const std::pair<const char*, QByteArray> cases[] = {
      {"not well-formed", "<a><b></a>"},
      {"no element", "<?xml version=\"1.0\"?>"},
      {"entity expansion", R"(<!DOCTYPE a [<!ENTITY x "xxxxxxxx"><!ENTITY y "&x;&x;&x;&x;">]><a>&y;</a>)"},
      {"an undeclared entity", "<a>&nbsp;</a>"},
      {"nested too deeply", deep},
      {"a repeated attribute", R"(<a x="1" x="2"/>)"},
      // Found by fuzzing: a null in a name came back out of a table fill as broken XML.
      {"a null in an attribute name", QByteArray("<a><w w\0=\"\"/></a>", 17)},
      {"a null in an element name", QByteArray("<a><w\0/></a>", 12)},
      {"a null in an attribute value", QByteArray("<a x=\"\0\"/>", 10)},
  };
  for (const auto& [what, xml] : cases) {
    QDomDocument doc;
    const Error e = ParseXml(xml, doc, QStringLiteral("word/document.xml"));
    EXPECT_EQ(e.kind, ErrorKind::kXml) << what;
    EXPECT_TRUE(e.message.contains(QStringLiteral("word/document.xml"))) << what << ": " << e.message.toStdString();
    // A refusal leaves the document empty, so a caller cannot go on with half a tree.
    EXPECT_TRUE(doc.documentElement().isNull()) << what;
  }
  QDomDocument doc;
  EXPECT_TRUE(ParseXml(QByteArray("<a>").repeated(500) + QByteArray("</a>").repeated(500), doc).ok());
}

TEST(Package, TargetsResolveAgainstTheSourcesFolder) {
  struct Case {
    const char* source;
    const char* target;
    const char* part;
  };
  // An empty source stands for the package itself, whose folder is the root. From xl/drawings,
  // ".." leads to xl and then to xl/media/image1.png. From word, the first ".." of "../../x.png"
  // reaches the root and the second would leave the package, so the answer is empty, as it is for
  // a web address.
  const Case cases[] = {
      {"word/document.xml", "media/image1.png", "word/media/image1.png"},
      {"xl/drawings/drawing1.xml", "../media/image1.png", "xl/media/image1.png"},
      {"", "word/document.xml", "word/document.xml"},
      {"word/document.xml", "/word/media/a.png", "word/media/a.png"},
      {"word/document.xml", "./media/a%20b.png", "word/media/a b.png"},
      {"word/document.xml", "../../x.png", ""},
      {"word/document.xml", "https://example.org/x.png", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Package::ResolveTarget(QString::fromUtf8(c.source), QString::fromUtf8(c.target)), QString::fromUtf8(c.part))
        << c.source << " -> " << c.target;
    // The way back is checked for the first two cases alone. Several targets can name one part,
    // such as "/word/media/a.png" and "media/a.png" from word/document.xml, so the others need not
    // return to their own spelling.
    if (*c.part != 0 && QString::fromUtf8(c.target).contains(u"media/image")) {
      EXPECT_EQ(Package::RelativeTarget(QString::fromUtf8(c.source), QString::fromUtf8(c.part)), QString::fromUtf8(c.target));
    }
  }
  EXPECT_EQ(Package::RelationshipsPartOf(QStringLiteral("word/document.xml")), "word/_rels/document.xml.rels");
  EXPECT_EQ(Package::RelationshipsPartOf(QString()), "_rels/.rels");
}

TEST(Package, RelationshipsAreReadAddedAndRemoved) {
  Package package = SmallDocx();
  const QString doc = QStringLiteral("word/document.xml");
  Result<std::vector<PartRelationship>> rels = package.Relationships(doc);
  ASSERT_TRUE(rels.ok());
  ASSERT_EQ(rels.value.size(), 2u);
  EXPECT_EQ(rels.value[0].id, "rId7");
  EXPECT_TRUE(rels.value[1].external);
  EXPECT_EQ(package.TargetPart(doc, QStringLiteral("rId7")).value, "word/media/image1.png");
  // An external target is no part of the package, so asking for its part fails in the same way as
  // an unknown id.
  for (const char* refused : {"rId9" /* external */, "rId8" /* unknown */})
    EXPECT_EQ(package.TargetPart(doc, QString::fromUtf8(refused)).error.kind, ErrorKind::kMissingTarget) << refused;

  const Result<QString> added = package.AddRelationship(doc, QStringLiteral("urn:type"), QStringLiteral("styles.xml"));
  ASSERT_TRUE(added.ok());
  // Two relationships exist, so the expected number is 3, although rId1 and rId2 are free too; the
  // header below has none and starts at rId1.
  EXPECT_EQ(added.value, "rId3") << "the first id not taken";
  // Adding does not ask whether the target exists; looking the part up does. A caller may thus add
  // the relationship before the part.
  EXPECT_EQ(package.TargetPart(doc, added.value).error.kind, ErrorKind::kMissingTarget) << "styles.xml is not there";
  ASSERT_TRUE(package.RemoveRelationship(doc, added.value).ok());
  EXPECT_EQ(package.RemoveRelationship(doc, added.value).kind, ErrorKind::kMissingTarget);
  EXPECT_EQ(package.Relationships(doc).value.size(), 2u);

  // A part without relationships gets its relationships part on the first one.
  const QString sheet = QStringLiteral("word/header1.xml");
  // No relationships part reads as an empty list. The package does not even hold word/header1.xml,
  // and that is accepted here, though Check() refuses relationships whose source is missing.
  EXPECT_TRUE(package.Relationships(sheet).value.empty());
  ASSERT_EQ(package.AddRelationship(sheet, QStringLiteral("urn:t"), QStringLiteral("media/image1.png")).value, "rId1");
  EXPECT_TRUE(package.HasPart(QStringLiteral("word/_rels/header1.xml.rels")));
}

TEST(Package, ImagesGoInAsNewPartsWithTypeAndRelationship) {
  Package package = SmallDocx();
  const QString doc = QStringLiteral("word/document.xml");
  const Result<QString> id = package.AddImage(doc, testing::SolidPng(3, 1, 0x00ff00));
  ASSERT_TRUE(id.ok()) << id.error.message.toStdString();
  const Result<QString> part = package.TargetPart(doc, id.value);
  ASSERT_TRUE(part.ok());
  EXPECT_EQ(part.value, "word/media/image2.png") << "image1 is taken";
  EXPECT_EQ(package.ContentType(part.value), "image/png");
  EXPECT_EQ(package.ReadPart(part.value).value, testing::SolidPng(3, 1, 0x00ff00));
  EXPECT_TRUE(package.Check().ok()) << package.Check().message.toStdString();

  // A package without a png default gets one; a drawing's image lands in its own tree.
  testing::PartList parts = DocxParts("<w:p/>");
  // Element 0 is the content types part, which DocxParts puts first. The replacement knows rels
  // and xml and no png, so AddImage has to declare the type itself for Check() to pass.
  parts[0].second = R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                    R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
  parts.push_back({"xl/drawings/drawing1.xml", "<xdr:wsDr xmlns:xdr=\"urn:x\"/>"});
  Package bare = Open(BuildPackage(parts));
  const QString drawing = QStringLiteral("xl/drawings/drawing1.xml");
  const Result<QString> id2 = bare.AddImage(drawing, "PNG");
  ASSERT_TRUE(id2.ok());
  EXPECT_EQ(bare.TargetPart(drawing, id2.value).value, "xl/media/image1.png");
  // The target is written relative to the drawing's folder: up from xl/drawings to xl, then down
  // into media.
  EXPECT_EQ(bare.Relationships(drawing).value.at(0).target, "../media/image1.png");
  EXPECT_EQ(bare.ContentType(QStringLiteral("xl/media/image1.png")), "image/png");
  EXPECT_TRUE(bare.Check().ok()) << bare.Check().message.toStdString();
}

TEST(Package, APartGoesOnlyWhenNothingRefersToItAnyLonger) {
  Package package = SmallDocx();
  const QString doc = QStringLiteral("word/document.xml");
  const QString image = QStringLiteral("word/media/image1.png");
  // Put in so that the removal below has an override to take along; one left behind would name a
  // part that is gone.
  ASSERT_TRUE(package.AddOverrideContentType(image, QStringLiteral("image/png")).ok());
  ASSERT_TRUE(package.AddRelationship(QStringLiteral("word/header1.xml"), QString::fromLatin1(kImageRelationship),
                                      QStringLiteral("media/image1.png")).ok());
  ASSERT_TRUE(package.RemoveRelationship(doc, QStringLiteral("rId7")).ok());
  // Still being referred to is a normal answer, false without an error. The reference counts
  // although it comes from a relationships part whose source, the header, is not in the package.
  EXPECT_FALSE(package.RemovePartIfUnreferenced(image).value) << "the header still shows it";
  EXPECT_TRUE(package.HasPart(image));
  // The header had no relationships before, so the one added above is rId1.
  ASSERT_TRUE(package.RemoveRelationship(QStringLiteral("word/header1.xml"), QStringLiteral("rId1")).ok());
  const Result<bool> removed = package.RemovePartIfUnreferenced(image);
  ASSERT_TRUE(removed.ok());
  EXPECT_TRUE(removed.value);
  EXPECT_FALSE(package.HasPart(image));
  EXPECT_FALSE(package.ReadPart(QStringLiteral("[Content_Types].xml")).value.contains("image1.png")) << "its override went too";
  // Asking again is an error and not false: callers can tell a part that is kept from one that
  // does not exist.
  EXPECT_EQ(package.RemovePartIfUnreferenced(image).error.kind, ErrorKind::kMissingPart);
}

TEST(Package, TheCheckFindsWhatAReaderWouldStumbleOver) {
  struct Case {
    const char* what;
    testing::PartList parts;
    ErrorKind kind;
  };
  const Case cases[] = {
      {"a target that is not there", DocxParts("<w:p/>", kImageRel), ErrorKind::kMissingTarget},
      {"a part without content type", DocxParts("<w:p/>", {}, {{"word/odd.bin", "?"}}), ErrorKind::kXml},
      {"a part that does not parse", DocxParts("<w:p>"), ErrorKind::kXml},
      {"relationships of no part", DocxParts("<w:p/>", {}, {{"word/_rels/gone.xml.rels", "<Relationships/>"}}),
       ErrorKind::kMissingPart},
  };
  for (const Case& c : cases) {
    const Result<Package> p = Package::FromBytes(BuildPackage(c.parts));
    // All of these open without complaint; the faults come to light in Check() alone, so a caller
    // who needs a sound package has to ask for it.
    ASSERT_TRUE(p.ok()) << c.what;
    const Error e = p.value.Check();
    EXPECT_EQ(e.kind, c.kind) << c.what << ": " << e.message.toStdString();
  }
  // The counterpart to the first case: the same relationships with the image present pass, so the
  // external rId9 is not taken for a missing target.
  EXPECT_TRUE(SmallDocx().Check().ok()) << SmallDocx().Check().message.toStdString();
}

TEST(Package, SavingToAFileReplacesItWholeOrNotAtAll) {
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("report.docx"));
  Package package = SmallDocx();
  package.WritePart(QStringLiteral("word/document.xml"), "<w:document/>");
  ASSERT_TRUE(package.SaveAs(path).ok());
  const Result<Package> back = Package::FromFile(path);
  ASSERT_TRUE(back.ok()) << back.error.message.toStdString();
  EXPECT_EQ(back.value.ReadPart(QStringLiteral("word/document.xml")).value, "<w:document/>");
  // The folders do not exist and are not created on the way; the error names the file.
  const Error refused = package.SaveAs(dir.filePath(QStringLiteral("no/such/folder/report.docx")));
  EXPECT_EQ(refused.kind, ErrorKind::kFile);
  EXPECT_TRUE(refused.message.contains(QStringLiteral("report.docx")));
}

// Images are encoded side by side: each must still get its own bytes in its own place,
// a null image none, and one whose data another entry shares the same as alone.
TEST(Package, ImagesEncodedTogetherEachGetTheirOwnPng) {
  std::vector<QImage> images;
  // Widths run from 30 to 41 and hues from 0 to 330, so no two images are alike and a swapped
  // result shows. QImage pads rows to four bytes: at width 31 a row uses 93 of 96, so padding
  // taken for pixels would show as well.
  for (int i = 0; i < 12; ++i) {
    QImage image(30 + i, 20, QImage::Format_RGB888);
    image.fill(QColor::fromHsv(i * 30, 200, 200));
    images.push_back(image);
  }
  images.push_back(QImage());
  // Index 13 shares its pixel data with index 3, and index 12 is null, so results have to be kept
  // by position and not by content.
  images.push_back(images[3]);
  const std::vector<QByteArray> pngs = PngBytesOfEach(images);
  ASSERT_EQ(pngs.size(), images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(pngs[i], PngBytes(images[i])) << "image " << i;
    if (images[i].isNull()) continue;
    QImage back;
    ASSERT_TRUE(back.loadFromData(pngs[i], "PNG")) << "image " << i;
    // The PNG reader chooses its own pixel format, so the image goes back to RGB888 before the two
    // are compared.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB888), images[i]) << "image " << i;
  }
  EXPECT_TRUE(PngBytesOfEach({}).empty());

  // Only the images placeholders receive, each once, and never a null one.
  images[0] = QImage();
  // Image 2 is asked for twice and yields one entry, the placeholder without an image adds
  // nothing, and image 0 has just been made null and is left out: of five assignments the keys 2
  // and 5 remain.
  const std::map<size_t, QByteArray> assigned = EncodeAssigned(images, {2, std::nullopt, 0, 2, 5});
  ASSERT_EQ(assigned.size(), 2u);
  EXPECT_EQ(assigned.at(2), PngBytes(images[2]));
  EXPECT_EQ(assigned.at(5), PngBytes(images[5]));
}

}  // namespace
}  // namespace office
