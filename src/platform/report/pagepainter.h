#pragma once

#include "platform/report/preparedpage.h"

#include <QImage>

class QPainter;

namespace kd::report {

// Draws prepared pages on any paint device: PDF, printer, screen, picture.
class PagePainter
{
public:
    // The painter's origin is the paper's corner; dpi is the device's resolution.
    static void paint(QPainter &painter, const PreparedPage &page, double dpi);
    // The page as a white picture at the given resolution.
    static QImage render(const PreparedPage &page, double dpi);
};

} // namespace kd::report
