/*
 * Runs InstanceTempFolder and its clean-up on real folders below temporary roots and looks at what
 * is left on disk. The first tests act as the current user: they plant leftovers, links or
 * unsuitable folders, start an instance, and check both what was removed and what survived. The
 * TwoUsers tests start instances in child processes under other user ids, need root and are
 * skipped without it; their children exit without running destructors so that the parent can
 * inspect the folders.
 */
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <grp.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <string>

namespace kestrix {
namespace {

const QString kProduct = QStringLiteral("Kestrix");

// A failed ASSERT returns from this helper alone; the test goes on, marked as failed.
void Touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write("x");
}

// lstat describes a link itself, not its target, so a link in place of the folder would show. On
// failure the returned fields are zero.
struct stat LstatOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st;
}

// The constructor's choice for an empty runtime folder: user 1000 gets Kestrix-1000 below root.
QString UsualFolder(const QString& root) { return root + QStringLiteral("/Kestrix-%1").arg(::geteuid()); }

TEST(InstanceTempFolder, ExitRemovesOnlyItsOwnFolder) {
  QTemporaryDir root;
  auto first = std::make_unique<InstanceTempFolder>(root.path(), QString(), kProduct);
  auto second = std::make_unique<InstanceTempFolder>(root.path(), QString(), kProduct);
  ASSERT_TRUE(first->IsValid() && second->IsValid());
  EXPECT_NE(first->Path(), second->Path());
  EXPECT_TRUE(first->Path().startsWith(UsualFolder(root.path()) + QLatin1Char('/')));
  EXPECT_TRUE(first->Notice().isEmpty()) << first->Notice().toStdString();
  Touch(first->MakeTempFolderPath(QStringLiteral("a.tif")));
  Touch(second->MakeTempFolderPath(QStringLiteral("b.tif")));
  // Copied now, because first is gone when the path is checked.
  const QString first_path = first->Path();
  const QString second_file = second->MakeTempFolderPath(QStringLiteral("b.tif"));
  first.reset();
  EXPECT_FALSE(QDir(first_path).exists());
  EXPECT_TRUE(QFile::exists(second_file));  // the other instance keeps its files
}

