#include "upgrade/packagemodel.h"

#include <QIODevice>

namespace packagemodel {

namespace {

constexpr int LastStart = 5242859;

struct Marker {
    const char* text;
    int model;
};
// In the order they are looked for: the first found decides.
constexpr Marker Markers[] = {
    {"QX-T48-000", 0}, {"ORBIT 200", 2}, {"ORBIT 210", 3}, {"KV05-000", 4}, {"Oria+KX10", 5},
};

}  // namespace

QByteArray readWindow(QIODevice& image)
{
    QByteArray window(WindowSize, '\0');
    while (image.read(window.data(), WindowSize) > 0) {
    }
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

}  // namespace packagemodel
