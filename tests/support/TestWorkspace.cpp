// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestWorkspace.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The working directory is saved before the constructor body moves it into the workspace.
TestWorkspace::TestWorkspace() : m_previousDirectory(QDir::currentPath())
{
    QDir root(m_dir.path());
    // Only these three folders are made. The config, share and xdg paths stay absent until a test
    // writes there.
    for (const char* folder : {"work", "home", "data"})
        root.mkpath(QString::fromLatin1(folder));
    setEnv("HOME", root.filePath(QStringLiteral("home")));
    setEnv("LEXMORIX_DRIVE_C", root.filePath(QStringLiteral("home")));
    setEnv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")));
    // Desktop entries and default applications come only from the workspace.
    setEnv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")));
    setEnv("XDG_DATA_DIRS", root.filePath(QStringLiteral("share")));
    setEnv("XDG_CONFIG_DIRS", root.filePath(QStringLiteral("xdg")));
    // Set to an empty value, not unset. The destructor restores whatever it was before.
    setEnv("XDG_CURRENT_DESKTOP", QString());
    QDir::setCurrent(root.filePath(QStringLiteral("work")));
}

TestWorkspace::~TestWorkspace()
{
    QDir::setCurrent(m_previousDirectory);
    // Restoring runs in reverse order, so a name set twice gets back the value saved first, from
    // before the workspace existed.
    for (auto it = m_previousEnv.crbegin(); it != m_previousEnv.crend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

void TestWorkspace::setEnv(const char* name, const QString& value)
{
    std::optional<QByteArray> previous;
    if (qEnvironmentVariableIsSet(name))
        previous = qgetenv(name);
    // An empty optional means the variable was unset; the destructor unsets it again rather than
    // writing an empty value.
    m_previousEnv.append({QByteArray(name), previous});
    qputenv(name, QFile::encodeName(value));
}

void TestWorkspace::writeFile(const QString& name, const QByteArray& bytes) const
{
    // The path is resolved against the current directory, which is the work folder while the
    // workspace lives.
    QFile file(QDir::current().absoluteFilePath(name));
    // On failure, QVERIFY2 marks the test failed and returns from this function before anything is
    // written.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.fileName()));
    file.write(bytes);
}

QByteArray TestWorkspace::readFile(const QString& name) const
{
    QFile file(QDir::current().absoluteFilePath(name));
    // The marker makes a comparison with a missing file fail visibly, instead of matching empty
    // content.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

bool TestWorkspace::exists(const QString& name) const
{
    return QFileInfo::exists(QDir::current().absoluteFilePath(name));
}