TEST(InstanceTempFolder, TheProductFolderIsPrivateInTheRuntimeFolderOrPerUserInTheTemporaryOne) {
  QTemporaryDir root, runtime;
  for (const bool has_runtime : {false, true}) {
    SCOPED_TRACE(has_runtime);
    const QString runtime_dir = has_runtime ? runtime.path() : QString();
    InstanceTempFolder f(root.path(), runtime_dir, kProduct);
    ASSERT_TRUE(f.IsValid());
    const QString product_folder = has_runtime ? runtime.path() + QStringLiteral("/Kestrix") : UsualFolder(root.path());
    EXPECT_EQ(QFileInfo(f.Path()).path(), product_folder);
    const struct stat st = LstatOf(product_folder);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
}

TEST(InstanceTempFolder, StartUpRemovesFoldersOfInstancesThatNoLongerRun) {
  QTemporaryDir root;
  const QString product = UsualFolder(root.path());
  // Made private by hand, since a folder of another mode would be refused and its contents not
  // cleaned.
  ASSERT_EQ(::mkdir(QFile::encodeName(product).constData(), 0700), 0);
  // Left by a crashed instance: no lock file, and a lock naming a process that is gone.
  QDir().mkpath(product + QStringLiteral("/instance-crash1/sub"));
  // A file two levels down makes the removal recurse before it can delete the folders.
  Touch(product + QStringLiteral("/instance-crash1/sub/left.tif"));
  QDir().mkpath(product + QStringLiteral("/instance-dead01"));
  {
    QFile lock(product + QStringLiteral("/instance-dead01/") + QLatin1String(kInstanceLockName));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // QLockFile's own format: process id, application name, host name. The id is far above what
    // Linux assigns, and the host must be this one for a dead process to be recognised.
    lock.write("999999999\nkestrix\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  }
  QDir().mkpath(product + QStringLiteral("/notes"));  // not an instance folder's name
  InstanceTempFolder running(root.path(), QString(), kProduct);
  ASSERT_TRUE(running.IsValid());
  // The second start runs the clean-up while the first instance holds its lock.
  InstanceTempFolder later(root.path(), QString(), kProduct);
  ASSERT_TRUE(later.IsValid());
  EXPECT_FALSE(QFileInfo::exists(product + QStringLiteral("/instance-crash1")));
  EXPECT_FALSE(QFileInfo::exists(product + QStringLiteral("/instance-dead01")));
  EXPECT_TRUE(QDir(product + QStringLiteral("/notes")).exists());
  EXPECT_TRUE(QDir(running.Path()).exists());  // a running instance's folder stays
}

TEST(InstanceTempFolder, InstanceFolderNames) {
  EXPECT_TRUE(IsInstanceFolderName(QStringLiteral("instance-a1B2c3")));
  // Near misses: no suffix, three and seven characters, a slash or dot among them, no prefix, and
  // a capital I, as the match is case-sensitive.
  for (const char* name : {"instance-", "instance-abc", "instance-abcdefg", "instance-ab/cde", "x", "Instance-abcdef",
                           "instance-abc.de"})
    EXPECT_FALSE(IsInstanceFolderName(QString::fromLatin1(name))) << name;
}

// The clean-up never follows a link: neither one in place of an abandoned instance
// folder nor one inside it. The folder outside keeps everything.
TEST(InstanceTempFolder, CleanUpRemovesLinksNotWhatTheyPointTo) {
  QTemporaryDir root, outside;
  Touch(outside.filePath(QStringLiteral("precious.txt")));
  // The lure has a valid instance name and no lock, so a clean-up that went through a link to
  // outside would delete it.
  QDir().mkpath(outside.filePath(QStringLiteral("instance-lure01")));
  Touch(outside.filePath(QStringLiteral("instance-lure01/precious.txt")));
  const QString product = UsualFolder(root.path());
  ASSERT_EQ(::mkdir(QFile::encodeName(product).constData(), 0700), 0);
  // Has the name of an instance folder but is a link, so the candidate scan drops it by its type.
  ASSERT_TRUE(QFile::link(outside.path(), product + QStringLiteral("/instance-link01")));
  QDir().mkpath(product + QStringLiteral("/instance-aband1"));
  // Inside a folder that is really removed, one link leads to a folder and one to a file; both
  // must be unlinked themselves.
  ASSERT_TRUE(QFile::link(outside.path(), product + QStringLiteral("/instance-aband1/inner")));
  ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("precious.txt")),
                          product + QStringLiteral("/instance-aband1/file-link")));
  {
    InstanceTempFolder f(root.path(), QString(), kProduct);
    ASSERT_TRUE(f.IsValid());
    ASSERT_TRUE(QFile::link(outside.path(), f.MakeTempFolderPath(QStringLiteral("own-link"))));
    EXPECT_FALSE(QFileInfo::exists(product + QStringLiteral("/instance-aband1")));
  }  // the exit's clean-up too
  EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("precious.txt"))));
  EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("instance-lure01/precious.txt"))));
}

// A usual folder this user cannot trust is refused with a notice naming it, and a
// fresh private folder serves instead; whatever the refused one points to survives.
TEST(InstanceTempFolder, AnUntrustedUsualFolderIsRefusedAndAFreshOneUsed) {
  struct Case {
    const char* what;
    std::function<void(const QString& usual, const QString& outside)> plant;
    const char* notice_part;
  };
  const Case cases[] = {
      {"mode 0777", [](const QString& usual, const QString&) {
         ASSERT_EQ(::mkdir(QFile::encodeName(usual).constData(), 0700), 0);
         // chmod after mkdir, because the umask would take bits out of 0777 if mkdir were given
         // it.
         ASSERT_EQ(::chmod(QFile::encodeName(usual).constData(), 0777), 0);
       }, "mode is 0777"},
      {"a link", [](const QString& usual, const QString& outside) {
         // The target is itself a folder of this user with mode 0700, so being a link is what gets
         // it refused.
         ASSERT_TRUE(QFile::link(outside, usual));
       }, "symbolic link"},
      {"a file", [](const QString& usual, const QString&) { Touch(usual); }, "not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir root, outside;
    QDir().mkpath(outside.filePath(QStringLiteral("instance-lure01")));
    Touch(outside.filePath(QStringLiteral("instance-lure01/precious.txt")));
    const QString usual = UsualFolder(root.path());
    c.plant(usual, outside.path());
    QString fresh;
    {
      InstanceTempFolder f(root.path(), QString(), kProduct);
      ASSERT_TRUE(f.IsValid());
      // The slash matters: without it, a fresh name that begins with the usual one, as
      // Kestrix-0abcde does for user 0, would count as inside.
      EXPECT_FALSE(f.Path().startsWith(usual + QLatin1Char('/')));
      EXPECT_TRUE(f.Notice().contains(usual) && f.Notice().contains(QLatin1String(c.notice_part)))
          << f.Notice().toStdString();
      fresh = QFileInfo(f.Path()).path();
      EXPECT_EQ(LstatOf(fresh).st_mode & 07777, 0700u);
    }
    EXPECT_FALSE(QFileInfo::exists(fresh));  // the fresh folder served this instance alone
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("instance-lure01/precious.txt"))));
  }
}

