/*
 * Turns the XML of a report template into a tree of pages, bands and objects, and answers
 * questions about the finished tree. A single stream reader goes down the XML: the read functions
 * call each other the way the elements nest, and each leaves the stream at the end of the element
 * it was called on. The first error found is kept and also raised in the stream, which ends the
 * open loops, so a caller gets either a whole template or an empty one. Totals are checked against
 * the bands once the tree is complete. The lookups and searches at the end share one walk over the
 * bands, which stops as soon as a visitor returns true.
 */
#include "platform/report/reporttemplate.h"

#include <QXmlStreamReader>

#include <functional>

namespace kd::report {

namespace {

// Serves for one document, as the stream is used up by read(). Attributes belong to the start
// element the stream stands on, so a method takes them before it moves on to child elements or
// text.
class TemplateReader
{
public:
    explicit TemplateReader(const QByteArray &xml)
        : m_xml(xml)
    {
    }

    // On an error the result is an empty template and the message goes to error, which may be
    // null. On success error is left untouched.
    ReportTemplate read(QString *error)
    {
        ReportTemplate t;
        if (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("report"))
                fail(QStringLiteral("the root element must be <report>"));
            else
                readReport(t);
        } else {
            fail(QStringLiteral("no <report> element"));
        }
        // fail() has set m_error already when it raised the stream error itself. This branch is
        // for errors the XML reader found, such as a tag that is not closed.
        if (m_error.isEmpty() && m_xml.hasError())
            m_error
                = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString());
        if (m_error.isEmpty() && t.pages.empty())
            m_error = QStringLiteral("the template has no <page>");
        // Waits for the whole tree, because a <total> may stand before the <page> that holds its
        // band.
        if (m_error.isEmpty())
            checkTotals(t);
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return ReportTemplate();
        }
        return t;
    }

