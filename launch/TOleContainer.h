// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/Exceptions.h"
#include "launch/LaunchTarget.h"
#include "launch/PackageRecord.h"

#include <QByteArrayView>
#include <QString>
#include <QWidget>

#include <optional>

// A failed OLE operation.
class EOleError : public Exception {
    using Exception::Exception;
};

// A failed system call behind an OLE operation; it carries the failing code.
class EOleSysError : public EOleError {
public:
    explicit EOleSysError(int code);
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// A hidden holder of one launchable object, as the launch commands know it:
//  - a package holds a command line, which activation starts;
//  - a link holds a file name, resolved when it is linked, which activation opens the way the
//    desktop associates it (running it when it is a program);
//  - empty after a failed link, until a link succeeds.
// Linking first discards what is held; a name that cannot be linked (empty, missing, a folder,
// a program not found here) leaves the holder empty and fails with `EOleSysError`. Activating an
// empty holder fails with `EOleError`; activation never changes what is held.
class TOleContainer : public QWidget {
    Q_OBJECT
public:
    enum class State { Empty, Package, Link };

    explicit TOleContainer(QWidget* parent = nullptr);

    // Loads a stored package object; fails with an `Exception` naming the holder when the bytes
    // are not one.
    void loadFromStored(QByteArrayView stored);
    void linkToFile(const QString& name);
    // Links to a page: activation shows the file in the web browser and never runs it.
    void linkToPage(const QString& name);
    // Performs the primary verb.
    void doVerb();

    State state() const { return m_state; }
    const PackageRecord& package() const { return m_package; }
    const QString& linkedName() const { return m_linkedName; }

private:
    void link(const QString& name, Resolution (*resolveName)(QStringView));
    void discard();

    State m_state = State::Empty;
    PackageRecord m_package;
    QString m_linkedName;
    LaunchTarget m_link;
};
