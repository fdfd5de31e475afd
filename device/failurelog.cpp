/*
 * Logs a failed call: caller, operation and status code as at least two hex digits.
 */
#include "device/failurelog.h"

#include <QDebug>

void logDeviceFailure(const char* function, const char* operation, Status code)
{
    qDebug("info: Function: %s, %s failed, Error code: 0x%.2x \n", function, operation,
           static_cast<unsigned>(code));
}
