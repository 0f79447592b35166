// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QStringView>

#include <optional>

// What a name stands for on this host, and how it starts.
//
// A Windows path with a drive letter that names nothing here is looked up by its file name,
// without regard to letter case: the well-known Windows programs become the desktop's default
// application for their kind (then a short list of usual programs; an application that needs a
// terminal starts in the desktop's terminal, x-terminal-emulator); any other name, a trailing
// ".exe" dropped, is looked for in the program's own folder and then on the search path. A name
// without a drive letter is a host path, a relative one taken in the working directory only.
// Empty names and folders never resolve.
struct LaunchTarget {
    // The file's absolute path, then a program's fixed arguments.
    QByteArrayList command;
    // Named as a program (a desktop entry, the search path, the program's own folder): it only
    // ever runs. A linked file runs when it is fit to run at the moment it starts, and is opened
    // by the desktop's opener otherwise.
    bool program = false;
    // The program ends its options at "--".
    bool takesOptionEnd = false;
};

struct Resolution {
    std::optional<LaunchTarget> target;
    int error = 0; // errno-style, when there is no target
};

// A file name as the launch slot links it.
Resolution resolveLinkName(QStringView name);
// A file name as a page to show: the desktop's web browser (its application for "text/html",
// then a short list of usual browsers) on the file's address. The file is never run, whatever
// it is or points at; it must be there and not be a folder.
Resolution resolvePageName(QStringView name);
// The program of a command line, as the Windows program start looks it up: as above, except
// that a bare name is always looked up by its file name.
Resolution resolveProgramName(QStringView name);

// Starts `target`, each of `arguments` passed as one argument. Whether it runs is decided here,
// on the file then opened (see FileToStart). A file that is opened takes no arguments; an
// argument that begins with "-" goes only after "--" to a program that takes it. Zero when
// started, an errno-style code otherwise.
int startTarget(const LaunchTarget& target, const QByteArrayList& arguments);
// Splits a Windows command line, resolves its program and starts it with its own arguments and
// then `extra`. Zero when started, an errno-style code otherwise.
int startCommandLine(QByteArrayView commandLine, const QByteArrayList& extra = {});
