#pragma once

#include "platform/linux/opennode.h"
#include "platform/linux/usbdescriptors.h"
#include "platform/mediasource.h"

#include <QVector>

// The extension units of one open camera, the nodes of its topology by
// node id, and the node through which they are reached.
struct ExtensionUnits {
    std::shared_ptr<OpenNode> node;
    QVector<ExtensionUnitDescriptor> units;
};

// A property call on an extension-unit node carried out by uvcvideo: the
// property set must be the unit's GUID, the selector is the control
// selector, a set becomes SET_CUR and a get GET_CUR (UVCIOC_CTRL_QUERY).
class ExtensionUnitControl : public KsControl {
public:
    explicit ExtensionUnitControl(ExtensionUnits units);

    Status property(const KsNodeProperty& property, std::uint8_t* buffer, std::uint32_t length,
                    std::uint32_t& bytesReturned) override;

private:
    ExtensionUnits m_units;
};
