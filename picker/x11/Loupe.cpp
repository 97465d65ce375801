#include "Loupe.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Loupe {

namespace {

// The magnified square is about this many logical pixels wide at every zoom and scale.
constexpr int Field = 110;

int scaled(int logical, qreal scale)
{
    return std::max(1, int(std::lround(logical * scale)));
}

int stripHeight(qreal scale)
{
    return scaled(18, scale);
}

int gap(qreal scale)
{
    return scaled(16, scale);
}

// The neutral pattern for pixels that no monitor shows: grey lines on a darker grey, which no
// screen pixel reads like.
QBrush hatch(qreal scale)
{
    const int cell = scaled(4, scale);
    QImage tile(cell, cell, QImage::Format_RGB32);
    tile.fill(QColor(0x80, 0x80, 0x80));
    for (int i = 0; i < cell; ++i)
        tile.setPixel(i, cell - 1 - i, qRgb(0xB0, 0xB0, 0xB0));
    return QBrush(tile);
}

} // namespace

int nextZoom(int zoom, int steps)
{
    const auto* at = std::lower_bound(std::begin(Zooms), std::end(Zooms), zoom);
    auto index = int(std::distance(std::begin(Zooms), at));
    index = std::clamp(index + (steps > 0 ? 1 : steps < 0 ? -1 : 0), 0, int(std::size(Zooms)) - 1);
    return Zooms[index];
}

int span(int zoom, qreal scale)
{
    const int across = std::max(3, scaled(Field, scale) / std::max(1, zoom));
    return across % 2 == 1 ? across : across + 1;
}

int frameWidth(qreal scale)
{
    return scaled(2, scale);
}

QSize pictureSize(int zoom, qreal scale)
{
    const int side = span(zoom, scale) * zoom + 2 * frameWidth(scale);
    return {side, side + stripHeight(scale)};
}

QRect placement(QPoint hot, QSize picture, QSize screen, qreal scale)
{
    const int offset = gap(scale);
    int left = hot.x() + offset;
    if (left + picture.width() > screen.width())
        left = hot.x() - offset - picture.width();
    int top = hot.y() + offset;
    if (top + picture.height() > screen.height())
        top = hot.y() - offset - picture.height();
    left = std::clamp(left, 0, std::max(0, screen.width() - picture.width()));
    top = std::clamp(top, 0, std::max(0, screen.height() - picture.height()));
    return {QPoint(left, top), picture};
}

QImage picture(const QImage& source, QPoint hot, int zoom, qreal scale, const QString& text)
{
    const int across = span(zoom, scale);
    const int side = across * zoom;
    const int frame = frameWidth(scale);
    const QRect shown(hot - QPoint(across / 2, across / 2), QSize(across, across));

    QImage image(pictureSize(zoom, scale), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // The frame: white, `frame` device pixels wide, around the field.
    painter.fillRect(QRect(0, 0, side + 2 * frame, side + 2 * frame), Qt::white);

    // The field, one solid square per screen pixel, in device pixels of the picture.
    const QRect field(frame, frame, side, side);
    painter.fillRect(field, hatch(scale));
    const QRect inside = shown.intersected(source.rect());
    if (!inside.isEmpty()) {
        QImage part = source.copy(inside).convertToFormat(QImage::Format_ARGB32);
        part.setDevicePixelRatio(1);
        // Pixels no monitor shows are transparent: the hatch stays under them.
        part = part.scaled(inside.width() * zoom, inside.height() * zoom, Qt::IgnoreAspectRatio,
                           Qt::FastTransformation);
        painter.drawImage(field.topLeft() + (inside.topLeft() - shown.topLeft()) * zoom, part);
    }
    if (zoom >= GridZoom) {
        painter.setPen(QColor(0x80, 0x80, 0x80, 0x50));
        for (int i = 1; i < across; ++i) {
            const int at = i * zoom;
            painter.drawLine(field.left() + at, field.top(), field.left() + at, field.bottom());
            painter.drawLine(field.left(), field.top() + at, field.right(), field.top() + at);
        }
    }

    // The centre pixel: a black square inside a white one, visible on any colour, both just
    // outside the pixel so that the pixel itself shows whole.
    const QRect centre(field.left() + (across / 2) * zoom, field.top() + (across / 2) * zoom, zoom,
                       zoom);
    painter.setPen(Qt::black);
    painter.drawRect(centre.adjusted(-1, -1, 0, 0));
    painter.setPen(Qt::white);
    painter.drawRect(centre.adjusted(-2, -2, 1, 1));

    // The code, drawn in device pixels, so that it stays sharp at any scale.
    QFont font;
    font.setPixelSize(scaled(12, scale));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, side + 2 * frame, image.width(), image.height() - side - 2 * frame),
                     Qt::AlignCenter, text);
    painter.end();
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace Loupe
