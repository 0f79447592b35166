// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/HostPrograms.h"

#include "io/XdgFolders.h"
#include "launch/DesktopFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace {

// This is the object that current() hands out instead of the built-in one. Each Override sets it
// and restores the previous value, so overrides must end in the reverse order of their creation.
const HostPrograms* g_override = nullptr;

// The folders that hold desktop entries, most important first.
QStringList applicationFolders()
{
    QStringList bases = xdgFolders::dataDirs();
    // The user's data folder goes before the system's, so the user's entries hide system entries
    // with the same id.
    if (const std::optional<QString> dataHome = xdgFolders::dataHome())
        bases.prepend(*dataHome);
    QStringList folders;
    for (const QString& base : bases)
        folders.append(base + QStringLiteral("/applications"));
    return folders;
}

// The mimeapps.list files, most important first: the desktop's own before the common one, the
// user's configuration, the system's, then the (older) places among the data folders.
QStringList associationFiles()
{
    QStringList desktops;
    for (const QString& desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts)) {
        // A desktop name that contains a slash is skipped, so the file name cannot leave its
        // folder.
        if (!desktop.contains(u'/'))
            desktops.append(desktop.toLower() + QStringLiteral("-mimeapps.list"));
    }
    // For example, XDG_CURRENT_DESKTOP=GNOME:ubuntu gives gnome-mimeapps.list,
    // ubuntu-mimeapps.list, then mimeapps.list.
    desktops.append(QStringLiteral("mimeapps.list"));
    // The resulting order is the config home, then the system config folders, then the application
    // folders.
    QStringList folders = xdgFolders::configDirs() + applicationFolders();
    if (const std::optional<QString> configHome = xdgFolders::configHome())
        folders.prepend(*configHome);
    QStringList files;
    // Folders form the outer loop, so within each folder the desktop's own file comes before the
    // common one.
    for (const QString& folder : folders) {
        for (const QString& name : desktops)
            files.append(folder + u'/' + name);
    }
    return files;
}

std::optional<DesktopApplication> desktopEntry(const QByteArray& id)
{
    // The id must be a bare file name ending in .desktop, with no slash and no leading dot, so the
    // file looked up stays inside each folder.
    if (!id.endsWith(".desktop") || id.contains('/') || id.startsWith('.'))
        return std::nullopt;
    for (const QString& folder : applicationFolders()) {
        // An entry that does not count is passed over as if it were not there; the first one
        // that counts stands for the id, even when it hides the application.
        const std::optional<KeyFileGroups> groups =
            readKeyFile(folder + u'/' + QFile::decodeName(id));
        if (!groups)
            continue;
        const QMap<QByteArray, QByteArray> entry = groups->value("Desktop Entry");
        // A missing Type counts as Application. A hidden or non-application entry ends the search,
        // so it hides entries further down.
        if (entry.value("Hidden") == "true" || entry.value("Type", "Application") != "Application")
            return std::nullopt;
        DesktopApplication application;
        application.command = desktopExecCommand(entry.value("Exec"));
        application.tryExec = entry.value("TryExec");
        application.terminal = entry.value("Terminal") == "true";
        // Exec is missing, empty or made only of field codes, so there is nothing to run.
        if (application.command.isEmpty() || application.command.front().isEmpty())
            return std::nullopt;
        return application;
    }
    return std::nullopt;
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

QList<DesktopApplication> HostPrograms::defaultApplications(const QByteArray& mimeType) const
{
    QList<KeyFileGroups> associations;
    // A file that does not count becomes an empty group set, so every file still gets its own
    // place in the list.
    for (const QString& path : associationFiles())
        associations.append(readKeyFile(path).value_or(KeyFileGroups()));
    QList<KeyFileGroups> legacy; // defaults.list and mimeinfo.cache
    for (const QString& folder : applicationFolders()) {
        for (const char* name : {"/defaults.list", "/mimeinfo.cache"})
            legacy.append(readKeyFile(folder + QLatin1StringView(name)).value_or(KeyFileGroups()));
    }

    QByteArrayList ids;
    QByteArrayList removed;
    // Adds each listed id once, in file order, and skips any id already marked as removed.
    const auto take = [&](const QList<KeyFileGroups>& files, const char* group) {
        for (const KeyFileGroups& file : files) {
            for (const QByteArray& id : keyFileList(file.value(group).value(mimeType))) {
                if (!ids.contains(id) && !removed.contains(id))
                    ids.append(id);
            }
        }
    };
    // The order matters. Defaults are taken before the removals are collected, so a removal never
    // drops a default but does drop later additions and cache entries. Example: Default a.desktop,
    // Removed b.desktop, Added b.desktop;c.desktop gives a.desktop, c.desktop.
    take(associations, "Default Applications");
    take(legacy, "Default Applications");
    for (const KeyFileGroups& file : associations)
        removed += keyFileList(file.value("Removed Associations").value(mimeType));
    take(associations, "Added Associations");
    take(legacy, "MIME Cache");

    QList<DesktopApplication> applications;
    for (const QByteArray& id : ids) {
        // Ids without an entry that counts are dropped; the rest keep their order.
        if (std::optional<DesktopApplication> application = desktopEntry(id))
            applications.append(*application);
    }
    return applications;
}

const HostPrograms& HostPrograms::current()
{
    // The built-in host is created on first use; an active override takes its place.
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
        // Inside quotes, a backslash takes the next character literally; a trailing backslash
        // stays as written.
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
            // A quote starts a word even when nothing follows, so "" yields an empty word.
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
            // A percent sign followed by another gives one literal percent sign. Any other percent
            // sign is dropped together with the character after it, and a trailing percent sign is
            // dropped alone.
            if (raw[i] != '%') {
                kept.append(raw[i]);
                continue;
            }
            if (i + 1 < raw.size() && raw[i + 1] == '%')
                kept.append('%');
            ++i;
        }
        // A word made only of field codes disappears, but a word that was empty as written (from
        // "") is kept. For example, app --name "%c" %U gives app and --name.
        if (!kept.isEmpty() || raw.isEmpty())
            command.append(kept);
    }
    return command;
}
