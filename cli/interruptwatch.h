#pragma once

#include <QObject>

class QSocketNotifier;

// Ctrl-C (SIGINT), SIGTERM and SIGHUP as a Qt signal on the thread that
// made the watch: the handler only writes to a pipe, read by the event
// loop. The previous handlers come back when the watch goes.
class InterruptWatch : public QObject {
    Q_OBJECT
public:
    explicit InterruptWatch(QObject* parent = nullptr);
    ~InterruptWatch() override;

signals:
    void interrupted();

private:
    QSocketNotifier* m_notifier = nullptr;
};
