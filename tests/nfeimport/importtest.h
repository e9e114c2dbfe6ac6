#pragma once

// A shop that buys from a supplier it has not met yet: model 55 registered, the caneta box
// of 12 (barcode 7891000100103, sale price 8,00) in the catalogue, accounts for the
// supplier payments, and the hand-written nfeProc of tests/fixtures/nfeimport (three items:
// "SEM GTIN" ABC123 unknown, the box of 12, an unknown GTIN; three duplicates).

#include "nfeimport/core/importdocument.h"
#include "nfeimport/core/importwriter.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "support/rows.h"
#include "support/workstation.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace kd::testing {

inline QString importFixture(const QString &name = QStringLiteral("nfeproc-fornecedor-novo.xml"))
{
    return QStringLiteral(KARDOMIR_FIXTURES "/nfeimport/") + name;
}

inline const QString kKey = QStringLiteral("35261299999999999999550010000001231123456780");

class ImportTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        Row(QStringLiteral("C000082"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("01"))
            .set(QStringLiteral("MODELO"), QStringLiteral("NF-e"))
            .set(QStringLiteral("SIGLA"), QStringLiteral("NFE"))
            .set(QStringLiteral("SINTEGRA"), QStringLiteral("55"))
            .insert(db());
        product(QStringLiteral("000030"), QStringLiteral("CANETA AZUL"))
            .set(QStringLiteral("CODBARRA"), QStringLiteral("7891000100103"))
            .set(QStringLiteral("QTDE_EMBALAGEM"), 12)
            .set(QStringLiteral("PRECOVENDA"), 8.0)
            .set(QStringLiteral("ESTOQUE"), 6.0)
            .insert(db());
        sql(QStringLiteral("update C000001 set PLANO_PAGTO_FORN = '000005'"));
    }

    db::Connection &db() { return m_modulo->Conexao; }
    nfeimport::ImportReader::CodeSource codes()
    {
        return [this](const QString &counter) { return m_modulo->codifica(counter); };
    }
    nfeimport::ImportDocument read(const QString &path = importFixture(),
                                   const nfeimport::ImportOptions &options = {})
    {
        return nfeimport::ImportReader(db(), codes()).read(path, options);
    }
    nfeimport::ImportWriter writer() { return nfeimport::ImportWriter(db(), codes()); }
    int count(const QString &statement, const QVariantList &params = {})
    {
        return value(statement, params).toInt();
    }
    // A copy of the fixture with some text replaced, in the test's folder.
    QString variant(const QString &name, const QList<QPair<QString, QString>> &replacements)
    {
        QFile in(importFixture());
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(in.readAll());
        for (const auto &[from, to] : replacements)
            xml.replace(from, to);
        const QString path = m_folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml.toUtf8());
        return path;
    }
    // Everything an import writes, to show that nothing was.
    QString footprint()
    {
        QStringList parts;
        for (const char *table :
             {"C000087", "C000088", "C000032", "C000046", "C000026", "FORNECEDOR_CODIGO"})
            parts << QString::number(
                count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))));
        parts << QString::number(count(QStringLiteral("select count(*) from C000025")));
        parts << value(QStringLiteral("select ESTOQUE from C000025 where CODIGO = '000030'"))
                     .toString();
        return parts.join(QLatin1Char('/'));
    }
};

} // namespace kd::testing
