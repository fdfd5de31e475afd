#pragma once

#include "platform/failure.h"
#include "platform/massstorage.h"
#include "platform/pause.h"
#include "upgrade/devicestate.h"
#include "upgrade/scsiprotocol.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

// The vendor SCSI transport to a video bar's boot loader: finds the bar
// among the mass-storage devices, tells its boot stage, and carries the
// five vendor operations the script runner and the recovery build on.
//
// Each caller owns its transport and with it its own open device: the
// watcher's probes never close or replace the handle of the upgrade worker.
// Single exchanges of all transports in the process are serialised, so a
// probe never goes to a device between another caller's command and its
// answer. Callers judge a command by the status word only; the results
// below are those the script runner relies on.
class ScsiTransport {
public:
    explicit ScsiTransport(MassStoragePort& port);
    ~ScsiTransport();
    ScsiTransport(const ScsiTransport&) = delete;
    ScsiTransport& operator=(const ScsiTransport&) = delete;

    // Finds the bar's boot loader: the device that answers INQUIRY with one
    // of the boot stages' identities; every other device is passed over
    // (closed, after its INQUIRY) and the scan goes on. True when it is
    // found (it stays open, replacing and closing any earlier one). `state`
    // is always set: Unrecognised when nothing was found. With a bar port
    // set only the boot loader on that USB port counts; without one, two or
    // more boot loaders at once are none found (severalBootLoaders()). A
    // bar's boot loader that this user may not open is not found either;
    // unopenableNode() names it.
    bool probeDevice(int productFamily, DeviceState& state);
    bool isOpen() const { return m_device != nullptr; }

    // One vendor command: 0, or -1 when it failed or no device is open.
    // `direction` 1 reads `length` bytes into `buffer` (left unchanged on
    // failure), anything else writes them. At most 65,536 bytes.
    int scsiTransfer(std::uint8_t opcode, std::uint8_t subCommand, int direction, int length, std::uint8_t* buffer);

    // Sub-command 6; pauses 500 ms after a failure. Always 0. Like every
    // pause between retries, a stop does not cut that one short.
    int sendCommandText(const char* text, int length);
    // Sub-command 2 with the word preset to 0xFF; `attempts` 0 means 10,
    // with 100 ms between them. -1 for a null buffer, otherwise 0.
    int readStatus(std::uint8_t* buffer, int length, int attempts = 0);
    // Sub-command 5; pauses 500 ms after a failure. Always 0.
    int sendImageHeader(const std::uint8_t* buffer, int length);
    // The image in chunks (sub-command 1, the last one 4), with 100 retries
    // shared by all chunks: 0, or -1 when they are used up. `chunkSent` is
    // told the size of each chunk the bar took.
    int sendData(const std::uint8_t* buffer, std::uint32_t totalSize, std::uint32_t chunkSize,
                 const std::function<void(std::uint32_t bytes)>& chunkSent = {});

    void closeDevice();

    // The USB port of the bar whose boot loader is wanted (the camera that
    // was switched, the bar chosen for a recovery); empty: whichever is
    // alone in its boot loader.
    void setBarPort(const QString& port) { m_barPort = port; }
    // The pauses of the transport (the caller's: its stop ends the wait
    // for udev to give a new node's access). Its own by default.
    void setPause(Pause& pause) { m_pause = &pause; }
    Pause& pause() { return *m_pause; }

    // The boot loaders the last probe saw, in scan order.
    struct Sighting {
        QString node;
        QString usbPort;
        DeviceState state = DeviceStateUnrecognised;
    };
    const QVector<Sighting>& sightings() const { return m_sightings; }
    // The last probe saw more than one bar in its boot loader and had no
    // bar port to choose by.
    bool severalBootLoaders() const { return m_barPort.isEmpty() && m_sightings.size() > 1; }
    // "1-1, 1-2": the USB ports of the boot loaders the last probe saw.
    QString sightedPorts() const;

    // A command failed, or the bar's node could not be opened, because this
    // user lacks a permission (logged); no retry can help then.
    bool accessDenied() const { return m_accessDenied; }
    // Why the last probe found no bar (NotFound, SeveralBars, AccessDenied),
    // or why the last vendor command failed; Kind::None after a success.
    const Failure& failure() const { return m_failure; }
    // The bar's boot loader the last probe saw but could not open (its node
    // is not this user's to open), and its stage; empty when none.
    const QString& unopenableNode() const { return m_unopenableNode; }
    DeviceState unopenableState() const { return m_unopenableState; }

private:
    // Opens the node; a node this user may not open yet, which is the bar's
    // boot loader and appeared moments ago, is tried again until udev has
    // had its few seconds to give the access.
    Failure openWhenGranted(int productFamily, const QString& name, std::unique_ptr<MassStorageDevice>& device);
    // Whether the system's record of a node shows the bar's boot loader.
    scsi::InquiryVerdict storedVerdict(int productFamily, const QString& name);
    // The bar's boot loader that this user may not open; logged once a node.
    void noteUnopenable(const Sighting& sighting);
    void logSeveral();

    Failure execute(MassStorageDevice& device, const ScsiCommand& command, std::uint8_t* data, std::uint32_t length);

    MassStoragePort& m_port;
    std::unique_ptr<MassStorageDevice> m_device;
    QString m_deviceName;  // the open device's node
    Failure m_failure;
    bool m_accessDenied = false;
    QString m_unopenableNode;
    DeviceState m_unopenableState = DeviceStateUnrecognised;
    QStringList m_reportedUnopenable;
    QString m_barPort;
    Pause m_ownPause;
    Pause* m_pause = &m_ownPause;
    QVector<Sighting> m_sightings;
    QString m_loggedSeveral;
};
