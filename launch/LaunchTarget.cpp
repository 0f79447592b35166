#include "launch/LaunchTarget.h"

#include "io/WindowsPath.h"
#include "io/WorkingDirectory.h"
#include "launch/CommandLine.h"
#include "launch/HostPrograms.h"
#include "launch/Launcher.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct WellKnown {
    const char* fileName; // lower case
    const char* mimeType;
    // Usual programs of that kind, tried in order when the desktop names none.
    QList<QByteArrayList> candidates;
};

const QList<WellKnown>& wellKnownPrograms()
{
    static const QList<WellKnown> table = [] {
        const QList<QByteArrayList> editors = {
            {"gnome-text-editor"}, {"gedit"}, {"kate"}, {"kwrite"},
            {"mousepad"},          {"pluma"}, {"xed"},  {"featherpad"}};
        const QList<QByteArrayList> writers = {
            {"lowriter"}, {"libreoffice", "--writer"}, {"abiword"}};
        const QList<QByteArrayList> browsers = {
            {"x-www-browser"}, {"firefox-esr"},      {"firefox"}, {"chromium"},
            {"epiphany"},      {"epiphany-browser"}, {"falkon"},  {"konqueror"}};
        const QList<QByteArrayList> fileManagers = {
            {"nautilus"}, {"dolphin"}, {"thunar"}, {"nemo"}, {"caja"}, {"pcmanfm-qt"}, {"pcmanfm"}};
        return QList<WellKnown>{
            {"notepad.exe", "text/plain", editors},
            {"wordpad.exe", "application/vnd.oasis.opendocument.text", writers},
            {"winword.exe", "application/vnd.oasis.opendocument.text", writers},
            {"iexplore.exe", "x-scheme-handler/https", browsers},
            {"totalcmd.exe", "inode/directory", fileManagers},
        };
    }();
    return table;
}

// Programs known to end their options at "--" (GLib's and Qt's option parsers, Chromium's).
bool takesOptionEnd(const QByteArray& program)
{
    static const QByteArrayList known = {"gnome-text-editor",
                                         "gedit",
                                         "kate",
                                         "kwrite",
                                         "mousepad",
                                         "pluma",
                                         "xed",
                                         "chromium",
                                         "epiphany",
                                         "epiphany-browser",
                                         "falkon",
                                         "konqueror",
                                         "nautilus",
                                         "dolphin",
                                         "thunar",
                                         "nemo",
                                         "caja",
                                         "xdg-open-never"};
    QByteArray real = program;
    if (char* resolved = ::realpath(program.constData(), nullptr)) {
        real = resolved;
        ::free(resolved);
    }
    const QByteArray name = real.mid(real.lastIndexOf('/') + 1);
    return known.contains(name);
}

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

bool hasDriveLetter(QStringView name)
{
    return name.size() >= 2 && name[1] == u':' && name[0].isLetter() && name[0].unicode() < 128;
}

// The absolute path, "." parts and doubled slashes left out ("..", which links may bend, is
// left to the system).
QByteArray absolute(const QByteArray& hostPath)
{
    const QByteArray full =
        hostPath.startsWith('/') ? hostPath : workingDirectory::current() + '/' + hostPath;
    QByteArray clean;
    for (const QByteArray& part : full.split('/')) {
        if (!part.isEmpty() && part != ".")
            clean += '/' + part;
    }
    return clean.isEmpty() ? QByteArray("/") : clean;
}

Resolution failure(int error)
{
    return {std::nullopt, error};
}

// An existing file: run when it may be, opened otherwise. Folders are never started.
Resolution fileTarget(const QByteArray& path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return failure(errno);
    if (S_ISDIR(info.st_mode))
        return failure(EISDIR);
    LaunchTarget target;
    target.command = {path};
    if (runsDirectly(path)) {
        target.takesOptionEnd = takesOptionEnd(path);
    } else {
        target.kind = LaunchTarget::Kind::Open;
    }
    return {target, 0};
}

// A program named in a desktop entry or a list of usual programs, found and fit to run.
std::optional<LaunchTarget> programTarget(const QByteArrayList& command)
{
    if (command.isEmpty())
        return std::nullopt;
    std::optional<QByteArray> program = command.front();
    if (!program->startsWith('/'))
        program = findOnSearchPath(*program, HostPrograms::current().searchPath());
    if (!program || !runsDirectly(*program))
        return std::nullopt;
    LaunchTarget target;
    target.command = QByteArrayList{*program} + command.mid(1);
    target.takesOptionEnd = takesOptionEnd(*program);
    return target;
}

