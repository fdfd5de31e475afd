/*
 * Formats a failure for the log and turns a port's status into a failure kind. Any status without
 * a kind of its own counts as the bar refusing.
 */
#include "platform/failure.h"

QString Failure::logText() const
{
    QString text = what;
    // An empty subject adds no parentheses, and code 0 adds no suffix. A negative status prints
    // through its unsigned bits as eight zero-padded hex digits, for example 0x80070020.
    if (!subject.isEmpty())
        text += QStringLiteral(" (%1)").arg(subject);
    // errno values are positive, the ports' statuses negative.
    if (code > 0)
        text += QStringLiteral(": errno %1, %2").arg(code).arg(qt_error_string(code));
    else if (code < 0)
        text += QStringLiteral(": status 0x%1").arg(static_cast<unsigned>(code), 8, 16, QLatin1Char('0'));
    return text;
}

Failure Failure::ofStatus(const QString& what, const QString& subject, Status status)
{
    switch (status) {
    case status::AccessDenied:
        return of(Kind::AccessDenied, what, subject, status);
    case status::NotConnected:
        return of(Kind::Gone, what, subject, status);
    case status::TimedOut:
        return of(Kind::TimedOut, what, subject, status);
    default:
        return of(Kind::Refused, what, subject, status);
    }
}
