#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a descriptor fixture (descriptors/*.hex, in the test's
// resources): hexadecimal bytes, "#" starting a comment. Null when missing.
QByteArray loadDescriptorFixture(const QString& name);
