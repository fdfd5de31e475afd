#include "upgrade/abnormaldetectthread.h"

#include "upgrade/bootloaderaccess.h"
#include "upgrade/scsitransport.h"

#include <QDebug>

namespace {
constexpr int ReportPause = 60000;  // a bar left in its boot loader is reported again after this
constexpr int ProbePause = 1000;
}  // namespace

AbnormalDetectThread::AbnormalDetectThread(MassStoragePort& bootLoaders, int family, QObject* parent)
    : QObject(parent), m_bootLoaders(bootLoaders), m_manufacturer(family)
{
}

void AbnormalDetectThread::start()
{
    m_running.begin();
    emit workStart();
    doWork();
}

void AbnormalDetectThread::doWork()
{
    watch();
    emit workFinished();
}

void AbnormalDetectThread::stop()
{
    m_running.stop();
}

void AbnormalDetectThread::watch()
{
    qDebug() << "m_manufacturer:" << m_manufacturer;
    // A transport of its own: the probes never touch the upgrade worker's device.
    ScsiTransport transport(m_bootLoaders);
    transport.setPause(m_running);
    bool upgradeSeen = false;
    while (m_running.running()) {
        // Never between an upgrade's commands: while this program upgrades,
        // the watcher waits its turn.
        const bool myTurn = bootLoaderAccess().tryLock();
        if (myTurn != !upgradeSeen) {
            upgradeSeen = !myTurn;
            qDebug() << (upgradeSeen ? "watcher: an upgrade runs, no probes until it ends" : "watcher: probing again");
        }
        bool found = false;
        if (myTurn) {
            found = transport.probeDevice(m_manufacturer, m_dev_state);
            transport.closeDevice();
            bootLoaderAccess().unlock();
            // One this user may not open is offered too, and several at
            // once: the recovery then says what is missing or which to take.
            if (!found && !transport.unopenableNode().isEmpty())
                m_dev_state = transport.unopenableState();
            else if (!found && transport.severalBootLoaders())
                m_dev_state = transport.sightings().first().state;
        }
        const bool stuck = myTurn && m_dev_state != DeviceStateUnrecognised;
        if (found)
            qDebug() << "m_dev_state:" << int(m_dev_state);
        if (stuck)
            emit onDeviceAbnormal(int(m_dev_state));
        if (stuck)
            m_running.wait(ReportPause);
        m_running.wait(ProbePause);
    }
}
