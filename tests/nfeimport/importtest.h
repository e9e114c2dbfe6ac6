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

#include "companycertificates.h"
#include "nfe/services/ssl/tdfessl.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace kd::testing {

// The hand-written note of the fixtures, unsigned as written.
inline QString unsignedFixture(const QString &name = QStringLiteral("nfeproc-fornecedor-novo.xml"))
{
    return QStringLiteral(KARDOMIR_FIXTURES "/nfeimport/") + name;
}

// An NF-e signed by the test company's certificate, as the supplier's program signs it (an
// earlier signature replaced).
inline QByteArray signedNote(const QByteArray &xml)
{
    const auto &c = nfe::ssl::test::CompanyCertificates::get().empresa;
    nfe::ssl::TDFeSSL ssl;
    ssl.setSSLCryptLib(nfe::ssl::cryWinCrypt);
    ssl.setSSLXmlSignLib(nfe::ssl::xsLibXml2);
    ssl.setArquivoPFX(c.pfx);
    ssl.setSenha(c.password.toUtf8());
    return ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
}

// The fixture signed, written once per run in a folder of its own.
inline QString importFixture(const QString &name = QStringLiteral("nfeproc-fornecedor-novo.xml"))
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (!QFile::exists(path)) {
        QFile in(unsignedFixture(name));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(signedNote(in.readAll()));
    }
    return path;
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
        // The shop the fixture's notes are addressed to.
        Row(QStringLiteral("C000004"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("FILIAL"), QStringLiteral("LOJA COMPRADORA LTDA"))
            .set(QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-81"))
            .set(QStringLiteral("COD_EMP"), 1)
            .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("local"))
            .insert(db());
    }

    db::Connection &db() { return m_modulo->Conexao; }
    nfeimport::ImportReader::CodeSource codes()
    {
        return [this](const QString &counter) { return m_modulo->codifica(counter); };
    }
    // Reads with the questions answered by `answers` in turn (none left: no), kept in
    // m_questions.
    nfeimport::ImportDocument read(const QString &path = importFixture(),
                                   const nfeimport::ImportOptions &options = {},
                                   QList<bool> answers = {})
    {
        nfeimport::ImportReader reader(db(), codes());
        reader.setAsk([this, answers](const QString &question) mutable {
            m_questions << question;
            return !answers.isEmpty() && answers.takeFirst();
        });
        return reader.read(path, options);
    }
    QStringList m_questions;
    nfeimport::ImportWriter writer() { return nfeimport::ImportWriter(db(), codes()); }
    int count(const QString &statement, const QVariantList &params = {})
    {
        return value(statement, params).toInt();
    }
    // A copy of the fixture with some text replaced, in the test's folder, signed again
    // unless told not to.
    QString variant(const QString &name, const QList<QPair<QString, QString>> &replacements,
                    bool sign = true)
    {
        QFile in(unsignedFixture());
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(in.readAll());
        for (const auto &[from, to] : replacements)
            xml.replace(from, to);
        const QString path = m_folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(sign ? signedNote(xml.toUtf8()) : xml.toUtf8());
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
