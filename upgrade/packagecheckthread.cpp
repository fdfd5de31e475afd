/*
 * Runs one package check for a worker thread: start emits workStart, the check's result, then
 * workFinished; stop sets the flag the check polls.
 */
#include "upgrade/packagecheckthread.h"

PackageCheckThread::PackageCheckThread(const QString& archivePath, int currentModel, const QString& parentFolder,
                                       QObject* parent)
    : QObject(parent), m_archivePath(archivePath), m_currentModel(currentModel), m_parentFolder(parentFolder)
{
    // Lets PackageCheck travel through queued signals.
    qRegisterMetaType<PackageCheck>();
}

void PackageCheckThread::start()
{
    emit workStart();
    emit onPackageChecked(checkPackage(m_archivePath, m_currentModel, m_parentFolder, &m_cancel));
    emit workFinished();
}

void PackageCheckThread::stop()
{
    m_cancel = true;
}
