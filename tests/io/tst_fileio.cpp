// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/Exceptions.h"
#include "io/FileIO.h"
#include "support/FileFaults.h"
#include "support/TestWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

struct Ids {
    uid_t uid;
    gid_t gid;
};

// The unprivileged account that owns what "another user" plants; only root can hand it files.
std::optional<Ids> nobody()
{
    const passwd* entry = ::getpwnam("nobody");
    if (entry == nullptr)
        return std::nullopt;
    return Ids{entry->pw_uid, entry->pw_gid};
}

QString reason(int errorNumber)
{
    return QString::fromUtf8(std::strerror(errorNumber));
}

QString cannotCreate(const QString& name, int errorNumber)
{
    return QStringLiteral("Cannot create file \"%1\". %2")
        .arg(QDir::current().absoluteFilePath(name), reason(errorNumber));
}

QString cannotOpen(const QString& name, int errorNumber)
{
    return QStringLiteral("Cannot open file \"%1\". %2")
        .arg(QDir::current().absoluteFilePath(name), reason(errorNumber));
}

QByteArray contents(const char* name)
{
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct stat statOf(const char* name)
{
    struct stat st {};
    if (::lstat(name, &st) != 0)
        st.st_ino = 0;
    return st;
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A save that the system kills after its first few bytes.
class KilledWrites final : public fileio::FileSystem {
public:
    ssize_t write(int fd, const void* data, size_t size) const override
    {
        [[maybe_unused]] const ssize_t written = ::write(fd, data, size < 100 ? size : 100);
        ::raise(SIGKILL);
        return -1;
    }
};

// Runs `action` in a child process under another user's ids; true when it ran without an
// exception. Only root can do this.
template <typename Action> bool succeedsAs(const Ids& user, Action&& action)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0 ||
            ::setresuid(user.uid, user.uid, user.uid) != 0)
            ::_exit(2);
        try {
            action();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

using Attributes = QList<QPair<QByteArray, QByteArray>>;

// A file's extended attributes (ACLs and security labels among them), by name.
Attributes attributesOf(const char* name)
{
    Attributes attributes;
    char names[4096];
    const ssize_t size = ::llistxattr(name, names, sizeof names);
    for (const char* at = names; size > 0 && at < names + size; at += std::strlen(at) + 1) {
        char value[4096];
        const ssize_t length = ::lgetxattr(name, at, value, sizeof value);
        attributes.append({QByteArray(at), QByteArray(value, int(qMax<ssize_t>(length, 0)))});
    }
    std::sort(attributes.begin(), attributes.end());
    return attributes;
}

bool setAttributes(const char* name, const Attributes& attributes)
{
    for (const auto& [key, value] : attributes) {
        if (::lsetxattr(name, key.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    return true;
}

// An access ACL as the kernel stores it: the owner may read and write, the owning group
// nothing, the named user `uid` read and write (through the mask).
QByteArray aclWithNamedUser(uid_t uid)
{
    QByteArray acl;
    const auto put = [&acl](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl.append(char((value >> (8 * i)) & 0xff));
    };
    const auto entry = [&put](quint16 tag, quint16 permissions, quint32 id) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    };
    constexpr quint32 none = 0xffffffff;
    put(2, 4);            // version
    entry(0x01, 6, none); // owner
    entry(0x02, 6, uid);  // named user
    entry(0x04, 0, none); // owning group
    entry(0x10, 6, none); // mask
    entry(0x20, 0, none); // others
    return acl;
}

template <typename Failure, typename Action> QString failureOf(Action&& action)
{
    try {
        action();
    } catch (const Failure& failure) {
        return failure.message();
    }
    return QStringLiteral("<no failure>");
}

} // namespace

class TestFileIO : public QObject {
    Q_OBJECT
private slots:
    void linksInSharedFolders_data();
    void linksInSharedFolders();
    void strangersFilesInSharedFolders_data();
    void strangersFilesInSharedFolders();
    void replacementKeepsOwnerAndDropsSetId_data();
    void replacementKeepsOwnerAndDropsSetId();
    void replacementKeepsAttributes_data();
    void replacementKeepsAttributes();
    void attributeThatCannotBeKeptMeansInPlace();
    void hardLinkedFileIsWrittenInPlace();
    void inPlaceSaveReservesRoomFirst();
    void refusedCutToTheWrittenLength_data();
    void refusedCutToTheWrittenLength();
    void replacementSyncsItsFolder();
    void readOnlyFolderIsWrittenInPlace();
    void pipeThatIsNeverReadFails();
    void pipeReaderLeavingFails();
    void pipeReaderThatKeepsReadingGetsEverything();
    void slowPipeReaderFailsWithinTheLimit();
    void killedSaveLeavesNothingBehind();
    void leftoversOfKilledSavesAreRemoved();
    void folderMadeAgainIsLookedThroughAgain();
    void concurrentSavesWithNamedTemporaries();
    void longWorkingDirectory();
    void removedWorkingDirectoryIsNamed();
    void readStopsAtTheSizeAtOpen();
    void hugeFileIsReadInBoundedChunks();
    void fileWhoseSizeSaysNothingIsReadToItsEnd();
};

// A link planted in a sticky world-writable folder (as in /tmp) is followed only where the
// kernel's protected_symlinks would follow it, for reading and for writing.
void TestFileIO::linksInSharedFolders_data()
{
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<bool>("folderOfNobody");
    QTest::addColumn<bool>("linkOfNobody");
    QTest::addColumn<bool>("onTheWay"); // the link stands for a folder on the way to the file
    QTest::addColumn<bool>("followed");
    QTest::newRow("stranger's link in sticky folder") << true << false << true << false << false;
    QTest::newRow("stranger's folder link on the way") << true << false << true << true << false;
    QTest::newRow("own link in sticky folder") << true << false << false << false << true;
    QTest::newRow("folder owner's link") << true << true << true << false << true;
    QTest::newRow("stranger's link, folder not sticky") << false << false << true << false << true;
}

void TestFileIO::linksInSharedFolders()
{
    QFETCH(bool, sticky);
    QFETCH(bool, folderOfNobody);
    QFETCH(bool, linkOfNobody);
    QFETCH(bool, onTheWay);
    QFETCH(bool, followed);
    const std::optional<Ids> stranger = nobody();
    if (::geteuid() != 0 || !stranger)
        QSKIP("planting another user's link needs root and a nobody account");
    TestWorkspace workspace;
    QVERIFY(QDir().mkdir(QStringLiteral("shared")));
    QVERIFY(::chmod("shared", sticky ? 01777 : 0777) == 0);
    if (folderOfNobody)
        QVERIFY(::chown("shared", stranger->uid, stranger->gid) == 0);
    QVERIFY(QDir().mkdir(QStringLiteral("private")));
    workspace.writeFile(QStringLiteral("private/secret"), "secret\r\n");
    const char* link = onTheWay ? "shared/sub" : "shared/Phrase.log";
    QVERIFY(::symlink(onTheWay ? "../private" : "../private/secret", link) == 0);
    if (linkOfNobody)
        QVERIFY(::lchown(link, stranger->uid, stranger->gid) == 0);
    const QString name =
        onTheWay ? QStringLiteral("shared/sub/secret") : QStringLiteral("shared/Phrase.log");

    if (followed) {
        QCOMPARE(fileio::readWholeFile(name), QByteArray("secret\r\n"));
        fileio::writeWholeFile(name, "new\r\n");
        QCOMPARE(contents("private/secret"), QByteArray("new\r\n"));
    } else {
        QCOMPARE(failureOf<EFOpenError>([&] { fileio::readWholeFile(name); }),
                 cannotOpen(name, EACCES));
        QCOMPARE(failureOf<EFCreateError>([&] { fileio::writeWholeFile(name, "new\r\n"); }),
                 cannotCreate(name, EACCES));
        QCOMPARE(contents("private/secret"), QByteArray("secret\r\n"));
    }
    QVERIFY(S_ISLNK(statOf(link).st_mode));
    QCOMPARE(namesIn(QStringLiteral("shared")).size(), onTheWay ? 0 : 1);
    QCOMPARE(namesIn(QStringLiteral("private")), QStringList{"secret"});
}

// In a sticky world-writable folder, only a file or pipe of the user's own or of the folder's
// owner is written into, as the kernel's protected_regular and protected_fifos rules have it.
void TestFileIO::strangersFilesInSharedFolders_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<bool>("folderOfNobody");
    QTest::addColumn<bool>("fileOfNobody");
    QTest::addColumn<bool>("written");
    QTest::newRow("stranger's file in sticky folder") << false << true << false << true << false;
    QTest::newRow("stranger's pipe in sticky folder") << true << true << false << true << false;
    QTest::newRow("folder owner's file") << false << true << true << true << true;
    QTest::newRow("own file in sticky folder") << false << true << true << false << true;
    QTest::newRow("stranger's pipe, folder not sticky") << true << false << false << true << true;
}

void TestFileIO::strangersFilesInSharedFolders()
{
    QFETCH(bool, pipe);
    QFETCH(bool, sticky);
    QFETCH(bool, folderOfNobody);
    QFETCH(bool, fileOfNobody);
    QFETCH(bool, written);
    const std::optional<Ids> stranger = nobody();
    if (::geteuid() != 0 || !stranger)
        QSKIP("planting another user's file needs root and a nobody account");
    TestWorkspace workspace;
    QVERIFY(QDir().mkdir(QStringLiteral("shared")));
    QVERIFY(::chmod("shared", sticky ? 01777 : 0777) == 0);
    if (folderOfNobody)
        QVERIFY(::chown("shared", stranger->uid, stranger->gid) == 0);
    const char* file = "shared/Phrase.log";
    const QString name = QString::fromLatin1(file);
    int reader = -1;
    if (pipe) {
        QVERIFY(::mkfifo(file, 0666) == 0);
        reader = ::open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
    } else {
        workspace.writeFile(name, "planted\r\n");
    }
    QVERIFY(::chmod(file, 0666) == 0);
    if (fileOfNobody)
        QVERIFY(::chown(file, stranger->uid, stranger->gid) == 0);

    const QString failure =
        failureOf<EFCreateError>([&] { fileio::writeWholeFile(name, "secret\r\n"); });
    QByteArray received(64, '\0');
    if (pipe) {
        received.resize(qMax<qsizetype>(::read(reader, received.data(), 64), 0));
        ::close(reader);
    } else {
        received = contents(file);
    }
    QCOMPARE(failure, written ? QStringLiteral("<no failure>") : cannotCreate(name, EACCES));
    QCOMPARE(received, written ? QByteArray("secret\r\n") : pipe ? QByteArray() : "planted\r\n");
    QCOMPARE(statOf(file).st_uid, fileOfNobody ? stranger->uid : ::geteuid());
}

// A replaced file keeps its owner, group and mode, but never setuid or setgid.
void TestFileIO::replacementKeepsOwnerAndDropsSetId_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("savedMode");
    QTest::newRow("setuid program") << 04755 << 0755;
    QTest::newRow("setgid program") << 02775 << 0775;
    QTest::newRow("private file") << 0600 << 0600;
    QTest::newRow("read by group") << 0640 << 0640;
}

void TestFileIO::replacementKeepsOwnerAndDropsSetId()
{
    QFETCH(int, mode);
    QFETCH(int, savedMode);
    TestWorkspace workspace;
    workspace.writeFile(QStringLiteral("Phrase.log"), "old\r\n");
    Ids owner{::geteuid(), ::getegid()};
    if (const std::optional<Ids> stranger = nobody(); stranger && ::geteuid() == 0)
        owner = *stranger;
    QVERIFY(::chown("Phrase.log", owner.uid, owner.gid) == 0);
    QVERIFY(::chmod("Phrase.log", mode_t(mode)) == 0);

    fileio::writeWholeFile(QStringLiteral("Phrase.log"), "new\r\n");
    const struct stat st = statOf("Phrase.log");
    QCOMPARE(st.st_uid, owner.uid);
    QCOMPARE(st.st_gid, owner.gid);
    QCOMPARE(int(st.st_mode & 07777), savedMode);
    QCOMPARE(contents("Phrase.log"), QByteArray("new\r\n"));
}

// A replacement keeps the old file's ACL, extended attributes and security label, and takes
// nothing from the folder that the old file did not have; file capabilities go, as setuid does.
void TestFileIO::replacementKeepsAttributes_data()
{
    const std::optional<Ids> stranger = nobody();
    const QByteArray acl = aclWithNamedUser(stranger ? stranger->uid : 12345);
    // Version 2 capability data granting cap_net_bind_service (10) as permitted and effective.
    QByteArray capability(20, '\0');
    capability[0] = 0x01;
    capability[3] = 0x02;
    capability[5] = 0x04;
    QTest::addColumn<Attributes>("folderAttributes");
    QTest::addColumn<Attributes>("fileAttributes");
    QTest::addColumn<Attributes>("kept");
    QTest::addColumn<bool>("needsRoot");
    const Attributes fileAcl{{"system.posix_acl_access", acl}, {"user.note", "kept"}};
    QTest::newRow("ACL with a named user") << Attributes() << fileAcl << fileAcl << false;
    QTest::newRow("folder's default ACL not taken")
        << Attributes{{"system.posix_acl_default", acl}} << Attributes() << Attributes() << false;
    const Attributes label{{"security.lexmorix-test", "label"}};
    QTest::newRow("security label") << Attributes() << label << label << true;
    QTest::newRow("file capability dropped")
        << Attributes() << Attributes{{"security.capability", capability}} << Attributes() << true;
}

void TestFileIO::replacementKeepsAttributes()
{
    QFETCH(Attributes, folderAttributes);
    QFETCH(Attributes, fileAttributes);
    QFETCH(Attributes, kept);
    QFETCH(bool, needsRoot);
    if (needsRoot && ::geteuid() != 0)
        QSKIP("only root sets security attributes");
    TestWorkspace workspace;
    QVERIFY(QDir().mkdir(QStringLiteral("folder")));
    workspace.writeFile(QStringLiteral("folder/Phrase.log"), "old\r\n");
    QVERIFY(::chmod("folder/Phrase.log", 0640) == 0);
    QVERIFY(setAttributes("folder", folderAttributes));
    QVERIFY(setAttributes("folder/Phrase.log", fileAttributes));
    const mode_t mode = statOf("folder/Phrase.log").st_mode;

    fileio::writeWholeFile(QStringLiteral("folder/Phrase.log"), "new\r\n");
    QCOMPARE(contents("folder/Phrase.log"), QByteArray("new\r\n"));
    QCOMPARE(attributesOf("folder/Phrase.log"), kept);
    QCOMPARE(statOf("folder/Phrase.log").st_mode, mode);
}

// A user who may not set the old file's security label writes the file in place, label and all.
void TestFileIO::attributeThatCannotBeKeptMeansInPlace()
{
    const std::optional<Ids> stranger = nobody();
    if (::geteuid() != 0 || !stranger)
        QSKIP("planting a label and saving as another user needs root and a nobody account");
    TestWorkspace workspace;
    QVERIFY(::chmod(QFile::encodeName(workspace.path()).constData(), 0755) == 0);
    QVERIFY(::chown(".", stranger->uid, stranger->gid) == 0);
    workspace.writeFile(QStringLiteral("Phrase.log"), "old\r\n");
    QVERIFY(::chown("Phrase.log", stranger->uid, stranger->gid) == 0);
    const Attributes label{{"security.lexmorix-test", "label"}};
    QVERIFY(setAttributes("Phrase.log", label));
    const ino_t inode = statOf("Phrase.log").st_ino;

    QVERIFY(succeedsAs(*stranger,
                       [] { fileio::writeWholeFile(QStringLiteral("Phrase.log"), "new\r\n"); }));
    QCOMPARE(contents("Phrase.log"), QByteArray("new\r\n"));
    QCOMPARE(statOf("Phrase.log").st_ino, inode);
    QCOMPARE(attributesOf("Phrase.log"), label);
}

// A file with several names is written where it stands: every name sees the new contents.
void TestFileIO::hardLinkedFileIsWrittenInPlace()
{
    TestWorkspace workspace;
    workspace.writeFile(QStringLiteral("Phrase.log"), "old contents\r\n");
    QVERIFY(::chmod("Phrase.log", 04755) == 0);
    QVERIFY(::link("Phrase.log", "other.log") == 0);
    const ino_t inode = statOf("Phrase.log").st_ino;

    fileio::writeWholeFile(QStringLiteral("Phrase.log"), "new\r\n");
    QCOMPARE(contents("other.log"), QByteArray("new\r\n"));
    const struct stat st = statOf("Phrase.log");
    QCOMPARE(st.st_ino, inode);
    QCOMPARE(st.st_nlink, nlink_t(2));
    QCOMPARE(int(st.st_mode & 07777), 0755);
}

// An in-place save reserves room for the new contents before it writes: when the disk has none,
// the file stays as it was.
void TestFileIO::inPlaceSaveReservesRoomFirst()
{
    TestWorkspace workspace;
    workspace.writeFile(QStringLiteral("Phrase.log"), "old contents\r\n");
    QVERIFY(::link("Phrase.log", "other.log") == 0);
    FileFaults fullDisk;
    fullDisk.noRoom = true;
    const QString failure = failureOf<EWriteError>([&] {
        fileio::writeWholeFile(QStringLiteral("Phrase.log"), "new\r\n", fileio::Durability::Synced,
                               fullDisk);
    });
    QCOMPARE(failure, QStringLiteral("Stream write error"));
    QCOMPARE(contents("Phrase.log"), QByteArray("old contents\r\n"));
    QCOMPARE(namesIn(QDir::currentPath()), (QStringList{"Phrase.log", "other.log"}));
}

// Some file systems (FUSE vfat) refuse the cut at the end of an in-place write even where the
// file already has that length: the save is whole all the same. Where the file is longer than
// what was written, the refusal fails the save.
void TestFileIO::refusedCutToTheWrittenLength_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<bool>("fails");
    QTest::newRow("as long as the new contents") << QByteArray("old\r\n") << false;
    QTest::newRow("shorter than the new contents") << QByteArray("o\r\n") << false;
    QTest::newRow("longer than the new contents") << QByteArray("old contents\r\n") << true;
}

