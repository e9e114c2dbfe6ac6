/*
 * Gives each test its own database with one row of settings, a customer, a seller and a sale, and
 * a file that takes the place of the printer. SetUp opens the module's connection first, because
 * sql(), and through it setConfig() and addReceivable(), runs on that connection. What a test
 * prints goes to the path stored in the settings, and printed() reads it back from there.
 */
#pragma once

// A data module over a fresh catalogue holding the sale "000123" as the closing committed it.

#include "salefixture.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "support/catalogue_template.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kd::testing {

class SaleDialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_modulo.Conexao.open(m_db.params());
        // The object's address makes the name, so two fixtures alive at once do not share a
        // folder.
        m_folder = scratchFolder() + QStringLiteral("/salesdocs-%1").arg(qint64(this));
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        m_printer = m_folder + QStringLiteral("/impressora.prn");
        // Leaves the row inserted next as the only one, so setConfig() can update without a WHERE.
        sql("DELETE FROM c000001");
        sql("INSERT INTO c000001 (CODIGO, VENDA_TIPONOTA, VENDA_QTDE_VIAS_NOTA, "
            "BOBINA_SUBIRPAPEL, "
            "VENDA_PORTA_IMPRESSORA) VALUES ('000001', 2, 1, 2, ?)",
            {m_printer});
        sql("INSERT INTO c000007 (CODIGO, NOME, CIDADE, UF) VALUES "
            "('999999', 'CONSUMIDOR FINAL', 'SAO PAULO', 'SP')");
        sql("INSERT INTO c000008 (CODIGO, NOME) VALUES ('000001', 'JOSE CARLOS')");
        sql("INSERT INTO c000048 (CODIGO, DATA, HORA, CODCLIENTE, CODVENDEDOR, CODCAIXA, "
            "SUBTOTAL, "
            "DESCONTO, ACRESCIMO, TOTAL, MEIO_DINHEIRO, SITUACAO, RETIRADO) VALUES "
            "('000123', '2022-03-05', '10:15:00', '999999', '000001', '000001', 50, 0, 0, 50, 50, "
            "1, 'MARIA')");
    }

    void TearDown() override { QDir(m_folder).removeRecursively(); }

    void sql(const char *statement, const QVariantList &params = {})
    {
        db::exec(m_modulo.Conexao, QString::fromUtf8(statement), params);
    }

    void setConfig(const char *assignment)
    {
        sql((QByteArray("UPDATE c000001 SET ") + assignment).constData());
    }

    // Receivables of the sale: (due date, amount, situation).
    void addReceivable(int n, const QDate &due, double amount, int situacao = 1)
    {
        // The number serves twice: 7 gives the code 000007 and the document 000123-7.
        sql("INSERT INTO c000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, "
            "VALOR_ORIGINAL, VALOR_ATUAL, DOCUMENTO, SITUACAO) VALUES (?, '000123', '999999', "
            "'2022-03-05', ?, ?, ?, ?, ?)",
            {QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')), due, amount, amount,
             QStringLiteral("000123-%1").arg(n), situacao});
    }

    QByteArray printed() const
    {
        QFile f(m_printer);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared before m_modulo and so destroyed after it: the connection goes before its database.
    TestDatabase m_db = catalogueDatabase();
    frame::Tfrmmodulo m_modulo;
    QString m_folder;
    QString m_printer;
};

} // namespace kd::testing
