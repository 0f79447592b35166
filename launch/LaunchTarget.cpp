// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/LaunchTarget.h"

#include "io/TextCodec.h"
#include "io/WindowsPath.h"
#include "io/WorkingDirectory.h"
#include "launch/CommandLine.h"
#include "launch/FileToStart.h"
#include "launch/HostPrograms.h"
#include "launch/Launcher.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// One row pairs a Windows program's file name with the MIME type whose application stands in for
// it.
struct WellKnown {
    const char* fileName; // lower case
    const char* mimeType;
    // Usual programs of that kind, tried in order when the desktop names none.
    QList<QByteArrayList> candidates;
};

// These browsers are shared by the iexplore.exe row and by resolvePageName.
const QList<QByteArrayList>& usualBrowsers()
{
    static const QList<QByteArrayList> browsers = {
        {"x-www-browser"}, {"firefox-esr"},      {"firefox"}, {"chromium"},
        {"epiphany"},      {"epiphany-browser"}, {"falkon"},  {"konqueror"}};
    return browsers;
}

const QList<WellKnown>& wellKnownPrograms()
{
    // The table is built once, on first call.
    static const QList<WellKnown> table = [] {
        const QList<QByteArrayList> editors = {
            {"gnome-text-editor"}, {"gedit"}, {"kate"}, {"kwrite"},
            {"mousepad"},          {"pluma"}, {"xed"},  {"featherpad"}};
        const QList<QByteArrayList> writers = {
            {"lowriter"}, {"libreoffice", "--writer"}, {"abiword"}};
        const QList<QByteArrayList>& browsers = usualBrowsers();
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
                                         "vim",
                                         "vim.basic",
                                         "vim.tiny",
                                         "nano"};
    // Links are followed first, so a link named x-www-browser that leads to chromium is checked as
    // chromium. If realpath fails, the name as given is checked. Programs not listed, such as
    // firefox, get no "--", so startTarget refuses them arguments that start with "-".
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
    // The drive letter must be ASCII; for example "C:" qualifies but "É:" does not.
    return name.size() >= 2 && name[1] == u':' && name[0].isLetter() && name[0].unicode() < 128;
}