void TestFileIO::refusedCutToTheWrittenLength()
{
    QFETCH(QByteArray, old);
    QFETCH(bool, fails);
    TestWorkspace workspace;
    workspace.writeFile(QStringLiteral("Phrase.log"), old);
    QVERIFY(::link("Phrase.log", "other.log") == 0); // several names: written in place
    FileFaults refused;
    refused.refuseCut = true;
    const auto save = [&] {
        return fileio::writeWholeFile(QStringLiteral("Phrase.log"), "new\r\n",
                                      fileio::Durability::Synced, refused);
    };
    if (fails) {
        QCOMPARE(failureOf<EWriteError>(save), QStringLiteral("Stream write error"));
    } else {
        const FileStamp written = save();
        QCOMPARE(contents("Phrase.log"), QByteArray("new\r\n"));
        QCOMPARE(written, FileStamp::at(QStringLiteral("Phrase.log")));
    }
}

// A replacement is durable only once its folder is: the save syncs the folder after the rename,
// and a folder that cannot be synced fails the save (EINVAL, a file system without folder
// syncs, does not).
void TestFileIO::replacementSyncsItsFolder()
{
    TestWorkspace workspace;
    workspace.writeFile(QStringLiteral("Phrase.log"), "old\r\n");
    FileFaults syncs;
    const auto save = [&](const char* bytes, fileio::Durability durability) {
        return [&syncs, bytes, durability] {
            fileio::writeWholeFile(QStringLiteral("Phrase.log"), bytes, durability, syncs);
        };
    };
    save("new\r\n", fileio::Durability::Synced)();
    QCOMPARE(syncs.folderSyncs.load(), 1);
    save("newer\r\n", fileio::Durability::Unsynced)();
    QCOMPARE(syncs.folderSyncs.load(), 1);
    syncs.folderSyncError = EINVAL;
    save("newest\r\n", fileio::Durability::Synced)();
    syncs.folderSyncError = EIO;
    QCOMPARE(failureOf<EWriteError>(save("last\r\n", fileio::Durability::Synced)),
             QStringLiteral("Stream write error"));
    QCOMPARE(syncs.folderSyncs.load(), 3);
}

