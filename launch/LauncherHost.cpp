// SPDX-License-Identifier: GPL-3.0-or-later
// The host's launcher: a double fork, so the started program is reparented at once and the
// window never waits for it nor leaves a zombie behind; no shell between.
#include "launch/Launcher.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What the program would otherwise inherit from this one: ignored signals (the file writer
// ignores SIGPIPE), a signal mask, descriptors opened without close-on-exec.
void resetInheritedState()
{
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaults, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
}

// Whether `path` names the very file open as `fd`.
bool leadsTo(const QByteArray& path, int fd)
{
    struct stat named {};
    struct stat held {};
    return ::stat(path.constData(), &named) == 0 && ::fstat(fd, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Only async-signal-safe calls between fork and exec: the program has other threads.
bool spawnDetached(const FileToStart& program, const QByteArrayList& arguments)
{
    if (!program.runnable || !program.fd)
        return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.path.constData()));
    for (const QByteArray& part : arguments)
        argv.push_back(const_cast<char*>(part.constData()));
    argv.push_back(nullptr);
    const int fd = program.fd.get();
    // A script starts by its path, which the check proved no one but the user or root can
    // change: its interpreter opens the file itself, so no descriptor of this program reaches
    // it nor anything it starts. The path must still lead to the file that was checked.
    if (program.script && !leadsTo(program.path, fd))
        return false;

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            resetInheritedState();
            if (program.script)
                ::execve(argv[0], argv.data(), environ);
            else
                ::fexecve(fd, argv.data(), environ);
        } else if (grandchild > 0) {
            ::_exit(0);
        }
        // exec failed, or the second fork did: tell the parent why.
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(grandchild == 0 ? 127 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // Nothing read: the pipe closed on a successful exec.
    return got == 0;
}

class HostLauncher final : public Launcher {
public:
    bool run(const FileToStart& program, const QByteArrayList& arguments) override
    {
        return spawnDetached(program, arguments);
    }

    bool open(const QByteArray& absolutePath) override
    {
        if (!absolutePath.startsWith('/'))
            return false;
        const std::optional<QByteArray> opener = findOnSearchPath("xdg-open", qgetenv("PATH"));
        FileToStart file;
        return opener && FileToStart::open(*opener, file) == 0 &&
               spawnDetached(file, {fileUri(absolutePath)});
    }
};

} // namespace

Launcher& hostLauncher()
{
    static HostLauncher launcher;
    return launcher;
}
