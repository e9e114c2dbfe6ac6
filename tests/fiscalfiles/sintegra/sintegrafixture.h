/*
 * Fills a test database with fixed master rows and offers builders for the documents that go on
 * top of them. The invoice and purchase helpers return a Row that is not yet in the database, so a
 * test can chain more columns and then has to call insert itself. The fixture class puts the
 * master rows in first, reads the company from them, and runs the work-table fill for the period
 * kFirst to kLast. workRows and readFile then give the test the stored result to compare.
 */
#pragma once

// A shop for the Sintegra tests: one company "000001" (flags "N"), a customer with a CPF, a
// supplier with a CNPJ, the NF-e model "55" and three products on a fresh catalogue. Invoices
// and purchases are rows the tests insert.

#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "fiscalfiles/sintegra/sintegracompany.h"
#include "fiscalfiles/sintegra/sintegraworktables.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "support/catalogue_template.h"
#include "support/rows.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace kd::fiscalfiles::sintegra::testing {

using kd::testing::Row;

// The dates set by the builders below (10 December for an invoice, 5 and 6 December for a
// purchase) lie inside this period, so a document counts as current unless a test overrides them.
inline const QDate kFirst(2024, 12, 1);
inline const QDate kLast(2024, 12, 31);

// The company code goes in twice, as text in CODIGO and as a number in COD_EMP: "000001" gives 1.
// A code that is not a number would give 0 there.
inline void insertShop(db::Connection &c, const QString &company = QStringLiteral("000001"))
{
    Row(QStringLiteral("C000004"))
        .set("CODIGO", company)
        .set("COD_EMP", company.toInt())
        .set("CAMINHO_BANCO", "")
        .set("FILIAL", "LOJA MODELO LTDA")
        .set("CNPJ", "11.222.333/0001-81")
        .set("IE", "ISENTO")
        .set("CIDADE", "SAO PAULO")
        .set("UF", "SP")
        .set("FAX", "1133334444")
        .set("ENDERECO", "RUA DAS FLORES")
        .set("NUMERO", "123")
        .set("COMPLEMENTO", "SALA 2")
        .set("BAIRRO", "CENTRO")
        .set("CEP", "01234567")
        .set("RESPONSAVEL", "MARIA")
        .set("TELEFONE", "1112345678")
        .set("ECF", "N")
        .set("CONTRIBUINTE_IPI", "N")
        .set("SUBSTITUTO_TRIBUTARIO", "N")
        .insert(c);
}

// The codes match those the builders use: invoices point to customer 000001, purchases to supplier
// 000001 and items to product 000001. Call it before the fill, which reads these parties.
inline void insertParties(db::Connection &c)
{
    Row(QStringLiteral("C000007"))
        .set("CODIGO", "000001")
        .set("NOME", "JOAO DA SILVA")
        .set("CPF", "111.444.777-35")
        .set("UF", "SP")
        .set("TIPO", 1)
        .insert(c);
    Row(QStringLiteral("C000009"))
        .set("CODIGO", "000001")
        .set("NOME", "FORNECEDOR LTDA")
        .set("CNPJ", "11.222.333/0001-81")
        .set("IE", "ISENTO")
        .set("UF", "SP")
        .insert(c);
    Row(QStringLiteral("C000082"))
        .set("CODIGO", "000001")
        .set("MODELO", "NOTA FISCAL ELETRONICA")
        .set("SIGLA", "NFE")
        .set("SINTEGRA", "55")
        .insert(c);
    for (const char *code : {"000001", "000002", "000003"})
        kd::testing::product(QString::fromLatin1(code), QStringLiteral("PRODUTO %1").arg(code))
            .insert(c);
}

// An invoice of the company in the period, model 55, by the customer 000001.
inline Row invoice(const QString &codigo, const char *movimento, double totalNota)
{
    // Number and code are the same text, and the total also serves as the products' value; a test
    // that wants them to differ sets the column again.
    return Row(QStringLiteral("C000061"))
        .set("CODIGO", codigo)
        .set("NUMERO", codigo)
        .set("DATA", QDate(2024, 12, 10))
        .set("CODFILIAL", "000001")
        .set("CODCLIENTE", "000001")
        .set("MODELO_NF", "55")
        .set("SERIE_NF", "1")
        .set("SITUACAO", 1)
        .set("MOVIMENTO", movimento)
        .set("INDPRES", 1)
        .set("TOTAL_NOTA", totalNota)
        .set("VALOR_PRODUTOS", totalNota);
}

