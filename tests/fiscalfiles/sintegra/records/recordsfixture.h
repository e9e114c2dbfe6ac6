/*
 * Builds the table rows and the harness for tests that generate a whole SINTEGRA file and inspect
 * its lines. Row makers return unsaved rows; a test inserts them, for instance from a RowSeed
 * called during the run. RecordsRunTest fixes the clock, collects the log, installs the builders,
 * lets beforeRun replace some, and generates. The file is then read back from disk, picked apart
 * by record type, and its trailer compared with the logged counts.
 */
#pragma once

#include "sintegrafixture.h"

#include "fiscalfiles/sintegra/records/sintegrabuilders.h"
#include "fiscalfiles/sintegra/sintegrarun.h"
#include "support/sintegralayout/sintegralayout.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace kd::fiscalfiles::sintegra::testing {

// The records take the work rows from the run, not from the work tables: after a test has put
// rows of its own into those tables, the run takes what they hold (its fill's rows with them).
inline void takeWorkTables(SintegraRun &r)
{
    // Replaces a list with the table's rows for this run's terminal; the row type, and so the
    // column set, is deduced from the list. The query also returns rows the run's fill wrote, so
    // without the clear they would stand twice.
    const auto read = [&r]<typename Row>(const char *table, QList<Row> &rows) {
        rows.clear();
        QSqlQuery q = kd::db::exec(
            r.connection(),
            QStringLiteral("SELECT * FROM %1 WHERE TERMINAL = ?").arg(QLatin1String(table)),
            {r.options().terminal});
        while (q.next()) {
            const QSqlRecord record = q.record();
            Row row;
            for (int c = 0; c < Row::kColumns; ++c) {
                using Column = typename Row::Columns;
                // Matched by name, so the table's column order does not matter; a column the table
                // lacks gives -1 and keeps the new row's default.
                const int i = record.indexOf(columnName(Column(c)));
                if (i >= 0)
                    row[Column(c)] = q.value(i);
            }
            rows.append(row);
        }
    };
    SintegraWorkRows &w = r.workRows();
    read("SINTEGRA_SAIDA_ITEM", w.exitItems);
    read("SINTEGRA_SAIDA", w.exitDocuments);
    read("SINTEGRA_ENTRADA_ITEM", w.entryItems);
    read("SINTEGRA_ENTRADA", w.entryDocuments);
}

// Rows put in after the run's checks and fills, as the builder of a step before the records
// under test (installed in place of record 50's).
struct RowSeed : SintegraRecordBuilder
{
    std::function<void(kd::db::Connection &)> rows;
    bool build(SintegraRun &r, QString &, int &, int &) override
    {
        // The seeds go in after the wait, and the lists are read again after the seeds, or later
        // builders would work on lists without them. Both counts stay untouched, and no line of
        // type 50 comes from here.
        r.waitForWorkTables();
        rows(r.connection());
        takeWorkTables(r);
        return true;
    }
};

// A Z-reduction of a fiscal printer on a day.
inline Row zReduction(int id, const QDate &day, const char *serial)
{
    return Row(QStringLiteral("SINTEGRA_REG60"))
        .set("ID", id)
        .set("COD_SINTEGRA_R60", QString::number(id))
        .set("DATA_EMISSAO", QDateTime(day, QTime(0, 0)))
        .set("NRO_SERIE_EQP", serial)
        .set("NRO_ORDEM_EQP", 1)
        .set("MODELO_DOC", "2D")
        .set("NRO_CONTADOR_INICIO", 100)
        .set("NRO_CONTADOR_FIM", 120)
        .set("NRO_CONTADOR_Z", 15)
        .set("CONTADOR_REINICIO", 1)
        .set("VALOR_VENDA_BRUTA", 500.0)
        .set("VALOR_TOTAL_GERAL", 90000.0)
        .set("BRANCOS", "")
        .set("CANCELAMENTO", 0.0)
        .set("DESCONTO", 0.0)
        .set("ISSQN", 0.0)
        .set("SUBSTITUICAO_TRIBUTARIA", 0.0)
        .set("ISENTO", 0.0)
        .set("NAO_INCIDENCIA", 0.0);
}

