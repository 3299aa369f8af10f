// The document half of the placeholder fuzz target: the input is the main document
// part of a package that also holds two images its relationships name ("rId7",
// "rId8"), so picture placeholders have something to replace.
#include <QStringList>

#include "office/package_builder.h"
#include "office/word_fill.h"
#include "report_placeholder_fuzz.h"

namespace {

constexpr char kDocument[] = "word/document.xml";

const office::Package& Template() {
  static const office::Package package = [] {
    using namespace office::testing;
    const PartList parts = DocxParts(P(R("{{YYYY}}")), ImageRel("rId7", "media/image1.png") + ImageRel("rId8", "media/image2.png"),
                                     {{"word/media/image1.png", SolidPng(2, 2, 0xff0000).toStdString()},
                                      {"word/media/image2.png", SolidPng(3, 1, 0x00ff00).toStdString()}});
    office::Result<office::Package> opened = office::Package::FromBytes(BuildPackage(parts));
    report_fuzz::Require(opened.ok());
    return opened.value;
  }();
  return package;
}

void FillDocument(std::span<const uint8_t> xml) {
  using report_fuzz::Require;
  office::Package package = Template();
  const QByteArray input(reinterpret_cast<const char*>(xml.data()), qsizetype(xml.size()));
  package.WritePart(QString::fromLatin1(kDocument), input);
  const QStringList before = package.PartNames();
  const office::Error e = office::FillDocument(package, report_fuzz::FixedValues());
  if (!e.ok()) {
    // Refused: said why, and nothing changed.
    Require(!e.message.isEmpty());
    Require(package.PartNames() == before && package.ReadPart(QString::fromLatin1(kDocument)).value == input);
    return;
  }
  Require(package.ReadXml(QString::fromLatin1(kDocument)).ok());
  Require(package.Check().ok());
  const office::Result<QByteArray> saved = package.Save();
  Require(saved.ok() && office::Package::FromBytes(saved.value).ok());
}

[[maybe_unused]] const bool kRegistered = report_fuzz::RegisterHalf('D', FillDocument);

}  // namespace
