/*
 * Supplies the fixture the checkout tests build on: it extends the workstation set-up with empty
 * log, user and terminal tables, then lets a test add rows through plain SQL. Inserting a product
 * or a customer also makes a row appear in c000058, which the export tests count on. column()
 * reads that log back as text for comparison, while folder(), read() and keepArtifact() deal with
 * the files an export leaves on disk.
 */
#pragma once

// A shop with checkouts: the workstation's own database as the main one, the change log
// emptied, and helpers for products, customers, users and the terminal table.

#include "support/workstation.h"

#include "platform/db/query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

namespace kd::testing {

class TerminalsTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        // A fatal assertion ends just the function it is in, so a failed base set-up has to be
        // noticed here, before the deletes run against a database that may not be there.
        if (HasFatalFailure())
            return;
        sql(QStringLiteral("delete from c000059"));
        sql(QStringLiteral("delete from c000003"));
        sql(QStringLiteral("delete from c000058"));
    }

    void addProduct(const QString &code, const QString &name, double price,
                    const QString &alteration = QStringLiteral("2024-03-01 10:00:00"))
    {
        // The barcode is built from the code, so 000012 gets 789000012; the promotional price is
        // 0, which leaves the product without a promotion.
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, CST,"
                           " ALIQUOTA, CODBARRA, PRECO_PROMOCAO, INVERTE_PRECO_QTD,"
                           " ULTIMA_ALTERACAO, CODMARCA, ESTOQUE, CODALIQUOTA)"
                           " values (?, ?, 'UN', ?, '060', 7, ?, 0, 0, ?, '000001', 3, 'T07')"),
            {code, name, price, QStringLiteral("789") + code, alteration});
    }

    void addCustomer(const QString &code, const QString &name, double limit)
    {
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE, CPF, UF)"
                           " values (?, ?, 1, ?, '123.456.789-09', 'MG')"),
            {code, name, limit});
    }

    void addReceivable(const QString &code, const QString &customer, double amount, int situacao)
    {
        sql(QStringLiteral("insert into c000049 (CODIGO, CODCLIENTE, SITUACAO, VALOR_ATUAL,"
                           " DATA_VENCIMENTO) values (?, ?, ?, ?, '2024-04-01')"),
            {code, customer, situacao, amount});
    }

    // The third argument is stored as it comes, so the caller passes the text already scrambled.
    void addUser(const QString &code, const QString &login, const QString &scrambled, int level)
    {
        sql(QStringLiteral("insert into c000003 (CODIGO, USUARIO, SENHA, NIVEL, CODVENDEDOR)"
                           " values (?, ?, ?, ?, '000007')"),
            {code, login, scrambled, level});
    }

    void addTerminal(const QString &name, const QString &cx, const QString &host,
                     const QString &path, const QString &atualizar = QStringLiteral("SIM"))
    {
        sql(QStringLiteral("insert into c000059 (DESCRICAO, CX, HOSTNAME, CAMINHO, ATUALIZAR)"
                           " values (?, ?, ?, ?, ?)"),
            {name, cx, host, path, atualizar});
    }

    // The terminal column of every log row, as "code:value", in the order of the codes.
    QStringList column(const QString &name)
    {
        QStringList out;
        // The column name is pasted into the statement because SQL cannot bind identifiers, so
        // name must come from the test itself, not from data.
        QSqlQuery q = db::exec(
            m_modulo->Conexao,
            QStringLiteral("select CODREGISTRO, %1 from c000058 order by CODIGO").arg(name));
        while (q.next())
            out << q.value(0).toString().trimmed() + QLatin1Char(':') + q.value(1).toString();
        return out;
    }

    QString folder(const QString &name)
    {
        const QString path = m_folder.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    static QByteArray read(const QString &path)
    {
        // A file that cannot be opened reads as empty, the same as a file without content, so a
        // caller that needs content has to check for it.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A copy of a file the test produced under build/test-artifacts/<suite>.<test>/.
    static void keepArtifact(const QString &path)
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString target = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
                                   .arg(QLatin1String(info->test_suite_name()),
                                        QLatin1String(info->name()));
        QDir().mkpath(target);
        const QString copy = target + QLatin1Char('/') + QFileInfo(path).fileName();
        // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(copy);
        QFile::copy(path, copy);
    }
};

} // namespace kd::testing