// Shared by the tests of one program and not reset here, so codes stay distinct across tests but
// depend on which ran before.
inline int couponSeq = 0;

// The counter is padded to nine digits, the first call giving M000000001. Quantity is fixed at 1,
// so the total is the unit price as well.
inline Row couponItem(const QDate &day, const char *serial, const char *coupon, const char *item,
                      const char *product, const char *cst, double rate, double total)
{
    return Row(QStringLiteral("C000032"))
        .set("CODIGO", QStringLiteral("M%1").arg(++couponSeq, 9, 10, QLatin1Char('0')))
        .set("DATA", QDateTime(day, QTime(10, 30)))
        .set("ECF_SERIE", serial)
        .set("ECF_CAIXA", "001")
        .set("CUPOM_NUMERO", coupon)
        .set("CUPOM_ITEM", item)
        .set("CUPOM_MODELO", "2D")
        .set("CODPRODUTO", product)
        .set("QTDE", 1.0)
        .set("TOTAL", total)
        .set("ALIQUOTA", rate)
        .set("CST", cst);
}

// A document of a sale without a fiscal printer, and an item of one.
inline Row counterDoc(const char *codigo, const QDate &day, const char *model, const char *numero,
                      double total)
{
    // Terminal 001 is the one run() asks for; takeWorkTables would pass over a row of another. The
    // tax is 17% of the total, as the rate column says: 10 gives 1.7.
    return Row(QStringLiteral("SINTEGRA_SAIDA"))
        .set("CODIGO", codigo)
        .set("TERMINAL", "001")
        .set("TIPO", "S")
        .set("DATA", QDateTime(day, QTime(0, 0)))
        .set("MODELO_NF", model)
        .set("SERIE", "D")
        .set("NOTAFISCAL", numero)
        .set("VALOR_CONTABIL", total)
        .set("BASE_ICMS", total)
        .set("VALOR_ICMS_CREDITADO", total * 0.17)
        .set("VALOR_ICMS_ISENTAS", 0.0)
        .set("BASE_SUBSTITUICAO", 1.0)
        .set("ALIQUOTA_ICMS", 17.0);
}

inline Row counterItem(const QDate &day, const char *product, const char *cst, double rate,
                       double quantity, double total)
{
    // DATA_EMISSAO is month and year as text: 3 December 2024 gives 122024. No document code is
    // set, so the item is not tied to a particular counterDoc.
    return Row(QStringLiteral("SINTEGRA_SAIDA_ITEM"))
        .set("TERMINAL", "001")
        .set("TIPO", "S")
        .set("DATAHORA", QDateTime(day, QTime(0, 0)))
        .set("DATA_EMISSAO", day.toString("MMyyyy"))
        .set("MODELO_NF", "02")
        .set("CD_PRODUTO", product)
        .set("QUANTIDADE", quantity)
        .set("TOTAL", total)
        .set("ALIQUOTA_ICMS", rate)
        .set("S_TRIB", cst);
}

// A whole generation with every builder installed, its file kept under test-artifacts.
class RecordsRunTest : public SintegraShopTest
{
protected:
    void SetUp() override
    {
        SintegraShopTest::SetUp();
        output = artifactFolder() + QStringLiteral("/sintegra.txt");
        services.log = [this](const QString &text, const QColor &) { log << text; };
        services.acesso = [](const QString &) { return true; };
        // A fixed clock keeps what the run takes from it the same each time, as a byte-for-byte
        // comparison needs.
        services.now = [] { return QDateTime(QDate(2025, 1, 10), QTime(9, 30)); };
    }

