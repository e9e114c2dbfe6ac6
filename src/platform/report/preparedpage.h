#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace kd::report {

// One thing drawn on a prepared page; lengths in millimetres from the paper's
// top left corner.
struct PageItem
{
    enum Kind { Text, Line, Rect, Image, Bars };
    Kind kind = Text;
    QString name;
    QRectF rect;
    // Text: lines already broken to the box width.
    QStringList lines;
    QFont font;
    QColor color = Qt::black;
    QColor background;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    double lineHeight = 0;
    double padding = 0;
    bool clip = false;
    // Frame of texts and rectangles; the pen of lines.
    int frame = 0;
    double lineWidth = 0.2;
    QColor frameColor = Qt::black;
    QImage image;
    bool keepAspect = true;
    QVector<QRectF> bars;
    // Text: the number or date the text shows when it is one field or expression, with the
    // mask it is shown with; null for other texts. The spreadsheet's typed cells.
    QVariant value;
    QString format;

    QString text() const { return lines.join('\n'); }
};

struct PreparedPage
{
    QSizeF size;      // millimetres
    int document = 0; // which appended document the page belongs to
    int number = 0;   // page number within its document, from 1
    QVector<PageItem> items;
};

} // namespace kd::report
