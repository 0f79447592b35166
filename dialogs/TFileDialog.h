// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/Dialogs.h"

#include <QString>
#include <QStringView>

#include <optional>

// A file dialog as the window's commands know it: a filter written the Windows way
// ("Description|*.a;*.b|Description|*.c"), a default extension setting, and the file name last
// chosen in it, which it offers again the next time. It shows itself through `Dialogs`, with the
// filter in Qt's syntax and its first entry selected (or, where asked, the entry chosen last
// time); a save dialog replaces a file without asking.
class TFileDialog {
public:
    using Mode = FileDialogRequest::Mode;
    // Which filter entry each use preselects.
    enum class FilterChoice { First, Remembered };

    // `filter` and `defaultExt` are Latin-1 texts.
    TFileDialog(Mode mode, const char* filter, const char* defaultExt,
                FilterChoice filterChoice = FilterChoice::First);

    Mode mode() const { return m_mode; }
    const QString& filter() const { return m_filter; }
    const QString& qtFilter() const { return m_qtFilter; }
    const QString& defaultExt() const { return m_defaultExt; }
    // The name last chosen, empty the first time.
    const QString& fileName() const { return m_fileName; }
    // The filter entry the next use preselects, 0-based.
    int filterIndex() const { return m_filterIndex; }

    // Shows the dialog: the chosen full file name, or nothing when it is cancelled. A name typed
    // without an extension, of no existing file, gets the extension of the filter entry chosen
    // ("Text File" gives ".txt"), or the default extension where the entry names no one
    // extension or one the default extension setting names.
    std::optional<QString> execute(Dialogs& dialogs);

    // "Log File|*.log|All Files|*.*" becomes "Log File (*.log);;All Files (*)": Windows' "*.*"
    // matches names without a dot too, Qt's does not.
    static QString toQtFilter(QStringView filter);
    // The extension a default extension setting stands for: "log" for "*.log;*.lst".
    static QString extensionOf(QStringView defaultExt);

private:
    QString extensionFor(int filterIndex) const;
    QString completed(const QString& chosen, int filterIndex) const;

    Mode m_mode;
    QString m_filter;
    QString m_qtFilter;
    QString m_defaultExt;
    QString m_fileName;
    FilterChoice m_filterChoice;
    int m_filterIndex = 0;
};
