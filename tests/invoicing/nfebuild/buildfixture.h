/*
 * Sets up one complete stored invoice in a test database and drives the NF-e builder over it. The
 * constructor configures the component and inserts branch, customer, products, tax shares, header,
 * items and payment. A test then alters rows through the setters and calls build() or failure(),
 * since the builder reads the rows only when it runs. build() leaves the written path in m_file,
 * which signAndValidate() loads, signs and checks, leaving the signed copy in m_signed. TOTAL_NOTA
 * must keep matching the items plus the charges, or the build stops with a message.
 */
#pragma once

// A stored invoice as the NF-e build reads it: the DIFAL invoice of a branch in PR (CRT 3) to
// a person in BA, two items of 50.00, freight 100.00, cash 150.00 and card 50.00, issued on
// 10/03/2026 at 14:05; tests change the rows they are about. The component signs with the test
// company's certificate and validates against the shipped schemas.

#include "companycertificates.h"
#include "invoicing/nfebuild/invoicenfebuilder.h"
#include "invoicing/tables/invoicestore.h"
#include "nfe/model/danfe/tfisnfedanfefr.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/services/tfisnfe.h"
#include "platform/db/query.h"
#include "support/catalogue_template.h"
#include "support/rows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Global on purpose: GoogleTest finds PrintTo through the namespace of the argument's type, and
// QString lives in the global one. With it a failed comparison shows the text in quotes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kd::invoicing::test {

using kd::testing::Row;

// A file that can't be opened gives an empty string, so a missing golden file shows up as a
// difference from the built text.
inline QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A copy under build/test-artifacts/<suite>.<test>/.
inline QString keepArtifact(const QString &path)
{
    // Valid only while a test is running: outside one current_test_info() is null. A parameterised
    // test has slashes in its suite and test names, so its artifacts land in nested folders, which
    // mkpath creates.
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString dir = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                        + QLatin1String(info->test_suite_name()) + QLatin1Char('.')
                        + QLatin1String(info->name());
    QDir().mkpath(dir);
    const QString copy = dir + QLatin1Char('/') + QFileInfo(path).fileName();
    // QFile::copy refuses to overwrite, so the copy of an earlier run, or of an earlier build in
    // the same test, has to go first.
    QFile::remove(copy);
    QFile::copy(path, copy);
    return copy;
}

// One unit at 12% ICMS, CST 000, national origin. valorIcms is passed in rather than computed,
// because its base also holds the item's part of the freight, which this function doesn't know.
inline InvoiceItem item(const QString &product, double subtotal, double valorIcms)
{
    InvoiceItem i;
    i.codproduto = product;
    i.cfop = QStringLiteral("6102");
    i.cst = QStringLiteral("000");
    i.origem = 0;
    i.ncm = QStringLiteral("84713012");
    i.qtde = 1;
    i.unitario = subtotal;
    i.subtotal = subtotal;
    i.total = subtotal;
    i.icms = 12;
    i.valorIcms = valorIcms;
    i.baseCalculo = subtotal;
    // -1 stands for no IPI taxation on the item: the note then carries no IPITrib group.
    i.ipiCst = -1;
    return i;
}

