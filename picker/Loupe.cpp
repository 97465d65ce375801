#include "Loupe.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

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

// The neutral pattern for pixels that no monitor shows, at a device pixel of the field: grey
// diagonal lines on a darker grey, which no screen pixel reads like.
QRgb hatchAt(int x, int y, int cell)
{
    return (x + y) % cell == cell - 1 ? qRgb(0xB0, 0xB0, 0xB0) : qRgb(0x80, 0x80, 0x80);
}

// A faint grid line over a pixel: a fifth of the way to mid grey.
QRgb gridOver(QRgb colour)
{
    const auto blend = [](int channel) { return channel + (0x80 - channel) * 5 / 16; };
    return qRgb(blend(qRed(colour)), blend(qGreen(colour)), blend(qBlue(colour)));
}

// The code on one line: a --format template may hold line breaks (and tabs), which the strip
// shows as blanks; a CR LF pair is one break.
QString oneLine(const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        const bool breaks = c.category() == QChar::Other_Control ||
                            c.category() == QChar::Separator_Line ||
                            c.category() == QChar::Separator_Paragraph;
        line += breaks ? QChar(u' ') : c;
    }
    return line;
}

} // namespace

int nextZoom(int zoom, int steps)
{
    const auto* at = std::lower_bound(std::begin(Zooms), std::end(Zooms), zoom);
    auto index = int(std::distance(std::begin(Zooms), at));
    const int levels = int(std::size(Zooms));
    // Clamped first, so that no count of steps overflows the sum.
    index = std::clamp(index + std::clamp(steps, -levels, levels), 0, levels - 1);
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

QImage picture(const QImage& source, QPoint hot, int zoom, qreal scale, const QString& text,
               const QRect& shown)
{
    const int across = span(zoom, scale);
    const int side = across * zoom;
    const int frame = frameWidth(scale);
    const QRect around(hot - QPoint(across / 2, across / 2), QSize(across, across));

    QImage image(pictureSize(zoom, scale), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::black);
    // The frame: white, `frame` device pixels wide, around the field.
    const QRect field(frame, frame, side, side);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < side + 2 * frame; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + side + 2 * frame, white);
    }

    // The field, one solid square per screen pixel, written straight into the picture: its
    // few thousand pixels cost less so than through a painter. Pixels outside `source`, or
    // transparent in it, are on no monitor.
    const int hatchCell = scaled(4, scale);
    const bool grid = zoom >= GridZoom;
    const QImage pixels =
        source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32
            ? source
            : source.convertToFormat(QImage::Format_ARGB32);
    const bool opaque = pixels.format() == QImage::Format_RGB32;
    const QRect readable = shown.isNull() ? pixels.rect() : shown & pixels.rect();
    std::vector<QRgb> cells(std::size_t(across), 0);
    std::vector<bool> shownCells(std::size_t(across), false);
    for (int row = 0; row < across; ++row) {
        const int sy = around.top() + row;
        const bool rowInside = sy >= readable.top() && sy <= readable.bottom();
        const auto* sourceLine =
            rowInside ? reinterpret_cast<const QRgb*>(pixels.constScanLine(sy)) : nullptr;
        for (int column = 0; column < across; ++column) {
            const int sx = around.left() + column;
            const bool inside = rowInside && sx >= readable.left() && sx <= readable.right() &&
                                (opaque || qAlpha(sourceLine[sx]) != 0);
            shownCells[std::size_t(column)] = inside;
            cells[std::size_t(column)] = inside ? (sourceLine[sx] | 0xFF000000u) : 0;
        }
        for (int dy = 0; dy < zoom; ++dy) {
            const int y = field.top() + row * zoom + dy;
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y)) + field.left();
            const bool gridRow = grid && row > 0 && dy == 0;
            for (int column = 0; column < across; ++column) {
                QRgb* cell = line + column * zoom;
                if (shownCells[std::size_t(column)]) {
                    std::fill(cell, cell + zoom, cells[std::size_t(column)]);
                } else {
                    for (int dx = 0; dx < zoom; ++dx)
                        cell[dx] = hatchAt(column * zoom + dx, row * zoom + dy, hatchCell);
                }
                if (gridRow) {
                    for (int dx = 0; dx < zoom; ++dx)
                        cell[dx] = gridOver(cell[dx]);
                } else if (grid && column > 0) {
                    cell[0] = gridOver(cell[0]);
                }
            }
        }
    }

    QPainter painter(&image);
    // The centre pixel: a black square inside a white one, visible on any colour, both just
    // outside the pixel so that the pixel itself shows whole.
    const QRect centre(field.left() + (across / 2) * zoom, field.top() + (across / 2) * zoom, zoom,
                       zoom);
    painter.setPen(Qt::black);
    painter.drawRect(centre.adjusted(-1, -1, 0, 0));
    painter.setPen(Qt::white);
    painter.drawRect(centre.adjusted(-2, -2, 1, 1));

    // The code, drawn in device pixels, so that it stays sharp at any scale. A long one (a
    // --format such as cmyk() or a template) gets a smaller font, down to 8 logical pixels, and
    // past that loses its end to an ellipsis rather than both ends to the frame.
    const QRect strip(0, side + 2 * frame, image.width(), image.height() - side - 2 * frame);
    const QString line = oneLine(text);
    const int room = std::max(1, strip.width() - 2 * scaled(2, scale));
    QFont font;
    font.setPixelSize(scaled(12, scale));
    const int wide = QFontMetrics(font).horizontalAdvance(line);
    if (wide > room)
        font.setPixelSize(std::max(scaled(8, scale), font.pixelSize() * room / wide));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(strip, Qt::AlignCenter,
                     QFontMetrics(font).elidedText(line, Qt::ElideRight, room));
    painter.end();
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace Loupe
