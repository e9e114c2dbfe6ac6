/*
 * Builds the invoice item lines (54) and the tax payment lines (55) of the SINTEGRA file. Record
 * 54 joins two sources in memory: invoice headers come from selectDocuments, and their items from
 * the work rows the run already holds, matched by invoice code. Record 55 reads its own table
 * directly and applies only to a tax substitute. In both, the small helpers turn values into text,
 * and a LineSink receives one closure for the file line and one for the error block, then supplies
 * the result.
 */
#include "fiscalfiles/sintegra/records/itemrecords.h"

#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "fiscalfiles/sintegra/records/documentrecords.h"
#include "fiscalfiles/sintegra/records/recordsupport.h"
#include "platform/text/decimal4.h"

#include <algorithm>

namespace kd::fiscalfiles::sintegra::records {

namespace {

using I = ItemColumn;

QString itemAmount(const RecordRow &row, const char *column)
{
    return amountText(row.value(QLatin1String(column)), Staging::EvenThenAway);
}

QString itemAmount(const ItemRow &row, I column)
{
    return amountText(row.value(column), Staging::EvenThenAway);
}

QString itemText(const RecordRow &row, const char *column)
{
    return rawText(row.value(QLatin1String(column)));
}

QString itemText(const ItemRow &row, I column)
{
    return rawText(row.value(column));
}

// Null counts as zero. Ties go to even on the way into Decimal4 and away from zero when it is cut
// to three decimals, so 1.5 gives "1,500".
QString quantityText(const QVariant &value)
{
    const double v = value.isNull() ? 0.0 : value.toDouble();
    return QString::fromStdString(text::Decimal4::fromDouble(v, text::Rounding::HalfEven)
                                      .picture("0.000", text::Rounding::HalfAwayFromZero, ','));
}

// Discount, freight, insurance, IPI and other expenses, by Arredondar's rule.
QString accessoryAmount(const ItemRow &item)
{
    // Each value enters Decimal4 before it is added, which keeps binary fractions from piling up
    // in the sum. Null adds zero, and the discount is added like the rest: discount 10, freight 5
    // and IPI 2.5 give "17,50".
    text::Decimal4 sum;
    for (const I column :
         {I::VALOR_DESCONTO, I::FRETE, I::SEGURO, I::VALOR_IPI, I::OUTRAS_DESPESAS})
        sum += text::Decimal4(item.value(column).toDouble());
    return QString::fromStdString(
        sum.rounded(2).picture("0.00", text::Rounding::HalfAwayFromZero, ','));
}

// Fifteen significant digits hide the noise of binary fractions: 0.07 times 100 is
// 7.000000000000001 as a double but prints as "7". Only the error block uses this; the file line
// carries the rate without the factor.
QString rateHundred(const QVariant &rate)
{
    return QString::number(rate.toDouble() * 100, 'g', 15);
}

} // namespace

// Runs three passes over the invoices. Each selects its headers, groups the matching items by
// invoice, and hands over one line per item in header order, by date and then code.
bool Registro54Builder::build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro)
{
    LineSink sink(run, Err_Msg, qnt_ok, qnt_erro);
    ParticipantCache parties(run.connection());
    const SintegraRunOptions &o = run.options();
    const QVariant from = QDateTime(o.first, QTime(0, 0));
    const QVariant to = QDateTime(dayAfter(o.last), QTime(0, 0));
    struct Pass
    {
        const char *table;
        const char *items;
        const char *tipo;
        const char *header;
    };
    // The order matters, since the code below tests the index: passes 0 and 1 both read the
    // outgoing documents and differ only in tipo, while pass 2 reads the received ones and takes
    // its participant from the supplier register.
    const Pass passes[] = {
        {"SINTEGRA_SAIDA", "SINTEGRA_SAIDA_ITEM", "S", "-REGISTRO 54 - Saida"},
        {"SINTEGRA_SAIDA", "SINTEGRA_SAIDA_ITEM", "E", "-REGISTRO 54 - Entrada Emitida"},
        {"SINTEGRA_ENTRADA", "SINTEGRA_ENTRADA_ITEM", "E", "-REGISTRO 54 - Entrada"},
    };
    for (int pass = 0; pass < 3; ++pass) {
        const Pass &p = passes[pass];
        const QString table = QString::fromLatin1(p.table);
        const QString items = QString::fromLatin1(p.items);
        const QString tipo = QString::fromLatin1(p.tipo);
        DocumentSelection invoiceRows;
        invoiceRows.entryTable = pass == 2;
        invoiceRows.tipo = tipo;
        invoiceRows.models = {"01", "1A", "03", "06", "55", "22"};
        using D = DocumentColumn;
        invoiceRows.columns = {D::CODIGO, D::NOTAFISCAL,   D::DATA,          D::MODELO_NF,
                               D::SERIE,  D::CNPJ_CLIENTE, D::CODIGO_CLIENTE};
        invoiceRows.order = {D::DATA, D::CODIGO};
        invoiceRows.distinct = true;
        const auto invoices = selectDocuments(run, invoiceRows);
        if (invoices.isEmpty())
            continue;
        // The pass's items of the run's fill, by invoice code, in item-number order. The code
        // ties an item to its own invoice even when two share a number.
        QHash<QString, QList<const ItemRow *>> byInvoice;
        const SintegraWorkRows &work = run.workRows();
        // The exit items serve two passes, so the TIPO test keeps the items of own entries out of
        // the outgoing pass and the reverse. The map holds pointers into the run's lists, which
        // must not change while it is in use.
        for (const ItemRow &item : pass == 2 ? work.entryItems : work.exitItems) {
            if (sameText(item.value(I::TIPO), tipo))
                byInvoice[item.value(I::CODNOTA).toString()].append(&item);
        }
        for (QList<const ItemRow *> &list : byInvoice) {
            // The stable sort leaves items with equal numbers in the order of the fill.
            std::stable_sort(list.begin(), list.end(), [](const ItemRow *a, const ItemRow *b) {
                return textBefore(a->value(I::NUM_ITEM), b->value(I::NUM_ITEM));
            });
        }
        for (const RecordRow &invoice : invoices) {
            const QString number = noteNumber(invoice.value("NOTAFISCAL"));
            // Stays null in passes 0 and 1, so each use must be guarded by pass == 2. It points
            // into the cache and is fetched anew for each invoice, so a supplier added later
            // cannot leave it stale.
            const Participant *who = nullptr;
            if (pass == 2)
                who = &parties.supplier(zerarcodigo(rawText(invoice.value("CODIGO_CLIENTE")), 6));
            // Outgoing and own entry values are cut to the field's width, so a number "1234567"
            // goes out as "123456". Received invoices pass their values on uncut.
            const auto cut = [&](const QString &t, int n) { return pass < 2 ? t.left(n) : t; };
            // An invoice without items in the fill yields an empty list and so no line.
            for (const ItemRow *itemRow : byInvoice.value(invoice.value("CODIGO").toString())) {
                const ItemRow &item = *itemRow;
                // Both closures capture the loop's variables by reference, so they are valid only
                // during this round and must not be kept beyond it.
                sink.hand(
                    [&] {
                        return run.library().Registro54(
                            pass == 2 ? who->DOCUMENTO
                                      : cut(itemText(invoice, "CNPJ_CLIENTE"), 14),
                            cut(itemText(invoice, "MODELO_NF"), 2),
                            cut(itemText(invoice, "SERIE"), 3), cut(number, 6),
                            cut(itemText(item, I::CFOP), 4), cut(itemText(item, I::S_TRIB), 3),
                            cut(itemText(item, I::NUM_ITEM), 3),
                            cut(itemText(item, I::CD_PRODUTO), 14),
                            quantityText(item.value(I::QUANTIDADE)), itemAmount(item, I::TOTAL),
                            accessoryAmount(item), itemAmount(item, I::BASE_ICMS),
                            itemAmount(item, I::BASE_ICMS_SUBST), itemAmount(item, I::VALOR_IPI),
                            cut(itemAmount(item, I::ALIQUOTA_ICMS), 4));
                    },
                    [&] {
                        // The block shows the values uncut and mostly as stored, so the user can
                        // find the invoice and see what was in it.
                        QStringList lines = {hyphenHeader(QString::fromLatin1(p.header))};
                        if (pass == 2)
                            lines << QStringLiteral("    Fornecedor.......: ") + who->NOME;
                        lines << QStringLiteral("    CNPJ.............: ")
                                     + itemText(invoice, "CNPJ_CLIENTE")
                              << QStringLiteral("    Modelo...........: ")
                                     + itemText(invoice, "MODELO_NF")
                              << QStringLiteral("    Serie............: ")
                                     + itemText(invoice, "SERIE")
                              << QStringLiteral("    Nota Fiscal......: ") + number
                              << QStringLiteral("    CFOP.............: ")
                                     + itemText(item, I::CFOP)
                              << QStringLiteral("    CST..............: ")
                                     + itemText(item, I::S_TRIB)
                              << QStringLiteral("    Nº Item..........: ")
                                     + itemText(item, I::NUM_ITEM)
                              << QStringLiteral("    Codigo Produto...: ")
                                     + itemText(item, I::CD_PRODUTO)
                              << QStringLiteral("    Quantidade.......: ")
                                     + itemText(item, I::QUANTIDADE)
                              << QStringLiteral("    Valor Produto....: ")
                                     + itemText(item, pass == 1 ? I::SUBTOTAL : I::TOTAL)
                              << QStringLiteral("    Valor Desconto...: ")
                                     + itemText(item, I::VALOR_DESCONTO)
                              << QStringLiteral("    Base ICMS........: ")
                                     + itemText(item, I::BASE_ICMS)
                              << QStringLiteral("    Base ICMS Subst..: ")
                                     + itemText(item, I::BASE_ICMS_SUBST)
                              << QStringLiteral("    Valor IPI........: ")
                                     + itemText(item, I::VALOR_IPI)
                              << QStringLiteral("    Aliquota ICMS....: ")
                                     + rateHundred(item.value(I::ALIQUOTA_ICMS))
                              << hyphenLine();
                        return errorBlock(lines);
                    });
                if (sink.aborted())
                    return sink.result();
            }
            // Repeats the check for invoices that had no items, where the inner one is not
            // reached. Either return ends the whole record, not just the pass.
            if (sink.aborted())
                return sink.result();
        }
    }
    return sink.result();
}

