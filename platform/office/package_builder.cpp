#include "office/package_builder.h"

#include <QBuffer>
#include <QImage>

#include "zip/archive_writer.h"

namespace office::testing {

const char kWordNamespaces[] =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
    R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" mc:Ignorable="w14")";

QByteArray BuildPackage(const PartList& parts) {
  std::vector<zip::EntryData> entries;
  for (const auto& [name, data] : parts) entries.push_back({name, data});
  const std::string archive = zip::WriteArchive(entries);
  return QByteArray(archive.data(), qsizetype(archive.size()));
}

PartList DocxParts(const std::string& body, const std::string& documentRels, const PartList& extra) {
  const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
  PartList parts{
      {"[Content_Types].xml",
       declaration + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                     R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                     R"(<Default Extension="xml" ContentType="application/xml"/>)"
                     R"(<Default Extension="png" ContentType="image/png"/>)"
                     R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
                     R"(</Types>)"},
      {"_rels/.rels",
       declaration + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                     R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
                     R"(</Relationships>)"},
      {"word/document.xml", declaration + "<w:document " + kWordNamespaces + "><w:body>" + body +
                                R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>)"},
  };
  if (!documentRels.empty()) {
    parts.push_back({"word/_rels/document.xml.rels",
                     declaration + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
                         documentRels + "</Relationships>"});
  }
  parts.insert(parts.end(), extra.begin(), extra.end());
  return parts;
}

QByteArray SolidPng(int w, int h, unsigned rgb) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(rgb));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

}  // namespace office::testing
