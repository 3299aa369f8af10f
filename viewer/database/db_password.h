// The stored form of the database password. The profile never holds the password:
// its "Password" value is "keychain:1" (the desktop keyring holds it), "file:1" (the
// private db-secret file holds it), "session:1" (kept in memory until the program
// ends), the old scrambled hex form (read only), or empty for no password.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// Self-inverse: every byte of the UTF-16LE text with its terminator is combined with
// a mask of its position.
void ScrambleDbPassword(QByteArray& bytes);
// The old form: an even number of lower-case hex digits; nullopt when it is not one.
std::optional<QString> DecodeScrambledDbPassword(const QString& value);
// The old form of a password (for tests and for the round trip of old values).
QString EncodeScrambledDbPassword(const QString& password);

// Where a password is kept, under a key made of driver, server, user and database.
class DbSecretStore {
 public:
  virtual ~DbSecretStore() = default;
  // False when the store cannot take it (no keyring answering, a file not writable).
  virtual bool Write(const QString& key, const QString& password) = 0;
  // nullopt when it holds none or refuses to give it.
  virtual std::optional<QString> Read(const QString& key) = 0;
  // The file it writes, for the user's question; empty when it is no file.
  virtual QString Where() const { return {}; }
};

// The desktop keyring (the Secret Service over D-Bus) through QtKeychain, under the
// product's name. Waits for each answer on a local event loop.
class KeychainSecretStore : public DbSecretStore {
 public:
  explicit KeychainSecretStore(QString service) : service_(std::move(service)) {}
  bool Write(const QString& key, const QString& password) override;
  std::optional<QString> Read(const QString& key) override;

 private:
  QString service_;
};

// <folder>/db-secret, mode 0600 in a folder made with mode 0700; a file that group or
// others may read, or that another user owns, is refused.
class FileSecretStore : public DbSecretStore {
 public:
  explicit FileSecretStore(QString folder) : folder_(std::move(folder)) {}
  bool Write(const QString& key, const QString& password) override;
  std::optional<QString> Read(const QString& key) override;
  QString Where() const override { return Path(); }
  QString Path() const;
  // Why the last Read refused the file, or empty.
  const QString& Refusal() const { return refusal_; }

 private:
  QString folder_;
  QString refusal_;
};

// The db-secret file's text: a line per key, the UTF-8 of key and password in hex,
// separated by one space. Lines of any other form are no secret and are skipped.
QMap<QString, QString> ParseDbSecretText(const QByteArray& bytes);
QByteArray DbSecretText(const QMap<QString, QString>& secrets);

QString DbPasswordKey(const QString& driver, const QString& server, const QString& user,
                      const QString& database);

inline constexpr char kKeychainPasswordMarker[] = "keychain:1";
inline constexpr char kFilePasswordMarker[] = "file:1";
inline constexpr char kSessionPasswordMarker[] = "session:1";

// The user's answer when no keyring takes the password: keep it in memory for this
// session only, or write it to the private file, whose path the question names (the
// file is protected only by its mode, not encrypted).
enum class PasswordKeeping { kSessionOnly, kFile };
using AskWithoutKeyring = std::function<PasswordKeeping(const QString& file)>;

// The keyring first; when no keyring answers, the user chooses (asked once a session).
class DbPasswordStore {
 public:
  // Without `ask` a password no keyring takes is kept for the session only: never is it
  // written to the file unasked.
  DbPasswordStore(std::unique_ptr<DbSecretStore> keychain, std::unique_ptr<DbSecretStore> file,
                  AskWithoutKeyring ask = nullptr)
      : keychain_(std::move(keychain)), file_(std::move(file)), ask_(std::move(ask)) {}
  // The profile's value for the password; nullopt when no store took it.
  std::optional<QString> Save(const QString& key, const QString& password);
  // The password of a profile value; empty for any value that cannot be read.
  QString Load(const QString& key, const QString& stored);

 private:
  std::unique_ptr<DbSecretStore> keychain_;
  std::unique_ptr<DbSecretStore> file_;
  AskWithoutKeyring ask_;
  std::optional<PasswordKeeping> choice_;  // the answer of this session
  std::map<QString, QString> session_;
};
