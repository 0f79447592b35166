#include "launch/HostPrograms.h"

#include "launch/Launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

const HostPrograms* g_override = nullptr;

// The desktop entry `id` in the XDG data folders.
QString desktopEntryPath(const QByteArray& id)
{
    if (id.isEmpty() || id.contains('/') || !id.endsWith(".desktop"))
        return {};
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& folder : QStringList{home} + dirs.split(u':', Qt::SkipEmptyParts)) {
        const QString path = folder + QStringLiteral("/applications/") + QFile::decodeName(id);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

QByteArray execValue(const QString& entryPath)
{
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(64 * 1024).trimmed();
        if (line.startsWith('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.startsWith("Exec="))
            return line.mid(5);
    }
    return {};
}

} // namespace

QByteArray HostPrograms::searchPath() const
{
    return qgetenv("PATH");
}

QByteArray HostPrograms::programFolder() const
{
    return QFile::encodeName(QCoreApplication::applicationDirPath());
}

std::optional<QByteArrayList> HostPrograms::defaultApplication(const QByteArray& mimeType) const
{
    const std::optional<QByteArray> xdgMime = findOnSearchPath("xdg-mime", searchPath());
    if (!xdgMime)
        return std::nullopt;
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(QFile::decodeName(*xdgMime), {QStringLiteral("query"), QStringLiteral("default"),
                                              QString::fromLatin1(mimeType)});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return std::nullopt;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return std::nullopt;
    const QByteArray id = query.readAllStandardOutput().split('\n').value(0).trimmed();
    const QByteArrayList command = desktopExecCommand(execValue(desktopEntryPath(id)));
    if (command.isEmpty())
        return std::nullopt;
    return command;
}

const HostPrograms& HostPrograms::current()
{
    static const HostPrograms host;
    return g_override ? *g_override : host;
}

HostPrograms::Override::Override(const HostPrograms& programs) : m_previous(g_override)
{
    g_override = &programs;
}

HostPrograms::Override::~Override()
{
    g_override = m_previous;
}

QByteArrayList desktopExecCommand(QByteArrayView exec)
{
    // Split first (quotes with backslash escapes), then drop the field codes.
    QByteArrayList words;
    QByteArray word;
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < exec.size())
                word.append(exec[++i]);
            else
                word.append(c);
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
            continue;
        } else if (c == '"') {
            quoted = true;
        } else {
            word.append(c);
        }
        inWord = true;
    }
    if (inWord)
        words.append(word);

    QByteArrayList command;
    for (const QByteArray& raw : words) {
        QByteArray kept;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != '%') {
                kept.append(raw[i]);
                continue;
            }
            if (i + 1 < raw.size() && raw[i + 1] == '%')
                kept.append('%');
            ++i;
        }
        if (!kept.isEmpty() || raw.isEmpty())
            command.append(kept);
    }
    return command;
}
