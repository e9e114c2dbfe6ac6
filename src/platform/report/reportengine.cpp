#include "platform/report/reportengine.h"

#include "platform/report/barcode.h"
#include "platform/report/displayformat.h"
#include "platform/report/printfonts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace kd::report {

namespace {

// Texts are measured at a fixed fine resolution so the layout is the same on
// screen, paper and PDF.
constexpr double kMeasureDpi = 1200.0;
constexpr double kMmPerUnit = 25.4 / kMeasureDpi;

bool sameKey(const QVariant &a, const QVariant &b)
{
    if (DisplayFormat::isNumeric(a) && DisplayFormat::isNumeric(b))
        return a.toDouble() == b.toDouble();
    return DisplayFormat::text(a).compare(DisplayFormat::text(b), Qt::CaseInsensitive) == 0;
}

} // namespace

ReportEngine::ReportEngine(const Input &input)
    : m_in(input)
    , m_measureDevice(1, 1, QImage::Format_RGB32)
{
    m_measureDevice.setDotsPerMeterX(qRound(kMeasureDpi / 0.0254));
    m_measureDevice.setDotsPerMeterY(qRound(kMeasureDpi / 0.0254));
}

QVector<PreparedPage> ReportEngine::run()
{
    if (!m_in.report || m_in.report->isEmpty())
        return {};
    if (const QString problem = printFontsProblem(); !problem.isEmpty())
        warn(problem);
    if (m_in.report->usesTotalPages()) {
        m_finalPass = false;
        runPass();
        m_segmentCounts = m_countsThisPass;
    }
    m_finalPass = true;
    runPass();
    return m_pages;
}

void ReportEngine::runPass()
{
    m_pages.clear();
    m_segment = 0;
    m_segmentStart = 0;
    m_countsThisPass.clear();
    m_reprint.clear();
    m_frozen.clear();
    m_line = 0;
    m_totals.clear();
    for (const TemplateTotal &t : m_in.report->totals)
        m_totals.append(TotalState{&t});
    m_vars.clear();
    for (const TemplateVariable &v : m_in.report->variables)
        m_vars.insert(v.name, v.value.evaluate(*this));
    for (auto it = m_in.variables.cbegin(); it != m_in.variables.cend(); ++it)
        m_vars.insert(it.key(), it.value());

    for (const TemplatePage &page : m_in.report->pages) {
        m_page = &page;
        m_titlePending = true;
        startPage();
        for (const TemplateBand &band : page.data)
            printData(band);
        for (const TemplateBand &band : page.summaries)
            printBand(band);
        endPage(true);
    }
    m_countsThisPass.append(int(m_pages.size()) - m_segmentStart);
}

void ReportEngine::startPage()
{
    PreparedPage page;
    page.size = m_page->size;
    page.document = m_in.document;
    page.number = int(m_pages.size()) - m_segmentStart + 1;
    // Pages of a list look alike; a band that does not fit is laid out on the page it leaves
    // before it goes to the next, which the room beyond the last page's items takes.
    if (!m_pages.isEmpty()) {
        const qsizetype last = m_pages.last().items.size();
        page.items.reserve(last + last / 8 + 16);
    }
    m_pages.append(std::move(page));
    m_y = m_page->top;
    m_fresh = true;
    const double footer = m_page->pageFooters.empty() ? 0 : m_page->pageFooters.front().height;
    m_limit = m_page->isRoll() ? std::numeric_limits<double>::max()
                               : m_page->size.height() - m_page->bottom - footer;
    if (m_titlePending) {
        m_titlePending = false;
        for (const TemplateBand &b : m_page->titles)
            printBand(b);
    }
    for (const TemplateBand &b : m_page->pageHeaders) {
        if (page.number > 1 || b.printOnFirstPage)
            printBand(b);
    }
    for (const TemplateBand *b : std::as_const(m_reprint))
        printBand(*b);
    m_fresh = true;
}