bool Registro55Builder::build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro)
{
    // Leaves before the sink exists, so for a company that is not a substitute the message and the
    // counters are not touched and the record counts as a success.
    if (!run.options().company.substitutoTributario())
        return true;
    LineSink sink(run, Err_Msg, qnt_ok, qnt_erro);
    const SintegraRunOptions &o = run.options();
    // Up to the end of the last day: a payment at 15:00 on it belongs to the period.
    const auto rows = selectRows(
        run.connection(),
        QStringLiteral("SELECT * FROM SINTEGRA_GNRE WHERE DATAHORA_GNRE "
                       ">= ? AND DATAHORA_GNRE < ? ORDER BY "
                       "DATAHORA_GNRE"),
        {QDateTime(o.first, QTime(0, 0)), QDateTime(dayAfter(o.last), QTime(0, 0))});
    for (const RecordRow &row : rows) {
        const QString date = dateText(row.value("DATAHORA_GNRE"));
        sink.hand(
            [&] {
                return run.library().Registro55(
                    itemText(row, "CNPJ_SUBST"), itemText(row, "INSC_SUBST"), date,
                    itemText(row, "UF_SUBST"), itemText(row, "UF_FAVORECIDA"),
                    itemText(row, "BANCO_GNRE"), itemText(row, "AGENCIA_GNRE"),
                    itemText(row, "NRO_GNRE"), itemAmount(row, "VALOR_GNRE"),
                    itemText(row, "DATA_VENCIMENTO"), itemText(row, "MES_ANO_REFERENCIA"),
                    itemText(row, "NRO_CONVENIO"));
            },
            [&] {
                // COD_SINTEGRA_GNRE appears only here, not in the file line, and identifies the
                // stored row. The amount is shown as stored, without the formatting the line gives
                // it.
                return errorBlock({
                    QStringLiteral("    Cod_Sintegra_GNRE: ") + itemText(row, "COD_SINTEGRA_GNRE"),
                    QStringLiteral("    CNPJ: ") + itemText(row, "CNPJ_SUBST"),
                    QStringLiteral("    IE: ") + itemText(row, "INSC_SUBST"),
                    QStringLiteral("    Data_GNRE: ") + date,
                    QStringLiteral("    UF Substituto: ") + itemText(row, "UF_SUBST"),
                    QStringLiteral("    UF Favorecida: ") + itemText(row, "UF_FAVORECIDA"),
                    QStringLiteral("    Banco: ") + itemText(row, "BANCO_GNRE"),
                    QStringLiteral("    Agencia: ") + itemText(row, "AGENCIA_GNRE"),
                    QStringLiteral("    Nro GNRE: ") + itemText(row, "NRO_GNRE"),
                    QStringLiteral("    Valor GNRE: ") + itemText(row, "VALOR_GNRE"),
                    QStringLiteral("    Vencimento: ") + itemText(row, "DATA_VENCIMENTO"),
                    QStringLiteral("    Mes/Ano: ") + itemText(row, "MES_ANO_REFERENCIA"),
                    QStringLiteral("    Nº Convenio: ") + itemText(row, "NRO_CONVENIO"),
                });
            });
        if (sink.aborted())
            return sink.result();
    }
    return sink.result();
}

} // namespace kd::fiscalfiles::sintegra::records
