#pragma once

#include <QString>
#include <QStringList>

// The processes other than this one that keep a camera from streaming to
// this one: those that stream from `node`, told by its capture buffers
// mapped into their memory (/proc/PID/maps), each named "NAME (pid PID)",
// NAME from /proc/PID/comm. When none streams (or streams in a way that
// maps nothing), those that have the node open, found as fuser finds them
// (a /proc/PID/fd link to it), each named "NAME (pid PID, holds it open)".
// Processes of other users are not visible to an unprivileged program and
// are left out.
QStringList processesHolding(const QString& node, const QString& procRoot = QStringLiteral("/proc"));