void ReportEngine::endPage(bool last)
{
    for (const TemplateBand &b : m_page->pageFooters) {
        if (last && !b.printOnLastPage)
            continue;
        QVector<PageItem> &items = itemsOut();
        const qsizetype first = items.size();
        const double h = layoutBand(b, items);
        if (h < 0)
            continue;
        const double y = m_page->isRoll() ? m_y
                                          : m_page->size.height() - m_page->bottom - b.height;
        place(items, first, y);
        if (m_page->isRoll())
            m_y += h;
    }
    if (m_page->isRoll())
        m_pages.last().size.setHeight(m_y + m_page->bottom);
    resetTotals(QStringLiteral("page"));
}

void ReportEngine::newPage(bool newSegment)
{
    endPage(false);
    if (newSegment) {
        m_countsThisPass.append(int(m_pages.size()) - m_segmentStart);
        ++m_segment;
        m_segmentStart = int(m_pages.size());
    }
    startPage();
}

bool ReportEngine::fits(double height) const
{
    return m_fresh || m_y + height <= m_limit + 1e-6;
}

QVector<PageItem> &ReportEngine::itemsOut()
{
    return m_finalPass ? m_pages.last().items : m_uncounted;
}

bool ReportEngine::printBand(const TemplateBand &band)
{
    // Laid out where it is drawn: a list's items are not moved from band to page one by one.
    QVector<PageItem> *items = &itemsOut();
    qsizetype first = items->size();
    double h = layoutBand(band, *items);
    if (h < 0)
        return false;
    if (!fits(h)) {
        items->resize(first);
        newPage();
        // Laid out again so that page numbers and totals read the new page.
        items = &itemsOut();
        first = items->size();
        h = layoutBand(band, *items);
        if (h < 0)
            return false;
    }
    place(*items, first, m_y);
    m_y += h;
    m_fresh = false;
    for (const TemplateBand &child : band.children)
        printBand(child);
    return true;
}

double ReportEngine::layoutBand(const TemplateBand &band, QVector<PageItem> &items)
{
    if (!band.visible)
        return -1;
    if (band.printIf.isValid() && !truth(band.printIf.evaluate(*this)))
        return -1;
    if (!band.name.isEmpty() && (!m_in.hooks.isEmpty() || m_in.anyHook)) {
        PrintObject po;
        po.name = band.name;
        po.isBand = true;
        if (!callHooks(po))
            return -1;
    }
    QVector<int> fitting; // items that take the band's final height
    const qsizetype first = items.size();
    double height = band.height;
    for (const TemplateObject &o : band.objects) {
        const int before = int(items.size());
        double bottom = -1;
        layoutObject(o, items, bottom);
        height = std::max(height, bottom);
        for (int i = before; o.fitBand && i < items.size(); ++i)
            fitting.append(i);
    }
    for (qsizetype i = first; i < items.size(); ++i)
        height = std::max(height, items.at(i).rect.bottom());
    for (int i : fitting)
        items[i].rect.setBottom(height);
    return height;
}