Resolution lookUpFileName(QStringView fileName)
{
    const HostPrograms& host = HostPrograms::current();
    const QString lower = fileName.toString().toLower();
    for (const WellKnown& known : wellKnownPrograms()) {
        if (lower != QLatin1StringView(known.fileName))
            continue;
        if (const auto command = host.defaultApplication(known.mimeType)) {
            if (auto target = programTarget(*command))
                return {target, 0};
        }
        for (const QByteArrayList& candidate : known.candidates) {
            if (auto target = programTarget(candidate))
                return {target, 0};
        }
        return failure(ENOENT);
    }

    QStringView stem = fileName;
    if (stem.endsWith(u".exe", Qt::CaseInsensitive))
        stem.chop(4);
    const QByteArray name = QFile::encodeName(stem.toString());
    if (name.isEmpty() || name == "." || name == "..")
        return failure(ENOENT);
    QByteArray inOwnFolder = host.programFolder();
    if (!inOwnFolder.isEmpty()) {
        if (!inOwnFolder.endsWith('/'))
            inOwnFolder += '/';
        inOwnFolder += name;
        struct stat info {};
        if (inOwnFolder.startsWith('/') && ::stat(inOwnFolder.constData(), &info) == 0 &&
            S_ISREG(info.st_mode))
            return fileTarget(inOwnFolder);
    }
    if (const auto onPath = findOnSearchPath(name, host.searchPath()))
        return fileTarget(*onPath);
    return failure(ENOENT);
}

Resolution resolve(QStringView name, bool bareNamesByFileName)
{
    if (name.isEmpty())
        return failure(ENOENT);
    if (hasDriveLetter(name)) {
        if (const std::optional<QByteArray> host = windowsPath::toHost(name)) {
            const QByteArray path = absolute(*host);
            struct stat info {};
            if (::stat(path.constData(), &info) == 0)
                return fileTarget(path);
        }
        return lookUpFileName(windowsPath::lastComponent(name));
    }
    if (bareNamesByFileName && std::none_of(name.begin(), name.end(), isSeparator))
        return lookUpFileName(name);
    return fileTarget(absolute(*windowsPath::toHost(name)));
}

} // namespace

Resolution resolveLinkName(QStringView name)
{
    return resolve(name, false);
}

Resolution resolveProgramName(QStringView name)
{
    return resolve(name, true);
}

int startTarget(const LaunchTarget& target, const QByteArrayList& arguments)
{
    if (target.command.isEmpty())
        return ENOENT;
    Launcher& launcher = Launcher::current();
    if (target.kind == LaunchTarget::Kind::Open) {
        // The opener reads its own options: it gets nothing but the absolute path.
        if (!arguments.isEmpty())
            return E2BIG;
        return launcher.open(target.command.front()) ? 0 : ENOEXEC;
    }
    QByteArrayList command = target.command;
    const bool optionLike =
        std::any_of(arguments.begin(), arguments.end(),
                    [](const QByteArray& argument) { return argument.startsWith('-'); });
    if (optionLike) {
        if (!target.takesOptionEnd)
            return EINVAL;
        command.append("--");
    }
    command.append(arguments);
    return launcher.run(command) ? 0 : ENOEXEC;
}

int startCommandLine(QByteArrayView commandLine, const QByteArrayList& extra)
{
    const QByteArrayList parts = splitWindowsCommandLine(commandLine);
    const Resolution program = resolveProgramName(QFile::decodeName(parts.front()));
    if (!program.target)
        return program.error;
    return startTarget(*program.target, parts.mid(1) + extra);
}

bool runsDirectly(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    char head[4] = {};
    const bool fits = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      (info.st_uid == ::getuid() || info.st_uid == 0) &&
                      !(info.st_mode & (S_IWGRP | S_IWOTH)) && (info.st_mode & S_IXUSR) &&
                      ::read(fd, head, sizeof head) >= 2;
    ::close(fd);
    if (!fits || ::access(path.constData(), X_OK) != 0)
        return false;
    return (head[0] == '#' && head[1] == '!') || QByteArrayView(head, 4) == "\x7f"
                                                                            "ELF";
}
