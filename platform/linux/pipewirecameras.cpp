/*
 * Finds a camera among the PipeWire daemon's video sources and opens a stream from it. Each call
 * opens its own connection, waits for a round trip, copies the camera list under the connection's
 * lock and matches it against the camera. openPipeWireCamera then hands the connection to a stream
 * and reports the format they agree on.
 */
#include "platform/linux/pipewirecameras.h"

#include "platform/linux/pipewireconnection.h"
#include "platform/linux/pipewirestream.h"
#include "platform/multipartjpeg.h"

#include <QSize>

#include <cstring>

// Finding the camera's node and opening its stream: the connection and the
// stream are pipewireconnection.cpp's and pipewirestream.cpp's.
namespace {

// Finding the nodes: the daemon answers within milliseconds when it runs.
const int kListTimeoutMs = 1000;
// The daemon and the stream agree on a format within milliseconds once the
// session manager has linked them.
const int kFormatTimeoutMs = 5000;

}  // namespace

PipeWireCameraList listPipeWireCameras(int timeoutMs, const std::function<bool()>& stopped)
{
    PipeWireCameraList list;
    std::unique_ptr<PipeWireConnection> connection = PipeWireConnection::open();
    if (!connection)
        return list;
    // Set as soon as the connection opens, so a daemon that does not answer in time still counts
    // as found, with no nodes.
    list.daemonFound = true;
    if (connection->roundTrip(timeoutMs, stopped)) {
        PipeWireConnection::Locked lock(*connection);
        list.nodes = connection->cameras();
    }
    return list;
}

const PipeWireCameraNode* findCameraNode(const PipeWireCameraList& list, const PipeWireCameraMatch& camera)
{
    if (!camera.v4l2Path.isEmpty())
        for (const PipeWireCameraNode& node : list.nodes)
            if (node.v4l2Path == camera.v4l2Path)
                return &node;
    if (camera.vendorId.isEmpty() || camera.productId.isEmpty())
        return nullptr;
    // Ids are compared in the daemon's lower-case form without "0x", so "0x1D6B" matches "1d6b";
    // the serial is checked only when the match has one.
    for (const PipeWireCameraNode& node : list.nodes)
        if (node.vendorId == pipeWireHexId(camera.vendorId) && node.productId == pipeWireHexId(camera.productId) &&
            (camera.serial.isEmpty() || node.serial == camera.serial))
            return &node;
    return nullptr;
}

SharedCameraLookup openPipeWireCamera(const PipeWireCameraMatch& camera, const std::function<bool()>& stopped)
{
    SharedCameraLookup lookup;
    std::unique_ptr<PipeWireConnection> connection = PipeWireConnection::open();
    if (!connection)
        return lookup;
    lookup.daemonFound = true;
    if (!connection->roundTrip(kListTimeoutMs, stopped))
        return lookup;
    PipeWireCameraList list;
    {
        // The lock covers only the copy. The node found below points into this local list, which
        // lives until after the stream is built from it.
        PipeWireConnection::Locked lock(*connection);
        list.nodes = connection->cameras();
    }
    const PipeWireCameraNode* node = findCameraNode(list, camera);
    if (!node)
        return lookup;
    lookup.node = node->name;
    // The connection moves into the stream. When no format is agreed, the stream and the
    // connection end together at return.
    auto stream = std::make_shared<PipeWireStream>(std::move(connection), *node);
    const PipeWireStream::Format format = stream->waitForFormat(kFormatTimeoutMs, stopped);
    const QSize size = format.size;
    if (stream->endReason() != 0) {
        lookup.error = QString::fromLocal8Bit(std::strerror(stream->endReason()));
    } else if (format.layout == PipeWireStream::Layout::Jpeg) {
        lookup.format = QString::fromLatin1(MultipartJpeg::kInputFormat);
        lookup.stream = std::move(stream);
    } else if (format.layout == PipeWireStream::Layout::Raw) {
        lookup.format = QStringLiteral("rawvideo");
        // Raw frames carry their size, so 1280x720 gives "1280x720", and the frame rate is fixed
        // at 30.
        lookup.options = {{QStringLiteral("pixel_format"), format.pixelFormat},
                          {QStringLiteral("video_size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height())},
                          {QStringLiteral("framerate"), QStringLiteral("30")}};
        lookup.stream = std::move(stream);
    } else {
        lookup.error = QStringLiteral("no format agreed (MJPEG or raw)");
    }
    return lookup;
}