// The fixture's helpers are public so that tables of cases can change the rows.
class NFeBuildTest : public ::testing::Test
{
public:
    // The members are all built before this body runs, so db(), m_folder and m_codes can be used
    // here although they are declared at the end of the class.
    NFeBuildTest()
    {
        auto &c = m_fis.Configuracoes();
        const auto &certs = nfe::ssl::test::CompanyCertificates::get();
        c.Geral().setSSLCryptLib(nfe::ssl::cryWinCrypt);
        c.Geral().setSSLXmlSignLib(nfe::ssl::xsLibXml2);
        c.Certificados().setArquivoPFX(certs.empresa.pfx);
        c.Certificados().setSenha(certs.empresa.password.toUtf8());
        c.Arquivos().setPathSchemas(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/"));
        c.Arquivos().PathNFe = m_folder.filePath(QStringLiteral("nfe"));
        c.Arquivos().Salvar = false;
        // As the invoice window applies them: production, accents kept.
        c.WebServices().Ambiente = nfe::codes::TnfeTipoAmbiente::taProducao;
        c.Geral().RetirarAcentos = false;
        m_danfe.TipoDANFE = nfe::codes::TnfeTipoImpressao::tiRetrato;
        // The component is handed the address of the member; m_danfe is declared before m_fis and
        // so outlives it.
        m_fis.setDANFE(&m_danfe);
        c.WebServices().TimeZoneConf.SetModoDeteccao(nfe::xml::TTimeZoneModoDeteccao::tzManual);
        // A fixed offset keeps the times in the note the same whatever zone the test machine is
        // in, which the comparison with the golden file needs.
        c.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
        m_pem = certs.empresa.pem;

        Row(QStringLiteral("C000004"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("COD_EMP"), 1)
            .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("local"))
            .set(QStringLiteral("FILIAL"), QStringLiteral("EMPRESA TESTE LTDA"))
            .set(QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-81"))
            .set(QStringLiteral("IE"), QStringLiteral("90123456-71"))
            .set(QStringLiteral("UF"), QStringLiteral("PR"))
            .set(QStringLiteral("CEP"), QStringLiteral("80010-000"))
            .set(QStringLiteral("COD_MUNICIPIO_IBGE"), QStringLiteral("4106902"))
            .set(QStringLiteral("CIDADE"), QStringLiteral("CURITIBA"))
            .set(QStringLiteral("ENDERECO"), QStringLiteral("RUA XV DE NOVEMBRO"))
            .set(QStringLiteral("NUMERO"), QStringLiteral("100"))
            .set(QStringLiteral("BAIRRO"), QStringLiteral("CENTRO"))
            .set(QStringLiteral("TELEFONE"), QStringLiteral("4133334444"))
            .set(QStringLiteral("CRT"), QStringLiteral("3"))
            .set(QStringLiteral("CONTRIBUINTE_IPI"), QStringLiteral("S"))
            .insert(db());
        Row(QStringLiteral("C000007"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("NOME"), QStringLiteral("MARIA DA SILVA"))
            .set(QStringLiteral("CPF"), QStringLiteral("123.456.789-09"))
            .set(QStringLiteral("TIPO"), 1)
            .set(QStringLiteral("UF"), QStringLiteral("BA"))
            .set(QStringLiteral("CEP"), QStringLiteral("40020-000"))
            .set(QStringLiteral("COD_MUNICIPIO_IBGE"), QStringLiteral("2927408"))
            .set(QStringLiteral("CIDADE"), QStringLiteral("SALVADOR"))
            .set(QStringLiteral("ENDERECO"), QStringLiteral("AVENIDA SETE DE SETEMBRO"))
            .set(QStringLiteral("NUMERO"), QStringLiteral("50"))
            .set(QStringLiteral("BAIRRO"), QStringLiteral("CENTRO"))
            .set(QStringLiteral("TELEFONE1"), QStringLiteral("(71) 3333-4444"))
            .insert(db());
        // Three kinds of barcode: 13 digits, 8 digits and none. The fixture's invoice uses the
        // first two products; the third is there for cases that add an item.
        for (const auto &[code, name, barcode] : {std::tuple{"000001", "TECLADO", "7891000315507"},
                                                  {"000002", "MOUSE", "12345678"},
                                                  {"000003", "CABO", ""}})
            kd::testing::product(QString::fromLatin1(code), QString::fromLatin1(name))
                .set(QStringLiteral("CODBARRA"), QString::fromLatin1(barcode))
                .set(QStringLiteral("UNIDADE"), QStringLiteral("UN"))
                .set(QStringLiteral("CLASSIFICACAO_FISCAL"), QStringLiteral("8471.30.12"))
                .insert(db());
        // The rates behind the DIFAL figures: 18% less 12% leaves 6% for the destination, and FCP
        // adds 2%. On a base of 75.00 that is 4.50 and 1.50. The 4% replaces the 12% for imported
        // items.
        Row(QStringLiteral("ICM_PARTILHA"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000005"))
            .set(QStringLiteral("UF"), QStringLiteral("BA"))
            .set(QStringLiteral("ALIQ"), 12.0)
            .set(QStringLiteral("ALIQIMPORTADO"), 4.0)
            .set(QStringLiteral("ALIQST"), 18.0)
            .set(QStringLiteral("FCP"), 2.0)
            .insert(db());
        // TOTAL_NOTA 200.00 is 100.00 of products plus 100.00 of freight. NUMERO 57 also fixes the
        // note's cNF, 78865653.
        Row(QStringLiteral("C000061"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("NUMERO"), QStringLiteral("000057"))
            .set(QStringLiteral("NATUREZA"), QStringLiteral("VENDA DE MERCADORIA"))
            .set(QStringLiteral("MODELO_NF"), QStringLiteral("55"))
            .set(QStringLiteral("SERIE_NF"), QStringLiteral("1"))
            .set(QStringLiteral("DATA"), QDateTime(QDate(2026, 3, 10), QTime(14, 5)))
            .set(QStringLiteral("DATA_SAIDA"), QDate(2026, 3, 10).startOfDay())
            .set(QStringLiteral("INDPRES"), 1)
            .set(QStringLiteral("TIPO_FINALIDADE"), 0)
            .set(QStringLiteral("MOVIMENTO"), QStringLiteral("S"))
            .set(QStringLiteral("FAT_TIPO"), 1)
            .set(QStringLiteral("CODFILIAL"), QStringLiteral("000001"))
            .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000001"))
            .set(QStringLiteral("VALOR_PRODUTOS"), 100.0)
            .set(QStringLiteral("TOTAL_NOTA"), 200.0)
            .set(QStringLiteral("FRETE"), 100.0)
            .set(QStringLiteral("SEGURO"), 0.0)
            .set(QStringLiteral("OUTRAS_DESPESAS"), 0.0)
            .set(QStringLiteral("FAT_QTDE_PRESTACAO"), 0)
            .set(QStringLiteral("FRETE_CONTA"), 0)
            .set(QStringLiteral("PLACA"), QStringLiteral("ABC1D23"))
            .set(QStringLiteral("PLACA_UF"), QStringLiteral("PR"))
            .set(QStringLiteral("VOL_QTDE"), 2.0)
            .set(QStringLiteral("VOL_ESPECIE"), QStringLiteral("CAIXA"))
            .set(QStringLiteral("PESO_LIQUIDO"), 3.5)
            .set(QStringLiteral("PESO_BRUTO"), 4.0)
            .set(QStringLiteral("SITUACAO"), 1)
            .set(QStringLiteral("NFE_SITUACAO"), 3)
            .insert(db());
        // 15.00 and 9.00 are 12% of 125.00 and 75.00: each item's 50.00 plus its freight, 75.00 on
        // the first and 25.00 on the second.
        setItems({item(QStringLiteral("000001"), 50, 15), item(QStringLiteral("000002"), 50, 9)});
        // Cash and card add up to the 200.00 of the invoice; they come out as tPag 01 and 03.
        Row(QStringLiteral("C000061_1"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("CODNOTA"), QStringLiteral("000001"))
            .set(QStringLiteral("FORMA_DINHEIRO"), 150.0)
            .set(QStringLiteral("FORMA_CARTAO_CRED"), 50.0)
            .set(QStringLiteral("TOTAL"), 200.0)
            .insert(db());
    }

    db::Connection &db() { return m_database.connection(); }
    void exec(const QString &sql, const QVariantList &params = {})
    {
        kd::testing::execStatement(db(), sql, params);
    }
    // The column name goes into the SQL text because only values can be bound; the value itself is
    // bound. The same holds for setBranch and setCustomer.
    void setHeader(const QString &column, const QVariant &value)
    {
        exec(QStringLiteral("update c000061 set %1 = ? where CODIGO = '000001'").arg(column),
             {value});
    }
    void setBranch(const QString &column, const QVariant &value)
    {
        exec(QStringLiteral("update c000004 set %1 = ? where CODIGO = '000001'").arg(column),
             {value});
    }
    void setCustomer(const QString &column, const QVariant &value)
    {
        exec(QStringLiteral("update c000007 set %1 = ? where CODIGO = '000001'").arg(column),
             {value});
    }
    // Replaces the invoice's items, so a case passes its full list. The items are numbered from 1
    // in list order, and that order matters: the first one takes what is left over when charges
    // are shared out.
    void setItems(QList<InvoiceItem> items)
    {
        for (int i = 0; i < items.size(); ++i)
            items[i].item = i + 1;
        // The counter goes on across calls, so items set by a case never reuse the codes of the
        // constructor's items: those took 000101 and 000102, the next gets 000103.
        InvoiceStore store(db(), [this](const QString &) {
            return QString::number(++m_codes).rightJustified(6, QLatin1Char('0'));
        });
        store.replaceItems(QStringLiteral("000001"), items);
    }
    // Without a payment row the note carries the single tPag 90, and a case that changes the total
    // needn't adjust cash and card.
    void noPayment() { exec(QStringLiteral("delete from c000061_1")); }

    // The settings' "CNPJ Auth" the build is given.
    QString cnpjAuth = QStringLiteral("11222333000181");

    // Builds the invoice; the file's text, kept as an artifact.
    QString build()
    {
        // The clock is a callable that reads m_now when asked, so a test may move m_now between
        // builds. The builder is new each time, but m_fis and its list of notes are shared.
        InvoiceNFeBuilder builder(db(), m_fis, [this] { return m_now; });
        builder.setCnpjAuth(cnpjAuth);
        m_file = builder.Gerar_NFe(QStringLiteral("000001"));
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can't be used in a
        // function that returns a value.
        EXPECT_FALSE(m_file.isEmpty());
        keepArtifact(m_file);
        return readText(m_file);
    }
    // The message the build stopped with.
    QString failure()
    {
        InvoiceNFeBuilder builder(db(), m_fis, [this] { return m_now; });
        try {
            builder.Gerar_NFe(QStringLiteral("000001"));
        } catch (const NFeBuildError &e) {
            return QString::fromUtf8(e.what());
        }
        // A text no build error has, so a build that wrongly succeeds fails the comparison and
        // says so. Exceptions other than NFeBuildError pass through to GoogleTest.
        return QStringLiteral("(nothing raised)");
    }
    // Loads the written file, signs and validates it as the issue does; the error or empty.
    QString signAndValidate()
    {
        // Needs a build() before it, for m_file. m_signed is set only once signing and validation
        // have passed, so callers check the returned error before they use it.
        auto &notas = m_fis.NotasFiscais();
        try {
            // The note left by build() is still in the list; without clearing it Items(0) would
            // not be the one read back from the file.
            notas.Clear();
            notas.LoadFromFile(m_file);
            notas.Assinar();
            notas.Validar();
            m_signed = m_folder.filePath(QStringLiteral("assinada.xml"));
            QFile out(m_signed);
            if (out.open(QIODevice::WriteOnly))
                out.write(QByteArray::fromStdString(notas.Items(0).XMLAssinado()));
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    kd::testing::TestDatabase m_database = kd::testing::catalogueDatabase();
    // Deleted with the fixture, which is why build() copies its result to the artifacts folder.
    QTemporaryDir m_folder;
    nfe::danfe::TFisNFeDANFEFR m_danfe;
    nfe::services::TFisNFe m_fis;
    // The same moment as the invoice's DATA; cases set it to 2018 to get that year's split of the
    // DIFAL.
    QDateTime m_now{QDate(2026, 3, 10), QTime(14, 5)};
    QString m_file, m_signed, m_pem;
    int m_codes = 100;
};

} // namespace kd::invoicing::test
