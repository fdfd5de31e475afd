#pragma once

#include <QByteArray>
#include <QString>

// Resolves a file name read from a package (a script's nested script or
// image) inside the package folder. Empty when the name would reach outside
// it: absolute, a ".." step, or a link that leads out.
QString resolveInPackage(const QString& packageFolder, const QByteArray& name);
