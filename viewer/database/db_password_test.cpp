// The stored password: the old scrambled form read back, the private file with its
// permission checks, the keyring first, and the profile never holding the password.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "db_password.h"
#include "db_password_scrambler.h"

namespace {

// Builds the old form apart from the code under test: UTF-16LE with its terminator,
// each byte masked, two lower-case hex digits a byte.
std::string ScrambledVector(const std::u16string& password) {
  // Shares only the mask with the code under test, so a mistake in byte order, terminator or hex
  // digits there cannot cancel itself out here.
  std::string hex;
  uint32_t position = 0;
  const auto put = [&](uint8_t byte) {
    static const char digits[] = "0123456789abcdef";
    // position is captured by reference and counts bytes, not characters, so the mask runs on
    // across both bytes of a unit and into the terminator.
    const uint8_t masked = byte ^ db_scrambler::Mask(position++);
    hex += digits[masked >> 4];
    hex += digits[masked & 15];
  };
  for (char16_t unit : password) {
    put(uint8_t(unit & 0xff));
    put(uint8_t(unit >> 8));
  }
  // The terminator is masked like the text: "a" makes four bytes, hence eight digits.
  put(0);
  put(0);
  return hex;
}

TEST(DbScrambledPasswordTest, OldValuesAreReadBack) {
  // The empty password still has a terminator, so its value is four digits, not an empty string.
  // The Chinese characters have two nonzero bytes each (U+753B is 3b 75 before masking), which
  // shows a swapped byte order. The long ones reach 126 and 142 bytes.
  const std::u16string cases[] = {u"", u"a", u"pässwörd", u"画像", std::u16string(62, u'z'), std::u16string(70, u'q')};
  for (const std::u16string& password : cases) {
    const QString value = QString::fromStdString(ScrambledVector(password));
    SCOPED_TRACE(value.toStdString());
    EXPECT_EQ(DecodeScrambledDbPassword(value), QString::fromStdU16String(password));
    // The encoder has to give the identical text, not just one that decodes to the same password.
    EXPECT_EQ(EncodeScrambledDbPassword(QString::fromStdU16String(password)), value);
  }
}

TEST(DbScrambledPasswordTest, OtherValuesAreNotTheOldForm) {
  // Each value breaks one of the decoder's conditions: no text, an odd length, upper case, or a
  // character that is no hex digit. Both markers have an even length, so only the digit check
  // turns them away.
  const char* cases[] = {"", "abc", "ABCD", "0g12", "keychain:1", "file:1", "12 4"};
  for (const char* value : cases) {
    EXPECT_EQ(DecodeScrambledDbPassword(QString::fromLatin1(value)), std::nullopt) << value;
  }
}

TEST(DbScrambledPasswordTest, ScramblingIsItsOwnInverse) {
  QByteArray bytes(300, '\0');
  // Multiplying by 7 and cutting to a byte passes through all 256 values within the first 256
  // positions, so each byte value is scrambled at least once.
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  const QByteArray original = bytes;
  ScrambleDbPassword(bytes);
  // Without this check a function that changed nothing would pass the round trip as well.
  EXPECT_NE(bytes, original);
  ScrambleDbPassword(bytes);
  EXPECT_EQ(bytes, original);
}

// A keyring that never answers, as on a machine without a desktop keyring.
class NoKeyring : public DbSecretStore {
 public:
  bool Write(const QString&, const QString&) override { return false; }
  std::optional<QString> Read(const QString&) override { return std::nullopt; }
};

// Each test gets its own temporary folder, removed with the fixture. The stores from MakeStore()
// hold a pointer to the fixture through their question, which records every file name it is given
// in asked_.
class DbSecretFileTest : public ::testing::Test {
 protected:
  // Neither level exists at first, so the first write to the file has to create both.
  QString Folder() const { return home_.filePath(QStringLiteral("Company/Kestrix")); }
  // A store whose user, asked, chooses the file.
  DbPasswordStore MakeStore() {
    return DbPasswordStore(std::make_unique<NoKeyring>(), std::make_unique<FileSecretStore>(Folder()),
                           [this](const QString& file) {
                             asked_ << file;
                             return PasswordKeeping::kFile;
                           });
  }
  static mode_t ModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    // Drops the file type bits: a plain file's 0100600 becomes 0600.
    return st.st_mode & 07777;
  }
  QTemporaryDir home_;
  QStringList asked_;
  const QString key_ = DbPasswordKey(QStringLiteral("MariaDB Unicode"), QStringLiteral("h"), QStringLiteral("u"),
                                     QStringLiteral("DIMAGE"));
  // The umlaut takes the password through UTF-8 in the secret file, and the plain "Pw-" at its
  // start is what the profile test searches for.
  const QString secret_ = QStringLiteral("Pw-\u00e4;{x}");
};

