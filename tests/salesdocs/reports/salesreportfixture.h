/*
 * Holds what the sales report tests share: scripted services for the report windows, builders of
 * database rows, and readers that turn datasets, PDFs and workbooks into text. A test inserts its
 * rows, fills the answers of LookupReportServices, runs a window and compares cells() with the
 * expected lines. expectGoldenExport() takes the other way out, through the exported workbook and
 * a stored text.
 */
#pragma once

// A workstation with the sales reports' fixture rows: customers, sellers, products and the
// look-ups answered from a table (class name → code, name, third value), so that
// "SELECIONAR" runs through the real filter lists.

#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"
#include "support/golden.h"
#include "support/rows.h"
#include "support/workstation.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace kd::testing {

class LookupReportServices : public lookups::ReportServices
{
public:
    explicit LookupReportServices(frame::Tfrmmodulo &modulo)
        : m_modulo(modulo)
    {
    }
    QString programFolder() const override
    {
        // The folder ends with a slash, and the report templates lie in its rel subfolder.
        return QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    }
    void writeUserLog(const QString &text, int kind) override
    {
        // The kind goes before the text, so a report opened with kind 0 is logged as "0:Abriu
        // Relatorio ...".
        log << QStringLiteral("%1:%2").arg(kind).arg(text);
    }
    // Every request is refused here; a test that needs permission overrides this method.
    bool authorise(const QString &, int) override { return false; }
    bool openForm(const QString &className, QWidget *) override
    {
        // Plays the user's choice: up to three values of the answer go to the module's return
        // fields. A class without an answer empties the three fields and returns false, like a
        // look-up closed without choosing.
        opened << className;
        const QStringList answer = answers.value(className);
        m_modulo.loc_retorno1 = answer.value(0);
        m_modulo.loc_retorno2 = answer.value(1);
        m_modulo.loc_retorno3 = answer.value(2);
        return answers.contains(className);
    }

    QHash<QString, QStringList> answers;
    QStringList opened;
    QStringList log;

private:
    frame::Tfrmmodulo &m_modulo;
};

