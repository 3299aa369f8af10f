// The stored password's readers over arbitrary profile values: the old-form decoder
// and the stored-form reader never fail, and a decoded text encodes back to a value
// that decodes to it again.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "db_password.h"

namespace {

class FixedStore : public DbSecretStore {
 public:
  bool Write(const QString&, const QString&) override { return true; }
  std::optional<QString> Read(const QString& key) override {
    if (key == QStringLiteral("k")) return QStringLiteral("kept");
    return std::nullopt;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  if (const std::optional<QString> decoded = DecodeScrambledDbPassword(value)) {
    if (decoded->contains(QChar(u'\0'))) abort();  // the text ends at its terminator
    if (DecodeScrambledDbPassword(EncodeScrambledDbPassword(*decoded)) != *decoded) abort();
  }
  // Any text is a password to encode: it must come back whole (up to a NUL).
  const QString plain = value.left(value.indexOf(QChar(u'\0')));
  if (DecodeScrambledDbPassword(EncodeScrambledDbPassword(plain)) != plain) abort();
  DbPasswordStore store(std::make_unique<FixedStore>(), std::make_unique<FixedStore>());
  const QString loaded = store.Load(QStringLiteral("k"), value);
  if (value == QStringLiteral("keychain:1") || value == QStringLiteral("file:1")) {
    if (loaded != QStringLiteral("kept")) abort();
  }
  return 0;
}
