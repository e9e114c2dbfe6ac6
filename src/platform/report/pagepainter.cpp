/*
 * Draws the items of a page through a QPainter, turning their millimetres into device units with
 * one factor taken from the resolution. The items are drawn in list order, so a later one covers
 * an earlier one where they overlap. The same drawing serves a painter handed in from outside and
 * the white picture that render builds to the size of the paper. Nothing is kept between calls.
 */
#include "platform/report/pagepainter.h"

#include <QPainter>

namespace kd::report {

namespace {

void drawFrame(QPainter &p, const QRectF &r, const PageItem &item, double k)
{
    if (!item.frame)
        return;
    // The floor of one device unit keeps thin lines visible: 0.2 mm at 96 dpi comes to 0.76 and is
    // raised to 1, while at 600 dpi it is 4.7 and stays.
    QPen pen(item.frameColor, std::max(1.0, item.lineWidth * k));
    // Square caps run half a pen width past each end, so two sides that meet fill their corner.
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Each bit of frame is one side: 1 left, 2 top, 4 right, 8 bottom. So 15 draws the whole box
    // and 10 only top and bottom.
    if (item.frame & 2)
        p.drawLine(r.topLeft(), r.topRight());
    if (item.frame & 8)
        p.drawLine(r.bottomLeft(), r.bottomRight());
    if (item.frame & 1)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (item.frame & 4)
        p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

void PagePainter::paint(QPainter &p, const PreparedPage &page, double dpi)
{
    const double k = dpi / 25.4;
    auto dev = [k](const QRectF &r) {
        return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
    };
    for (const PageItem &item : page.items) {
        const QRectF r = dev(item.rect);
        switch (item.kind) {
        case PageItem::Text: {
            if (item.background.isValid())
                p.fillRect(r, item.background);
            if (!item.lines.isEmpty()) {
                // Clip, font and pen set for this text must not reach the next items.
                p.save();
                if (item.clip)
                    p.setClipRect(r.adjusted(-1, -1, 1, 1));
                p.setFont(item.font);
                p.setPen(item.color);
                const double pad = item.padding * k;
                const double lh = item.lineHeight * k;
                const double textHeight = lh * item.lines.size();
                double y = r.top();
                // A block taller than its box gets a negative offset: 120 units of text in a box
                // of 100 start 10 above its top.
                if (item.align & Qt::AlignVCenter)
                    y += (r.height() - textHeight) / 2;
                else if (item.align & Qt::AlignBottom)
                    y += r.height() - textHeight;
                // Only the horizontal part is kept, because y already places the block and each
                // line is centred in its own strip.
                const Qt::Alignment h = item.align & Qt::AlignHorizontal_Mask;
                for (const QString &line : item.lines) {
                    const QRectF lr(r.left() + pad, y, std::max(0.0, r.width() - 2 * pad), lh);
                    p.drawText(lr, int(h | Qt::AlignVCenter | Qt::TextDontClip), line);
                    y += lh;
                }
                p.restore();
            }
            // Drawn after restore, so the text's clip cannot cut the frame.
            drawFrame(p, r, item, k);
            break;
        }
        case PageItem::Line: {
            QPen pen(item.frameColor, std::max(1.0, item.lineWidth * k));
            p.setPen(pen);
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case PageItem::Rect:
            if (item.background.isValid())
                p.fillRect(r, item.background);
            drawFrame(p, r, item, k);
            break;
        case PageItem::Image: {
            if (item.image.isNull())
                break;
            QRectF target = r;
            if (item.keepAspect) {
                // A 200x100 picture in a 100x100 box becomes 100x50 and is moved down by 25; the
                // frame still follows the box.
                const QSizeF s = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.left() + (r.width() - s.width()) / 2,
                                r.top() + (r.height() - s.height()) / 2, s.width(), s.height());
            }
            p.drawImage(target, item.image);
            drawFrame(p, r, item, k);
            break;
        }
        case PageItem::Bars:
            p.save();
            // Smoothing would blur the edges of narrow bars.
            p.setRenderHint(QPainter::Antialiasing, false);
            for (const QRectF &bar : item.bars)
                p.fillRect(dev(bar), item.color);
            p.restore();
            break;
        }
    }
}

QImage PagePainter::render(const PreparedPage &page, double dpi)
{
    const QSize px(qRound(page.size.width() / 25.4 * dpi),
                   qRound(page.size.height() / 25.4 * dpi));
    // At least one pixel each way, since a painter cannot open an empty image.
    QImage image(px.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // Fonts sized in points take their scale from the image's resolution, so it is set before the
    // painter opens.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, page, dpi);
    return image;
}

} // namespace kd::report