// In a folder where no file can be made, a writable file is written in place, with the same
// care. Root can make files anywhere: .ci/run runs this once as an unprivileged user.
void TestFileIO::readOnlyFolderIsWrittenInPlace()
{
    if (::geteuid() == 0)
        QSKIP("permission bits do not stop root; run as an unprivileged user");
    TestWorkspace workspace;
    QVERIFY(QDir().mkdir(QStringLiteral("fixed")));
    workspace.writeFile(QStringLiteral("fixed/Phrase.log"), "old contents\r\n");
    QVERIFY(::chmod("fixed", 0555) == 0);
    FileFaults fullDisk;
    fullDisk.noRoom = true;
    const QString failure = failureOf<EWriteError>([&] {
        fileio::writeWholeFile(QStringLiteral("fixed/Phrase.log"), "new\r\n",
                               fileio::Durability::Synced, fullDisk);
    });
    QCOMPARE(failure, QStringLiteral("Stream write error"));
    QCOMPARE(contents("fixed/Phrase.log"), QByteArray("old contents\r\n"));

    fileio::writeWholeFile(QStringLiteral("fixed/Phrase.log"), "new\r\n");
    QCOMPARE(contents("fixed/Phrase.log"), QByteArray("new\r\n"));
    ::chmod("fixed", 0755);
}

