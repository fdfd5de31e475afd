#pragma once

#include <QString>

class QWidget;

struct PreparedPackage {
    bool cancelled = true;
    QString fileName;      // the chosen archive
    bool filesPresent = false;  // checkPackageFiles on the unpacked folder
};

// Asks for a ".zip" (texts translated in the context of `parent`'s class),
// then unpackPackage. The first half of the window's two upgrade entry points
// (the Support page and the abnormal-state dialog).
PreparedPackage preparePackage(QWidget* parent);
