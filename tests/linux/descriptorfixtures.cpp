/*
 * Turns a hex fixture from the test's resources into bytes, decoding what each line holds before
 * its first "#".
 */
#include "tests/linux/descriptorfixtures.h"

#include <QFile>
#include <QList>

QByteArray loadDescriptorFixture(const QString& name)
{
    QFile file(QStringLiteral(":/descriptors/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int comment = line.indexOf('#');
        bytes += QByteArray::fromHex(comment < 0 ? line : line.left(comment));
    }
    return bytes;
}
