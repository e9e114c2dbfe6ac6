#pragma once

#include "platform/report/reporttemplate.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>

namespace kd::report {

// A barcode or QR code encoded by zint, kept as dark rectangles in module
// units so it prints sharp at any resolution.
class Barcode
{
public:
    // Code 128 picks set C for runs of digits by itself; EAN-13 takes 12 digits
    // (check digit added) or 13 (checked); Interleaved 2 of 5 takes digits; QR
    // takes UTF-8 text. Invalid data gives an empty barcode and an error.
    static Barcode encode(BarcodeType type, const QString &data, QString *error = nullptr);

    bool isEmpty() const { return m_modules.isEmpty(); }
    QSizeF size() const { return m_size; }
    const QVector<QRectF> &modules() const { return m_modules; }
    // Bars scaled into the box (QR codes keep square modules, centred).
    QVector<QRectF> fit(const QRectF &box, bool keepAspect) const;
    // A picture of the code, for a picture object or a widget.
    QImage toImage(int moduleSize = 4, int quietModules = 4) const;

private:
    QVector<QRectF> m_modules;
    QSizeF m_size;
};

} // namespace kd::report
