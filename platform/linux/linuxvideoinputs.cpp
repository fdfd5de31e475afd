/*
 * Turns each capture node from listCaptureNodes into a video input device. Binding a filter opens
 * the node into a shared OpenNode, and the filter and any change watch it makes each keep that
 * handle, so the descriptor stays open until the last of them goes. Properties go through V4L2
 * controls on that descriptor, and the preview input offers the node for direct capture and a
 * PipeWire match for a shared stream.
 */
#include "platform/linux/linuxvideoinputs.h"

#include "platform/linux/capturenodes.h"
#include "platform/linux/errnostatus.h"
#include "platform/linux/nodeholders.h"
#include "platform/linux/opennode.h"
#include "platform/linux/pipewirecameras.h"
#include "platform/linux/v4l2controls.h"
#include "platform/standardproperty.h"

#include <QRegularExpression>
#include <QSocketNotifier>

#include <cerrno>

namespace {

// The node's control events, read when the node polls with POLLPRI.
class V4l2ChangeWatch : public PropertyChangeWatch {
public:
    // m_node is declared first, so it is built before the controls and notifier that use its
    // descriptor and destroyed after them; the descriptor closes only once nothing watches it.
    explicit V4l2ChangeWatch(std::shared_ptr<OpenNode> node)
        : m_node(std::move(node))
        , m_controls(m_node->system(), m_node->fd())
        , m_notifier(m_node->fd(), QSocketNotifier::Exception)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            std::optional<PropertyChange> change;
            // Each wake drains every pending event. A read that gives no change is skipped rather
            // than ending the loop, which stops only when nextChange returns false.
            while (m_controls.nextChange(&change)) {
                if (change)
                    emit changed(*change);
            }
        });
    }

private:
    std::shared_ptr<OpenNode> m_node;
    V4l2Controls m_controls;
    QSocketNotifier m_notifier;
};

class V4l2CaptureFilter : public StandardPropertyFilter {
public:
    explicit V4l2CaptureFilter(std::shared_ptr<OpenNode> node)
        : m_node(std::move(node))
        , m_controls(m_node->system(), m_node->fd())
    {
    }

    // Every V4L2 capture node has the control interface; a property the
    // camera lacks fails on its own.
    bool offers(VideoPropertyGroup) const override { return true; }

    Status getRange(VideoPropertyGroup group, std::int32_t id, VideoPropertyRange& range) override
    {
        return m_controls.range(group, id, range);
    }

    Status getValue(VideoPropertyGroup group, std::int32_t id, std::int32_t& value, std::int32_t& flags) override
    {
        return m_controls.value(group, id, value, flags);
    }

    // On this filter's own handle: its own sets are not reported back.
    std::unique_ptr<PropertyChangeWatch> watchChanges() override
    {
        // V4L2 event subscriptions belong to the file handle, so the watch built on this same
        // descriptor receives the events subscribed here; null when subscribing fails.
        if (!m_controls.subscribeChanges())
            return nullptr;
        return std::make_unique<V4l2ChangeWatch>(m_node);
    }

protected:
    Status setValue(VideoPropertyGroup group, std::int32_t id, std::int32_t value, bool automatic) override
    {
        return automatic ? m_controls.setAutomatic(group, id, value) : m_controls.setManual(group, id, value);
    }

private:
    std::shared_ptr<OpenNode> m_node;
    V4l2Controls m_controls;
};

class CaptureNodeInput : public VideoInputDevice {
public:
    CaptureNodeInput(LinuxSystem& system, const CaptureNode& capture)
        : m_system(system)
        , m_capture(capture)
    {
    }

    bool readProperties(VideoInputProperties& properties) override
    {
        // The description is fixed; the other fields come from the capture node found at
        // enumeration, and the read always succeeds.
        properties.description = QStringLiteral("USB Video Device");
        properties.devicePath = m_capture.devicePath;
        properties.friendlyName = m_capture.friendlyName;
        properties.usbPortPath = m_capture.usbPortPath;
        properties.serialNumber = m_capture.serialNumber;
        return true;
    }

    std::unique_ptr<CaptureFilter> bindFilter() override
    {
        // Each bind opens the node anew; OpenNode::open logs a failure, and no filter is returned.
        std::shared_ptr<OpenNode> node = OpenNode::open(m_system, m_capture.devNode);
        if (!node)
            return nullptr;
        return std::make_unique<V4l2CaptureFilter>(std::move(node));
    }

    std::optional<PreviewInput> previewInput() override
    {
        const QString node = m_capture.devNode;
        PreviewInput input{QStringLiteral("video4linux2"), node, nullptr,
                           [node] { return processesHolding(node); }, {}};
        PipeWireCameraMatch camera{node, {}, {}, m_capture.serialNumber};
        const QRegularExpressionMatch ids =
            QRegularExpression(QStringLiteral("vid_([0-9a-f]{4})&pid_([0-9a-f]{4})"),
                               QRegularExpression::CaseInsensitiveOption)
                .match(m_capture.devicePath);
        // The identity comes from the device path: "...VID_1D6B&PID_010E..." gives vendor "1d6b"
        // and product "010e". Without a match, only the V4L2 path and the serial can find the
        // camera.
        if (ids.hasMatch()) {
            camera.vendorId = ids.captured(1).toLower();
            camera.productId = ids.captured(2).toLower();
        }
        // Both lambdas capture copies, so the preview can call them after this input is gone; the
        // PipeWire stream is opened only when this one is called.
        input.shared = [camera](const std::function<bool()>& stopped) { return openPipeWireCamera(camera, stopped); };
        return input;
    }

private:
    LinuxSystem& m_system;
    CaptureNode m_capture;
};

}  // namespace

LinuxVideoInputs::LinuxVideoInputs(LinuxSystem& system)
    : m_system(system)
{
}

Status LinuxVideoInputs::enumerate(std::vector<std::unique_ptr<VideoInputDevice>>& devices)
{
    // Appends to devices without clearing it, and reports Ok even when no node is found.
    for (const CaptureNode& capture : listCaptureNodes(m_system))
        devices.push_back(std::make_unique<CaptureNodeInput>(m_system, capture));
    return status::Ok;
}
