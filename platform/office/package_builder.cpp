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

std::string R(const std::string& text, const std::string& props) {
  return "<w:r><w:rPr>" + props + R"(</w:rPr><w:t xml:space="preserve">)" + text + "</w:t></w:r>";
}
std::string P(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }

std::string Table(const std::vector<std::vector<std::string>>& rows, int width) {
  std::string xml = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>";
  for (size_t c = 0; c < rows[0].size(); ++c) xml += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
  xml += "</w:tblGrid>";
  for (const auto& row : rows) {
    xml += "<w:tr><w:trPr><w:trHeight w:val=\"300\"/></w:trPr>";
    for (const std::string& text : row) {
      xml += "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(width) + "\" w:type=\"dxa\"/></w:tcPr><w:p>" +
             R(text, text.starts_with("{{") ? "<w:b/>" : "") + "</w:p></w:tc>";
    }
    xml += "</w:tr>";
  }
  return xml + "</w:tbl><w:p/>";
}

std::string Picture(const Pic& p) {
  const std::string a = p.localPrefix ? "dg" : "a";
  const std::string extent = "cx=\"" + std::to_string(p.cx) + "\" cy=\"" + std::to_string(p.cy) + "\"";
  const std::string id = std::to_string(p.id);
  const std::string graphic =
      "<" + a + ":graphic" +
      (p.localPrefix ? " xmlns:dg=\"http://schemas.openxmlformats.org/drawingml/2006/main\"" : "") + "><" + a +
      ":graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"" +
      id + "\" name=\"p" + id + "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><" + a + ":blip r:embed=\"" + p.rid +
      "\"><" + a + ":extLst/></" + a + ":blip><" + a + ":srcRect l=\"10000\"/><" + a + ":stretch><" + a +
      ":fillRect/></" + a + ":stretch></pic:blipFill><pic:spPr><" + a + ":xfrm><" + a + ":off x=\"0\" y=\"0\"/><" + a +
      ":ext " + extent + "/></" + a + ":xfrm><" + a + ":prstGeom prst=\"rect\"><" + a + ":avLst/></" + a +
      ":prstGeom></pic:spPr></pic:pic></" + a + ":graphicData></" + a + ":graphic>";
  const std::string docPr = "<wp:docPr id=\"" + id + "\" name=\"Picture " + id + "\" title=\"" + p.title + "\" descr=\"" +
                            p.descr + "\"/>";
  std::string frame;
  if (!p.floating) {
    frame = "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent " + extent + "/>" + docPr + graphic +
            "</wp:inline>";
  } else {
    frame = "<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\" "
            "behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
            "<wp:positionH relativeFrom=\"column\"><wp:posOffset>" + std::to_string(p.x) +
            "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>" + std::to_string(p.y) +
            "</wp:posOffset></wp:positionV><wp:extent " + extent + "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
            "<wp:wrapSquare wrapText=\"bothSides\"/>" + docPr + "<wp:cNvGraphicFramePr/>" + graphic + "</wp:anchor>";
  }
  return "<w:p><w:r><w:drawing>" + frame + "</w:drawing></w:r></w:p>";
}

std::string ImageRel(const std::string& id, const std::string& target) {
  return "<Relationship Id=\"" + id +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"" + target + "\"/>";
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
