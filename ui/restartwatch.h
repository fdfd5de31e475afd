#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// The bar that restarts after its upgrade: the window keeps it selected and
// waits for it to come back, for a bounded time. A bar recovered from its
// boot loader had no camera id: it is the first bar listed that was not
// listed when the wait began.
class RestartWatch : public QObject
{
    Q_OBJECT

public:
    explicit RestartWatch(QObject* parent = nullptr);

    // Waits for the bar of this camera id (empty: for a bar whose id is not
    // among `listed`); a running wait is replaced.
    void start(const QString& id, const QString& name, const QString& toolTip, const QStringList& listed = {});
    // Whether the listed bar of this id is the one waited for.
    bool isBack(const QString& id) const { return m_id.isEmpty() ? !m_listed.contains(id) : id == m_id; }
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
    QStringList m_listed;
};
