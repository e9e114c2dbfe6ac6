#pragma once

#include "platform/report/expression.h"
#include "platform/report/textexpression.h"

#include <QColor>
#include <QFont>
#include <QPair>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <optional>
#include <vector>

namespace kd::report {

enum class BandType {
    ReportTitle,
    PageHeader,
    PageFooter,
    Data,
    Header,
    Footer,
    Group,
    Child,
    Summary
};
enum class ObjectKind { Text, Line, Rect, Picture, Barcode };
enum class BarcodeType { Code128, Ean13, Interleaved2of5, QrCode };

// Which sides of an object's box get a line.
enum FrameSide {
    FrameNone = 0,
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8,
    FrameAll = 15
};

// One object of a band; lengths in millimetres, relative to the band's top left.
struct TemplateObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    int line = 0; // in the template file, for the editor
    QRectF geometry;
    bool visible = true;
    Expression printIf;
    TextExpression text;
    QString format;
    QFont font;
    QColor color = Qt::black;
    QColor background;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = true;
    bool stretch = false;
    bool fitBand = false;
    double padding = 0.5;
    int frame = FrameNone;
    double lineWidth = 0.2;
    QColor frameColor = Qt::black;
    QString file;
    bool keepAspect = true;
    BarcodeType barcode = BarcodeType::Code128;
    bool showText = false;
};

// A band and the bands it holds: a data band its header, footer, groups (outer
// first) and detail bands; a group its footer; any band its child bands.
struct TemplateBand
{
    BandType type = BandType::Data;
    QString name;
    int line = 0;
    double height = 0;
    bool visible = true;
    Expression printIf;
    std::vector<TemplateObject> objects;

    QString dataset;                          // data bands, lower case
    QVector<QPair<QString, Expression>> link; // detail field = master expression
    int rows = 1;                             // data band without a dataset
    bool startNewPage = false;
    bool resetPageNumbers = false;
    Expression condition;         // group
    bool reprint = false;         // header or group header on every page
    bool printOnFirstPage = true; // page header
    bool printOnLastPage = true;  // page footer

    std::vector<TemplateBand> headers, footers, groups, details, children;
};

struct TemplatePage
{
    QString name;
    QSizeF size{210, 297}; // height 0: a roll that grows with its content
    double left = 10, top = 10, right = 10, bottom = 10;
    std::vector<TemplateBand> titles, pageHeaders, pageFooters, data, summaries;
    bool isRoll() const { return size.height() <= 0; }
};

struct TemplateTotal
{
    enum Function { Sum, Count, Avg, Min, Max };
    QString name; // lower case
    Function function = Sum;
    Expression expression;
    QString band;  // data band whose rows it adds up, lower case
    QString reset; // group name, "page", or empty for the whole document
};

struct TemplateVariable
{
    QString name; // lower case
    Expression value;
};

// A report template read from our XML format (see runtime/rel/README.md).
class ReportTemplate
{
public:
    static ReportTemplate parse(const QByteArray &xml, QString *error);

    bool isEmpty() const { return pages.empty(); }
    // Objects and bands by name, without regard to case; null when absent.
    TemplateObject *findObject(const QString &name);
    TemplateBand *findBand(const QString &name);
    // True when some text needs the page count, so the layout runs twice.
    bool usesTotalPages() const;
    // The fields of a dataset (lower case) that the template reads: in texts, conditions,
    // groups, links, totals and variables. None when it may read any field (a function
    // whose reads cannot be told), so that a caller selects them all.
    std::optional<QSet<QString>> fieldsRead(const QString &dataset) const;

    QString name;
    std::vector<TemplatePage> pages;
    QVector<TemplateTotal> totals;
    QVector<TemplateVariable> variables;
};

} // namespace kd::report
