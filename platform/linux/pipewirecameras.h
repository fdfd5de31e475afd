#pragma once

#include "platform/camerasharing.h"

#include <QString>

#include <functional>
#include <vector>

// The cameras the user's PipeWire daemon offers (its video source nodes, as
// its V4L2 monitor publishes every camera) and the preview's stream from
// one of them.

// How a camera is told among the daemon's nodes: its V4L2 capture node, or
// failing that its USB identity.
struct PipeWireCameraMatch {
    QString v4l2Path;   // "/dev/video0"
    QString vendorId;   // "1d6b", as sysfs writes it
    QString productId;  // "010e"
    QString serial;     // empty when the device has none
};

struct PipeWireCameraNode {
    unsigned id = 0;
    QString name;      // node.name
    QString v4l2Path;  // api.v4l2.path, empty when not a V4L2 camera
    QString vendorId;  // of the node or its device, without "0x"
    QString productId;
    QString serial;
};

struct PipeWireCameraList {
    bool daemonFound = false;
    std::vector<PipeWireCameraNode> nodes;
};

// The daemon's video sources; waits at most `timeoutMs` for its answer.
PipeWireCameraList listPipeWireCameras(int timeoutMs, const std::function<bool()>& stopped);

// The node of the camera: by V4L2 path first, else by USB identity; null
// when none is the camera's.
const PipeWireCameraNode* findCameraNode(const PipeWireCameraList& list, const PipeWireCameraMatch& camera);

// Looks for the camera's node and opens its stream of JPEG pictures.
SharedCameraLookup openPipeWireCamera(const PipeWireCameraMatch& camera, const std::function<bool()>& stopped);