void TestFileIO::pipeThatIsNeverReadFails()
{
    TestWorkspace workspace;
    QVERIFY(::mkfifo("pipe.log", 0600) == 0);
    const int reader = ::open("pipe.log", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    FileFaults impatient;
    impatient.writeLimit = 200ms;
    const QString failure = failureOf<EWriteError>([&] {
        fileio::writeWholeFile(QStringLiteral("pipe.log"), QByteArray(1 << 20, 'x'),
                               fileio::Durability::Synced, impatient);
    });
    ::close(reader);
    QCOMPARE(failure, QStringLiteral("Stream write error"));
}

// A reader that goes away mid-write ends the write with an error, not the program.
void TestFileIO::pipeReaderLeavingFails()
{
    TestWorkspace workspace;
    QVERIFY(::mkfifo("pipe.log", 0600) == 0);
    const int reader = ::open("pipe.log", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    std::thread leaver([reader] {
        std::this_thread::sleep_for(100ms);
        char some[1000];
        [[maybe_unused]] const ssize_t got = ::read(reader, some, sizeof some);
        ::close(reader);
    });
    const QString failure = failureOf<EWriteError>(
        [] { fileio::writeWholeFile(QStringLiteral("pipe.log"), QByteArray(1 << 20, 'x')); });
    leaver.join();
    QCOMPARE(failure, QStringLiteral("Stream write error"));
}

void TestFileIO::pipeReaderThatKeepsReadingGetsEverything()
{
    TestWorkspace workspace;
    QVERIFY(::mkfifo("pipe.log", 0600) == 0);
    const int reader = ::open("pipe.log", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const qsizetype size = 3 << 20;
    qsizetype received = 0;
    std::thread draining([reader, &received] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(reader, buffer, sizeof buffer);
            if (got > 0)
                received += got;
            else if (got == 0 && received > 0)
                break; // the writer is done
            else
                std::this_thread::sleep_for(1ms);
        }
        ::close(reader);
    });
    FileFaults patient;
    patient.writeLimit = 5s;
    fileio::writeWholeFile(QStringLiteral("pipe.log"), QByteArray(size, 'x'),
                           fileio::Durability::Synced, patient);
    draining.join();
    QCOMPARE(received, size);
}

// A reader that keeps taking a little now and then does not hold the save for longer than the
// limit in all.
void TestFileIO::slowPipeReaderFailsWithinTheLimit()
{
    TestWorkspace workspace;
    QVERIFY(::mkfifo("pipe.log", 0600) == 0);
    const int reader = ::open("pipe.log", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    std::thread slow([reader] {
        char some[4096];
        bool begun = false;
        for (ssize_t got = 0; got != 0 || !begun;) {
            got = ::read(reader, some, sizeof some);
            begun = begun || got > 0;
            std::this_thread::sleep_for(50ms);
        }
        ::close(reader);
    });
    FileFaults impatient;
    impatient.writeLimit = 300ms;
    const QString failure = failureOf<EWriteError>([&] {
        fileio::writeWholeFile(QStringLiteral("pipe.log"), QByteArray(256 << 10, 'x'),
                               fileio::Durability::Synced, impatient);
    });
    slow.join();
    QCOMPARE(failure, QStringLiteral("Stream write error"));
}

// A save killed half-way leaves the old file as it was and nothing else.
void TestFileIO::killedSaveLeavesNothingBehind()
{
    TestWorkspace workspace;
    workspace.writeFile(QStringLiteral("Phrase.log"), "old\r\n");
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        try {
            fileio::writeWholeFile(QStringLiteral("Phrase.log"), QByteArray(3 << 20, 'x'),
                                   fileio::Durability::Synced, KilledWrites());
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(namesIn(QDir::currentPath()), QStringList{"Phrase.log"});
    QCOMPARE(contents("Phrase.log"), QByteArray("old\r\n"));
}

// Where unnamed temporary files are not to be had, a killed save leaves a named one: a later save
// in that folder removes it, but only when it is the user's, no save holds it and it is old
// enough that no save can be about to.
void TestFileIO::leftoversOfKilledSavesAreRemoved()
{
    TestWorkspace workspace;
    const QString left = QStringLiteral(".lexmorix-save-0123456789abcdef.tmp");
    const QString held = QStringLiteral(".lexmorix-save-00000000000000aa.tmp");
    const QString strangers = QStringLiteral(".lexmorix-save-00000000000000bb.tmp");
    const QString young = QStringLiteral(".lexmorix-save-00000000000000cc.tmp");
    QStringList kept{held, young, QStringLiteral(".lexmorix-save-zz.tmp"),
                     QStringLiteral("notes-0123.tmp")};
    for (const QString& name : kept + QStringList{left, strangers}) {
        workspace.writeFile(name, "partial");
        if (name != young) {
            const timespec twoMinutesAgo{::time(nullptr) - 120, 0};
            const timespec times[2]{twoMinutesAgo, twoMinutesAgo};
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), times, 0) == 0);
        }
    }
    if (const std::optional<Ids> stranger = nobody(); stranger && ::geteuid() == 0) {
        QVERIFY(::chown(QFile::encodeName(strangers).constData(), stranger->uid, stranger->gid) ==
                0);
        kept << strangers;
    } else {
        QVERIFY(QFile::remove(strangers));
    }
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(holder >= 0);
    QVERIFY(::flock(holder, LOCK_EX) == 0);

    fileio::writeWholeFile(QStringLiteral("Phrase.log"), "a\r\n");
    ::close(holder);
    kept << QStringLiteral("Phrase.log");
    kept.sort();
    QCOMPARE(namesIn(QDir::currentPath()), kept);
}

