// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The process's working directory, against which every relative file name resolves. Paths are
// host bytes, exactly as the system reports and takes them.
namespace workingDirectory {

// The full path of the working directory as the system reports it; empty when the system cannot
// tell (the folder was removed under the program).
QByteArray current();

// Makes `path` the working directory. Fails with EInOutError (see ioErrors) and then leaves the
// working directory as it was.
void change(const QByteArray& path);

// Puts the working directory back, when it goes, to the folder it was when this was made, unless
// `keep()` was called. It holds the folder open, so it finds it back even when the folder was
// renamed meanwhile; with no descriptor left to hold it, it goes back by path.
class Restorer {
public:
    Restorer();
    ~Restorer();
    Restorer(const Restorer&) = delete;
    Restorer& operator=(const Restorer&) = delete;

    // Leaves the working directory where it then is.
    void keep() { m_keep = true; }

private:
    int m_fd;
    QByteArray m_path; // only when the folder could not be held open
    bool m_keep = false;
};

} // namespace workingDirectory