private:
    void fail(const QString &message)
    {
        // Later messages are mostly consequences of the first one, so they do not replace it.
        if (m_error.isEmpty())
            m_error = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(message);
        // From here on readNextStartElement() returns false, and the loops of the nested read
        // functions end one after the other. The method that failed still runs on, so it has to
        // cope with fallback values.
        m_xml.raiseError(message);
    }

    // The fallback stands in for an absent attribute only. One that is present but empty comes
    // back as an empty string, so align="" is refused while a missing align means left.
    QString attr(const char *name, const QString &fallback = QString()) const
    {
        const auto a = m_xml.attributes();
        return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString()
                                                   : fallback;
    }
    // Absent and empty both give the fallback. The text is read in the C locale whatever the
    // user's settings: "2.5" is a number, "2,5" is an error.
    double number(const char *name, double fallback)
    {
        const QString s = attr(name);
        if (s.isEmpty())
            return fallback;
        bool ok = false;
        const double v = s.trimmed().toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("%1=\"%2\" is not a number").arg(name, s));
        return ok ? v : fallback;
    }
    // Case and outer spaces do not matter. Any other word is an error rather than false, so a
    // misspelt flag does not quietly hide or show something.
    bool flag(const char *name, bool fallback)
    {
        const QString s = attr(name).trimmed().toLower();
        if (s.isEmpty())
            return fallback;
        if (s == "true" || s == "1" || s == "yes")
            return true;
        if (s == "false" || s == "0" || s == "no")
            return false;
        fail(QStringLiteral("%1=\"%2\" must be true or false").arg(name, s));
        return fallback;
    }
    // The fallback may itself be an invalid colour: an object without a background attribute keeps
    // QColor(), which callers can tell apart from a real colour with isValid().
    QColor colour(const char *name, const QColor &fallback)
    {
        const QString s = attr(name);
        if (s.isEmpty())
            return fallback;
        const QColor c = QColor::fromString(s);
        if (!c.isValid())
            fail(QStringLiteral("%1=\"%2\" is not a colour").arg(name, s));
        return c;
    }
    // An absent or empty attribute gives a default-built Expression and no error, so a caller that
    // cannot do without one checks isValid() itself, as readBand() does for a group's condition.
    Expression expression(const char *name)
    {
        QString s = attr(name).trimmed();
        // The attribute may be written with or without the brackets used in texts: "[Amount]" and
        // "Amount" compile alike.
        if (s.startsWith('[') && s.endsWith(']'))
            s = s.mid(1, s.size() - 2);
        if (s.isEmpty())
            return Expression();
        QString err;
        Expression e = Expression::compile(s, &err);
        if (!e.isValid())
            fail(QStringLiteral("%1=\"%2\": %3").arg(name, s, err));
        return e;
    }

    void readReport(ReportTemplate &t)
    {
        t.name = attr("name");
        while (m_xml.readNextStartElement()) {
            const auto n = m_xml.name();
            if (n == QLatin1String("page")) {
                t.pages.push_back(readPage());
            } else if (n == QLatin1String("variable")) {
                TemplateVariable v;
                v.name = attr("name").toLower();
                v.value = expression("value");
                if (v.name.isEmpty())
                    fail(QStringLiteral("<variable> without a name"));
                t.variables.append(v);
                // Moves past the end tag of <variable>. Without it the next readNextStartElement()
                // would meet that end tag, return false and end the loop before the rest of the
                // report is read.
                m_xml.skipCurrentElement();
            } else if (n == QLatin1String("total")) {
                t.totals.append(readTotal());
                m_xml.skipCurrentElement();
            } else {
                unknown();
            }
        }
    }

    TemplateTotal readTotal()
    {
        TemplateTotal total;
        total.name = attr("name").toLower();
        const QString f = attr("function", "sum").toLower();
        // Kept in the order of TemplateTotal::Function, because the position in this list is cast
        // to the enum: "avg" is at 2, and Avg has the value 2.
        static const QStringList names = {"sum", "count", "avg", "min", "max"};
        if (!names.contains(f))
            fail(QStringLiteral("unknown total function \"%1\"").arg(f));
        // An unknown name has index -1. It is raised to 0 so that the cast stays within the enum;
        // the error is already recorded.
        total.function = TemplateTotal::Function(std::max<qsizetype>(0, names.indexOf(f)));
        total.expression = expression("expression");
        total.band = attr("band").toLower();
        total.reset = attr("reset").toLower();
        if (total.name.isEmpty() || total.band.isEmpty())
            fail(QStringLiteral("<total> needs a name and a band"));
        // Only a count can do without an expression; the other functions need a value from each
        // row.
        if (total.function != TemplateTotal::Count && !total.expression.isValid())
            fail(QStringLiteral("total \"%1\" needs an expression").arg(total.name));
        return total;
    }

    // The named size is set first, then width, height and the margins given one by one replace its
    // values. "custom" starts from the defaults of TemplatePage, 210 x 297, until it gets its own.
    TemplatePage readPage()
    {
        TemplatePage p;
        p.name = attr("name");
        const QString size = attr("size", "A4").toLower();
        if (size == "a4") {
            p.size = QSizeF(210, 297);
        } else if (size == "a5") {
            p.size = QSizeF(148, 210);
        } else if (size == "roll80") {
            // Height 0 marks a roll (see TemplatePage::isRoll). The narrower margins must be set
            // before the margin attributes are read, since they serve as their fallbacks.
            p.size = QSizeF(80, 0);
            p.left = p.right = p.top = p.bottom = 2;
        } else if (size != "custom") {
            fail(QStringLiteral("unknown page size \"%1\"").arg(size));
        }
        p.size.setWidth(number("width", p.size.width()));
        p.size.setHeight(number("height", p.size.height()));
        // Comes after width and height, so these are given as for an upright page: an A5 of 148 x
        // 210 becomes 210 x 148. A roll is left alone, as the swap would make its width 0.
        if (attr("orientation").toLower() == "landscape" && p.size.height() > 0)
            p.size.transpose();
        p.left = number("left", p.left);
        p.top = number("top", p.top);
        p.right = number("right", p.right);
        p.bottom = number("bottom", p.bottom);
        // Margins that use up the width exactly are refused too, since nothing could be printed
        // between them.
        if (p.size.width() <= p.left + p.right)
            fail(QStringLiteral("the page is narrower than its margins"));
        // Bands go to separate lists by kind. Their order in the XML is kept within a kind, not
        // between kinds.
        while (m_xml.readNextStartElement()) {
            const auto n = m_xml.name();
            if (n == QLatin1String("reportTitle"))
                p.titles.push_back(readBand(BandType::ReportTitle));
            else if (n == QLatin1String("pageHeader"))
                p.pageHeaders.push_back(readBand(BandType::PageHeader));
            else if (n == QLatin1String("pageFooter"))
                p.pageFooters.push_back(readBand(BandType::PageFooter));
            else if (n == QLatin1String("data"))
                p.data.push_back(readBand(BandType::Data));
            else if (n == QLatin1String("summary"))
                p.summaries.push_back(readBand(BandType::Summary));
            else
                unknown();
        }
        return p;
    }

    // Calls itself for nested bands, so the tree may be as deep as the XML. The type comes from
    // the caller, because the same attributes are read for all kinds and only the checks and the
    // permitted children depend on it.
    TemplateBand readBand(BandType type)
    {
        TemplateBand b;
        b.type = type;
        b.line = int(m_xml.lineNumber());
        b.name = attr("name");
        b.height = number("height", 0);
        b.visible = flag("visible", true);
        b.printIf = expression("printIf");
        b.dataset = attr("dataset").toLower();
        // The fraction is cut off: rows="2.7" gives 2.
        b.rows = int(number("rows", 1));
        b.startNewPage = flag("startNewPage", false);
        b.resetPageNumbers = flag("resetPageNumbers", false);
        b.reprint = flag("reprint", false);
        b.printOnFirstPage = flag("printOnFirstPage", true);
        b.printOnLastPage = flag("printOnLastPage", true);
        if (type == BandType::Group) {
            b.condition = expression("condition");
            if (!b.condition.isValid())
                fail(QStringLiteral("<group> needs a condition"));
        }
        if (type == BandType::Data)
            readLink(b);
        const bool isData = type == BandType::Data;
        // Headers, groups and details are taken in data bands only, footers in data and group
        // bands, children and objects in any band. Groups are therefore siblings in their data
        // band and not nested in each other. A detail is read as a data band, so it can have a
        // link, groups and details of its own.
        while (m_xml.readNextStartElement()) {
            const auto n = m_xml.name();
            if (isData && n == QLatin1String("header"))
                b.headers.push_back(readBand(BandType::Header));
            else if ((isData || type == BandType::Group) && n == QLatin1String("footer"))
                b.footers.push_back(readBand(BandType::Footer));
            else if (isData && n == QLatin1String("group"))
                b.groups.push_back(readBand(BandType::Group));
            else if (isData && n == QLatin1String("detail"))
                b.details.push_back(readBand(BandType::Data));
            else if (n == QLatin1String("child"))
                b.children.push_back(readBand(BandType::Child));
            else if (!readObject(b))
                unknown();
        }
        return b;
    }

    // Reads pairs such as "orderid=orders.id;line=orders.line" into field names and compiled
    // master expressions. An empty link adds nothing, and a semicolon at the end is ignored.
    void readLink(TemplateBand &b)
    {
        const QString link = attr("link");
        if (link.trimmed().isEmpty())
            return;
        for (const QString &pair : link.split(';', Qt::SkipEmptyParts)) {
            const int eq = int(pair.indexOf('='));
            // Refuses a pair without "=" as well as one that begins with it. Only the first "="
            // divides the pair, so the master expression may contain others.
            if (eq <= 0) {
                fail(QStringLiteral("link \"%1\" must read field=master expression").arg(pair));
                return;
            }
            QString err;
            const Expression master = Expression::compile(pair.mid(eq + 1), &err);
            if (!master.isValid())
                fail(QStringLiteral("link \"%1\": %2").arg(pair, err));
            // Field names are stored in lower case, the form in which fieldsRead() hands them out.
            b.link.append({pair.left(eq).trimmed().toLower(), master});
        }
    }

    // Returns false with the stream unmoved when the element is no object, so that the caller can
    // still report it by name. Returns true once the element has been consumed, even if one of its
    // attributes was wrong.
    bool readObject(TemplateBand &band)
    {
        static const QHash<QString, ObjectKind> kinds = {{"text", ObjectKind::Text},
                                                         {"line", ObjectKind::Line},
                                                         {"rect", ObjectKind::Rect},
                                                         {"picture", ObjectKind::Picture},
                                                         {"barcode", ObjectKind::Barcode}};
        // Tag names are matched with their case: <text> is an object, <Text> is an unknown
        // element.
        const auto it = kinds.constFind(m_xml.name().toString());
        if (it == kinds.constEnd())
            return false;
        TemplateObject o;
        o.kind = it.value();
        o.line = int(m_xml.lineNumber());
        o.name = attr("name");
        o.geometry = QRectF(number("left", 0), number("top", 0), number("width", 0),
                            number("height", 0));
        o.visible = flag("visible", true);
        o.printIf = expression("printIf");
        o.format = attr("format");
        o.font = QFont(attr("font", "Arial"));
        o.font.setPointSizeF(number("size", 9));
        o.font.setBold(flag("bold", false));
        o.font.setItalic(flag("italic", false));
        o.font.setUnderline(flag("underline", false));
        o.color = colour("color", Qt::black);
        o.background = colour("background", QColor());
        o.wrap = flag("wrap", true);
        o.stretch = flag("stretch", false);
        o.fitBand = flag("fitBand", false);
        // The default depends on the kind: text keeps 0.5 mm from its box, while lines, pictures
        // and the rest fill theirs. The 0.5 in TemplateObject is thus replaced for them.
        o.padding = number("padding", o.kind == ObjectKind::Text ? 0.5 : 0);
        o.lineWidth = number("lineWidth", 0.2);
        o.frameColor = colour("frameColor", Qt::black);
        o.file = attr("file");
        o.keepAspect = flag("keepAspect", true);
        o.showText = flag("showText", false);
        // These three still read attributes, so they must come before the content is taken, which
        // moves the stream to the end tag.
        readAlignment(o);
        readFrame(o);
        if (o.kind == ObjectKind::Barcode)
            readBarcodeType(o);
        // A text attribute wins over the content of the element, which is then skipped. Either way
        // the stream ends up at the object's end tag, as the loop in readBand() needs.
        QString content = attr("text");
        if (content.isEmpty()) {
            // A child element inside the content raises an error in the stream; read() picks it up
            // from there.
            content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        } else {
            m_xml.skipCurrentElement();
        }
        QString err;
        o.text = TextExpression::compile(content, &err);
        if (!err.isEmpty())
            fail(err);
        band.objects.push_back(o);
        return true;
    }

    // The two directions are read separately and joined at the end, so giving only one of them
    // leaves the other at left or top.
    void readAlignment(TemplateObject &o)
    {
        Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignTop;
        const QString a = attr("align", "left").toLower();
        if (a == "center")
            h = Qt::AlignHCenter;
        else if (a == "right")
            h = Qt::AlignRight;
        else if (a != "left")
            fail(QStringLiteral("align=\"%1\" must be left, center or right").arg(a));
        const QString va = attr("valign", "top").toLower();
        if (va == "center")
            v = Qt::AlignVCenter;
        else if (va == "bottom")
            v = Qt::AlignBottom;
        else if (va != "top")
            fail(QStringLiteral("valign=\"%1\" must be top, center or bottom").arg(va));
        o.align = h | v;
    }

    // A rectangle has all four sides unless told otherwise, other objects have none.
    void readFrame(TemplateObject &o)
    {
        o.frame = o.kind == ObjectKind::Rect ? FrameAll : FrameNone;
        const QString f = attr("frame").toLower();
        if (f.isEmpty())
            return;
        // The attribute replaces the default instead of adding to it: a rectangle with
        // frame="left, bottom" gets 1 | 8 = 9 and loses its top and right sides. "none" adds no
        // side, which is how a rectangle loses its outline.
        o.frame = FrameNone;
        for (const QString &side : f.split(',', Qt::SkipEmptyParts)) {
            const QString s = side.trimmed();
            if (s == "all")
                o.frame |= FrameAll;
            else if (s == "left")
                o.frame |= FrameLeft;
            else if (s == "top")
                o.frame |= FrameTop;
            else if (s == "right")
                o.frame |= FrameRight;
            else if (s == "bottom")
                o.frame |= FrameBottom;
            else if (s != "none")
                fail(QStringLiteral("unknown frame side \"%1\"").arg(s));
        }
    }

    // "itf" and "i2of5" are two names for the same type. Called for barcodes only, so other
    // objects may have a type attribute without it being checked here.
    void readBarcodeType(TemplateObject &o)
    {
        const QString t = attr("type", "code128").toLower();
        if (t == "code128")
            o.barcode = BarcodeType::Code128;
        else if (t == "ean13")
            o.barcode = BarcodeType::Ean13;
        else if (t == "itf" || t == "i2of5")
            o.barcode = BarcodeType::Interleaved2of5;
        else if (t == "qr")
            o.barcode = BarcodeType::QrCode;
        else
            fail(QStringLiteral("unknown barcode type \"%1\"").arg(t));
    }

    void unknown()
    {
        // Has to take the name before the skip, which moves the stream off the element.
        fail(QStringLiteral("unknown element <%1>").arg(m_xml.name().toString()));
        m_xml.skipCurrentElement();
    }

    // Sets m_error directly instead of calling fail(): the stream is at its end by now, and its
    // line number would not lead to the total.
    void checkTotals(ReportTemplate &t)
    {
        for (const TemplateTotal &total : t.totals) {
            const TemplateBand *band = t.findBand(total.band);
            // Detail bands are of type Data too, so a total may run over them. findBand() gives
            // the first band of that name, so a band of another kind that comes earlier under the
            // same name makes the check fail.
            if (!band || band->type != BandType::Data) {
                m_error = QStringLiteral("total \"%1\": no data band \"%2\"")
                              .arg(total.name, total.band);
                return;
            }
            // "page" is a reserved word here and is not looked up as a group. An empty reset means
            // the whole document.
            if (!total.reset.isEmpty() && total.reset != "page") {
                const TemplateBand *group = t.findBand(total.reset);
                if (!group || group->type != BandType::Group) {
                    m_error = QStringLiteral("total \"%1\": no group \"%2\"")
                                  .arg(total.name, total.reset);
                    return;
                }
            }
        }
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

// Visits a band before the bands it holds, depth first, and stops at the first visit that returns
// true. The result tells whether that happened.
template<typename Visit>
bool visitBands(std::vector<TemplateBand> &bands, const Visit &visit)
{
    for (TemplateBand &b : bands) {
        if (visit(b))
            return true;
        for (auto *list : {&b.headers, &b.footers, &b.groups, &b.details, &b.children}) {
            if (visitBands(*list, visit))
                return true;
        }
    }
    return false;
}

template<typename Visit>
bool visitAll(std::vector<TemplatePage> &pages, const Visit &visit)
{
    for (TemplatePage &p : pages) {
        // With duplicate names this order decides which band or object a lookup returns: the first
        // page goes first, and within a page the titles come before headers, footers, data and
        // summaries.
        for (auto *list : {&p.titles, &p.pageHeaders, &p.pageFooters, &p.data, &p.summaries}) {
            if (visitBands(*list, visit))
                return true;
        }
    }
    return false;
}

} // namespace