// Sets a folder's times a few minutes back, as a folder left by an earlier run has.
void Age(const QString& path) {
  // 300 seconds is well past the 60 the clean-up waits. Making an entry in the folder afterwards
  // would renew its time, so ageing comes last.
  const timespec old[2] = {{::time(nullptr) - 300, 0}, {::time(nullptr) - 300, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, AT_SYMLINK_NOFOLLOW), 0);
}

// A crash leaves the fresh folder made when the usual one was refused: the next start
// removes it, and only it.
TEST(InstanceTempFolder, AFreshFolderLeftByACrashIsRemovedAtTheNextStart) {
  QTemporaryDir root, outside;
  Touch(outside.filePath(QStringLiteral("precious.txt")));
  const QString usual = UsualFolder(root.path());
  ASSERT_EQ(::mkdir(QFile::encodeName(usual).constData(), 0700), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(usual).constData(), 0777), 0);  // refused
  // Makes a folder whose six-character suffix fits the fallback pattern, so that mode, age or lock
  // decides its fate.
  const auto folder = [&](const char* name, mode_t mode) {
    const QString path = root.filePath(QLatin1String(name));
    EXPECT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    return path;
  };
  const QString dead = folder("Kestrix-dead01", 0700);
  QDir().mkpath(dead + QStringLiteral("/instance-abc123"));
  Touch(dead + QStringLiteral("/instance-abc123/frame.tif"));
  const QString live = folder("Kestrix-live01", 0700);
  QDir().mkpath(live + QStringLiteral("/instance-xyz789"));
  // Held by the test process itself; QLockFile sees a living owner, so the instance folder and,
  // being non-empty, the folder around it stay.
  QLockFile running(live + QStringLiteral("/instance-xyz789/") + QLatin1String(kInstanceLockName));
  ASSERT_TRUE(running.tryLock(0));
  // Old enough and well named, but 0755 is not private, so it is left alone.
  const QString open = folder("Kestrix-open01", 0755);
  const QString link = root.filePath(QStringLiteral("Kestrix-link01"));
  ASSERT_TRUE(QFile::link(outside.path(), link));
  for (const QString& path : {dead, live, open}) Age(path);
  // Left at its current time, it falls within the settling minute and is spared although it is
  // empty.
  const QString recent = folder("Kestrix-new001", 0700);  // another instance starting now

  QString fresh;
  {
    InstanceTempFolder f(root.path(), QString(), kProduct);
    ASSERT_TRUE(f.IsValid());
    fresh = QFileInfo(f.Path()).path();
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral("/instance-xyz789")));
    EXPECT_TRUE(QFileInfo::exists(open));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("precious.txt"))));
    EXPECT_TRUE(QFileInfo::exists(recent));
    EXPECT_TRUE(QFileInfo::exists(usual));
  }
  EXPECT_FALSE(QFileInfo::exists(fresh));
  running.unlock();
}

TEST(InstanceTempFolder, OnlyAPlainProductNameNamesAFolder) {
  QTemporaryDir root;
  // Names that are empty, hidden, or lead to another folder than the one meant; the notice is
  // checked because an invalid instance can have other causes.
  for (const char* name : {"", ".", "..", ".hidden", "a/b", "../x"}) {
    SCOPED_TRACE(name);
    InstanceTempFolder f(root.path(), QString(), QString::fromLatin1(name));
    EXPECT_FALSE(f.IsValid());
    EXPECT_TRUE(f.Notice().contains(QLatin1String("plain product name")));
  }
  EXPECT_TRUE(QDir(root.path()).isEmpty());
}