bool ReportEngine::layoutObject(const TemplateObject &o, QVector<PageItem> &items, double &bottom)
{
    if (!o.visible)
        return false;
    if (o.printIf.isValid() && !truth(o.printIf.evaluate(*this)))
        return false;
    // The pass that only counts pages needs the heights alone: an object that keeps its box
    // is not filled in unless a hook may look at it or hide it.
    const bool keepsBox = o.kind != ObjectKind::Barcode
                          && !(o.kind == ObjectKind::Text && o.stretch);
    if (!m_finalPass && keepsBox && m_in.hooks.isEmpty() && !m_in.anyHook) {
        bottom = o.geometry.bottom();
        return true;
    }
    PrintObject po;
    po.name = o.name;
    po.kind = o.kind;
    QVariant pictureValue;
    Expression::Shown typed;
    if (o.kind == ObjectKind::Text) {
        po.text = textOf(o, m_finalPass ? &typed : nullptr);
        typed.text = po.text;
    } else if (o.kind == ObjectKind::Barcode) {
        po.text = textOf(o);
    } else if (o.kind == ObjectKind::Picture) {
        pictureValue = o.text.isConstant() && o.text.source().trimmed().isEmpty()
                           ? QVariant(o.file)
                           : o.text.value(*this);
        if (pictureValue.typeId() == QMetaType::QByteArray)
            po.image = QImage::fromData(pictureValue.toByteArray());
        else if (!pictureValue.toString().trimmed().isEmpty())
            po.image = loadImage(pictureValue.toString().trimmed());
    }
    if (!callHooks(po))
        return false;
    if (!m_finalPass && keepsBox) {
        bottom = o.geometry.bottom();
        return true;
    }

    PageItem &prototype = prototypeOf(o);
    items.append(prototype);
    PageItem &item = items.last();
    switch (o.kind) {
    case ObjectKind::Text: {
        // The number or date behind the text, for the spreadsheet; a hook's own text has none.
        if ((DisplayFormat::isNumeric(typed.value) || DisplayFormat::isTemporal(typed.value))
            && po.text == typed.text) {
            item.value = std::move(typed.value);
            item.format = std::move(typed.mask);
        }
        FontCache &font = fontOf(o);
        const double avail = (o.geometry.width() - 2 * o.padding) / kMmPerUnit;
        if (o.wrap) {
            item.lines = breakLines(po.text, font, avail);
        } else {
            QString t = std::move(po.text);
            // Most texts hold neither break: one look at their letters.
            const bool breaks = std::any_of(t.cbegin(), t.cend(), [](QChar c) {
                return c == QLatin1Char('\r') || c == QLatin1Char('\n');
            });
            if (breaks && t.contains(QLatin1Char('\r')))
                t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
            if (breaks) {
                item.lines = t.split('\n');
            } else if (item.lines.size() != 1 || item.lines.constFirst() != t) {
                // A column shows the same text row after row (a state, a date): its items
                // share the lines of the last one, which the prototype keeps.
                QStringList one;
                one.reserve(1); // exactly: a list grown from nothing takes more work
                one.append(std::move(t));
                item.lines = one;
                prototype.lines = std::move(one);
            }
            // Clipping changes no height, so the pass that only counts pages skips it.
            for (int i = 0; m_finalPass && !item.clip && i < item.lines.size(); ++i) {
                const QString &line = item.lines.at(i);
                item.clip = !surelyFits(font, line, avail) && width(font, line) > avail;
            }
        }
        if (item.lines.size() == 1 && item.lines.constFirst().isEmpty())
            item.lines.clear();
        const double needed = item.lineHeight * item.lines.size();
        if (o.stretch && needed > item.rect.height())
            item.rect.setHeight(needed);
        else if (needed > item.rect.height() + 0.01)
            item.clip = true;
        break;
    }
    case ObjectKind::Line:
        item.kind = PageItem::Line;
        break;
    case ObjectKind::Rect:
        item.kind = PageItem::Rect;
        break;
    case ObjectKind::Picture:
        item.kind = PageItem::Image;
        item.image = po.image;
        item.keepAspect = o.keepAspect;
        break;
    case ObjectKind::Barcode: {
        item.kind = PageItem::Bars;
        QString error;
        const Barcode code = Barcode::encode(o.barcode, po.text, &error);
        if (code.isEmpty()) {
            items.removeLast();
            if (!po.text.isEmpty())
                warn(QStringLiteral("%1: %2").arg(o.name, error));
            return false;
        }
        QRectF box = o.geometry;
        if (o.showText && o.barcode != BarcodeType::QrCode) {
            PageItem caption;
            caption.kind = PageItem::Text;
            caption.name = o.name;
            caption.font = fontOf(o).font;
            caption.color = o.color;
            caption.align = Qt::AlignHCenter | Qt::AlignTop;
            caption.lineHeight = fontOf(o).lineSpacing * kMmPerUnit;
            caption.lines = QStringList{po.text};
            box.setHeight(std::max(1.0, box.height() - caption.lineHeight));
            caption.rect = QRectF(box.left(), box.bottom(), box.width(), caption.lineHeight);
            item.bars = code.fit(box, false);
            item.rect = box;
            items.append(std::move(caption));
            return true;
        }
        item.bars = code.fit(box, o.barcode == BarcodeType::QrCode);
        break;
    }
    }
    return true;
}

void ReportEngine::place(QVector<PageItem> &items, qsizetype first, double y)
{
    if (!m_finalPass) { // its pages are only counted
        items.resize(first);
        return;
    }
    const QPointF offset(m_page->left, y);
    for (qsizetype i = first; i < items.size(); ++i) {
        PageItem &item = items[i];
        item.rect.translate(offset);
        if (!item.bars.isEmpty()) { // walking an empty list for writing would allocate it
            for (QRectF &bar : item.bars)
                bar.translate(offset);
        }
    }
}

