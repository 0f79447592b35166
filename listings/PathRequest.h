// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A request to a lister: a path text naming a folder, optionally followed by a file name or by
// file patterns ("c:\windows\*.exe", "docs\*.txt;*.log").
struct PathRequest {
    QByteArray directory; // the folder's full host path, as the system reports it
    QString name;         // the final name, empty when there is none
    bool nameIsPattern = false;

    // Resolves a non-empty request text. The final component becomes the name when it holds "*"
    // or "?" or names an existing file; the rest must then be a folder that exists and can be
    // entered, else it fails with EInOutError. The working directory is left as it was.
    static PathRequest resolve(const QString& text);
};
