/*
 * Turns the XML of a description into an UpdateDescription and picks the setup for an installed
 * version from it. The parser makes one pass, filtering children as they come, but judges the top
 * level only after the loop, so that an XML error near the end still discards everything. An
 * unusable number is read as 0, which lets one comparison catch missing, malformed and too large
 * values. ChooseSetup relies on that filtering and checks only the version pattern.
 */
#include "update_description.h"

#include "version_compare.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace kestrix::updater {
namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '.' || c == '_' || c == '-';
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Decimal digits only (no sign, no blanks), within `most`; 0 for anything else.
template <class T>
T Whole(const QXmlStreamAttributes& a, const char* name, T most) {
  const std::string text = a.value(QLatin1String(name)).toString().toStdString();
  T value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars accepts '-' for a signed T, hence the test of the first character. `at != end`
  // refuses trailing text: "1e3" would otherwise give 1.
  if (text.empty() || text.front() == '-' || error != std::errc() || at != end || value > most) return 0;
  return value;
}

SetupEntry ReadEntry(const QXmlStreamAttributes& a) {
  return {a.value(QStringLiteral("ver")).toString().toStdString(),
          a.value(QStringLiteral("sha256")).toString().toStdString(),
          a.value(QStringLiteral("setup")).toString().toStdString(),
          Whole<uint64_t>(a, "size", kMaxSetupBytes)};
}

bool Usable(const SetupEntry& e) {
  return !e.ver.empty() && IsSha256Text(e.sha256) && IsPlainSetupName(e.setup) && e.size > 0;
}

}  // namespace

bool IsPlainSetupName(std::string_view name) {
  return !name.empty() && name.size() <= 255 && name.front() != '.' &&
         std::all_of(name.begin(), name.end(), IsNameChar);
}

bool IsSha256Text(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), IsHex);
}

std::optional<UpdateDescription> ParseUpdateDescription(std::string_view xml, const LogFn& log) {
  // fromRawData does not copy, so `xml` must stay valid while the reader is in use.
  QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size())));
  UpdateDescription d;
  bool have_top = false;
  // 1 is the top-level element and 2 its children; deeper elements are counted but not read.
  int depth = 0;
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (depth == 1) {
        // Leaves have_top false without a reader error, so the last check below logs and refuses.
        if (reader.name() != QStringLiteral("version")) break;
        d.whole = ReadEntry(reader.attributes());
        d.product = reader.attributes().value(QStringLiteral("product")).toString().toStdString();
        d.expires = Whole<int64_t>(reader.attributes(), "expires", INT64_MAX);
        have_top = true;
      } else if (depth == 2) {
        SetupEntry e = ReadEntry(reader.attributes());
        // Only a bad name is logged; a child without a name, or with another unusable value, is
        // dropped silently.
        if (!e.setup.empty() && !IsPlainSetupName(e.setup)) {
          log("update_url: refused setup name, setup = " + e.setup);
        } else if (Usable(e)) {
          d.updates.push_back(std::move(e));
        }
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    } else if (token == QXmlStreamReader::DTD) {
      // Entities declared by the document are not expanded by this reader, and a
      // description has no use for them.
      log("update_url: failed to load xml");
      return std::nullopt;
    }
  }
  if (reader.hasError()) {
    log("update_url: failed to load xml");
    return std::nullopt;
  }
  // Comes before Usable(), which also fails on size 0 but would log the general error.
  if (have_top && (d.whole.size == 0 || d.product.empty() || d.expires == 0)) {
    log("update_url: description of an older form refused (no usable size, product or expiry)");
    return std::nullopt;
  }
  if (!have_top || !Usable(d.whole)) {
    if (have_top && !d.whole.setup.empty() && !IsPlainSetupName(d.whole.setup)) {
      log("update_url: refused setup name, setup = " + d.whole.setup);
    }
    log("update_url: error, newver = " + d.whole.ver + ", wholesetup = " + d.whole.setup);
    return std::nullopt;
  }
  return d;
}

SetupChoice ChooseSetup(const UpdateDescription& d, std::string_view current) {
  SetupChoice choice{d.whole, true};
  for (const SetupEntry& e : d.updates) {
    if (version_match(e.ver, current)) {
      // No break here: a later match replaces an earlier one. The pattern in e.ver gives way to
      // the newest version.
      choice = {{d.whole.ver, e.sha256, e.setup, e.size}, false};
    }
  }
  return choice;
}

}  // namespace kestrix::updater
