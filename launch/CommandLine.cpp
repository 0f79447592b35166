// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/CommandLine.h"

namespace {

// Only a space or a tab separates words; other whitespace, such as a newline, stays inside a word.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

QByteArrayList splitWindowsCommandLine(QByteArrayView line)
{
    QByteArrayList parts;
    qsizetype i = 0;
    const qsizetype n = line.size();

    // The program name knows no escapes.
    QByteArray program;
    // A quoted program name runs to the next quote with every backslash kept, so "C:\a b\x.exe" -v
    // gives the program C:\a b\x.exe; an unclosed quote takes the rest of the line.
    if (i < n && line[i] == '"') {
        ++i;
        while (i < n && line[i] != '"')
            program.append(line[i++]);
        if (i < n)
            ++i;
    } else {
        while (i < n && !isBlank(line[i]))
            program.append(line[i++]);
    }
    // The name is appended even when empty, so the list always has at least one element: an empty
    // line gives one empty part.
    parts.append(program);

    for (;;) {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        QByteArray argument;
        bool quoted = false;
        while (i < n && (quoted || !isBlank(line[i]))) {
            qsizetype backslashes = 0;
            while (i < n && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            // Backslashes followed by a quote are halved; for example a\\\"b (three backslashes)
            // gives a\"b, while two backslashes give one and the quote toggles quoting.
            if (i < n && line[i] == '"') {
                argument.append(QByteArray(backslashes / 2, '\\'));
                if (backslashes % 2) {
                    argument.append('"');
                    ++i;
                } else if (quoted && i + 1 < n && line[i + 1] == '"') {
                    argument.append('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            // Backslashes not followed by a quote are kept exactly as written.
            argument.append(QByteArray(backslashes, '\\'));
            if (i < n && (quoted || !isBlank(line[i])))
                argument.append(line[i++]);
        }
        parts.append(argument);
    }
    return parts;
}