// A folder is looked through for leftovers once a run; a folder made anew where one was removed
// (which may well get the removed one's inode) is another folder and is looked through again.
void TestFileIO::folderMadeAgainIsLookedThroughAgain()
{
    TestWorkspace workspace;
    for (int round = 0; round < 3; ++round) {
        QVERIFY(QDir().mkdir(QStringLiteral("again")));
        fileio::writeWholeFile(QStringLiteral("again/Phrase.log"), "a\r\n");
        QVERIFY(QDir(QStringLiteral("again")).removeRecursively());
    }
    QVERIFY(QDir().mkdir(QStringLiteral("again")));
    const QString left = QStringLiteral("again/.lexmorix-save-0123456789abcdef.tmp");
    workspace.writeFile(left, "partial");
    const timespec twoMinutesAgo{::time(nullptr) - 120, 0};
    const timespec times[2]{twoMinutesAgo, twoMinutesAgo};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(left).constData(), times, 0) == 0);
    fileio::writeWholeFile(QStringLiteral("again/Phrase.log"), "b\r\n");
    QCOMPARE(namesIn(QStringLiteral("again")), QStringList{"Phrase.log"});
}

// Saves by several programs into one folder, each removing what it takes for leftovers, never
// take each other's temporary files, even where those have names from the start.
void TestFileIO::concurrentSavesWithNamedTemporaries()
{
    TestWorkspace workspace;
    FileFaults namedOnly;
    namedOnly.unnamed = false;
    QList<pid_t> savers;
    for (const char* name : {"a.log", "b.log", "c.log"}) {
        const pid_t child = ::fork();
        if (child == 0) {
            int failures = 0;
            for (int save = 0; save < 200; ++save) {
                try {
                    fileio::writeWholeFile(QString::fromLatin1(name), "entry\r\n",
                                           fileio::Durability::Unsynced, namedOnly);
                } catch (...) {
                    ++failures;
                }
            }
            ::_exit(qMin(failures, 255));
        }
        savers << child;
    }
    QList<int> failures;
    for (const pid_t saver : savers) {
        int status = 0;
        failures << (::waitpid(saver, &status, 0) == saver && WIFEXITED(status)
                         ? WEXITSTATUS(status)
                         : -1);
    }
    QCOMPARE(failures, (QList<int>{0, 0, 0}));
    QCOMPARE(namesIn(QDir::currentPath()), (QStringList{"a.log", "b.log", "c.log"}));
}

