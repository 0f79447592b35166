// The host's launcher: a double fork, so the started program is reparented at once and the
// window never waits for it nor leaves a zombie behind; no shell between.
#include "launch/Launcher.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Only async-signal-safe calls between fork and exec: the program has other threads.
bool spawnDetached(const QByteArrayList& command)
{
    if (command.isEmpty() || !command.front().startsWith('/'))
        return false;
    std::vector<char*> argv;
    for (const QByteArray& part : command)
        argv.push_back(const_cast<char*>(part.constData()));
    argv.push_back(nullptr);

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
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(argv[0], argv.data(), environ);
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
    bool run(const QByteArrayList& command) override { return spawnDetached(command); }

    bool open(const QByteArray& absolutePath) override
    {
        if (!absolutePath.startsWith('/'))
            return false;
        const std::optional<QByteArray> opener = findOnSearchPath("xdg-open", qgetenv("PATH"));
        return opener && spawnDetached({*opener, absolutePath});
    }
};

} // namespace

Launcher& hostLauncher()
{
    static HostLauncher launcher;
    return launcher;
}