// build/test-artifacts/<suite>.<test>, emptied.
inline QString artifactFolder()
{
    // googletest has a current test only while one is running, so call this from a test or its
    // SetUp, not from static code.
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
                               .arg(QString::fromLatin1(info->test_suite_name()),
                                    QString::fromLatin1(info->name()));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

inline QString pdfText(const QString &pdf)
{
    // The final "-" sends the text to standard output. If the tool cannot be started the result is
    // empty, so callers must check for text they expect.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}

// The rows of a dataset as "value value ..." of the columns; amounts as plain numbers.
inline QStringList cells(const report::RowSet &rows, const QStringList &columns)
{
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i) {
        QStringList line;
        for (const QString &c : columns) {
            const QVariant v = rows.at(i, c);
            // QString::number keeps six significant digits: 1250.5 stays as it is, while 1234567.8
            // would read 1.23457e+06. A null value becomes an empty text and leaves two spaces in
            // a row in the joined line.
            line << (v.metaType().id() == QMetaType::Double ? QString::number(v.toDouble())
                                                            : v.toString().trimmed());
        }
        out << line.join(QLatin1Char(' '));
    }
    return out;
}

// Filled by position in the tests, so the order of the fields matters: code, moment, customer,
// seller, total, situation.
struct SaleRow
{
    const char *code;
    QDateTime when;
    const char *customer = "000001";
    const char *seller = "000001";
    double total = 0;
    int situacao = 1;
};

// The whole total goes into the one payment column named by cashColumn. DATA and HORA both receive
// the full moment.
inline void insertSale(db::Connection &c, const SaleRow &s,
                       const char *cashColumn = "MEIO_DINHEIRO", const char *caixa = "000001")
{
    sale(QString::fromLatin1(s.code), QString::fromLatin1(s.customer), s.total)
        .set(QStringLiteral("DATA"), s.when)
        .set(QStringLiteral("HORA"), s.when)
        .set(QStringLiteral("CODVENDEDOR"), QString::fromLatin1(s.seller))
        .set(QStringLiteral("CODCAIXA"), QString::fromLatin1(caixa))
        .set(QStringLiteral("SITUACAO"), s.situacao)
        .set(QString::fromLatin1(cashColumn), s.total)
        .insert(c);
}

// The unit price is total / qtde, so the quantity must not be zero: 10 units for 60 give 6 each.
// The stock movement is the negated quantity, -10 here, or zero for kind 99. Customer and seller
// are fixed at 000001; a test that needs others updates the row afterwards.
inline void insertItem(db::Connection &c, const char *code, const char *sale, const char *product,
                       const QDateTime &when, double qtde, double total, int movimento = 2)
{
    movement(QString::fromLatin1(code), QString::fromLatin1(product), movimento, qtde)
        .set(QStringLiteral("CODNOTA"), QString::fromLatin1(sale))
        .set(QStringLiteral("DATA"), when)
        .set(QStringLiteral("UNITARIO"), total / qtde)
        .set(QStringLiteral("TOTAL"), total)
        .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000001"))
        .set(QStringLiteral("CODVENDEDOR"), QStringLiteral("000001"))
        .set(QStringLiteral("MOVIMENTO_ESTOQUE"), movimento == 99 ? 0.0 : -qtde)
        .set(QStringLiteral("SITUACAO"), 1)
        .insert(c);
}

// Customers ANA and BRUNO, sellers JOAO (5%) and MARIA (no rate), products ARROZ and
// FEIJAO of supplier 000012, brand 000003, group 000004.
inline void insertRegisters(db::Connection &c)
{
    for (const auto &[code, name] : {std::pair{"000001", "ANA"}, std::pair{"000002", "BRUNO"}})
        Row(QStringLiteral("C000007"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("NOME"), QString::fromLatin1(name))
            .insert(c);
    Row(QStringLiteral("C000008"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
        .set(QStringLiteral("NOME"), QStringLiteral("JOAO"))
        .set(QStringLiteral("COMISSAO"), 5.0)
        .insert(c);
    Row(QStringLiteral("C000008"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000002"))
        .set(QStringLiteral("NOME"), QStringLiteral("MARIA"))
        .set(QStringLiteral("COMISSAO"), 0.0)
        .insert(c);
    // The costs 2 and 3 are what the tests on profit subtract from an item's amount.
    for (const auto &[code, name, cost] :
         {std::tuple{"000040", "ARROZ", 2.0}, std::tuple{"000041", "FEIJAO", 3.0}})
        product(QString::fromLatin1(code), QString::fromLatin1(name))
            .set(QStringLiteral("PRECOCUSTO"), cost)
            .set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"))
            .set(QStringLiteral("CODMARCA"), QStringLiteral("000003"))
            .set(QStringLiteral("CODGRUPO"), QStringLiteral("000004"))
            .insert(c);
}

} // namespace kd::testing

namespace kd::testing {

// Exports the window's report through "Exportar para Excel" (the save dialog answered with a
// file under the test's artifacts), reads the workbook back with openpyxl and compares what
// it reads with tests/fixtures/salesdocs/reports/<name>.txt (see support/golden.h). Amounts
// must come back as numbers, dates as dates.
inline void expectGoldenExport(lookups::ReportWindow &window, dialogs::ScopedDialogScript &script,
                               const QString &folder, const QString &name)
{
    SCOPED_TRACE(name.toStdString());
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".xlsx");
    // Queued before the export, because the save dialog opens inside exportar().
    script.answerText(path);
    // A fixed date keeps the day of the run out of the compared text.
    window.report().setVariable(QStringLiteral("Date"), QDate(2026, 3, 31));
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(window.exportar());
    ASSERT_EQ(window.lastExport(), path);
    const QString golden = QStringLiteral(KARDOMIR_FIXTURES "/salesdocs/reports/") + name
                           + QStringLiteral(".txt");
    // An empty result means that the texts agree; otherwise the returned text appears in the
    // failure.
    EXPECT_EQ(compareWithGolden(golden, readWorkbook(path).toUtf8()).toStdString(), "");
}

} // namespace kd::testing
