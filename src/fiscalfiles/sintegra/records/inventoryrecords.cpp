/*
 * Builds the stock lines (74) and the product description lines (75) of the SINTEGRA file, and
 * records the year-end stock snapshot when the user asks for it. Both builders pick their
 * INVENTARIO rows through the same date condition and hand each line to a LineSink, whose result
 * they return. The 75 builder also draws on the coupon items, work rows and product codes held by
 * the run, so these must be filled before it starts. An abort request ends either loop after the
 * line in hand.
 */
#include "fiscalfiles/sintegra/records/inventoryrecords.h"
#include "catalogue/product/productrepository.h"

#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "fiscalfiles/sintegra/records/documentrecords.h"
#include "fiscalfiles/sintegra/records/recordsupport.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/decimal4.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace kd::fiscalfiles::sintegra::records {

namespace {

QString stockMoney(const QVariant &v)
{
    return amountText(v, Staging::EvenThenAway);
}

// Null counts as zero. The double first becomes a Decimal4, ties to even, and is then shown with
// three decimals and a comma, so 2.5 gives "2,500".
QString stockQuantity(const QVariant &v)
{
    return QString::fromStdString(
        text::Decimal4::fromDouble(v.isNull() ? 0.0 : v.toDouble(), text::Rounding::HalfEven)
            .picture("0.000", text::Rounding::HalfAwayFromZero, ','));
}

// Only the month of the first day decides: a period from 1 January to 31 March is a January period
// too.
bool januaryPeriod(const SintegraRunOptions &o)
{
    return o.first.month() == 1;
}

// The inventory rows of the run: those dated on the last day, or in a January period those
// filed under its first day.
QString inventoryCondition(const SintegraRunOptions &o, QVariantList &params)
{
    // The range is half-open over one day, so a row with a time of day still matches. January 2024
    // asks for DATA_POSTERIOR from 01/01 00:00 up to but not including 02/01 00:00; June 2024 asks
    // the same of DATA for 30/06. The two values are appended in the order of the placeholders.
    const QDate day = januaryPeriod(o) ? o.first : o.last;
    params << QDateTime(day, QTime(0, 0)) << QDateTime(day.addDays(1), QTime(0, 0));
    return januaryPeriod(o) ? QStringLiteral("DATA_POSTERIOR >= ? AND DATA_POSTERIOR < ?")
                            : QStringLiteral("DATA >= ? AND DATA < ?");
}

} // namespace

bool Registro74Builder::build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro)
{
    LineSink sink(run, Err_Msg, qnt_ok, qnt_erro);
    const SintegraRunOptions &o = run.options();
    QVariantList params;
    const QString where = inventoryCondition(o, params);
    const auto rows = selectRows(
        run.connection(),
        QStringLiteral("SELECT * FROM INVENTARIO WHERE %1 ORDER BY PRODUTO, CODPRODUTO")
            .arg(where),
        params);
    // A period without inventory succeeds with no lines, and leaving here also protects
    // rows.first() below.
    if (rows.isEmpty())
        return true;
    // Outside January the condition gives every row the same day, so the first row's DATA serves
    // for all. January rows were found by DATA_POSTERIOR, so the line carries the period's first
    // day and not the row's own DATA.
    const QString date = januaryPeriod(o) ? dateText(o.first)
                                          : dateText(rows.first().value("DATA"));
    const QString uf = o.company.UF;
    for (const RecordRow &row : rows) {
        const QString code = rawText(row.value("CODPRODUTO"));
        // The layout's value is the total of the stock, not the unit cost.
        const QVariant total = row.value("TOTAL").isNull() ? QVariant(
                                   row.value("ESTOQUE").toDouble() * row.value("CUSTO").toDouble())
                                                           : row.value("TOTAL");
        // When TOTAL is null the value is stock times cost: 10 units at 2.50 give 25, and a null
        // factor gives 0.
        sink.hand(
            [&] {
                return run.library().Registro74(date, code, stockQuantity(row.value("ESTOQUE")),
                                                stockMoney(total), QStringLiteral("1"),
                                                QStringLiteral("00000000000000"),
                                                QString(14, QLatin1Char(' ')), uf, QString());
            },
            [&] {
                return errorBlock({
                    QStringLiteral("    Data.....: ") + date,
                    QStringLiteral("    Código...: ") + code,
                    QStringLiteral("    Estoque..: ") + rawText(row.value("ESTOQUE")),
                    QStringLiteral("    Valor....: ") + rawText(total),
                    QStringLiteral("    Cód Posse: "),
                    QStringLiteral("    CNPJ.....: "),
                    QStringLiteral("    IE.......: "),
                    QStringLiteral("    UF.......: ") + uf,
                });
            });
        if (run.abortRequested())
            return sink.result();
    }
    return sink.result();
}

