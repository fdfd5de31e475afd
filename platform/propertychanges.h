#pragma once

#include "platform/videoinput.h"

#include <QMetaType>
#include <QObject>

// A standard property of a camera changed by someone else (another program,
// another handle of this one), as the driver reports it, in the program's
// units (pan and tilt in degrees).
struct PropertyChange {
    VideoPropertyGroup group = VideoPropertyGroup::CameraControl;
    std::int32_t id = 0;
    std::int32_t value = 0;
};
Q_DECLARE_METATYPE(PropertyChange)

// Reports the changes of one bound camera's properties that did not come
// through the filter that made it, on the thread that made it. Nothing is
// polled: the driver's events wake it.
class PropertyChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit PropertyChangeWatch(QObject* parent = nullptr)
        : QObject(parent)
    {
        qRegisterMetaType<PropertyChange>();
    }
    ~PropertyChangeWatch() override = default;

signals:
    void changed(const PropertyChange& change);
};
