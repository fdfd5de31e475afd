/*
 * Listens on the system bus for logind's PrepareForSleep signal and emits resumed when its
 * argument is false, after sleep has ended.
 */
#include "platform/linux/resumewatch.h"

#include <QDBusConnection>
#include <QDebug>

ResumeWatch::ResumeWatch(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()
        || !bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                        SLOT(onPrepareForSleep(bool))))
        qInfo() << "resume: no system bus; a resume from suspend goes unnoticed";
}

void ResumeWatch::onPrepareForSleep(bool sleeping)
{
    // True arrives before sleep and is ignored.
    if (!sleeping)
        emit resumed();
}