// A working directory whose path is longer than PATH_MAX still holds the files named in it.
void TestFileIO::longWorkingDirectory()
{
    TestWorkspace workspace;
    const QByteArray component(200, 'd');
    QByteArray deep = QFile::encodeName(QDir::currentPath());
    int levels = 0;
    // Removes the deep folders by relative names, which no path could reach.
    struct Cleanup {
        const QByteArray& component;
        int& levels;
        ~Cleanup()
        {
            ::unlink("Phrase.log");
            for (; levels > 0; --levels) {
                if (::chdir("..") != 0 || ::rmdir(component.constData()) != 0)
                    break;
            }
        }
    } cleanup{component, levels};
    while (deep.size() <= PATH_MAX + 200) {
        QVERIFY(::mkdir(component.constData(), 0700) == 0);
        QVERIFY(::chdir(component.constData()) == 0);
        deep += '/' + component;
        ++levels;
    }
    const bool rootHadFile = ::access("/Phrase.log", F_OK) == 0;

    fileio::writeWholeFile(QStringLiteral("Phrase.log"), "deep\r\n");
    const bool rootGotFile = !rootHadFile && ::access("/Phrase.log", F_OK) == 0;
    if (rootGotFile)
        ::unlink("/Phrase.log");
    QVERIFY(!rootGotFile);
    QCOMPARE(contents("Phrase.log"), QByteArray("deep\r\n"));
    QCOMPARE(fileio::readWholeFile(QStringLiteral("Phrase.log")), QByteArray("deep\r\n"));

    const QString full = QFile::decodeName(deep) + QStringLiteral("/missing/Phrase.log");
    QCOMPARE(fileio::fullPath(QStringLiteral("missing/Phrase.log")), full);
    QCOMPARE(failureOf<EFCreateError>(
                 [] { fileio::writeWholeFile(QStringLiteral("missing/Phrase.log"), "x"); }),
             QStringLiteral("Cannot create file \"%1\". %2").arg(full, reason(ENOENT)));
}

