/*
 * Sends the value, then queries whether or not the send succeeded; the log line appears only when
 * the query answers.
 */
#include "device/settingreadback.h"

#include <QDebug>

SettingReadBack sendThenReadBack(UVCExtensionUnit& uvc, const char* logName, int value,
                                 const VendorSet& set, const VendorQuery& query)
{
    SettingReadBack result;
    result.sent = set(uvc, value);
    result.read = query(uvc, result.value);
    if (result.read)
        qDebug() << logName << value << ", query value:" << result.value;
    return result;
}