void ReportEngine::printData(const TemplateBand &band)
{
    RowSource *src = nullptr;
    int rows = band.rows;
    if (!band.dataset.isEmpty()) {
        src = m_in.datasets.value(band.dataset);
        if (!src) {
            warn(QStringLiteral("unknown dataset \"%1\"").arg(band.dataset));
            return;
        }
    }
    // Master values of the link are read before the detail moves.
    QVector<QPair<int, QVariant>> link;
    if (src) {
        for (const auto &[fieldName, master] : band.link)
            link.append({src->fieldIndex(fieldName), master.evaluate(*this)});
    }
    auto matches = [&]() {
        for (const auto &[index, value] : link) {
            if (index < 0 || !sameKey(src->value(index), value))
                return false;
        }
        return true;
    };
    auto skipToMatch = [&]() {
        while (!src->eof() && !matches())
            src->next();
    };
    auto atEnd = [&](int row) { return src ? src->eof() : row >= rows; };

    if (src) {
        m_frozen.remove(src);
        src->first();
        skipToMatch();
    }
    if (atEnd(0))
        return;

    const int savedLine = m_line;
    const int reprintDepth = int(m_reprint.size());
    for (const TemplateBand &h : band.headers) {
        if (printBand(h) && h.reprint)
            m_reprint.append(&h);
    }
    const int groups = int(band.groups.size());
    auto groupKeys = [&]() {
        QVector<QString> keys(groups);
        for (int g = 0; g < groups; ++g)
            keys[g] = DisplayFormat::text(band.groups[g].condition.evaluate(*this));
        return keys;
    };
    QVector<QString> keys = groupKeys();
    QVector<int> groupDepth(groups, 0);
    int changed = 0; // first group whose header this row prints
    m_line = 0;
    const QString totalsBand = band.name.toLower();
    // Footers print after the cursor has moved on, so they read the row where it was.
    FrozenRow snapshot;
    for (int row = 0; !atEnd(row); ++row) {
        if (row > 0 && band.startNewPage)
            newPage(band.resetPageNumbers);
        for (int g = changed; g < groups; ++g) {
            const TemplateBand &gh = band.groups[g];
            if (row > 0 && g == changed && gh.startNewPage && !band.startNewPage)
                newPage(gh.resetPageNumbers);
            groupDepth[g] = int(m_reprint.size());
            if (printBand(gh) && gh.reprint)
                m_reprint.append(&gh);
            m_line = 0;
        }
        changed = groups;
        ++m_line;
        printBand(band);
        const int line = m_line;
        for (const TemplateBand &detail : band.details)
            printData(detail);
        m_line = line;
        addToTotals(totalsBand);

        if (src) {
            snapshot.bookmark = src->eof() ? -1 : src->bookmark();
            if (snapshot.bookmark < 0) {
                snapshot.values.resize(src->fieldCount());
                for (int i = 0; i < snapshot.values.size(); ++i)
                    snapshot.values[i] = src->value(i);
            }
            src->next();
            skipToMatch();
        }
        const bool last = atEnd(row + 1);
        if (groups > 0) {
            const QVector<QString> next = last ? QVector<QString>() : groupKeys();
            changed = last ? 0 : groups;
            for (int g = 0; g < groups && !last; ++g) {
                if (next[g] != keys[g]) {
                    changed = g;
                    break;
                }
            }
            if (changed < groups) {
                if (src)
                    m_frozen.insert(src, snapshot);
                printGroupFooters(band, changed);
                if (src && !last)
                    m_frozen.remove(src);
                m_reprint.resize(groupDepth[changed]);
            }
            keys = next;
        }
        if (last && src)
            m_frozen.insert(src, snapshot); // footers and the summary read the last row
    }
    m_reprint.resize(reprintDepth);
    for (const TemplateBand &f : band.footers)
        printBand(f);
    m_line = savedLine;
}