// The absolute path, "." parts and doubled slashes left out ("..", which links may bend, is
// left to the system).
QByteArray absolute(const QByteArray& hostPath)
{
    // For example, work/./a//b under /home/u becomes /home/u/work/a/b. A path made only of slashes
    // becomes "/".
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

// An existing file, linked: whether it runs or is opened is decided when it starts. Folders are
// never started.
Resolution fileTarget(const QByteArray& path)
{
    FileToStart file;
    // The file is opened only to show that it exists and is no folder; that descriptor is closed
    // again, and whether it runs is decided anew in startTarget.
    if (const int error = FileToStart::open(path, file))
        return failure(error);
    LaunchTarget target;
    target.command = {path};
    // program stays false, so a linked file that cannot run may still be handed to the opener.
    target.takesOptionEnd = takesOptionEnd(path);
    return {target, 0};
}

// A program file that is there and fit to run.
bool isRunnable(const QByteArray& path)
{
    FileToStart file;
    return FileToStart::open(path, file) == 0 && file.runnable;
}

std::optional<QByteArray> findProgram(const QByteArray& name)
{
    // An absolute program name is checked where it points; any other name is searched along PATH.
    if (name.startsWith('/'))
        return isRunnable(name) ? std::optional(name) : std::nullopt;
    return findOnSearchPath(name, HostPrograms::current().searchPath());
}

// A program named in a desktop entry or a list of usual programs, found and fit to run; in the
// desktop's terminal when it needs one.
std::optional<LaunchTarget> programTarget(const QByteArrayList& command, bool inTerminal = false)
{
    if (command.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> program = findProgram(command.front());
    if (!program)
        return std::nullopt;
    LaunchTarget target;
    target.program = true;
    // The first word is replaced by the path that was found; the arguments from the entry follow
    // unchanged.
    target.command = QByteArrayList{*program} + command.mid(1);
    target.takesOptionEnd = takesOptionEnd(*program);
    if (inTerminal) {
        // Debian's alternative runs the rest of its command line as the program and arguments.
        const std::optional<QByteArray> terminal = findProgram("x-terminal-emulator");
        if (!terminal)
            return std::nullopt;
        // The command becomes terminal -e program args.
        target.command = QByteArrayList{*terminal, "-e"} + target.command;
    }
    return target;
}

std::optional<LaunchTarget> applicationTarget(const DesktopApplication& application)
{
    // A TryExec program that cannot be found rules the application out, even when its Exec program
    // exists.
    if (!application.tryExec.isEmpty() && !findProgram(application.tryExec))
        return std::nullopt;
    return programTarget(application.command, application.terminal);
}

// The desktop's application for `mimeType`, else the first of `candidates` installed.
std::optional<LaunchTarget> applicationFor(const char* mimeType,
                                           const QList<QByteArrayList>& candidates)
{
    // The desktop's applications are tried first, in the order given; the usual programs are tried
    // only when none of them can run.
    for (const DesktopApplication& application :
         HostPrograms::current().defaultApplications(mimeType)) {
        if (auto target = applicationTarget(application))
            return target;
    }
    for (const QByteArrayList& candidate : candidates) {
        if (auto target = programTarget(candidate))
            return target;
    }
    return std::nullopt;
}

Resolution lookUpFileName(QStringView fileName)
{
    const HostPrograms& host = HostPrograms::current();
    // The comparison ignores case, so NOTEPAD.EXE matches notepad.exe.
    const QString lower = fileName.toString().toLower();
    for (const WellKnown& known : wellKnownPrograms()) {
        if (lower != QLatin1StringView(known.fileName))
            continue;
        if (auto target = applicationFor(known.mimeType, known.candidates))
            return {target, 0};
        // A well-known name with no usable application fails here and is not searched for as a
        // program.
        return failure(ENOENT);
    }

    QStringView stem = fileName;
    // Example: Tool.EXE becomes Tool before it is searched for.
    if (stem.endsWith(u".exe", Qt::CaseInsensitive))
        stem.chop(4);
    const QByteArray name = windowsPath::hostName(stem);
    // Names that would point at a folder or leave it are refused.
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return failure(ENOENT);
    QByteArray inOwnFolder = host.programFolder();
    // The program's own folder is tried first, and only when it is an absolute path; the search
    // path is tried after it.
    if (inOwnFolder.startsWith('/')) {
        if (!inOwnFolder.endsWith('/'))
            inOwnFolder += '/';
        inOwnFolder += name;
        if (auto target = programTarget({inOwnFolder}))
            return {target, 0};
    }
    if (auto target = programTarget({name}))
        return {target, 0};
    return failure(ENOENT);
}

Resolution resolve(QStringView name, bool bareNamesByFileName)
{
    if (name.isEmpty())
        return failure(ENOENT);
    // A drive path is started as a file only when its host path exists. Otherwise only its last
    // part is looked up as a program, so C:\Windows\notepad.exe with no such file becomes
    // notepad.exe.
    if (hasDriveLetter(name)) {
        if (const std::optional<QByteArray> host = windowsPath::toHost(name)) {
            const QByteArray path = absolute(*host);
            struct stat info {};
            if (::stat(path.constData(), &info) == 0)
                return fileTarget(path);
        }
        return lookUpFileName(windowsPath::lastComponent(name));
    }
    // Only program names without any separator are looked up by file name; everything else is
    // taken as a path.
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

Resolution resolvePageName(QStringView name)
{
    const Resolution file = resolve(name, false);
    // A name that resolves to a program is not a page and gives ENOENT; any other failure passes
    // its own error on.
    if (!file.target || file.target->program)
        return failure(file.target ? ENOENT : file.error);
    std::optional<LaunchTarget> browser = applicationFor("text/html", usualBrowsers());
    if (!browser)
        return failure(ENOENT);
    // An address never begins with "-": no browser takes it for an option.
    browser->command.append(fileUri(file.target->command.front()));
    return {browser, 0};
}

int startTarget(const LaunchTarget& target, const QByteArrayList& arguments)
{
    // The file is reopened at start, so every check applies to the file that actually runs.
    if (target.command.isEmpty())
        return ENOENT;
    FileToStart file;
    if (const int error = FileToStart::open(target.command.front(), file))
        return error;
    Launcher& launcher = Launcher::current();
    if (!file.runnable) {
        // No longer fit to run: a program is not started at all; a linked file is only opened,
        // and the opener reads its own options, so it gets nothing but the path.
        if (target.program)
            return EACCES;
        if (!arguments.isEmpty())
            return E2BIG;
        return launcher.open(file.path) ? 0 : ENOEXEC;
    }
    QByteArrayList rest = target.command.mid(1);
    // If any argument starts with "-", "--" is placed before the arguments. For example, gedit
    // with -x runs as gedit -- -x; a program not known to accept "--" gets EINVAL instead.
    const bool optionLike =
        std::any_of(arguments.begin(), arguments.end(),
                    [](const QByteArray& argument) { return argument.startsWith('-'); });
    if (optionLike) {
        if (!target.takesOptionEnd)
            return EINVAL;
        rest.append("--");
    }
    rest.append(arguments);
    return launcher.run(file, rest) ? 0 : ENOEXEC;
}

int startCommandLine(QByteArrayView commandLine, const QByteArrayList& extra)
{
    // parts always has a first element, even for an empty line. The extra arguments follow the
    // ones parsed from the line.
    const QByteArrayList parts = splitWindowsCommandLine(commandLine);
    static const TextCodec utf8(TextCodec::Kind::Utf8);
    const Resolution program = resolveProgramName(utf8.decode(parts.front()));
    if (!program.target)
        return program.error;
    return startTarget(*program.target, parts.mid(1) + extra);
}
