/*
 * Keeps a picture of one page and copies it to the widget on each paint event, with a grey border
 * and a translucent highlight over it. The highlight is held in millimetres and scaled when
 * needed. setPage clears it, so setHighlight has to come afterwards.
 */
#include "platform/report/pageview.h"

#include "platform/report/pagepainter.h"

#include <QPainter>

namespace kd::report {

PageView::PageView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("pagina");
}

void PageView::setPage(const PreparedPage *page, double pixelsPerMm)
{
    m_page = page;
    m_scale = pixelsPerMm;
    m_highlight = QRectF();
    // Rendered once per page and zoom; painting then only copies the picture.
    m_image = page ? PagePainter::render(*page, pixelsPerMm * 25.4) : QImage();
    setFixedSize(sizeHint());
    update();
}

QRect PageView::highlightRect() const
{
    if (m_highlight.isNull())
        return QRect();
    // Rounded outwards so the whole box is covered: edges at 10.4 and 20.2 give pixels from 10 up
    // to 21.
    return QRectF(m_highlight.x() * m_scale, m_highlight.y() * m_scale,
                  m_highlight.width() * m_scale, m_highlight.height() * m_scale)
        .toAlignedRect();
}

QSize PageView::sizeHint() const
{
    return m_image.isNull() ? QSize(100, 100) : m_image.size();
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_image.isNull())
        return;
    p.drawImage(0, 0, m_image);
    p.setPen(Qt::gray);
    p.drawRect(m_image.rect().adjusted(0, 0, -1, -1));
    if (!m_highlight.isNull())
        p.fillRect(highlightRect(), QColor(255, 230, 0, 90));
}

} // namespace kd::report
