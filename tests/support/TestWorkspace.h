// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

// A test's own world: a fresh temporary working directory, and a home, drive C, data folder
// (the key store's place) and XDG config and system folders inside it. Everything is put back as it
// was when it goes.
class TestWorkspace {
public:
    TestWorkspace();
    ~TestWorkspace();
    TestWorkspace(const TestWorkspace&) = delete;
    TestWorkspace& operator=(const TestWorkspace&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    void writeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readFile(const QString& name) const;
    bool exists(const QString& name) const;

private:
    void setEnv(const char* name, const QString& value);

    QTemporaryDir m_dir;
    QString m_previousDirectory;
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_previousEnv;
};