void ReportEngine::printGroupFooters(const TemplateBand &band, int from)
{
    for (int g = int(band.groups.size()) - 1; g >= from; --g) {
        const TemplateBand &gh = band.groups[g];
        for (const TemplateBand &f : gh.footers)
            printBand(f);
        resetTotals(gh.name.toLower());
    }
}

void ReportEngine::addToTotals(const QString &band)
{
    for (TotalState &t : m_totals) {
        if (t.def->band != band)
            continue;
        double v = 0;
        if (t.def->function != TemplateTotal::Count) {
            const QVariant value = t.def->expression.evaluate(*this);
            if (value.isNull())
                continue;
            v = value.toDouble();
        }
        t.min = t.count == 0 ? v : std::min(t.min, v);
        t.max = t.count == 0 ? v : std::max(t.max, v);
        t.sum += v;
        ++t.count;
    }
}

void ReportEngine::resetTotals(const QString &reset)
{
    if (reset.isEmpty())
        return;
    for (TotalState &t : m_totals) {
        if (t.def->reset == reset)
            t = TotalState{t.def};
    }
}

bool ReportEngine::callHooks(PrintObject &po) const
{
    if (!po.name.isEmpty() && !m_in.hooks.isEmpty()) {
        const auto it = m_in.hooks.constFind(po.name.toLower());
        if (it != m_in.hooks.constEnd() && it.value())
            it.value()(po);
    }
    if (m_in.anyHook)
        m_in.anyHook(po);
    return po.visible;
}

