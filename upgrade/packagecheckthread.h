#pragma once

#include "upgrade/upgradepackage.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>

Q_DECLARE_METATYPE(PackageCheck)

// The package check (unpacking, dry run of the script, model) on a thread
// of its own, so that the window stays responsive for the minute it may
// take. Reports once with onPackageChecked, then workFinished; stop() ends
// the check within a tenth of a second (a Stopped failure).
class PackageCheckThread : public QObject {
    Q_OBJECT
public:
    PackageCheckThread(const QString& archivePath, int currentModel, const QString& parentFolder,
                       QObject* parent = nullptr);

signals:
    void workFinished();
    void workStart();
    void onPackageChecked(PackageCheck check);

public slots:
    void start();
    // Thread-safe: called directly from the owner's thread.
    void stop();

private:
    QString m_archivePath;
    int m_currentModel;
    QString m_parentFolder;
    std::atomic_bool m_cancel{false};
};
