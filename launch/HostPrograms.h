#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

// What the host offers to name resolution: the search path, the program's own folder and the
// desktop's default applications. Tests put a fake in place so that nothing real is asked.
class HostPrograms {
public:
    virtual ~HostPrograms() = default;

    // The colon-separated search path (PATH).
    virtual QByteArray searchPath() const;
    // The folder of the running program.
    virtual QByteArray programFolder() const;
    // The desktop's default application for a MIME type, as its desktop entry's command without
    // the file arguments: the program as named there, then its fixed arguments. Nothing when the
    // desktop has none or cannot say (no xdg-mime).
    virtual std::optional<QByteArrayList> defaultApplication(const QByteArray& mimeType) const;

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