bool ReportEngine::truth(const QVariant &v) const
{
    if (v.isNull())
        return false;
    if (DisplayFormat::isNumeric(v) || v.typeId() == QMetaType::Bool)
        return v.toDouble() != 0;
    const QString s = v.toString();
    return !s.isEmpty() && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

QVariant ReportEngine::field(const QString &dataset, const QString &fieldName) const
{
    // The expressions ask with the same texts every time: the slot is found by where they
    // are held, and used once they are seen to be the texts it was made for.
    const QPair<const void *, const void *> key(dataset.constData(), fieldName.constData());
    // The slot holds copies of the texts it was made for, so no other text can come to be
    // held where they are: the same place and length is the same text.
    const auto same = [](const QString &a, const QString &b) {
        return a.constData() == b.constData() && a.size() == b.size();
    };
    auto slot = m_fieldSlots.constFind(key);
    if (slot == m_fieldSlots.constEnd() || !same(slot->dataset, dataset)
        || !same(slot->field, fieldName)) {
        const RowSource *source = m_in.datasets.value(dataset);
        if (!source) {
            warn(QStringLiteral("unknown dataset \"%1\"").arg(dataset));
            return QVariant();
        }
        slot = m_fieldSlots.insert(key, FieldSlot{dataset, fieldName, source, -1, {}});
    }
    const RowSource *src = slot->source;
    // A field found before is where it was unless the dataset was opened again on other
    // columns: one name compared instead of a search through all of them.
    int index = slot->index;
    if (index < 0 || src->fieldName(index) != slot->name) {
        index = src->fieldIndex(fieldName);
        slot->name = src->fieldName(index);
        slot->index = slot->name.isEmpty() ? -1 : index;
    }
    if (index < 0) {
        if (src->fieldCount() > 0)
            warn(QStringLiteral("unknown field \"%1.%2\"").arg(dataset, fieldName));
        return QVariant();
    }
    const auto frozen = m_frozen.constFind(src);
    if (frozen != m_frozen.constEnd()) {
        if (frozen->bookmark >= 0)
            return src->valueAt(frozen->bookmark, index);
        return index < frozen->values.size() ? frozen->values.at(index) : QVariant();
    }
    return src->value(index);
}

QVariant ReportEngine::name(const QString &id) const
{
    if (id == QLatin1String("page#") || id == QLatin1String("page"))
        return int(m_pages.size()) - m_segmentStart;
    if (id == QLatin1String("totalpages#") || id == QLatin1String("totalpages"))
        return m_finalPass ? m_segmentCounts.value(m_segment) : 0;
    if (id == QLatin1String("line#") || id == QLatin1String("line"))
        return m_line;
    for (const TotalState &t : m_totals) {
        if (t.def->name != id)
            continue;
        switch (t.def->function) {
        case TemplateTotal::Sum:
            return t.sum;
        case TemplateTotal::Count:
            return t.count;
        case TemplateTotal::Avg:
            return t.count ? t.sum / t.count : 0.0;
        case TemplateTotal::Min:
            return t.min;
        case TemplateTotal::Max:
            return t.max;
        }
    }
    const auto v = m_vars.constFind(id);
    if (v != m_vars.constEnd())
        return v.value();
    if (id == QLatin1String("date"))
        return QDate::currentDate();
    if (id == QLatin1String("time"))
        return QTime::currentTime();
    if (id == QLatin1String("now"))
        return QDateTime::currentDateTime();
    warn(QStringLiteral("unknown name \"%1\"").arg(id));
    return QVariant();
}

QStringList ReportEngine::breakLines(const QString &text, FontCache &font, double width)
{
    const QFontMetricsF &fm = font.metrics;
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
    QStringList out;
    for (const QString &paragraph : t.split('\n')) {
        // Most paragraphs fit, and the same ones come back on every page.
        if (ReportEngine::width(font, paragraph) <= width) {
            out.append(paragraph);
            continue;
        }
        QString current;
        for (const QString &word : paragraph.split(' ')) {
            const QString candidate = current.isEmpty() ? word : current + ' ' + word;
            if (fm.horizontalAdvance(candidate) <= width) {
                current = candidate;
                continue;
            }
            if (!current.isEmpty())
                out.append(current);
            current = word;
            // A word wider than the box is cut where it stops fitting.
            while (current.size() > 1 && fm.horizontalAdvance(current) > width) {
                int n = int(current.size()) - 1;
                while (n > 1 && fm.horizontalAdvance(current.left(n)) > width)
                    --n;
                out.append(current.left(n));
                current = current.mid(n);
            }
        }
        out.append(current);
    }
    return out;
}

PageItem &ReportEngine::prototypeOf(const TemplateObject &o)
{
    // What every item of the object starts from, made once: a fresh item would ask the
    // application for its font and build its colours each time.
    const auto known = m_prototypes.find(&o);
    if (known != m_prototypes.end())
        return known.value();
    PageItem item;
    item.name = o.name;
    item.rect = o.geometry;
    item.color = o.color;
    item.background = o.background;
    item.frame = o.frame;
    item.lineWidth = o.lineWidth;
    item.frameColor = o.frameColor;
    if (o.kind == ObjectKind::Text) {
        item.kind = PageItem::Text;
        item.font = fontOf(o).font;
        item.align = o.align;
        item.padding = o.padding;
        item.lineHeight = fontOf(o).lineSpacing * kMmPerUnit;
    }
    return m_prototypes.insert(&o, item).value();
}

ReportEngine::FontCache &ReportEngine::fontOf(const TemplateObject &o)
{
    // The template stays put while it is laid out, so its objects are known by address.
    if (FontCache *known = m_objectFonts.value(&o))
        return *known;
    const QString key = o.font.key();
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        // Measured in the font the pages are drawn with, never in the family as named.
        const QFont drawn = printFont(o.font);
        FontCache font{drawn, QFontMetricsF(drawn, &m_measureDevice), 0, {}};
        font.lineSpacing = font.metrics.lineSpacing();
        font.advances.fill(-1);
        font.plainSpacing = o.font.letterSpacing() == 0 && o.font.wordSpacing() == 0
                            && o.font.capitalization() == QFont::MixedCase;
        it = m_fonts.emplace(key, std::move(font)).first;
    }
    m_objectFonts.insert(&o, &it->second);
    return it->second;
}

double ReportEngine::width(FontCache &font, const QString &text)
{
    const auto known = font.widths.constFind(text);
    if (known != font.widths.constEnd())
        return known.value();
    const double w = font.metrics.horizontalAdvance(text);
    // Unique texts (codes, numbers) would only grow it.
    constexpr qsizetype kMostWidths = 50000;
    if (font.widths.size() < kMostWidths)
        font.widths.insert(text, w);
    return w;
}