TEST_F(DbSecretFileTest, WithoutAKeyringThePasswordGoesToAPrivateFileWhenTheUserChoosesIt) {
  DbPasswordStore store = MakeStore();
  const std::optional<QString> value = store.Save(key_, secret_);
  // The rest of the test reads *value, so a wrong result has to stop it here.
  ASSERT_EQ(value, QStringLiteral("file:1"));
  EXPECT_EQ(asked_, QStringList{Folder() + QStringLiteral("/db-secret")}) << "the question names the file";
  EXPECT_EQ(ModeOf(Folder()), 0700u);
  EXPECT_EQ(ModeOf(Folder() + QStringLiteral("/db-secret")), 0600u);
  EXPECT_EQ(store.Load(key_, *value), secret_);
  // Another connection's key has its own entry; an unknown key has none.
  const QString other = DbPasswordKey(QStringLiteral("PostgreSQL Unicode"), QStringLiteral("h"), {}, QStringLiteral("D"));
  // A second save reads the file, adds its entry and writes all of them back; the checks below
  // show that the first entry survives. The keyring is tried and fails again, but the earlier
  // answer still holds, so no second question follows. The null user simply leaves an empty part
  // in the key.
  ASSERT_TRUE(store.Save(other, QStringLiteral("second")));
  EXPECT_EQ(store.Load(key_, QStringLiteral("file:1")), secret_);
  EXPECT_EQ(store.Load(other, QStringLiteral("file:1")), QStringLiteral("second"));
  EXPECT_EQ(store.Load(QStringLiteral("x"), QStringLiteral("file:1")), QString());
  EXPECT_EQ(asked_.size(), 1) << "asked once a session";
}

// A keyring that takes every password.
class MemoryKeyring : public DbSecretStore {
 public:
  // Keeps the entries inside the object, so they vanish with the store that owns it.
  bool Write(const QString& key, const QString& password) override {
    kept[key] = password;
    return true;
  }
  std::optional<QString> Read(const QString& key) override {
    const auto it = kept.find(key);
    return it == kept.end() ? std::nullopt : std::optional(it->second);
  }
  std::map<QString, QString> kept;
};

// With no keyring the password never reaches the file unasked: the user keeps it for
// the session, or stores it in the file the question names; with a keyring nobody asks.
TEST_F(DbSecretFileTest, WithoutAKeyringTheUserChoosesWhereThePasswordIsKept) {
  const QString file = Folder() + QStringLiteral("/db-secret");
  // One row gives the surroundings (a keyring or not, somebody to ask or not, the answer) and then
  // the expected marker, question and file.
  struct Case {
    const char* name;
    bool keyring;
    bool ask;
    PasswordKeeping answer;
    const char* marker;
    bool asked;
    bool file_written;
  };
  // In the "nobody to ask" row the answer is never used: it says file, yet the result must be the
  // session marker. In the keyring row a question is possible but must not be asked.
  const Case cases[] = {
      {"session only", false, true, PasswordKeeping::kSessionOnly, "session:1", true, false},
      {"the file", false, true, PasswordKeeping::kFile, "file:1", true, true},
      {"nobody to ask", false, false, PasswordKeeping::kFile, "session:1", false, false},
      {"a keyring", true, true, PasswordKeeping::kFile, "keychain:1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the file left by an earlier row, so the exists check below speaks for this row
    // alone.
    QFile::remove(file);
    QStringList asked;
    // Left empty when the row has nobody to ask; Save then settles on the session without a
    // question.
    AskWithoutKeyring ask;
    if (c.ask) {
      ask = [&](const QString& where) {
        asked << where;
        return c.answer;
      };
    }
    std::unique_ptr<DbSecretStore> keyring;
    if (c.keyring) {
      keyring = std::make_unique<MemoryKeyring>();
    } else {
      keyring = std::make_unique<NoKeyring>();
    }
    // The store gets a copy of ask, so the same question can be passed to the next store below.
    DbPasswordStore store(std::move(keyring), std::make_unique<FileSecretStore>(Folder()), ask);
    const std::optional<QString> value = store.Save(key_, secret_);
    ASSERT_EQ(value, QString::fromLatin1(c.marker));
    EXPECT_EQ(asked, c.asked ? QStringList{file} : QStringList());
    EXPECT_EQ(QFile::exists(file), c.file_written);
    EXPECT_EQ(store.Load(key_, *value), secret_) << "this session reads it back";
    // The next session: a session-only password is gone, the others are read back.
    DbPasswordStore next(std::make_unique<NoKeyring>(), std::make_unique<FileSecretStore>(Folder()), ask);
    // The new store has an empty session_ and no keyring, so only the file can give the password
    // back. The keyring row is not checked, because its entries died with the first store.
    if (c.file_written) {
      EXPECT_EQ(next.Load(key_, *value), secret_);
    } else if (!c.keyring) {
      EXPECT_EQ(next.Load(key_, *value), QString());
    }
  }
}

TEST_F(DbSecretFileTest, TheProfileNeverHoldsThePassword) {
  DbPasswordStore store = MakeStore();
  const QString ini_path = home_.filePath(QStringLiteral("profile.ini"));
  {
    // The inner scope ends the settings object, so the file is fully written before it is read as
    // raw bytes.
    QSettings profile(ini_path, QSettings::IniFormat);
    profile.setValue(QStringLiteral("Db/Password"), *store.Save(key_, secret_));
    profile.sync();
  }
  QFile ini(ini_path);
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray bytes = ini.readAll();
  EXPECT_TRUE(bytes.contains("file:1"));
  EXPECT_FALSE(bytes.contains(secret_.toUtf8()));
  // Searching for the plain start as well finds the password even if the INI form writes the
  // characters after it differently.
  EXPECT_FALSE(bytes.contains("Pw-"));
}

TEST_F(DbSecretFileTest, EmptyAndUnreadableValuesGiveAnEmptyPassword) {
  DbPasswordStore store = MakeStore();
  // Comparing with QString() also rules out nullopt, which would mean that no store took the
  // password.
  EXPECT_EQ(store.Save(key_, QString()), QString());  // no password: an empty value
  EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("/db-secret")));
  EXPECT_EQ(store.Load(key_, QString()), QString());
  // An even length but no hex digits, so the decoder gives nullopt and Load turns it into an empty
  // text.
  EXPECT_EQ(store.Load(key_, QStringLiteral("zz")), QString());
  EXPECT_EQ(store.Load(key_, QStringLiteral("file:1")), QString());  // no file yet
  EXPECT_EQ(store.Load(key_, QStringLiteral("keychain:1")), QString());
}