// With the working folder removed under the program, a save says which folder it was.
void TestFileIO::removedWorkingDirectoryIsNamed()
{
    TestWorkspace workspace;
    const QString gone = QDir::current().absoluteFilePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkdir(gone));
    QVERIFY(QDir::setCurrent(gone));
    QVERIFY(QDir().rmdir(gone));
    // The reason is the one a user understands, not the EPERM an unnamed file gets there.
    const QString failure = failureOf<EFCreateError>(
        [] { fileio::writeWholeFile(QStringLiteral("Phrase.log"), "a\r\n"); });
    QCOMPARE(failure, QStringLiteral("Cannot create file \"%1 (deleted)/Phrase.log\". %2")
                          .arg(gone, reason(ENOENT)));
}

// The reader goes through the file as it is read, in bounded chunks, and stops at the size the
// file had when it was opened, however much another program appends meanwhile.
void TestFileIO::readStopsAtTheSizeAtOpen()
{
    TestWorkspace workspace;
    const qsizetype size = 3 << 20;
    workspace.writeFile(QStringLiteral("Phrase.log"), QByteArray(size, 'a'));
    QByteArray seen;
    qsizetype largest = 0;
    fileio::readFileChunks(QStringLiteral("Phrase.log"), [&](QByteArrayView chunk) {
        if (seen.isEmpty()) {
            QFile file(QStringLiteral("Phrase.log"));
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(size - 1024);
            file.write(QByteArray(1024, 'b'));
            file.write(QByteArray(4 << 20, 'c'));
        }
        largest = qMax(largest, chunk.size());
        seen += chunk;
    });
    QCOMPARE(seen.size(), size);
    QVERIFY(largest <= 1 << 20);
    QVERIFY(seen.endsWith(QByteArray(1024, 'b')));
    QVERIFY(!seen.contains('c'));
}

