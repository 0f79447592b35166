// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

// Failures travel as exceptions, as the window's commands expect: a handler either lets one end
// it (the error report shows its message) or catches exactly one class where it is meant to
// swallow that failure.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return "lexmorix failure"; }

private:
    QString m_message;
};

// A file that should be written cannot be created or truncated.
class EFCreateError : public Exception {
    using Exception::Exception;
};

// A file that should be read cannot be opened.
class EFOpenError : public Exception {
    using Exception::Exception;
};

// A file was opened but reading it failed part-way (an I/O error). Unlike a file that cannot be
// opened, no command swallows it: what was read is not the file, and must not be saved back.
class EReadError : public Exception {
    using Exception::Exception;
};

// A write did not complete ("Stream write error").
class EWriteError : public Exception {
    using Exception::Exception;
};

// A list refuses another entry ("Unable to insert a line").
class EStringListError : public Exception {
    using Exception::Exception;
};

// The user declined to go on (a save they were asked about): the command ends there, and no
// error report is shown.
class EAbort : public Exception {
public:
    EAbort() : Exception(QString()) {}
};

// A text is not a number of the expected kind.
class EConvertError : public Exception {
    using Exception::Exception;
};

// A text control cannot take the text ("Text exceeds memo capacity").
class EOutOfResources : public Exception {
    using Exception::Exception;
};

// A file-system operation failed (listings).
class EInOutError : public Exception {
public:
    EInOutError(QString message, int code) : Exception(std::move(message)), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};
