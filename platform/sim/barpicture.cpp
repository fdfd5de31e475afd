#include "platform/sim/barpicture.h"

#include "platform/sim/bar/simbar.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

using simbar::CameraProperty;

// The room is drawn at a small size and the colour settings applied per
// pixel there; the result is scaled up to the stream's size.
const QSize kDrawSize(480, 270);
// Scene units per degree of pan or tilt, at zoom 1.0x.
const double kUnitsPerDegree = 3.0;

void drawRoom(QPainter& painter, std::int64_t second)
{
    QLinearGradient wall(0, -400, 0, 60);
    wall.setColorAt(0, QColor(70, 110, 160));
    wall.setColorAt(1, QColor(200, 190, 170));
    painter.fillRect(QRectF(-900, -400, 1800, 460), wall);
    painter.fillRect(QRectF(-900, 60, 1800, 400), QColor(120, 85, 60));

    // A whiteboard with the clock, so a moving picture shows even at rest.
    painter.setPen(QPen(Qt::darkGray, 3));
    painter.setBrush(Qt::white);
    const QRectF board(-330, -170, 220, 110);
    painter.drawRect(board);
    painter.setPen(Qt::black);
    QFont font;
    font.setPixelSize(30);
    painter.setFont(font);
    const QString clock = QDateTime::fromSecsSinceEpoch(second, QTimeZone::utc()).toString(QStringLiteral("hh:mm:ss"));
    painter.drawText(board, Qt::AlignCenter, clock);

    // People around the table, each in a colour of the hue circle.
    painter.setBrush(QColor(90, 60, 40));
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRectF(-600, 40, 1200, 40));
    for (int i = 0; i < 7; ++i) {
        const double x = -540 + i * 180;
        painter.setBrush(QColor::fromHsv(i * 50, 200, 220));
        painter.drawRoundedRect(QRectF(x - 35, -20, 70, 70), 18, 18);
        painter.setBrush(QColor(235, 200, 170));
        painter.drawEllipse(QPointF(x, -55), 28, 28);
    }
    // Left and right walls marked, so the pan limits are recognisable.
    painter.setBrush(QColor(40, 140, 90));
    painter.drawRect(QRectF(-900, -300, 60, 300));
    painter.setBrush(QColor(180, 60, 60));
    painter.drawRect(QRectF(840, -300, 60, 300));
}

// Brightness as an offset, contrast and saturation as factors around their
// defaults, hue as a rotation of the chroma plane.
void applyColour(QImage& image, const BarPictureState& state)
{
    const double offset = state.brightness - 128;
    const double contrast = state.contrast / 50.0;
    const double saturation = state.saturation / 100.0;
    const double angle = state.hue * M_PI / 180.0;
    const double cosH = std::cos(angle), sinH = std::sin(angle);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const double r = qRed(p), g = qGreen(p), b = qBlue(p);
            const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            double i = 0.596 * r - 0.274 * g - 0.322 * b;
            double q = 0.211 * r - 0.523 * g + 0.312 * b;
            std::tie(i, q) = std::make_tuple((i * cosH - q * sinH) * saturation, (i * sinH + q * cosH) * saturation);
            const double yv = (luma - 128) * contrast + 128 + offset;
            const auto clamp = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
            line[x] = qRgb(clamp(yv + 0.956 * i + 0.621 * q), clamp(yv - 0.272 * i - 0.647 * q),
                           clamp(yv - 1.106 * i + 1.703 * q));
        }
    }
}

}  // namespace

BarPictureState BarPictureState::of(const simbar::SimBar& bar, std::int64_t second)
{
    BarPictureState state;
    state.pan = bar.propertyValue(CameraProperty::Pan);
    state.tilt = bar.propertyValue(CameraProperty::Tilt);
    state.zoom = bar.propertyValue(CameraProperty::Zoom);
    state.brightness = bar.propertyValue(CameraProperty::Brightness);
    state.contrast = bar.propertyValue(CameraProperty::Contrast);
    state.hue = bar.propertyValue(CameraProperty::Hue);
    state.saturation = bar.propertyValue(CameraProperty::Saturation);
    state.mirror = bar.settings().mirror != 0;
    state.second = second;
    return state;
}

bool BarPictureState::operator==(const BarPictureState& o) const
{
    return std::tie(pan, tilt, zoom, brightness, contrast, hue, saturation, mirror, second) ==
           std::tie(o.pan, o.tilt, o.zoom, o.brightness, o.contrast, o.hue, o.saturation, o.mirror, o.second);
}

QImage drawBarPicture(const BarPictureState& state, const QSize& size)
{
    QImage image(kDrawSize, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(kDrawSize.width() / 2.0, kDrawSize.height() / 2.0);
        // 1.0x shows 720 scene units across; zoom narrows the view.
        const double scale = kDrawSize.width() / 720.0 * state.zoom / 100.0;
        painter.scale(scale, scale);
        painter.translate(-state.pan * kUnitsPerDegree, state.tilt * kUnitsPerDegree);
        drawRoom(painter, state.second);
    }
    applyColour(image, state);
    if (state.mirror)
        image = image.mirrored(true, false);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
