#include "upgrade/packagemodel.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QRegularExpression>

namespace packagemodel {

namespace {

struct Marker {
    const char* text;
    int model;
};
// In the order they are looked for: the first found decides.
constexpr Marker Markers[] = {
    {"QX-T48-000", 0}, {"ORBIT 200", 2}, {"ORBIT 210", 3}, {"KV05-000", 4}, {"Oria+KX10", 5},
};

}  // namespace

QByteArray readWindow(QIODevice& image, QCryptographicHash* digest)
{
    QByteArray window(WindowSize, '\0');
    for (qint64 read; (read = image.read(window.data(), WindowSize)) > 0;)
        if (digest)
            digest->addData(QByteArray::fromRawData(window.constData(), static_cast<int>(read)));
    return window;
}

int modelInWindow(const QByteArray& window)
{
    for (const Marker& marker : Markers) {
        const QByteArray text(marker.text);
        if (window.left(LastStart + text.size()).contains(text))
            return marker.model;
    }
    return -1;
}

QString versionInWindow(const QByteArray& window)
{
    static const QRegularExpression pattern(QStringLiteral("firmware_version=(\\d+(?:\\.\\d+){1,3})"));
    // The window is binary: only its text around the marker is decoded.
    const int at = window.indexOf("firmware_version=");
    if (at < 0)
        return QString();
    return pattern.match(QString::fromLatin1(window.mid(at, 48))).captured(1);
}

}  // namespace packagemodel
