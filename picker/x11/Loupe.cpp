/*
 * Builds the loupe's magnified picture and decides where it goes. `span` sets how many captured
 * pixels show across for a zoom, and both `pictureSize` and `picture` build on it, so the drawn
 * image always has the size `pictureSize` reports. `placement` then puts that size beside the hot
 * spot within the screen.
 */
#include "Loupe.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Loupe {

namespace {

// The magnified square is about this many device pixels wide at every zoom.
constexpr int Field = 110;
constexpr int Frame = 2;

int scaled(int logical, qreal scale)
{
    return int(std::lround(logical * scale));
}

int stripHeight(qreal scale)
{
    return scaled(18, scale);
}

int gap(qreal scale)
{
    return scaled(16, scale);
}

} // namespace

int nextZoom(int zoom, int steps)
{
    const auto* at = std::lower_bound(std::begin(Zooms), std::end(Zooms), zoom);
    auto index = int(std::distance(std::begin(Zooms), at));
    // Only the sign of `steps` counts: each call moves at most one entry through `Zooms`, held at
    // both ends.
    index = std::clamp(index + (steps > 0 ? 1 : steps < 0 ? -1 : 0), 0, int(std::size(Zooms)) - 1);
    return Zooms[index];
}

int span(int zoom)
{
    // An odd count keeps one pixel in the middle. For example, zoom 8 gives 110 / 8 = 13 pixels
    // across (104 device pixels), and zoom 5 gives 22, which is raised to 23.
    const int across = std::max(3, Field / std::max(1, zoom));
    return across % 2 == 1 ? across : across + 1;
}

QSize pictureSize(int zoom, qreal scale)
{
    // The frame is on both sides of the square, and the text strip sits below it.
    const int side = span(zoom) * zoom + 2 * Frame;
    return {side, side + stripHeight(scale)};
}

QRect placement(QPoint hot, QSize picture, QSize screen, qreal scale)
{
    const int offset = gap(scale);
    // The loupe goes below and to the right of the hot spot, and flips to the other side if it
    // would overflow. The clamp then keeps it on screen, favouring the top left when it is larger
    // than the screen.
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

QImage picture(const QImage& capture, QPoint hot, int zoom, qreal scale)
{
    const int across = span(zoom);
    const int side = across * zoom;
    // With `across` 13, the square reaches 6 pixels each way from the hot spot.
    const QRect shown(hot - QPoint(across / 2, across / 2), QSize(across, across));
    // copy() fills what lies outside the capture with zeros: black for an opaque format.
    const QImage field = capture.copy(shown)
                             .convertToFormat(QImage::Format_RGB32)
                             .scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    QImage image(pictureSize(zoom, scale), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawRect(QRect(0, 0, image.width() - 1, side + 2 * Frame - 1));
    painter.drawImage(Frame, Frame, field);

    // The centre pixel: a black square inside a white one, visible on any colour.
    const QRect centre(Frame + (across / 2) * zoom, Frame + (across / 2) * zoom, zoom, zoom);
    painter.setPen(Qt::black);
    painter.drawRect(centre.adjusted(-1, -1, 0, 0));
    painter.setPen(Qt::white);
    painter.drawRect(centre.adjusted(-2, -2, 1, 1));

    // A hot spot outside the capture reads as black, which matches the zero fill from `copy()`.
    const QRgb colour = capture.rect().contains(hot) ? capture.pixel(hot) : qRgb(0, 0, 0);
    QFont font;
    font.setPixelSize(scaled(12, scale));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, side + 2 * Frame, image.width(), image.height() - side - 2 * Frame),
                     Qt::AlignCenter, QColor(colour).name(QColor::HexRgb).toUpper());
    painter.end();
    // This lets callers size and place the image in logical units.
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace Loupe
