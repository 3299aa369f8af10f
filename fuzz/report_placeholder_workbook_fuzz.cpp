// The workbook fill over arbitrary worksheet, shared-string and drawing XML, with a
// fixed set of sheets and images: it either fills or refuses, a refusal leaves the
// package as it was and says why, and every part it wrote parses again.
//
// Input: the first worksheet part, the shared strings part and the first worksheet's
// drawing part, separated by NUL bytes; a missing piece keeps the template's own.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "office/package.h"
#include "office/report_values.h"
#include "office/workbook_builder.h"
#include "office/workbook_fill.h"

namespace {

using namespace office;

const ReportValues& Values() {
  static const ReportValues values = [] {
    ReportValues v;
    v.stamps = {{"{{YYYY}}", "2005"}, {"{{mm}}", "03"}, {"{{LU}}", "µm"}, {"{{SU}}", "µm²"}};
    v.titles = {"No.", "Length", "Note <&>"};
    v.sheets = {{{"1", "12.5", "a<b & \"c\""}, {"2", "=1+2", " x "}},
                {{"1", "3", "p"}, {"2", "-4.25", "q"}, {"3", "1e5", "r"}}};
    for (const int w : {3, 1}) {
      QImage image(w, 2, QImage::Format_RGB888);
      image.fill(Qt::blue);
      v.images.push_back(image);
    }
    return v;
  }();
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const char* const names[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/drawings/drawing1.xml"};
  testing::WorkbookTemplate book;
  book.sheets = {"<sheetData/>", "<sheetData/>"};
  book.strings = "<si><t>{{MT}}</t></si>";
  book.drawing = "<xdr:absoluteAnchor/>";
  size_t from = 0;
  for (const char* name : names) {
    if (from > input.size()) break;
    const size_t end = std::min(input.find('\0', from), input.size());
    book.extra.push_back({name, input.substr(from, end - from)});
    from = end + 1;
  }

  Result<Package> opened = Package::FromBytes(testing::BuildPackage(testing::XlsxParts(book)));
  if (!opened.ok()) std::abort();  // our own archive of our own parts
  Package& package = opened.value;
  const bool wholeBefore = package.Check().ok();
  const QByteArray before = package.Save().value;

  const Error filled = FillWorkbook(package, Values());
  const Result<QByteArray> saved = package.Save();
  if (!saved.ok()) std::abort();
  if (!filled.ok()) {
    if (filled.message.isEmpty() || saved.value != before) std::abort();
    return 0;
  }
  Result<Package> again = Package::FromBytes(saved.value);
  if (!again.ok()) std::abort();
  // Every XML part the fill wrote parses; a package a reader took whole stays whole.
  const Result<Package> original = Package::FromBytes(before);
  for (const QString& name : again.value.PartNames()) {
    if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels"))) continue;
    const QByteArray bytes = again.value.ReadPart(name).value;
    if (original.value.HasPart(name) && original.value.ReadPart(name).value == bytes) continue;
    QDomDocument doc;
    if (!ParseXml(bytes, doc, name).ok()) std::abort();
  }
  if (wholeBefore && !again.value.Check().ok()) std::abort();
  return 0;
}
