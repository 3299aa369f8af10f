// Where the keys that check branding files come from: the build's own, or an installed
// file that only root can have made. Settings folders and the data folder, which the
// user's environment moves, never name a key. A program of its own: the machine-wide
// settings must be looked for where this test points XDG_CONFIG_DIRS, before anything
// else in the process has read settings.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app.h"
#include "branding.h"
#include "branding_public_key.h"
#include "branding_signer.h"
#include "system_profile.h"

namespace kestrix {
namespace {

using Bytes = std::vector<uint8_t>;

void WriteText(const std::string& path, const std::string& text, mode_t mode) {
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text.data(), qsizetype(text.size()));
  f.close();
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

BrandingKeys BuiltIn() {
  const std::optional<BrandingKeys> keys = ParseBrandingKeys(kBuildBrandingKeys);
  EXPECT_TRUE(keys.has_value());
  return keys.value_or(BrandingKeys{});
}

TEST(BrandingKeys, TheTextFormReadsBackAndRefusesAnythingElse) {
  const BrandingKeys keys = PublicBrandingKeys(GenerateBrandingKeys(1024));
  const std::string text = BrandingKeysText(keys);
  EXPECT_EQ(ParseBrandingKeys(text), keys);
  const std::string block = text.substr(0, text.find('\n')), file = text.substr(text.find('\n') + 1);
  EXPECT_EQ(ParseBrandingKeys(file + block + "\r\n\n"), keys);
  for (const std::string& bad : {std::string(), block, file, text + block + "\n", text + "other 00\n",
                                 block + "\n" + file.substr(0, file.size() - 3) + "\n",
                                 block + "\n" + "file " + std::string(64, 'g') + "\n", std::string("block\nfile\n")}) {
    EXPECT_FALSE(ParseBrandingKeys(bad).has_value()) << bad;
  }
}

// The installed key file counts only as root's own: a regular file owned by root that
// nobody else may write, reached without following a link.
TEST(BrandingKeys, AnInstalledKeyFileCountsOnlyAsRootsOwn) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const bool root = ::geteuid() == 0;
  const BrandingKeys keys = PublicBrandingKeys(GenerateBrandingKeys(1024));
  const std::string text = BrandingKeysText(keys);
  const std::string good = dir.filePath("good.keys").toStdString();
  WriteText(good, text, 0644);
  struct Case {
    const char* name;
    std::string content;
    mode_t mode;
    uid_t owner;  // root's files need a root test run
    bool accepted;
  } cases[] = {
      {"root's, 0644", text, 0644, 0, true},
      {"root's, 0600", text, 0600, 0, true},
      {"the user's own", text, 0644, root ? 65534 : ::geteuid(), false},
      {"root's, group may write", text, 0664, 0, false},
      {"root's, others may write", text, 0646, 0, false},
      {"root's, not keys", "block 00\n", 0644, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.owner == 0 && !root) continue;
    const std::string path = dir.filePath("case.keys").toStdString();
    WriteText(path, c.content, c.mode);
    ASSERT_EQ(::chown(path.c_str(), c.owner, gid_t(-1)), 0);
    std::string why;
    const std::optional<BrandingKeys> read = ReadInstalledBrandingKeys(path, &why);
    EXPECT_EQ(read.has_value(), c.accepted) << why;
    if (c.accepted) {
      EXPECT_EQ(*read, keys);
    }
    EXPECT_EQ(ProgramBrandingKeys(path), c.accepted ? keys : BuiltIn());
  }
  // A link to a sound file and a folder are no key file.
  const std::string link = dir.filePath("link.keys").toStdString();
  ASSERT_EQ(::symlink(good.c_str(), link.c_str()), 0);
  std::string why;
  EXPECT_FALSE(ReadInstalledBrandingKeys(link, &why).has_value());
  EXPECT_FALSE(ReadInstalledBrandingKeys(dir.path().toStdString(), &why).has_value());
  EXPECT_EQ(ProgramBrandingKeys(dir.filePath("none.keys").toStdString()), BuiltIn());
}

// Someone who sets XDG_CONFIG_DIRS (or KESTRIX_DATA_DIR) for the program can offer
// machine settings naming a key of theirs, and a branding file signed with it; the
// program checks with its own keys and refuses the file.
TEST(BrandingKeys, AKeyPlantedThroughTheSettingsFoldersIsNotUsed) {
  QTemporaryDir config, data;
  ASSERT_TRUE(config.isValid() && data.isValid());
  const BrandingSigningKeys planted = GenerateBrandingKeys(1024);
  const BrandingKeys planted_public = PublicBrandingKeys(planted);
  const QString company = QString::fromLatin1(kDefaultCompany), product = QString::fromLatin1(kDefaultProduct);
  QDir(config.path()).mkpath(company);
  const std::string ini = config.filePath(company + "/" + product + ".ini").toStdString();
  WriteText(ini,
            "[SYSTEM]\nBrandingPublicKey=" + ToHex(planted_public.block_key) +
                "\nBrandingKeys=" + ToHex(planted_public.file_key) + "\n",
            0644);
  ::setenv("XDG_CONFIG_DIRS", config.path().toLocal8Bit().constData(), 1);
  const SystemProfileStore system(company, product);
  ::unsetenv("XDG_CONFIG_DIRS");
  // The plant is live: the machine settings do hold it.
  ASSERT_EQ(system.GetProfileString("SYSTEM", "BrandingPublicKey", ""), ToHex(planted_public.block_key));

  const QByteArray xml = "<kestrix version=\"2\"><oem app=\"Planted\"/></kestrix>";
  const Bytes file = SignBrandingFile(planted, Bytes(xml.begin(), xml.end()));
  const QString path = data.filePath(QStringLiteral("kestrix.exml"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
  f.close();
  Branding b;
  EXPECT_EQ(ReadBrandingFile(path, planted_public, &b), BrandingError::kNone);  // a sound file of its own key
  const BrandingKeys used = ProgramBrandingKeys(data.filePath(QStringLiteral("branding.keys")).toStdString());
  EXPECT_EQ(used, BuiltIn());
  EXPECT_EQ(ReadBrandingFile(path, used, &b), BrandingError::kCorrupted);
}

std::string RunTool(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(("ASAN_OPTIONS=detect_leaks=0 " + command).c_str(), "r");
  if (!pipe) return "popen failed";
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  return status == 0 ? out : "failed: " + command;
}

// A packager's round: a key pair file, its public keys in the form the installed key
// file takes, and a signed file that opens with them from either of its records.
TEST(BrandingKeys, TheSigningToolsFilesOpenWithItsPublicKeys) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string tool = KX_BRAND_TOOL, pem = dir.filePath("keys.pem").toStdString();
  const std::string xml = dir.filePath("b.xml").toStdString(), out = dir.filePath("b.exml").toStdString();
  WriteText(xml, "<kestrix version=\"2\"><oem app=\"Tooled\"/></kestrix>", 0644);
  ASSERT_EQ(RunTool(tool + " genkey " + pem), "");
  struct stat st {};
  ASSERT_EQ(::stat(pem.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // private keys
  const std::optional<BrandingKeys> keys = ParseBrandingKeys(RunTool(tool + " public " + pem));
  ASSERT_TRUE(keys.has_value());
  ASSERT_EQ(RunTool(tool + " sign " + xml + " " + pem + " " + out), "");
  Branding b;
  ASSERT_EQ(ReadBrandingFile(QString::fromStdString(out), *keys, &b), BrandingError::kNone);
  EXPECT_EQ(b.product, "Tooled");
  // The blocks alone open with the detached record, and not without it.
  ASSERT_EQ(::truncate(out.c_str(), 128), 0);
  EXPECT_EQ(ReadBrandingFile(QString::fromStdString(out), *keys, &b), BrandingError::kNone);
  ASSERT_EQ(::unlink((out + ".sig").c_str()), 0);
  EXPECT_EQ(ReadBrandingFile(QString::fromStdString(out), *keys, &b), BrandingError::kCorrupted);
  EXPECT_NE(ReadBrandingFile(QString::fromStdString(out), BuiltIn(), &b), BrandingError::kNone);
}

}  // namespace
}  // namespace kestrix