// ---- two users on one machine (needs root to act as them) ----

constexpr uid_t kOther = 61001, kVictim = 61002;

// What the child sent back: the first line it wrote is the path, the rest the notice.
struct ChildResult {
  bool valid = false;
  QString path, notice;
};

// Starts an instance as `uid` in a child process and leaves its folder in place.
ChildResult StartAs(uid_t uid, const QString& root, const QString& runtime) {
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    // Groups first and user id last: once the user id is given up, the process may no longer
    // change its groups. Status 2 means that this setup failed, 3 that the instance was invalid.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0) ::_exit(2);
    auto* f = new InstanceTempFolder(root, runtime, kProduct);  // left running: the parent inspects it
    const QByteArray text = (f->Path() + QLatin1Char('\n') + f->Notice()).toUtf8();
    if (::write(out[1], text.constData(), static_cast<size_t>(text.size())) < 0) ::_exit(2);
    ::_exit(f->IsValid() ? 0 : 3);
  }
  ::close(out[1]);
  QByteArray text;
  char buffer[512];
  // Reads to end of file, which comes because the parent closed its own writing end above. Waiting
  // for the child comes after, so a full pipe cannot block it.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the child could not become user " << uid;
  const QString all = QString::fromUtf8(text);
  const qsizetype cut = all.indexOf(QLatin1Char('\n'));
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, all.left(cut), all.mid(cut + 1)};
}

// Ownership is changed while the caller is root, and chmod comes last so that the umask has no say
// in the mode.
void MakeDirOf(const QString& path, uid_t uid, mode_t mode) {
  const QByteArray p = QFile::encodeName(path);
  ASSERT_EQ(::mkdir(p.constData(), 0700), 0) << p.constData();
  ASSERT_EQ(::chown(p.constData(), uid, uid), 0);
  ASSERT_EQ(::chmod(p.constData(), mode), 0);
}

void MakeLinkOf(const QString& link, const QString& target, uid_t uid) {
  ASSERT_TRUE(QFile::link(target, link));
  // lchown changes the link; chown would give away the target.
  ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), uid, uid), 0);
}

class TwoUsers : public ::testing::Test {
 public:  // the planting functions of the cases reach in
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
    Reset();
  }
  // A new shared temporary folder with the victim's home beside it.
  void Reset() {
    // Replacing the pointer deletes the previous root, so a case starts without remains of the one
    // before.
    root_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(root_->isValid());
    // Like the system's temporary folder: everyone may make entries, only owners remove them.
    ASSERT_EQ(::chmod(QFile::encodeName(root_->path()).constData(), 01777), 0);
    home_ = root_->filePath(QStringLiteral("home-victim"));
    MakeDirOf(home_, kVictim, 0700);
    // The home holds an instance-named folder without a lock, which a clean-up led into the home
    // by a link would take for an abandoned one.
    MakeDirOf(home_ + QStringLiteral("/instance-lure01"), kVictim, 0700);
    Touch(home_ + QStringLiteral("/instance-lure01/thesis.tex"));
    Touch(home_ + QStringLiteral("/data.fits"));
  }
  void ExpectHomeIntact() {
    EXPECT_TRUE(QFile::exists(home_ + QStringLiteral("/data.fits")));
    EXPECT_TRUE(QFile::exists(home_ + QStringLiteral("/instance-lure01/thesis.tex")));
  }
  QString Root() const { return root_->path(); }
  QString Usual(uid_t uid) const { return Root() + QStringLiteral("/Kestrix-%1").arg(uid); }

  std::unique_ptr<QTemporaryDir> root_;
  QString home_;
};

