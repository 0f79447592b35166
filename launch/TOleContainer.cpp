// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/TOleContainer.h"

#include "io/SystemError.h"
#include "launch/LaunchTexts.h"
#include "launch/StoredPackage.h"

// Code 0, or a code with no system text, becomes "OLE error" and eight lowercase hex digits: 2
// gives "OLE error 00000002", and -1 gives "OLE error ffffffff".
EOleSysError::EOleSysError(int code)
    : EOleError([code] {
          const QString text = code ? systemErrorText(code) : QString();
          return text.isEmpty()
                     ? QStringLiteral("OLE error %1").arg(uint(code), 8, 16, QLatin1Char('0'))
                     : text;
      }()),
      m_code(code)
{
}

TOleContainer::TOleContainer(QWidget* parent) : QWidget(parent) {}

// Discarding first means a failed read leaves the holder empty rather than holding the previous
// object.
void TOleContainer::loadFromStored(QByteArrayView stored)
{
    discard();
    m_package = readStoredPackage(stored, objectName());
    m_state = State::Package;
}

void TOleContainer::linkToFile(const QString& name)
{
    link(name, resolveLinkName);
}

void TOleContainer::linkToPage(const QString& name)
{
    link(name, resolvePageName);
}

// The holder changes only after resolution succeeds. The name is kept as given, and the resolved
// target is kept beside it.
void TOleContainer::link(const QString& name, Resolution (*resolveName)(QStringView))
{
    discard();
    const Resolution resolution = resolveName(name);
    if (!resolution.target)
        throw EOleSysError(resolution.error);
    m_link = *resolution.target;
    m_linkedName = name;
    m_state = State::Link;
}

void TOleContainer::doVerb()
{
    int error = 0;
    // A package's command line is split and its program looked up only now; a link's target was
    // fixed when it was linked.
    switch (m_state) {
    case State::Empty:
        throw EOleError(QString::fromLatin1(launchTexts::emptyContainer));
    case State::Package:
        error = startCommandLine(m_package.commandLine);
        break;
    case State::Link:
        // A link starts with no arguments.
        error = startTarget(m_link, {});
        break;
    }
    if (error)
        throw EOleSysError(error);
}

void TOleContainer::discard()
{
    m_state = State::Empty;
    m_package = PackageRecord();
    m_linkedName.clear();
    m_link = LaunchTarget();
}
