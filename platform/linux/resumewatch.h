#pragma once

#include <QObject>

// systemd-logind's news that the computer has resumed from suspend
// (org.freedesktop.login1.Manager's PrepareForSleep(false) on the system bus).
// Without a system bus or logind nothing is reported, which is logged once.
class ResumeWatch : public QObject {
    Q_OBJECT
public:
    explicit ResumeWatch(QObject* parent = nullptr);

signals:
    void resumed();

private slots:
    void onPrepareForSleep(bool sleeping);
};
