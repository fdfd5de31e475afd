#pragma once

#include "upgrade/upgradepackage.h"

#include <QString>

// What an unpacked package holds, checked for a bar of `currentModel` (-1:
// any model): its required entries, its audio image (one or none, within
// its bound), a dry run of its whole script with every image it sends read
// once (size, digest, model), and its model and version, both taken from the
// system image that the script flashes. Every image the script sends that
// names a model must name the package's. A usable check carries the plan
// the upgrade then runs; `staged` is left to the caller.
PackageCheck checkUnpackedPackage(const QString& folder, int currentModel);

// A package refused for the failure's `what` (logged).
PackageCheck refusedPackage(const Failure& failure);
