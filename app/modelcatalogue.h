#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Fixed knowledge about the video bars the program serves: the two brandings
// (product families), the models, and the texts that describe a connection.
namespace ModelCatalogue {

// Model index meaning "no catalogue row matched" (also: no camera opened yet).
constexpr int kNoModel = 255;

// Connection states passed with MainWindow::onCameraState.
constexpr int kStateConnected = 0;
constexpr int kStateDisconnected = 1;
// Upgraded, and restarting with its new firmware: the window waits for it.
constexpr int kStateRestarting = 2;

struct Branding
{
    int productFamily = -1;
    quint32 vendorId = 0;     // USB vendor ID the device list accepts
    QString manufacturer;     // logged at start-up
    QString cameraNameToken;  // a listed camera's friendly name must contain it (case-sensitive)
    // The boot loader of a bar in its upgrade mode answers a SCSI INQUIRY
    // with a vendor identification that begins with one of these (exact case).
    QStringList bootLoaderVendors;
};

struct Model
{
    quint32 vendorId;
    quint32 productId;
    int modelIndex;
    QString displayName;  // matched against a camera's friendly name
};

// The branding rows, indexed by product family.
const QVector<Branding>& brandings();

// The model rows in search order.
const QVector<Model>& models();

// The branding of a product family; a family outside the table gives an
// empty branding (vendor ID 0, empty texts) that matches no camera.
Branding brandingFor(int productFamily);

// Model index of the first catalogue row whose display name occurs in the
// friendly name (letter case ignored); kNoModel when none does.
int modelIndexForName(const QString& friendlyName);

// Reads the vendor and product IDs out of a lower-case device identity such as
// "vid_343b&pid_010e&mi_00...". Returns whether the product ID was read as
// hexadecimal. Once both fields are found the IDs are stored through the
// pointers (which may be null), an unreadable one as 0.
bool parseVendorProduct(const QString& identity, quint32* vendorId, quint32* productId);

// The state label text for a connection state in the chosen language; an
// unknown state gives an empty text.
QString connectionStateText(int state, bool chinese);

}  // namespace ModelCatalogue
