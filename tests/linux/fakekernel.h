#pragma once

#include "platform/linux/linuxsystem.h"
#include "platform/massstorage.h"
#include "platform/sim/bar/bootloader.h"
#include "platform/sim/bar/simbar.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QMap>
#include <QQueue>
#include <QTemporaryDir>

#include <linux/videodev2.h>
#include <QVector>

#include <memory>

// A fake kernel behind the Linux layer's system seam: a sysfs tree written
// into a temporary folder, device nodes whose ioctls are answered with the
// kernel's own structures, the udev monitor and the ALSA cards. A USB
// camera's controls and extension unit are answered by a simulated video
// bar (pan and tilt in arc-seconds on this side, as uvcvideo reports them).
// Holds the temporary folder, constructed before the seam that is rooted in it.
struct FakeSysfsFolder {
    QTemporaryDir folder;
};

class FakeKernel : private FakeSysfsFolder, public LinuxSystem {
public:
    struct UsbCamera {
        // Bus and port chain, the sysfs name; a device behind hubs sits below
        // each hub's folder ("1-2.3" in ".../usb1/1-2/1-2.3"), as in sysfs.
        QString port = QStringLiteral("1-2");
        QString serial;  // the "serial" attribute; empty: the device has none (no attribute)
        int vendorId = 0x343b;
        int productId = 0x010e;
        QString product = QStringLiteral("VelQuarin Bar");
        int interfaceNumber = 0;  // its video-control interface
        QByteArray descriptors;   // the raw "descriptors" file; empty: a bar's, see barDescriptors
        bool hasHueAuto = true;
        int extensionUnitId = 4;  // the unit of the vendor's GUID that the bar answers on
        QString driver = QStringLiteral("uvcvideo");  // the driver bound to its video-control interface
        QString power;  // the USB device's power/control ("on", "auto"); empty: no attribute
    };

    // One UVCIOC_CTRL_QUERY as the kernel received it.
    struct ExtensionUnitQuery {
        int unit;
        int selector;
        int query;
        QByteArray data;  // what was sent (SET_CUR) or answered (GET_CUR)
    };

    FakeKernel();
    ~FakeKernel() override;

    bool isValid() const { return folder.isValid(); }

    // Adds a USB camera as uvcvideo shows it: a capture node (index 0) and
    // a metadata node (index 1) named after the given node number. Returns
    // the bar that answers it. `announce` sends the udev "add" events to an
    // open monitor.
    simbar::SimBar& plugCamera(int nodeNumber, const UsbCamera& camera, bool announce = false);
    // A capture node outside USB (a virtual camera), no controls.
    void addVirtualCamera(int nodeNumber, const QString& name);
    // Another node of the camera at this node number, named `sysName`
    // ("v4l-subdev0"), that would list as a camera if it were opened.
    void addNodeBeside(int nodeNumber, const QString& sysName);
    // Takes a camera's nodes and sysfs entries away; `announce` sends "remove".
    void unplugCamera(int nodeNumber, bool announce = false);
    // The next opens of this node fail with this errno (0: open again).
    void failOpen(const QString& devNode, int error);
    // The next `count` opens of this node fail with EACCES, then it opens
    // (udev giving the access a moment after the node appeared).
    void denyOpens(const QString& devNode, int count);
    // How long ago the node appeared, as nodeAgeMs() answers (-1: unknown).
    void setNodeAge(const QString& devNode, qint64 milliseconds);
    // The next `count` control requests (V4L2 controls set or read, extension
    // unit queries) on this node answer EBUSY, as uvcvideo does while an
    // asynchronous control is still being carried out.
    void answerBusy(const QString& devNode, int count);
    // Reads of this V4L2 control answer a raw value in the kernel's units
    // (arc-seconds for pan and tilt), which need not be whole degrees.
    void reportRawValue(const QString& devNode, quint32 control, qint32 value);
    // VIDIOC_QUERYCTRL reports these V4L2_CTRL_FLAG_* flags for the control.
    void setControlFlags(const QString& devNode, quint32 control, quint32 flags);