// The kernel's own files report a size of 0 and hold text all the same.
void TestFileIO::fileWhoseSizeSaysNothingIsReadToItsEnd()
{
    const QString status = QStringLiteral("/proc/self/status");
    QCOMPARE(QFileInfo(status).size(), 0);
    const QByteArray whole = fileio::readWholeFile(status);
    QVERIFY2(whole.startsWith("Name:") && whole.contains("\nPid:"), whole.constData());
    QByteArray chunks;
    fileio::readFileChunks(status, [&](QByteArrayView chunk) { chunks += chunk; });
    QVERIFY(chunks.startsWith("Name:") && chunks.endsWith('\n'));
}

// A huge (sparse) file is never read whole: the whole-file read refuses it up front, and the
// chunked read hands it over piece by piece.
void TestFileIO::hugeFileIsReadInBoundedChunks()
{
    TestWorkspace workspace;
    workspace.writeFile(QStringLiteral("Phrase.log"), QByteArray());
    QVERIFY(::truncate("Phrase.log", (off_t(1) << 30) + 1) == 0);
    QCOMPARE(failureOf<EFOpenError>([] { fileio::readWholeFile(QStringLiteral("Phrase.log")); }),
             cannotOpen(QStringLiteral("Phrase.log"), EFBIG));

    struct Enough {};
    qsizetype first = 0;
    try {
        fileio::readFileChunks(QStringLiteral("Phrase.log"), [&](QByteArrayView chunk) {
            first = chunk.size();
            throw Enough{};
        });
    } catch (const Enough&) {
    }
    QVERIFY(first > 0 && first <= 1 << 20);
}

QTEST_GUILESS_MAIN(TestFileIO)
#include "tst_fileio.moc"