// Works in four steps: gather code, description and NCM from each source, fold the duplicates, add
// the codes still without a description, then find unit and rates and hand over one line for each
// combination.
bool Registro75Builder::build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro)
{
    LineSink sink(run, Err_Msg, qnt_ok, qnt_erro);
    const SintegraRunOptions &o = run.options();
    // In the inventory form no source takes its NCM from the register. This must hold for all of
    // them alike, because NCM is part of the duplicate test and a mix would give one product two
    // lines.
    const bool inventoryForm = o.ticked.contains(QStringLiteral("74"))
                               && (o.first.month() == 12 || o.first.month() == 1);
    const QString ncm = inventoryForm
                            ? db::Dialect(run.connection()).cast("''", db::Dialect::Type::Text, 20)
                            : QStringLiteral("p.CLASSIFICACAO_FISCAL");

    // The register read once; a code it does not hold exactly (blanks, case) is asked for alone.
    QHash<QString, RecordRow> register_;
    for (RecordRow &p :
         selectRows(run.connection(),
                    QStringLiteral("SELECT CODIGO, UNIDADE, IPI, ALIQUOTA, PRODUTO, "
                                   "CLASSIFICACAO_FISCAL FROM C000025"),
                    {})) {
        // The key has to be read before CODIGO is removed and the row is moved away. If two rows
        // share a key, the later one replaces the earlier.
        const QString key = rawText(p.value("CODIGO"));
        p.remove(QStringLiteral("CODIGO"));
        register_.insert(key, std::move(p));
    }

    // The inventory from the database; the coupon items and the items of the run's fill from
    // memory, each with its product's description.
    QList<RecordRow> combinations;
    if (inventoryForm) {
        QVariantList params;
        QString where = inventoryCondition(o, params);
        where.replace(QLatin1String("DATA"), QLatin1String("v.DATA"));
        // These codes are not entered in `taken`, so a coupon or invoice item can add the same
        // code again. The sort and unique below fold the two when description and NCM agree.
        combinations = selectRows(run.connection(),
                                  QStringLiteral("SELECT v.CODPRODUTO AS CODIGO_P, %1 AS NCM, "
                                                 "v.PRODUTO AS DESCRICAO FROM INVENTARIO v "
                                                 "WHERE %2 GROUP BY v.CODPRODUTO, v.PRODUTO")
                                      .arg(ncm, where),
                                  params);
    }
    using I = ItemColumn;
    // One combination a code is enough: the register gives every item of a code the same.
    QSet<QString> taken;
    // Tries the code as it stands, then without trailing blanks, so "42  " finds "42". A code
    // found neither way adds nothing here, but can still come in with the missing codes below.
    const auto take = [&](const QVariant &value) {
        const QString code = value.toString();
        if (taken.contains(code))
            return;
        auto p = register_.constFind(code);
        if (p == register_.cend())
            p = register_.constFind(QString(code).remove(QRegularExpression(" +$")));
        if (p == register_.cend())
            return; // as the join to the register left it out
        RecordRow c;
        c.insert(QStringLiteral("CODIGO_P"), value);
        c.insert(QStringLiteral("NCM"), inventoryForm ? QVariant(QString(QLatin1String("")))
                                                      : p->value("CLASSIFICACAO_FISCAL"));
        c.insert(QStringLiteral("DESCRICAO"), p->value("PRODUTO"));
        combinations.append(std::move(c));
        taken.insert(code);
    };
    for (const SintegraCouponItem &c : run.couponItems()) {
        if (sameText(c.model, QStringLiteral("2D")) && !sameText(c.serial, QString())
            && !sameText(c.serial, QStringLiteral("000000")))
            take(c.product);
    }
    const auto takeItems = [&](const QList<ItemRow> &items,
                               std::initializer_list<const char *> models) {
        for (const ItemRow &item : items) {
            // Only the day is compared and both ends count: an item at 23:50 on the last day is
            // taken, one without a valid date is not.
            const QDate day = item.value(I::DATAHORA).toDateTime().date();
            if (!day.isValid() || day < o.first || day > o.last
                || !textIn(item.value(I::MODELO_NF), models))
                continue;
            take(item.value(I::CD_PRODUTO));
        }
    };
    takeItems(run.workRows().entryItems, {"01", "1A", "03", "06", "22", "2D", "55"});
    takeItems(run.workRows().exitItems, {"01", "1A", "02", "03", "06", "22", "2D", "55"});
    // One line a code, description and classification, by code and description.
    const auto before = [](const RecordRow &a, const RecordRow &b) {
        for (const char *c : {"CODIGO_P", "DESCRICAO", "NCM"}) {
            if (textBefore(a.value(QLatin1String(c)), b.value(QLatin1String(c))))
                return true;
            if (textBefore(b.value(QLatin1String(c)), a.value(QLatin1String(c))))
                return false;
        }
        return false;
    };
    // std::unique compares neighbours only, so the sort must come first and use the same
    // comparison. Rows are equal when neither goes before the other; a code with two descriptions
    // keeps two lines.
    std::stable_sort(combinations.begin(), combinations.end(), before);
    combinations.erase(std::unique(combinations.begin(), combinations.end(),
                                   [&](const RecordRow &a, const RecordRow &b) {
                                       return !before(a, b) && !before(b, a);
                                   }),
                       combinations.end());

    // The codes another record carried that none of the sources above gave (a 60D of a
    // product whose coupon rows the selection leaves out, a 74 of a period ending in
    // December): described from the product register, so that no code goes without its 75.
    QSet<QString> described;
    for (const RecordRow &c : combinations)
        described.insert(rawText(c.value("CODIGO_P")).trimmed());
    QStringList missing;
    // The run's product codes are read once, here, so the records that supply them have to be
    // built before this one.
    for (const QString &code : run.productCodes())
        if (!described.contains(code))
            missing << code;
    // Sorting makes the order independent of the container. These codes are appended after the
    // main sort, so their lines follow all the others.
    std::sort(missing.begin(), missing.end());
    for (const QString &code : missing) {
        const auto rows = selectRows(
            run.connection(),
            QStringLiteral("SELECT PRODUTO, CLASSIFICACAO_FISCAL FROM C000025 WHERE CODIGO = ?"),
            {zerarcodigo(code, 6)});
        // The lookup pads the code, "42" to "000042". A code the register lacks still gets its
        // line, with the code itself as description.
        RecordRow c;
        c.insert(QStringLiteral("CODIGO_P"), code);
        c.insert(QStringLiteral("NCM"), inventoryForm || rows.isEmpty()
                                            ? QVariant(QString())
                                            : rows.first().value("CLASSIFICACAO_FISCAL"));
        c.insert(QStringLiteral("DESCRICAO"),
                 rows.isEmpty() ? QVariant(code) : rows.first().value("PRODUTO"));
        combinations.append(c);
    }

    // Register rows by padded code: taken from memory if there, otherwise asked for singly. A code
    // found nowhere is kept as an empty row, so its query is not repeated and its unit falls back
    // to PC.
    QHash<QString, RecordRow> products;
    const QString first = dateText(o.first);
    const QString last = dateText(o.last);
    for (const RecordRow &c : combinations) {
        const QString code = rawText(c.value("CODIGO_P"));
        const QString lookup = zerarcodigo(code, 6);
        auto it = products.find(lookup);
        if (it == products.end()) {
            const auto known = register_.constFind(lookup);
            if (known != register_.cend())
                it = products.insert(lookup, *known);
        }
        if (it == products.end()) {
            const auto rows = selectRows(
                run.connection(),
                QStringLiteral("SELECT UNIDADE, IPI, ALIQUOTA FROM C000025 WHERE CODIGO = ?"),
                {lookup});
            it = products.insert(lookup, rows.isEmpty() ? RecordRow() : rows.first());
        }
        const RecordRow &p = *it;
        QString unit = rawText(p.value("UNIDADE"));
        if (unit.isEmpty())
            unit = QStringLiteral("PC");
        const QString ncmText = rawText(c.value("NCM"));
        const QString description = rawText(c.value("DESCRICAO"));
        const QString ipi = stockMoney(p.value("IPI"));
        const QString icms = stockMoney(p.value("ALIQUOTA"));
        const QString zero = stockMoney(0.0);
        sink.hand(
            [&] {
                return run.library().Registro75(first, last, code, ncmText, description, unit, ipi,
                                                icms, zero, zero);
            },
            [&] {
                return errorBlock({
                    QStringLiteral("Data Inicial.....: ") + first,
                    QStringLiteral("Data Final.......: ") + last,
                    QStringLiteral("Codigo Produto...: ") + code,
                    QStringLiteral("NCM..............: ") + ncmText,
                    QStringLiteral("Descricao........: ") + description,
                    QStringLiteral("Unidade..........: ") + unit,
                    QStringLiteral("Aliquota IPI.....: ") + ipi,
                    QStringLiteral("Aliquota ICMS....: ") + icms,
                    QStringLiteral("Reducao Base ICMS: ") + zero,
                    QStringLiteral("Base ICMS Subst..: ") + zero,
                });
            });
        if (run.abortRequested())
            return sink.result();
    }
    return sink.result();
}

bool bgerar_inventarioClick(db::Connection &connection, const QDate &today)
{
    // Going back a month before taking the year makes a run in January close the year before:
    // 15/01/2024 gives 31/12/2023, while 10/02/2024 gives 31/12/2024.
    const QDate day(today.addMonths(-1).year(), 12, 31);
    // Every product is overwritten: nothing happens until the user agrees.
    if (dialogs::question(QStringLiteral("Inventario!"),
                          QStringLiteral("Gerar o inventário de %1 com o estoque e o custo atuais "
                                         "de todos os produtos?")
                              .arg(dateText(day)),
                          dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        != dialogs::Button::Yes)
        return false;
    {
        // The commit is reached only if recordInventory returns; an exception skips it and the
        // success message as well. The inner block ends the transaction object before the dialog
        // opens, so it does not live on while the user reads.
        db::Transaction unit(connection);
        catalogue::ProductRepository(connection).recordInventory(QDateTime(day, QTime(0, 0)));
        unit.commit();
    }
    dialogs::message(dialogs::Icon::Question, QStringLiteral("Inventario!"),
                     QStringLiteral("Inventário Gerado Com sucesso!"), dialogs::Button::Ok);
    return true;
}

} // namespace kd::fiscalfiles::sintegra::records
