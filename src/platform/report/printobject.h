#pragma once

#include "platform/report/reporttemplate.h"

#include <QImage>
#include <QString>

#include <functional>

namespace kd::report {

// What a before-print hook sees of a band or object just before it is laid out;
// the hook may hide it or replace what it shows (a text's text, a barcode's
// data, a picture's image). Hooks run in both passes of a two-pass report.
struct PrintObject
{
    QString name;
    bool isBand = false;
    ObjectKind kind = ObjectKind::Text;
    bool visible = true;
    QString text;
    QImage image;
};

using BeforePrint = std::function<void(PrintObject &)>;

} // namespace kd::report