ReportTemplate ReportTemplate::parse(const QByteArray &xml, QString *error)
{
    return TemplateReader(xml).read(error);
}

// The pointer leads into the vectors of this template. It holds until objects or bands are added
// or removed, or the template is destroyed.
TemplateObject *ReportTemplate::findObject(const QString &name)
{
    TemplateObject *found = nullptr;
    visitAll(pages, [&](TemplateBand &b) {
        for (TemplateObject &o : b.objects) {
            if (o.name.compare(name, Qt::CaseInsensitive) == 0) {
                found = &o;
                return true;
            }
        }
        return false;
    });
    return found;
}

TemplateBand *ReportTemplate::findBand(const QString &name)
{
    TemplateBand *found = nullptr;
    visitAll(pages, [&](TemplateBand &b) {
        // Bands without a name are passed over, so asking for an empty name gives null and not the
        // first unnamed band.
        if (!b.name.isEmpty() && b.name.compare(name, Qt::CaseInsensitive) == 0) {
            found = &b;
            return true;
        }
        return false;
    });
    return found;
}

bool ReportTemplate::usesTotalPages() const
{
    // The walk takes bands that can be changed because the find functions hand them out. The
    // visitor here only reads, so the cast changes nothing in a const template.
    auto &self = const_cast<ReportTemplate &>(*this);
    return visitAll(self.pages, [](TemplateBand &b) {
        for (const TemplateObject &o : b.objects) {
            if (o.text.usesName("totalpages#") || o.text.usesName("totalpages"))
                return true;
        }
        return false;
    });
}

