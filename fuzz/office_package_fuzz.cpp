// The office package reader over arbitrary archive bytes: a package either opens or is
// refused with a message; one that opens reads, checks and saves without a crash, what
// it expands to stays bounded by its size, and its saved form reopens with the same
// parts.
#include <cstddef>
#include <cstdint>

#include "office/package.h"

namespace {

// Deflate's ceiling per stored byte, with room for the directory of empty entries.
constexpr qint64 kExpansion = 1034;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void RequireRefusal(const office::Error& e) { Require(e.ok() || !e.message.isEmpty()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  office::Result<office::Package> opened = office::Package::FromBytes(bytes);
  if (!opened.ok()) {
    Require(opened.error.kind != office::ErrorKind::kNone && !opened.error.message.isEmpty());
    return 0;
  }
  office::Package& package = opened.value;
  const QStringList names = package.PartNames();
  qint64 expanded = 0;
  QString firstXml;
  for (const QString& name : names) {
    const office::Result<QByteArray> part = package.ReadPart(name);
    Require(part.ok());
    expanded += part.value.size();
    (void)package.ContentType(name);
    RequireRefusal(package.Relationships(name).error);
    if (firstXml.isEmpty() && name.endsWith(u".xml") && package.ReadXml(name).ok()) firstXml = name;
  }
  Require(expanded <= kExpansion * qint64(size));
  RequireRefusal(package.Relationships(QString()).error);
  RequireRefusal(package.Check());

  // Saved as it was, it reopens with the same parts.
  const office::Result<QByteArray> saved = package.Save();
  RequireRefusal(saved.error);
  if (saved.ok()) {
    const office::Result<office::Package> again = office::Package::FromBytes(saved.value);
    Require(again.ok() && again.value.PartNames() == names);
    for (const QString& name : names) Require(again.value.ReadPart(name).value == package.ReadPart(name).value);
  }

  // An image added to an XML part is listed with its content type and relationship.
  if (!firstXml.isEmpty()) {
    const office::Result<QString> id = package.AddImage(firstXml, QByteArray("\x89PNG\r\n\x1a\n", 8));
    RequireRefusal(id.error);
    if (id.ok()) {
      const office::Result<QString> target = package.TargetPart(firstXml, id.value);
      Require(target.ok() && package.ContentType(target.value) == u"image/png");
      const office::Result<QByteArray> withImage = package.Save();
      RequireRefusal(withImage.error);
      if (withImage.ok()) Require(office::Package::FromBytes(withImage.value).ok());
    }
  }
  return 0;
}
