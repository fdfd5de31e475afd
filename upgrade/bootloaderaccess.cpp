/*
 * One process-wide mutex, created on first call and shared by every caller.
 */
#include "upgrade/bootloaderaccess.h"

#include <QMutex>

QMutex& bootLoaderAccess()
{
    static QMutex access;
    return access;
}