namespace {

// Values that show the same text through any mask: same type and the same bits, and for
// moments the same zone.
bool sameShownValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId() || a.isNull() || b.isNull())
        return false;
    switch (a.typeId()) {
    case QMetaType::Double: {
        const double x = *static_cast<const double *>(a.constData()),
                     y = *static_cast<const double *>(b.constData());
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case QMetaType::Int:
        return *static_cast<const int *>(a.constData())
               == *static_cast<const int *>(b.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(a.constData())
               == *static_cast<const qlonglong *>(b.constData());
    case QMetaType::QDate:
        return *static_cast<const QDate *>(a.constData())
               == *static_cast<const QDate *>(b.constData());
    case QMetaType::QDateTime: {
        const QDateTime &x = *static_cast<const QDateTime *>(a.constData()),
                        &y = *static_cast<const QDateTime *>(b.constData());
        // One instant in one zone is one wall time.
        if (x.timeSpec() != y.timeSpec())
            return false;
        if (x.timeSpec() == Qt::OffsetFromUTC && x.offsetFromUtc() != y.offsetFromUtc())
            return false;
        if (x.timeSpec() == Qt::TimeZone && x.timeZone() != y.timeZone())
            return false;
        return x == y;
    }
    default:
        return false;
    }
}

// A number by its type and bits, which give its text through any mask; none for other values.
std::optional<QPair<int, quint64>> numberKey(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    quint64 bits = 0;
    switch (v.typeId()) {
    case QMetaType::Double:
        std::memcpy(&bits, v.constData(), sizeof(double));
        break;
    case QMetaType::Int:
        bits = quint64(qint64(*static_cast<const int *>(v.constData())));
        break;
    case QMetaType::LongLong:
        bits = quint64(*static_cast<const qlonglong *>(v.constData()));
        break;
    default:
        return std::nullopt;
    }
    return QPair<int, quint64>(v.typeId(), bits);
}

} // namespace

QString ReportEngine::textOf(const TemplateObject &o, Expression::Shown *typed)
{
    if (!o.text.isSingleExpression())
        return o.text.evaluate(*this, o.format);
    if (o.format.isEmpty()) {
        Expression::Shown shown = o.text.shown(*this, o.format);
        if (typed) {
            typed->value = std::move(shown.value);
            typed->mask = std::move(shown.mask);
        }
        return shown.text;
    }
    const QVariant value = o.text.value(*this);
    ShownValue &shown = m_shown[&o];
    if (!sameShownValue(value, shown.value)) {
        const std::optional<QPair<int, quint64>> number = numberKey(value);
        auto known = number ? shown.numbers.constFind(*number) : shown.numbers.constEnd();
        if (known != shown.numbers.constEnd()) {
            shown.text = known.value();
        } else {
            shown.text = DisplayFormat::text(value, o.format);
            // Every value of a long list of unique figures would only grow it.
            constexpr qsizetype kMostNumbers = 4096;
            if (number && shown.numbers.size() < kMostNumbers)
                shown.numbers.insert(*number, shown.text);
        }
        shown.value = value;
    }
    if (typed) {
        typed->value = value;
        typed->mask = o.format;
    }
    return shown.text;
}

bool ReportEngine::surelyFits(FontCache &font, const QString &text, double width)
{
    // A list's codes and numbers are each printed once, and shaping a text to learn it fits
    // costs more than the rest of its item. The sum of its letters' own advances bounds the
    // shaped width save for kerning, which moves a pair by far less than the margin kept here.
    if (!font.plainSpacing || text.size() > 64)
        return false;
    double sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u > 0x7e && u < 0xa0) || u == 0xad || u > 0xff)
            return false;
        double &advance = font.advances[u];
        if (advance < 0)
            advance = font.metrics.horizontalAdvance(c);
        sum += advance;
    }
    constexpr double kKerningMargin = 0.8;
    return sum <= width * kKerningMargin;
}

QImage ReportEngine::loadImage(const QString &path)
{
    const QString full = QFileInfo(path).isAbsolute() ? path : QDir(m_in.baseDir).filePath(path);
    auto it = m_images.constFind(full);
    if (it != m_images.constEnd())
        return it.value();
    QImage image(full);
    if (image.isNull())
        warn(QStringLiteral("picture \"%1\" cannot be read").arg(full));
    m_images.insert(full, image);
    return image;
}

} // namespace kd::report
