/*
 * Turns a database password into a short profile value and back, while the password itself stays
 * in a keyring, a private file or memory. DbPasswordStore::Save tries the keyring, then follows
 * the session's one answer, and returns the marker of the place used. Load picks the place by that
 * marker and takes any other nonempty text as the scrambled hex form. The secret file is handled
 * whole: read through one checked descriptor, parsed into a map, changed, and replaced by renaming
 * a finished temporary file over it.
 */
#include "db_password.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMap>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qt6keychain/keychain.h>

#include "db_password_scrambler.h"

void ScrambleDbPassword(QByteArray& bytes) {
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(uint8_t(bytes[i]) ^ db_scrambler::Mask(uint32_t(i)));
}

namespace {

bool IsLowerHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }

QByteArray Utf16WithTerminator(const QString& text) {
  QByteArray bytes;
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xff));
    bytes.append(char(c.unicode() >> 8));
  }
  bytes.append(2, '\0');
  return bytes;
}

}  // namespace

std::optional<QString> DecodeScrambledDbPassword(const QString& value) {
  if (value.isEmpty() || value.size() % 2 != 0) return std::nullopt;
  // Checked first because fromHex skips characters that are not hex digits instead of failing.
  for (QChar c : value) {
    if (!IsLowerHex(c)) return std::nullopt;
  }
  QByteArray bytes = QByteArray::fromHex(value.toLatin1());
  ScrambleDbPassword(bytes);
  QString text;
  // Two bytes make one unit, low byte first: 61 00 is "a". An odd last byte is dropped, so a value
  // of two digits gives an empty text, not nullopt.
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
    if (unit == 0) return text;
    text.append(QChar(unit));
  }
  return text;  // no terminator: the text as far as it goes
}

QString EncodeScrambledDbPassword(const QString& password) {
  QByteArray bytes = Utf16WithTerminator(password);
  ScrambleDbPassword(bytes);
  return QString::fromLatin1(bytes.toHex());
}

QString DbPasswordKey(const QString& driver, const QString& server, const QString& user,
                      const QString& database) {
  // A separator no field of the connect dialog can hold unnoticed: each field is
  // percent-encoded first.
  const auto part = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
  // A "/" inside a field becomes %2F, so the three separators stay unambiguous. Stored passwords
  // are looked up by this exact text; changing its form would leave existing entries unreachable.
  return part(driver) + u'/' + part(server) + u'/' + part(user) + u'/' + part(database);
}

// ---- keychain

namespace {

// Runs a job to its end on a local event loop (the connect dialog waits for it).
void RunJob(QKeychain::Job& job) {
  // The callers keep the job on their stack, so it must not delete itself when it finishes.
  job.setAutoDelete(false);
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  // The thread's other events are still handled during this wait, so their handlers can run before
  // the caller continues.
  loop.exec();
}

}  // namespace

bool KeychainSecretStore::Write(const QString& key, const QString& password) {
  QKeychain::WritePasswordJob job(service_);
  job.setKey(key);
  job.setTextData(password);
  RunJob(job);
  return job.error() == QKeychain::NoError;
}

std::optional<QString> KeychainSecretStore::Read(const QString& key) {
  QKeychain::ReadPasswordJob job(service_);
  job.setKey(key);
  RunJob(job);
  if (job.error() != QKeychain::NoError) return std::nullopt;
  return job.textData();
}

// ---- file

namespace {

using SecretMap = QMap<QString, QString>;

// Reads the whole file through one descriptor that was checked: no link, owned by us,
// nobody else may read or write it.
std::optional<QByteArray> ReadPrivateFile(const QString& path, QString& refusal) {
  // O_NOFOLLOW makes the open fail when the last part of the path is a link. The checks below ask
  // the descriptor, not the path, so they apply to the very file that is read. A failed open
  // leaves refusal as it was.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<QByteArray> result;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    refusal = path + QStringLiteral(" is not a plain file: remove it and save the password again.");
  } else if (st.st_uid != ::geteuid()) {
    refusal = path + QStringLiteral(" belongs to another user: remove it and save the password again.");
  } else if ((st.st_mode & 077) != 0) {
    // Reached when any group or other bit is set: 0640 & 077 is 040 and 0620 & 077 is 020, both
    // refused, while 0600 leaves 0.
    refusal = path + QStringLiteral(" may be read by others: remove it and save the password again.");
  } else {
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      // After a read error result stays nullopt, so Write cannot take part of the file for the
      // whole and lose the remaining entries.
      if (n < 0) break;
      if (n == 0) {
        result = bytes;
        break;
      }
      bytes.append(buffer, n);
    }
  }
  ::close(fd);
  return result;
}

