#pragma once

// A workstation with a small catalogue for the stock reports: products with their balance,
// groups, subgroups, a supplier and a brand, and look-ups answered from a table (class
// name → code, name) so that "SELECIONAR" runs through the real filter lists.

#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"
#include "support/golden.h"
#include "support/rows.h"
#include "support/workstation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace kd::testing {

class StockReportServices : public lookups::ReportServices
{
public:
    explicit StockReportServices(frame::Tfrmmodulo &modulo)
        : m_modulo(modulo)
    {
    }
    QString programFolder() const override { return folder; }
    void writeUserLog(const QString &text, int kind) override
    {
        log << QStringLiteral("%1:%2").arg(kind).arg(text);
    }
    bool authorise(const QString &, int) override { return false; }
    bool openForm(const QString &className, QWidget *) override
    {
        locSql.insert(className, m_modulo.loc_sql);
        const QStringList answer = answers.value(className);
        m_modulo.loc_retorno1 = answer.value(0);
        m_modulo.loc_retorno2 = answer.value(1);
        return answers.contains(className);
    }

    QHash<QString, QStringList> answers;
    // What each look-up found in loc_sql when it opened.
    QHash<QString, QString> locSql;
    QStringList log;
    // Where the templates are found (rel/ under it).
    QString folder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");

private:
    frame::Tfrmmodulo &m_modulo;
};

// build/test-artifacts/<suite>.<test>, emptied.
inline QString stockArtifactFolder()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
                               .arg(QString::fromLatin1(info->test_suite_name()),
                                    QString::fromLatin1(info->name()));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// The rows of a dataset as "value value ..." of the columns; numbers as plain numbers.
inline QStringList cellsOf(const report::RowSet &rows, const QStringList &columns)
{
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i) {
        QStringList line;
        for (const QString &c : columns) {
            const QVariant v = rows.at(i, c);
            const int type = v.metaType().id();
            if (v.isNull())
                line << QStringLiteral("-");
            else if (type == QMetaType::Double || type == QMetaType::Float)
                line << QString::number(v.toDouble());
            else
                line << v.toString().trimmed();
        }
        out << line.join(QLatin1Char(' '));
    }
    return out;
}

// A product of group 000001 / subgroup 000011 with its balance.
inline void stockProduct(db::Connection &c, const char *code, const char *name, double balance,
                         const std::function<void(Row &)> &more = {})
{
    Row row = product(QString::fromLatin1(code), QString::fromLatin1(name));
    row.set(QStringLiteral("CODGRUPO"), QStringLiteral("000001"))
        .set(QStringLiteral("CODSUBGRUPO"), QStringLiteral("000011"))
        .set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"))
        .set(QStringLiteral("CODMARCA"), QStringLiteral("000003"))
        .set(QStringLiteral("PRECOCUSTO"), 2.0)
        .set(QStringLiteral("PRECOVENDA"), 5.0)
        .set(QStringLiteral("SITUACAO"), 0)
        .set(QStringLiteral("DATA_CADASTRO"), QDateTime(QDate(2025, 1, 2), QTime(9, 0)));
    if (more)
        more(row);
    row.insert(c);
    setBalance(c, QString::fromLatin1(code), balance);
}

// A movement of a signed effect on the stock at a moment.
inline void stockMove(db::Connection &c, const char *code, const char *product, int kind,
                      double qtde, double signedQtde, const QDateTime &when,
                      const std::function<void(Row &)> &more = {})
{
    Row row = movement(QString::fromLatin1(code), QString::fromLatin1(product), kind, qtde);
    row.set(QStringLiteral("MOVIMENTO_ESTOQUE"), signedQtde)
        .set(QStringLiteral("DATA"), when)
        .set(QStringLiteral("UNITARIO"), 2.0)
        .set(QStringLiteral("TOTAL"), 2.0 * qtde);
    if (more)
        more(row);
    row.insert(c);
}

inline void stockRegisters(db::Connection &c)
{
    for (const auto &[code, name] :
         {std::pair{"000001", "MERCEARIA"}, std::pair{"000002", "LIMPEZA"}})
        Row(QStringLiteral("C000017"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("GRUPO"), QString::fromLatin1(name))
            .insert(c);
    for (const auto &[code, group, name] :
         {std::tuple{"000011", "000001", "GRAOS"}, std::tuple{"000012", "000001", "DOCES"},
          std::tuple{"000021", "000002", "SABOES"}})
        Row(QStringLiteral("C000018"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("CODGRUPO"), QString::fromLatin1(group))
            .set(QStringLiteral("SUBGRUPO"), QString::fromLatin1(name))
            .insert(c);
    Row(QStringLiteral("C000009"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000012"))
        .set(QStringLiteral("NOME"), QStringLiteral("DISTRIBUIDORA"))
        .insert(c);
    Row(QStringLiteral("C000019"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000003"))
        .set(QStringLiteral("NOME"), QStringLiteral("TIO JOAO"))
        .insert(c);
}

// Reads the workbook back with openpyxl and compares what it reads with
// tests/fixtures/stock/reports/<name>.txt (see support/golden.h). Amounts and quantities must
// come back as numbers.
inline void expectWorkbookGolden(const QString &path, const QString &name)
{
    SCOPED_TRACE(name.toStdString());
    const QString golden = QStringLiteral(KARDOMIR_FIXTURES "/stock/reports/") + name
                           + QStringLiteral(".txt");
    EXPECT_EQ(compareWithGolden(golden, readWorkbook(path).toUtf8()).toStdString(), "");
}

// Exports the window's report through "Exportar para Excel" (the save dialog answered with a
// file under the test's artifacts) with the report date fixed, and compares the workbook.
inline void expectStockGolden(lookups::ReportWindow &window, dialogs::ScopedDialogScript &script,
                              const QString &folder, const QString &name)
{
    SCOPED_TRACE(name.toStdString());
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".xlsx");
    script.answerText(path);
    window.report().setVariable(QStringLiteral("Date"), QDate(2026, 3, 31));
    ASSERT_TRUE(window.exportar());
    ASSERT_EQ(window.lastExport(), path);
    expectWorkbookGolden(path, name);
}

} // namespace kd::testing