    // The raw descriptors of a video bar with one extension unit.
    static QByteArray barDescriptors(int vendorId, int productId, int extensionUnitId = 4);

    // A USB mass-storage device (interface class 08 on USB `port`) whose
    // SCSI generic node /dev/sgN the boot loader answers; its INQUIRY
    // identification is in sysfs, as the kernel read it.
    void plugMassStorage(int sgNumber, std::shared_ptr<simbar::BootLoader> loader, const QString& port = "1-3");
    // A file anywhere in the fake system: udev's rules folders, /sys/module,
    // the kernel's module lists.
    void writeSystemFile(const QString& path, const QByteArray& content) { writeFile(path, content); }
    // A SATA disk's SCSI generic node: not USB.
    void addScsiDisk(int sgNumber);
    // One SG_IO as the kernel received it.
    struct SgCommand {
        QString node;
        QByteArray cdb;
        int direction;
        unsigned length;
        unsigned timeoutMs;
    };
    const QVector<SgCommand>& sgCommands() const { return m_sgCommands; }

    void addSoundCard(const QString& name, long minimum, long maximum, long value);
    long soundCardValue(int index) const { return m_cards.at(index).level.value; }

    const QVector<ExtensionUnitQuery>& extensionUnitQueries() const { return m_xuQueries; }
    int openDescriptors() const { return m_openFds.size(); }
    // Every node opened so far, in order, failed opens included.
    const QStringList& openedNodes() const { return m_openedNodes; }

    // The seam.
    int openNode(const QString& path) override;
    void closeNode(int fd) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    qint64 nodeAgeMs(const QString& path) override;
    int openHotplugMonitor() override;
    bool nextHotplugEvent(HotplugEvent* event) override;
    void closeHotplugMonitor() override;
    QList<SoundCard> soundCards() override;
    bool readPlaybackVolume(int card, MixerLevel* level) override;
    bool writePlaybackVolume(int card, long value) override;
    // No PipeWire daemon runs for the fake kernel's user.
    PipeWireCameraList sharedCameras(int) override { return {}; }

private:
    struct Node {
        QString sysPath;  // "/sys/devices/.../video4linux/video0"
        quint32 deviceCaps = 0;
        QString card;
        std::shared_ptr<simbar::SimBar> bar;  // null: no controls
        int extensionUnitId = -1;
        bool hasHueAuto = false;
        int openError = 0;
        int deniedOpens = 0;
        qint64 ageMs = -1;
        std::shared_ptr<simbar::BootLoader> loader;  // an sg node
        int busyAnswers = 0;
        QHash<quint32, qint32> rawValues;
        QHash<quint32, quint32> controlFlags;
    };

    void writeFile(const QString& sysPath, const QByteArray& content);
    void link(const QString& sysPath, const QString& target);
    void addNode(const QString& sysName, const QString& parentSysPath, Node node, int index);
    void announce(const QString& action, const QString& devNode, const QString& sysPath);

    int queryCapabilities(const Node& node, void* argument);
    int queryControl(const Node& node, void* argument);
    int extendedControls(const Node& node, void* argument, bool set, int fd);
    int subscribeEvent(int fd, void* argument);
    int dequeueEvent(int fd, void* argument);
    void raiseControlEvent(const QString& devNode, int setter, quint32 control, qint32 value);
    int extensionUnitQuery(const Node& node, void* argument);
    int scsiGenericIo(const QString& devNode, const Node& node, void* argument);

    QMap<QString, Node> m_nodes;  // by device node
    QHash<int, QString> m_openFds;
    // Control events as uvcvideo keeps them per file handle: the controls
    // each handle subscribed to and its pending events.
    QHash<int, QSet<quint32>> m_subscriptions;
    QHash<int, QList<v4l2_event>> m_pendingEvents;
    QStringList m_openedNodes;
    int m_nextFd = 100;
    int m_monitorPipe[2] = {-1, -1};
    QQueue<HotplugEvent> m_events;
    struct Card {
        QString name;
        MixerLevel level;
    };
    QVector<Card> m_cards;
    QVector<ExtensionUnitQuery> m_xuQueries;
    QVector<SgCommand> m_sgCommands;
};
