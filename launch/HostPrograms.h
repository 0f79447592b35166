// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

// One application as its desktop entry describes it.
struct DesktopApplication {
    QByteArrayList
        command;        // Exec without its field codes: the program as named, then its arguments
    QByteArray tryExec; // the program that must be installed for the entry to count; may be empty
    bool terminal = false; // it runs in a terminal
};

// What the host offers to name resolution: the search path, the program's own folder and the
// desktop's default applications. Tests put a fake in place so that nothing real is asked.
class HostPrograms {
public:
    virtual ~HostPrograms() = default;

    // The colon-separated search path (PATH).
    virtual QByteArray searchPath() const;
    // The folder of the running program.
    virtual QByteArray programFolder() const;
    // The desktop's applications for a MIME type, best first, read from the mimeapps.list files,
    // the system's defaults.list and mimeinfo.cache files and the desktop entries in the XDG
    // folders: the defaults first, then the other associations. Only files that count (see
    // readKeyFile) are read; the others are passed over as if absent. No helper program is
    // asked, so the answer comes at once.
    virtual QList<DesktopApplication> defaultApplications(const QByteArray& mimeType) const;

    static const HostPrograms& current();

    class Override {
    public:
        explicit Override(const HostPrograms& programs);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        const HostPrograms* m_previous;
    };
};

// The command of a desktop entry's Exec value, its field codes ("%f", "%U", ...) left out.
QByteArrayList desktopExecCommand(QByteArrayView exec);
