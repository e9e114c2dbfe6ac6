#pragma once

#include "platform/report/preparedpage.h"

#include <QImage>
#include <QWidget>

namespace kd::report {

// Shows one prepared page at a scale, with an optional highlighted box.
class PageView : public QWidget
{
    Q_OBJECT

public:
    explicit PageView(QWidget *parent = nullptr);

    void setPage(const PreparedPage *page, double pixelsPerMm);
    void setHighlight(const QRectF &mm)
    {
        m_highlight = mm;
        update();
    }
    QRect highlightRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const PreparedPage *m_page = nullptr;
    double m_scale = 1;
    QImage m_image;
    QRectF m_highlight;
};

} // namespace kd::report