// An item with its ICMS at `rate` on the whole total.
inline Row invoiceItem(const QString &codnota, int item, const char *cfop, double total,
                       double rate)
{
    // The item's key is the invoice code plus the item number padded to two digits: invoice
    // 000100, item 1 gives 00010001. A total of 100 at 18 gives a base of 100 and an ICMS of 18;
    // at rate 0 both base and ICMS are 0.
    return Row(QStringLiteral("C000062"))
        .set("CODIGO", QStringLiteral("%1%2").arg(codnota).arg(item, 2, 10, QLatin1Char('0')))
        .set("CODNOTA", codnota)
        .set("ITEM", item)
        .set("CODPRODUTO", "000001")
        .set("QTDE", 1.0)
        .set("UNITARIO", total)
        .set("SUBTOTAL", total)
        .set("TOTAL", total)
        .set("DESCONTO", 0.0)
        .set("CFOP", cfop)
        .set("CST", "000")
        .set("ICMS", rate)
        .set("BASE_CALCULO", rate > 0 ? total : 0.0)
        .set("VALOR_ICMS", rate > 0 ? total * rate / 100 : 0.0);
}

// A purchase launched in the period by the supplier 000001.
inline Row purchase(const QString &codigo)
{
    return Row(QStringLiteral("C000087"))
        .set("CODIGO", codigo)
        .set("NUMERO", codigo)
        .set("CODEMPRESA", "000001")
        .set("CODFORNECEDOR", "000001")
        .set("MODELO", "55")
        .set("SERIE", "1")
        .set("CFOP", "1102")
        .set("DATA_EMISSAO", QDate(2024, 12, 5))
        .set("DATA_LANCAMENTO", QDate(2024, 12, 6))
        .set("TRANSP_FRETE", "1");
}

inline Row purchaseItem(const QString &codnota, const char *item, const char *cfop, double total)
{
    // The key takes the last seven characters of the purchase code and appends the item, so
    // purchases that share those seven characters need different items. The ICMS is fixed at 12%:
    // a total of 200 gives 24.
    return Row(QStringLiteral("C000088"))
        .set("CODIGO", codnota.right(7) + QString::fromLatin1(item))
        .set("CODNOTA", codnota)
        .set("ITEM", item)
        .set("CODPRODUTO", "000001")
        .set("PRODUTO", "PRODUTO COMPRADO")
        .set("QTDE", 1.0)
        .set("SUBTOTAL", total)
        .set("TOTAL", total)
        .set("DESCONTO", 0.0)
        .set("CFOP", cfop)
        .set("CST", "000")
        .set("ICMS_ALIQUOTA", 12.0)
        .set("ICMS_BASE", total)
        .set("ICMS_VALOR", total * 0.12);
}

// The rows of a work table of a workstation, as maps of column to value, in insertion order
// of the fill's keys (ordered by the given columns).
inline QList<QVariantMap> workRows(db::Connection &c, const QString &table, const QString &order,
                                   const QString &terminal = QStringLiteral("001"))
{
    QList<QVariantMap> rows;
    // Table and order are pasted into the statement because SQL cannot bind identifiers; the
    // terminal is bound as a value.
    QSqlQuery q = db::exec(
        c, QStringLiteral("SELECT * FROM %1 WHERE TERMINAL = ? ORDER BY %2").arg(table, order),
        {terminal});
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord r = q.record();
        // Names are put in upper case so that tests can look columns up the same way whatever case
        // the driver reports.
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i).toUpper(), q.value(i));
        rows.append(row);
    }
    return rows;
}

// The folder of a test's files under test-artifacts.
inline QString artifactFolder()
{
    // Google Test gives a null pointer here outside a running test, so call this from a test body
    // or SetUp, not from a static initialiser.
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString dir = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                        + QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                        + QString::fromLatin1(info->name());
    // Files of an earlier run are removed first; a leftover output could otherwise make an
    // existence check pass or fail wrongly.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

// A file that cannot be opened and an empty one both give an empty array; a test that must tell
// them apart checks QFileInfo::exists as well.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SintegraShopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        insertShop(db.connection());
        insertParties(db.connection());
        // Read after the inserts, since it comes from the row insertShop wrote. It is read once: a
        // test that later updates C000004 also changes the field in this member.
        company = SintegraCompany::read(db.connection(), QStringLiteral("000001"));
    }

    // Builds new work tables on each call, so a test can fill repeatedly or for another terminal.
    // Errors and opened registers add up in the two lists, a register as class and code joined by
    // a colon, such as Tfrmcliente:000001.
    SintegraWorkTables::Outcome fill(const QString &terminal = QStringLiteral("001"))
    {
        SintegraWorkTables::Services services;
        services.logError = [this](const QString &t) { errors << t; };
        services.openRegister = [this](const QString &cls, const QString &code) {
            opened << cls + QLatin1Char(':') + code;
        };
        SintegraWorkTables tables(db.connection(), library, company, kFirst, kLast, terminal,
                                  services);
        return tables.fill();
    }

    // Declared first and therefore destroyed last, after the members that follow it.
    kd::testing::TestDatabase db = kd::testing::catalogueDatabase();
    dialogs::ScopedDialogScript script;
    SintegraLibrary library;
    SintegraCompany company;
    QStringList errors;
    QStringList opened;
};

} // namespace kd::fiscalfiles::sintegra::testing