// What another user can leave in the shared temporary folder before the victim's
// first run, and what the victim's start-up makes of it.
TEST_F(TwoUsers, NothingAnotherUserPlantsReachesTheVictimsFiles) {
  struct Case {
    const char* what;
    std::function<void(TwoUsers*)> plant;
    bool refused;  // the victim's usual folder is refused with a notice
  };
  const Case cases[] = {
      {"a shared product folder of mode 0777 with a link to the victim's home", [](TwoUsers* t) {
         // Without a user id this is not the name an instance uses in the temporary folder, and it
         // does not fit the fallback pattern either, so nothing is refused.
         const QString shared = t->Root() + QStringLiteral("/Kestrix");
         MakeDirOf(shared, kOther, 0777);
         MakeLinkOf(shared + QStringLiteral("/x"), t->home_, kOther);
         MakeLinkOf(shared + QStringLiteral("/instance-xxxxxx"), t->home_, kOther);
       }, false},
      {"the victim's usual folder made by the other user", [](TwoUsers* t) {
         MakeDirOf(t->Usual(kVictim), kOther, 0777);
         MakeLinkOf(t->Usual(kVictim) + QStringLiteral("/instance-aaaaaa"), t->home_, kOther);
       }, true},
      {"the victim's usual folder left at mode 0777 with a link planted in it", [](TwoUsers* t) {
         // The owner is right here, so the mode alone causes the refusal.
         MakeDirOf(t->Usual(kVictim), kVictim, 0777);
         MakeLinkOf(t->Usual(kVictim) + QStringLiteral("/instance-bbbbbb"), t->home_, kOther);
       }, true},
      {"the victim's usual folder as a link to the victim's home", [](TwoUsers* t) {
         // The home is a private folder of the victim, so following the link would make it look
         // acceptable.
         MakeLinkOf(t->Usual(kVictim), t->home_, kOther);
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    c.plant(this);
    const ChildResult r = StartAs(kVictim, Root(), QString());
    EXPECT_TRUE(r.valid) << r.notice.toStdString();
    // Both ways: a refusal must be reported, and an accepted folder must not raise a notice.
    EXPECT_EQ(!r.notice.isEmpty(), c.refused) << r.notice.toStdString();
    const QString product_folder = QFileInfo(r.path).path();
    const struct stat st = LstatOf(product_folder);
    EXPECT_EQ(st.st_uid, kVictim);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    ExpectHomeIntact();
  }
}

TEST_F(TwoUsers, ALinkInTheVictimsRuntimeFolderIsNotFollowed) {
  const QString runtime = Root() + QStringLiteral("/run-victim");
  MakeDirOf(runtime, kVictim, 0700);
  MakeDirOf(runtime + QStringLiteral("/Kestrix"), kVictim, 0700);
  // The victim owns this link, so the owner test cannot be what stops it; its type is.
  MakeLinkOf(runtime + QStringLiteral("/Kestrix/instance-dddddd"), home_, kVictim);
  // A real folder without a lock is abandoned and is removed, which brings the removal to the link
  // inside.
  MakeDirOf(runtime + QStringLiteral("/Kestrix/instance-eeeeee"), kVictim, 0700);
  MakeLinkOf(runtime + QStringLiteral("/Kestrix/instance-eeeeee/inner"), home_, kVictim);
  const ChildResult r = StartAs(kVictim, Root(), runtime);
  ASSERT_TRUE(r.valid) << r.notice.toStdString();
  EXPECT_TRUE(r.notice.isEmpty()) << r.notice.toStdString();
  EXPECT_EQ(QFileInfo(r.path).path(), runtime + QStringLiteral("/Kestrix"));
  EXPECT_FALSE(QFileInfo::exists(runtime + QStringLiteral("/Kestrix/instance-eeeeee")));
  ExpectHomeIntact();
}

TEST_F(TwoUsers, EachUserGetsAPrivateFolderOfTheirOwn) {
  const ChildResult first = StartAs(kOther, Root(), QString());
  // The first user's folder is still there. Its suffix, 61001, has five characters and so does not
  // fit the fallback pattern.
  const ChildResult second = StartAs(kVictim, Root(), QString());
  ASSERT_TRUE(first.valid && second.valid) << first.notice.toStdString() << second.notice.toStdString();
  EXPECT_TRUE(first.notice.isEmpty() && second.notice.isEmpty());
  EXPECT_EQ(QFileInfo(first.path).path(), Usual(kOther));
  EXPECT_EQ(QFileInfo(second.path).path(), Usual(kVictim));
  EXPECT_EQ(LstatOf(Usual(kOther)).st_uid, kOther);
  EXPECT_EQ(LstatOf(Usual(kVictim)).st_uid, kVictim);
}

}  // namespace
}  // namespace kestrix