bool WritePrivateFile(const QString& folder, const QString& path, const QByteArray& bytes) {
  if (!QFileInfo::exists(folder)) {
    if (!QDir().mkpath(folder)) return false;
    // Only a folder made here gets this mode; an existing one keeps its own.
    if (::chmod(QFile::encodeName(folder).constData(), 0700) != 0) return false;
  }
  // The temporary file lies in the same folder, so rename can replace the old file in one step.
  // Until then a failure leaves the old file as it was.
  QByteArray temp = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
  const int fd = ::mkstemp(temp.data());  // mode 0600
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0;
  // write may take fewer bytes than asked, so done advances by what it took; zero or an error ends
  // the loop as a failure.
  for (qsizetype done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    ok = n > 0;
    done += ok ? n : 0;
  }
  ok = ok && ::fsync(fd) == 0;
  // close comes first in the expression so that it runs even when an earlier step failed.
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.constData(), QFile::encodeName(path).constData()) == 0;
  if (!ok) ::unlink(temp.constData());
  return ok;
}

}  // namespace

QMap<QString, QString> ParseDbSecretText(const QByteArray& bytes) {
  QMap<QString, QString> secrets;
  // The newline at the end of the text yields one empty last piece, which has a single field and
  // is skipped. An empty password still gives two fields. When a key is repeated, the last line
  // wins.
  for (const QByteArray& line : bytes.split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 2) continue;  // a broken line is no secret
    secrets.insert(QString::fromUtf8(QByteArray::fromHex(fields[0])), QString::fromUtf8(QByteArray::fromHex(fields[1])));
  }
  return secrets;
}

QByteArray DbSecretText(const QMap<QString, QString>& secrets) {
  QByteArray out;
  for (auto it = secrets.begin(); it != secrets.end(); ++it) {
    // Hex keeps spaces and newlines in the data apart from the separators: key "k" with password
    // "pw" gives "6b 7077".
    out += it.key().toUtf8().toHex() + ' ' + it.value().toUtf8().toHex() + '\n';
  }
  return out;
}

QString FileSecretStore::Path() const { return QDir(folder_).filePath(QStringLiteral("db-secret")); }

bool FileSecretStore::Write(const QString& key, const QString& password) {
  SecretMap secrets;
  if (QFileInfo::exists(Path())) {
    // A local variable, so Refusal() keeps describing the last Read.
    QString refusal;
    const std::optional<QByteArray> old = ReadPrivateFile(Path(), refusal);
    if (!old) return false;  // never rewrite a file we do not trust or cannot read
    secrets = ParseDbSecretText(*old);
  }
  secrets.insert(key, password);
  return WritePrivateFile(folder_, Path(), DbSecretText(secrets));
}

std::optional<QString> FileSecretStore::Read(const QString& key) {
  refusal_.clear();
  const std::optional<QByteArray> bytes = ReadPrivateFile(Path(), refusal_);
  if (!bytes) return std::nullopt;
  const SecretMap secrets = ParseDbSecretText(*bytes);
  const auto it = secrets.find(key);
  if (it == secrets.end()) return std::nullopt;
  return *it;
}

// ---- the profile's value

std::optional<QString> DbPasswordStore::Save(const QString& key, const QString& password) {
  // An empty value, unlike nullopt, means success; no store is called and nobody is asked.
  if (password.isEmpty()) return QString();
  if (keychain_ && keychain_->Write(key, password)) return QString::fromLatin1(kKeychainPasswordMarker);
  // No keyring: the file holds the password in the clear behind its mode only, so it is
  // written there only when the user chose so, told where.
  if (!choice_) choice_ = ask_ && file_ ? ask_(file_->Where()) : PasswordKeeping::kSessionOnly;
  if (*choice_ == PasswordKeeping::kFile) {
    if (file_ && file_->Write(key, password)) return QString::fromLatin1(kFilePasswordMarker);
    // A failed file write is reported to the caller; the password is not put into session_
    // instead.
    return std::nullopt;
  }
  session_[key] = password;
  return QString::fromLatin1(kSessionPasswordMarker);
}

QString DbPasswordStore::Load(const QString& key, const QString& stored) {
  if (stored.isEmpty()) return {};
  std::optional<QString> password;
  if (stored == QLatin1String(kKeychainPasswordMarker)) {
    if (keychain_) password = keychain_->Read(key);
  } else if (stored == QLatin1String(kFilePasswordMarker)) {
    if (file_) password = file_->Read(key);
  } else if (stored == QLatin1String(kSessionPasswordMarker)) {
    if (const auto it = session_.find(key); it != session_.end()) password = it->second;
  } else {
    // The markers contain ":", which the hex form cannot, so the two never clash.
    password = DecodeScrambledDbPassword(stored);
  }
  // A failed read looks the same to the caller as having no password.
  return password.value_or(QString());
}
