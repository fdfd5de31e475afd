#pragma once

#include "platform/status.h"

#include <QMetaType>
#include <QString>

// Why an operation failed, as the layer that saw it tells it: what failed,
// on which bar (node, USB port) or file, the errno or status the system
// gave, and the message for the user (translated; empty where the caller
// has its own). Callers decide on the kind, never on the message, which is
// in the user's language.
struct Failure {
    enum class Kind {
        None,          // nothing failed
        Stopped,       // the owner asked for a stop
        NotFound,      // no bar (or no boot loader) where one was expected
        Gone,          // the bar left the bus or stopped answering
        Refused,       // the bar answered, and not with success
        TimedOut,      // the bar took longer than it may
        AccessDenied,  // this user lacks a permission: no retry helps
        SeveralBars,   // several bars in their boot loaders, and none named
        FileChanged,   // a file of the package changed after its check
        BadFile,       // a file is missing, unreadable or not what it must be
        CannotWrite,   // this computer's folder refused a write (disk full, no permission)
    };

    Kind kind = Kind::None;
    QString what;     // the operation or step (or what is wrong with a file), for the log
    QString subject;  // the bar's node or port, or the file
    int code = 0;     // errno (positive) or a port's status (negative), 0 when none
    QString message;  // for the user

    static Failure of(Kind kind, const QString& what, const QString& subject = QString(), int code = 0)
    {
        return Failure{kind, what, subject, code, QString()};
    }
    // A port call that returned `status` (not status::Ok), its kind told by the status.
    static Failure ofStatus(const QString& what, const QString& subject, Status status);
    bool failed() const { return kind != Kind::None; }
    // The same failure with the message the user sees.
    Failure saying(const QString& text) const
    {
        Failure failure = *this;
        failure.message = text;
        return failure;
    }
    // "what (subject): errno or status" for the log.
    QString logText() const;
};

Q_DECLARE_METATYPE(Failure)