TEST_F(DbSecretFileTest, AnOldValueIsReadAndRewrittenProtected) {
  DbPasswordStore store = MakeStore();
  const QString old = QString::fromStdString(ScrambledVector(u"legacy-pw"));
  const QString password = store.Load(key_, old);
  ASSERT_EQ(password, QStringLiteral("legacy-pw"));
  // Load leaves the old value alone; the password reaches the file only through this Save, whose
  // marker then replaces the scrambled text.
  EXPECT_EQ(store.Save(key_, password), QStringLiteral("file:1"));
  EXPECT_EQ(store.Load(key_, QStringLiteral("file:1")), QStringLiteral("legacy-pw"));
}

TEST_F(DbSecretFileTest, AFileOthersMayReadIsRefusedAndNotRewritten) {
  DbPasswordStore store = MakeStore();
  ASSERT_TRUE(store.Save(key_, secret_));
  const QString path = Folder() + QStringLiteral("/db-secret");
  // Each mode adds a single bit to 0600: group read, others read, group write. The owner could
  // still open the file in all three cases, so it is the mode check that refuses it.
  for (mode_t mode : {0640u, 0604u, 0620u}) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    FileSecretStore file(Folder());
    EXPECT_EQ(file.Read(key_), std::nullopt) << std::oct << mode;
    EXPECT_TRUE(file.Refusal().contains(QStringLiteral("read by others"))) << file.Refusal().toStdString();
    // Write must read the old entries first; since that is refused, it fails before touching the
    // file.
    EXPECT_FALSE(file.Write(key_, QStringLiteral("new")));
  }
}

TEST_F(DbSecretFileTest, AFileOfAnotherUserIsRefused) {
  DbPasswordStore store = MakeStore();
  ASSERT_TRUE(store.Save(key_, secret_));
  const QString path = Folder() + QStringLiteral("/db-secret");
  if (::geteuid() != 0) {
    // Only root can give a file away; the check itself is the same uid comparison.
    std::cout << "not root: a file of another user cannot be made here" << std::endl;
    GTEST_SKIP();
  }
  // The mode stays 0600 and root can still open the file, so the read gets as far as the owner
  // check and fails there.
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
  FileSecretStore file(Folder());
  EXPECT_EQ(file.Read(key_), std::nullopt);
  EXPECT_TRUE(file.Refusal().contains(QStringLiteral("another user"))) << file.Refusal().toStdString();
}

TEST_F(DbSecretFileTest, ALinkInPlaceOfTheFileIsRefused) {
  // No password is saved in this test, so the folder for the link has to be made by hand.
  ASSERT_TRUE(QDir().mkpath(Folder()));
  QFile target(home_.filePath(QStringLiteral("elsewhere")));
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  target.close();
  ASSERT_TRUE(QFile::link(target.fileName(), Folder() + QStringLiteral("/db-secret")));
  FileSecretStore file(Folder());
  // The open itself fails on the link, before the owner and mode are looked at.
  EXPECT_EQ(file.Read(key_), std::nullopt);
}

}  // namespace
