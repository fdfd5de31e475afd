#pragma once

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class PreviewByteSource;

// A camera as the desktop's media daemon shares it (PipeWire on Linux):
// any number of programs read its pictures at the same time, where a
// capture device opened directly is one program's alone.
struct SharedCameraLookup {
    bool daemonFound = false;  // a daemon runs for this user
    QString node;              // the camera's node there; empty when the daemon does not offer the camera
    QString error;             // why the node's stream could not be opened; empty when it was, or when no node
    // The camera's pictures: JPEG ones each a MultipartJpeg part, as the
    // preview reads a simulated bar's (FFmpeg's input `format` "mpjpeg"), or
    // raw ones back to back ("rawvideo", its `options` saying the layout
    // and size); null when no node, or its stream failed.
    std::shared_ptr<PreviewByteSource> stream;
    QString format;
    QMap<QString, QString> options;
};

// Looks for the camera's node and opens its stream, on the preview's own
// thread. Every wait is bounded and asks `stopped` at least every 50 ms.
using SharedCameraOpener = std::function<SharedCameraLookup(const std::function<bool()>& stopped)>;
