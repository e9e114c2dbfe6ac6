#pragma once

#include "platform/report/expression.h"
#include "platform/report/preparedpage.h"
#include "platform/report/printobject.h"
#include "platform/report/reporttemplate.h"
#include "platform/report/rowsource.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QVariant>
#include <QVector>

#include <array>
#include <map>

namespace kd::report {

// Lays out one document of a template over its datasets into pages. Runs the
// layout twice when a text needs the page count; the numbering restarts at
// every band with resetPageNumbers and at every new document.
class ReportEngine final : public ExpressionScope
{
public:
    struct Input
    {
        const ReportTemplate *report = nullptr;
        QHash<QString, RowSource *> datasets; // lower-case names
        QHash<QString, QVariant> variables;   // lower-case names
        QHash<QString, BeforePrint> hooks;    // lower-case object names
        BeforePrint anyHook;
        QString baseDir; // for picture files
        int document = 0;
    };

    explicit ReportEngine(const Input &input);

    QVector<PreparedPage> run();
    QStringList warnings() const { return QStringList(m_warnings.begin(), m_warnings.end()); }

    QVariant field(const QString &dataset, const QString &field) const override;
    QVariant name(const QString &identifier) const override;

private:
    // A font's metrics with the widths of the single-line texts measured in it: a long
    // list repeats the same names, dates and values on every page and in both passes.
    struct FontCache
    {
        QFont font; // the one drawn with (see printFont)
        QFontMetricsF metrics;
        double lineSpacing = 0;
        QHash<QString, double> widths;
        // Advances of the printable Latin-1 letters one by one (negative: not yet measured),
        // and whether the font spaces them as they come (no letter or word spacing, no
        // capitals forced).
        std::array<double, 256> advances{};
        bool plainSpacing = false;
    };

    struct TotalState
    {
        const TemplateTotal *def = nullptr;
        double sum = 0, min = 0, max = 0;
        int count = 0;
    };

    void runPass();
    void startPage();
    void endPage(bool last);
    void newPage(bool newSegment = false);
    bool fits(double height) const;
    bool printBand(const TemplateBand &band);
    double layoutBand(const TemplateBand &band, QVector<PageItem> &items);
    // bottom: the lowest edge of what the object takes on its band, when it adds no items.
    bool layoutObject(const TemplateObject &o, QVector<PageItem> &items, double &bottom);
    // The items of the last band, from first on, moved to their place on the page.
    void place(QVector<PageItem> &items, qsizetype first, double y);
    // Where bands are laid out: the page, or a list that is only counted.
    QVector<PageItem> &itemsOut();
    void printData(const TemplateBand &band);
    void printGroupFooters(const TemplateBand &band, int from);
    void addToTotals(const QString &band);
    void resetTotals(const QString &reset);
    bool callHooks(PrintObject &po) const;
    bool truth(const QVariant &v) const;
    static QStringList breakLines(const QString &text, FontCache &font, double width);
    // Its lines are those of the object's last one-line text.
    PageItem &prototypeOf(const TemplateObject &o);
    FontCache &fontOf(const TemplateObject &o);
    static double width(FontCache &font, const QString &text);
    static bool surelyFits(FontCache &font, const QString &text, double width);
    QImage loadImage(const QString &path);
    void warn(const QString &message) const { m_warnings.insert(message); }

    Input m_in;
    QImage m_measureDevice;
    std::map<QString, FontCache> m_fonts; // by font key; node-based, so pointers hold
    QHash<const TemplateObject *, FontCache *> m_objectFonts;
    QHash<const TemplateObject *, PageItem> m_prototypes;
    // The last number or date each masked object showed, with its text: a list sorted by
    // date shows the same date on row after row.
    struct ShownValue
    {
        QVariant value;
        QString text;
        // Texts of the numbers shown before, by type and bits: a list's amounts come back.
        QHash<QPair<int, quint64>, QString> numbers;
    };
    QHash<const TemplateObject *, ShownValue> m_shown;
    // typed: the value behind a text of one expression, and its mask (see Expression::shown).
    QString textOf(const TemplateObject &o, Expression::Shown *typed = nullptr);
    // Where each dataset.field of the template was found, by the texts its expression holds;
    // checked by name before it is used again.
    struct FieldSlot
    {
        QString dataset, field; // as asked; the copies keep those texts where they are
        const RowSource *source = nullptr;
        mutable int index = -1;
        mutable QString name; // as the source spells it
    };
    mutable QHash<QPair<const void *, const void *>, FieldSlot> m_fieldSlots;
    QHash<QString, QImage> m_images;
    mutable QSet<QString> m_warnings;

    bool m_finalPass = true;
    QVector<PreparedPage> m_pages;
    QVector<PageItem> m_uncounted; // the pass that counts pages lays out here
    const TemplatePage *m_page = nullptr;
    double m_y = 0;
    double m_limit = 0;
    bool m_fresh = true;
    bool m_titlePending = false;
    int m_segment = 0;
    int m_segmentStart = 0;
    QVector<int> m_segmentCounts;
    QVector<int> m_countsThisPass;
    QVector<const TemplateBand *> m_reprint;
    int m_line = 0;
    // The row footers read after the cursor moved on: its place, or a copy of it.
    struct FrozenRow
    {
        int bookmark = -1;
        QVector<QVariant> values;
    };
    QHash<const RowSource *, FrozenRow> m_frozen;
    QVector<TotalState> m_totals;
    QHash<QString, QVariant> m_vars;
};

} // namespace kd::report