    // Changes every row of C000004, then reads the company again, because run() passes on the
    // fixture's copy. Call it before run().
    void flags(const char *ipi, const char *st, const char *ecf = "N")
    {
        db::exec(db.connection(),
                 "UPDATE C000004 SET CONTRIBUINTE_IPI = ?, SUBSTITUTO_TRIBUTARIO = ?, ECF = ?",
                 {ipi, st, ecf});
        company = SintegraCompany::read(db.connection(), QStringLiteral("000001"));
    }

    bool run(QSet<QString> ticked = {"50", "90"})
    {
        SintegraRunOptions o;
        o.company = company;
        o.first = first;
        o.last = last;
        o.ticked = ticked;
        o.outputPath = output;
        o.terminal = QStringLiteral("001");
        SintegraRun r(db.connection(), library, services);
        // Installed first, so that a builder set by beforeRun replaces the standard one.
        builders.install(r);
        if (beforeRun)
            beforeRun(r);
        return r.btgerarClick(o);
    }

    QByteArray file() const { return readFile(output); }

    // The lines of one type ("50", "60D"...) of the written file.
    QList<QByteArray> lines(const QByteArray &type) const
    {
        // A two-character type takes its subtypes too: 61 also returns 61R lines, while 61R
        // compares the third character. Trimming drops trailing blanks along with the line end, so
        // a last field can come back shorter than its width.
        QList<QByteArray> out;
        for (const QByteArray &l : file().split('\n')) {
            const QByteArray line = l.trimmed();
            if (line.startsWith(type.left(2))
                && (type.size() == 2 || line.mid(2, 1) == type.mid(2, 1)))
                out << line;
        }
        return out;
    }

    // A field of a line by its 1-based start and width.
    static QByteArray at(const QByteArray &line, int start, int width)
    {
        return line.mid(start - 1, width);
    }

    // The log's counts by two-digit type ("60" sums 60M/60A, 60D, 60I and 60R) equal the
    // pairs of record 90.
    void expectCountsMatchTrailer()
    {
        const QList<QByteArray> trailer = lines("90");
        ASSERT_FALSE(trailer.isEmpty());
        QMap<QString, int> inTrailer;
        for (const QByteArray &t : trailer) {
            // From offset 30 on, each pair is a two-character type and an eight-digit count:
            // 6000000012 means 12 lines of type 60. A blank type or 99 ends this line's pairs, but
            // the next trailer line is still read and added.
            const QByteArray pairs = t.mid(30, 90);
            for (int i = 0; i + 10 <= pairs.size(); i += 10) {
                const QString type = QString::fromLatin1(pairs.mid(i, 2));
                if (type.trimmed().isEmpty() || type == QLatin1String("99"))
                    break;
                if (type != QLatin1String("10") && type != QLatin1String("11")
                    && type != QLatin1String("90"))
                    inTrailer[type] += pairs.mid(i + 2, 8).toInt();
            }
        }
        // Reads a text such as "3 Registro(s) tipo 60D gerado", which adds 3 under 60.
        static const QRegularExpression logged(
            QStringLiteral("^(\\d+) Registro(?:\\(s\\))? tipo (\\w+) gerado"));
        QMap<QString, int> inLog;
        for (const QString &l : log) {
            const auto m = logged.match(l);
            if (m.hasMatch() && !m.captured(2).startsWith(QLatin1String("90"))
                && m.captured(2) != QLatin1String("10") && m.captured(2) != QLatin1String("11"))
                inLog[m.captured(2).left(2)] += m.captured(1).toInt();
        }
        // The maps compare keys as well, so a type found on one side only fails the test, even
        // with a count of zero.
        EXPECT_EQ(inLog, inTrailer) << log.join('\n').toStdString();
    }

    QDate first = kFirst;
    QDate last = kLast;
    QString output;
    SintegraRun::Services services;
    QStringList log;
    records::SintegraRecordBuilders builders;
    std::function<void(SintegraRun &)> beforeRun;
};

} // namespace kd::fiscalfiles::sintegra::testing
