#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// What a person checks on a new computer before an upgrade, as the system
// shows it: where the device rules are, the kernel modules, and for every
// USB device with a camera, sound or SCSI generic node, those nodes and
// whether this user may open them. Which of the devices are bars is decided
// above the port.

struct NodeFacts {
    enum class Kind { Camera, Sound, Upgrade };
    Kind kind = Kind::Camera;
    QString node;       // "/dev/video0", "/dev/snd/controlC1", "/dev/sg0"
    int openError = -1;  // errno of a read-write open by this user, 0: it opens; -1: not tried
};

struct UsbDeviceFacts {
    QString port;     // "1-2.3"
    QString product;  // the USB product string
    quint32 vendorId = 0;
    quint32 productId = 0;
    QString power;    // power/control: "on", or "auto" (autosuspend); empty when unknown
    QVector<NodeFacts> nodes;
};

struct KernelModuleFacts {
    QString name;  // as modprobe names it: "usb-storage"
    bool loaded = false;
    bool available = false;  // built in, or a module the kernel can load
};

struct SetupFacts {
    QString rulesFile;           // the file name of the program's device rules
    QStringList rulesFolders;    // where udev reads rules, in its order
    QStringList rulesFound;      // the rules file's paths in those folders
    QStringList rulesElsewhere;  // copies where udev does not look (make install's prefix)
    // A copy of the rules file on this computer to install from (make
    // install's, or the program's source tree's); empty when there is none.
    QString rulesSource;
    QString user;  // this user's login name
    QVector<KernelModuleFacts> modules;
    QString kernelRelease;            // the running kernel's
    bool kernelModulesFound = false;  // its module folder is on this system
    bool container = false;           // the program runs in a container, on the host's kernel
    QVector<UsbDeviceFacts> usbDevices;
    // The desktop's camera sharing (PipeWire): whether its daemon runs for
    // this user, and the camera nodes it offers, by capture node
    // ("/dev/video0" to the daemon's node name).
    bool cameraSharingFound = false;
    QHash<QString, QString> sharedCameras;
};

class SetupPort {
public:
    virtual ~SetupPort() = default;
    // Opens no node: opening one can power a device up.
    virtual SetupFacts facts() = 0;
    // Opens the node read-write and closes it at once: 0, or the errno.
    virtual int tryOpen(const QString& node) = 0;
};
