#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// The bar that restarts after its upgrade: the window keeps it selected and
// waits for it to come back, for a bounded time.
class RestartWatch : public QObject
{
    Q_OBJECT

public:
    explicit RestartWatch(QObject* parent = nullptr);

    // Waits for the bar of this camera id; a running wait is replaced.
    void start(const QString& id, const QString& name, const QString& toolTip);
    void stop();
    bool active() const { return m_deadline.isActive(); }
    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& toolTip() const { return m_toolTip; }

    int boundSeconds() const { return m_boundMs / 1000; }
    void setBoundMs(int milliseconds) { m_boundMs = milliseconds; }

signals:
    // The bar did not come back within the bound; the watch has stopped.
    void gaveUp();

private:
    QTimer m_deadline;
    int m_boundMs;
    QString m_id;
    QString m_name;
    QString m_toolTip;
};