// An empty set means that no field of the dataset is read; nullopt means that it cannot be told. A
// caller must keep the two apart.
std::optional<QSet<QString>> ReportTemplate::fieldsRead(const QString &dataset) const
{
    const QString name = dataset.toLower();
    QSet<QString> fields;
    // Takes both Expression and TextExpression. The fields are added to the set, and false means
    // that the reads of this expression cannot be told.
    const auto reads = [&](const auto &expression) {
        return expression.collectFields(name, &fields);
    };
    auto &self = const_cast<ReportTemplate &>(*this);
    // Here a visitor's true means "cannot tell" and ends the walk, as no further band could change
    // the answer.
    const bool unknown = visitAll(self.pages, [&](TemplateBand &b) {
        if (!reads(b.printIf) || !reads(b.condition))
            return true;
        for (const auto &[field, master] : std::as_const(b.link)) {
            // The left side of a link is a field of the band's own dataset, while the master
            // expression may read another one. So the field counts only if the dataset is this
            // band's, but the expression is searched in any case.
            if (b.dataset == name)
                fields.insert(field);
            if (!reads(master))
                return true;
        }
        for (const TemplateObject &o : b.objects) {
            if (!reads(o.printIf) || !reads(o.text))
                return true;
        }
        return false;
    });
    // Fields gathered so far are dropped, since a partial list would look like a complete one.
    if (unknown)
        return std::nullopt;
    for (const TemplateTotal &t : totals) {
        if (!reads(t.expression))
            return std::nullopt;
    }
    for (const TemplateVariable &v : variables) {
        if (!reads(v.value))
            return std::nullopt;
    }
    return fields;
}

} // namespace kd::report
