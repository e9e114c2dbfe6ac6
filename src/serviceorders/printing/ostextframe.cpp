/*
 * Builds the parts that the text layouts of a service order have in common and keeps one table of
 * layouts by list position. A layout adds to its document through serviceRows() and
 * billingBlock(), which format their own fields, while fuelGauge() only returns a string to be
 * placed. registerTextLayout() fills the table, and textLayoutAt() looks there first and falls
 * back to builtInLayout(). A layout must therefore be registered before the print window asks for
 * its position.
 */
#include "serviceorders/printing/ostextframe.h"

#include "platform/text/numberformat.h"
#include "platform/textprint/textdocument.h"
#include "serviceorders/printing/oslayouts.h"

#include <QHash>

namespace kd::serviceorders {

namespace {

// Being a local static, the table is built on the first call, so a registration made while another
// source file initialises its statics finds it ready.
QHash<int, OsTextLayout> &osLayouts()
{
    static QHash<int, OsTextLayout> layouts;
    return layouts;
}

QString osAmount(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), value);
}

QString osDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString fuelGauge(int level)
{
    if (level == 0)
        return QStringLiteral("|----|----|----|----|");
    if (level == 100)
        return QStringLiteral("|----|----|----|----X");
    // Level 96 would compute to place 20, the end bar that 100 uses, so 96 to 99 give an empty
    // string, as do negative levels and those over 100.
    if (level < 1 || level > 95)
        return {};
    // Each five marks the next place; 21 to 25, 46 to 50 and 71 to 75 sit on a bar.
    QString gauge = QStringLiteral("|----|----|----|----|");
    // Level 5 gives 4 / 5 + 1 = 1 and level 6 gives 5 / 5 + 1 = 2; level 95 reaches 19, the last
    // dash.
    gauge[(level - 1) / 5 + 1] = u'X';
    return gauge;
}

void serviceRows(textprint::TextDocument &document, const QList<OsService> &services, int rows)
{
    using namespace textprint;
    for (const OsService &s : services)
        document.line(oscodes::c, zeroFilled(s.codservico, 6) + QStringLiteral(" | ")
                                      + leftAligned(s.servico, 40) + QStringLiteral(" | ")
                                      + leftAligned(s.complemento, 40) + QStringLiteral(" | ")
                                      + amountField(osAmount(s.valor), 12) + QStringLiteral(" | ")
                                      + zeroFilled(s.codtecnico, 6) + u' '
                                      + leftAligned(s.tecnico, 20));
    // The bars stand where the filled rows have theirs: the 6-digit code and a space make 7, then
    // each field counts its width plus a space on both sides, 40 + 2 = 42 and 12 + 2 = 14. Change
    // a width above and its blank here together.
    const QString blank = QString(7, u' ') + u'|' + QString(42, u' ') + u'|' + QString(42, u' ')
                          + u'|' + QString(14, u' ') + u'|' + QString(28, u' ');
    // When there are more services than `rows`, all of them are printed and the block grows past
    // its fixed height.
    for (qsizetype n = services.size(); n < rows; ++n)
        document.line(oscodes::c, blank);
}

void billingBlock(textprint::TextDocument &document, const OsPrintData &data,
                  const QByteArray &headerPrefix, const QByteArray &paymentPrefix)
{
    using namespace textprint;
    const OsWorkingSet &o = data.order;
    // Any credit share switches the whole block to instalments, and the cash, cheque and card
    // lines are then left out.
    if (o.money(QStringLiteral("MEIO_CREDIARIO")) == 0.0) {
        document.line(paymentPrefix,
                      QStringLiteral("Dinheiro.....: ")
                          + amountField(osAmount(o.money(QStringLiteral("MEIO_DINHEIRO"))), 12));
        document.line(paymentPrefix,
                      QStringLiteral("Cheque.......: ")
                          + amountField(osAmount(o.money(QStringLiteral("MEIO_CHEQUEAV"))
                                                 + o.money(QStringLiteral("MEIO_CHEQUEAP"))),
                                        12));
        document.line(paymentPrefix,
                      QStringLiteral("Cartao.......: ")
                          + amountField(osAmount(o.money(QStringLiteral("MEIO_CARTAOCRED"))
                                                 + o.money(QStringLiteral("MEIO_CARTAODEB"))),
                                        12));
        return;
    }
    document.line(headerPrefix,
                  QStringLiteral("-------------------FATURAMENTO-----------------------|"));
    document.line(headerPrefix,
                  QStringLiteral("No.--Vencimento---Documento-----Tipo--------Valor-R$-|"));
    auto row = [&](int n, const QDate &due, const QString &doc, const QString &kind,
                   double value) {
        document.line(oscodes::c,
                      zeroFilled(QString::number(n), 3) + QStringLiteral("  ")
                          + leftAligned(osDate(due), 10) + QStringLiteral("   ")
                          + leftAligned(doc, 13) + u' ' + leftAligned(kind, 9) + u' '
                          + amountField(text::formatFloat(data.mascaraValor, value), 10)
                          + QStringLiteral(" |"));
    };
    // Receivables are numbered by their place in the list, while grid rows bring their own number
    // in prestacao. An empty list leaves just the two heading lines.
    if (data.closedForm) {
        int n = 0;
        for (const receivables::Instalment &r : data.receivables)
            row(++n, r.dataVencimento, r.documento, r.tipo, r.valorOriginal);
        return;
    }
    for (const receivables::PlanRow &r : data.grid)
        row(r.prestacao, r.vencimento, r.documento, r.tipo, r.valor);
}

void registerTextLayout(int position, OsTextLayout layout)
{
    osLayouts().insert(position, std::move(layout));
}

const OsTextLayout *textLayoutAt(int position)
{
    // The pointer leads into the table, so use it at once: a later registration may move or
    // replace the entry.
    const auto it = osLayouts().constFind(position);
    return it == osLayouts().constEnd() ? builtInLayout(position) : &it.value();
}

} // namespace kd::serviceorders
