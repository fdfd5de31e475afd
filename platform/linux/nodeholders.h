#pragma once

#include <QString>
#include <QStringList>

// The processes other than this one that have `node` open, found as fuser
// finds them: each /proc/PID/fd link that points at the node. Each is named
// "NAME (pid PID)", NAME from /proc/PID/comm. Processes of other users are
// not visible to an unprivileged program and are left out.
QStringList processesHolding(const QString& node, const QString& procRoot = QStringLiteral("/proc"));
