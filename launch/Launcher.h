#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include <optional>

// Starts outside programs and opens files as the desktop associates them. Nothing goes through
// a shell: a command is a program's absolute path and its arguments, handed over byte for byte.
// Started programs run on their own; they are never waited for and leave no zombie.
class Launcher {
public:
    virtual ~Launcher() = default;

    // Starts `command` (an absolute program path, then its arguments). False when it could not be
    // started.
    virtual bool run(const QByteArrayList& command) = 0;
    // Opens the file at `absolutePath` with the desktop's opener (xdg-open). False when that
    // could not be started.
    virtual bool open(const QByteArray& absolutePath) = 0;

    // The launcher in use: the host's, unless a test has put another in its place.
    static Launcher& current();

    // Puts `launcher` in place while it lives (tests).
    class Override {
    public:
        explicit Override(Launcher& launcher);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        Launcher* m_previous;
    };
};

// The absolute path of the program `name` on the search path `searchPath` (colon-separated),
// the first entry holding it as an executable regular file. Empty entries, "." and relative
// entries are skipped, so nothing is ever found in the working directory.
std::optional<QByteArray> findOnSearchPath(QByteArrayView name, QByteArrayView searchPath);
