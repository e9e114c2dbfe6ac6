/*
 * Checks the sale contract: which template is chosen, which fields are filled and what reaches the
 * printed pages. The window fixture builds a program folder with the report templates and a sale
 * 000200 with two products, and contract() opens the window on it with a preview that captures
 * instead of showing. A test prepares the database and, if wanted, the ini file, then calls
 * contract() and finally imprimir(). That last call runs the preview, which fills m_record and
 * m_pages for the checks that follow.
 */
#include "receivables/documents/tfrmcontrato_reserva.h"

#include "../../platform/report/reporttools.h"
#include "documentsworkstation.h"
#include "platform/report/report.h"
#include "support/qtprinters.h"
#include "support/rows.h"

#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

using kd::receivables::documents::ContractServices;
using kd::receivables::documents::stateName;
using kd::receivables::documents::TfrmContrato_reserva;

// The lower-case "sp" shows that case does not matter, and an unknown or empty code gives an empty
// name rather than an error. The texts go through fromUtf8 because of the accent in São Paulo.
TEST(SaleContractTest, StateNames)
{
    const std::pair<const char *, const char *> cases[] = {
        {"RO", "Rondonia"}, {"sp", "São Paulo"}, {"EX", "Exterior"}, {"XX", ""}, {"", ""}};
    for (const auto &[uf, name] : cases)
        EXPECT_EQ(stateName(QString::fromUtf8(uf)), QString::fromUtf8(name)) << uf;
}

namespace {

class SaleContractWindowTest : public kd::testing::DocumentsWorkstation
{
protected:
    void SetUp() override
    {
        DocumentsWorkstation::SetUp();
        // The slash at the end is needed, because paths are made by plain concatenation.
        m_programFolder = m_folder.path() + QStringLiteral("/");
        // QFile::copy does not create folders, so rel has to exist before the templates are
        // copied.
        QDir().mkpath(m_programFolder + QStringLiteral("rel"));
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs with a template missing.
        for (const char *name : {"contrato_reserva", "contrato_reserva_j1", "contrato_reserva_j2"})
            ASSERT_TRUE(QFile::copy(
                QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel/%1.xml").arg(QLatin1String(name)),
                m_programFolder + QStringLiteral("rel/%1.xml").arg(QLatin1String(name))));
        sql(QStringLiteral("UPDATE C999999 SET NOME = 'ZE COMERCIO LTDA', CIDADE = 'PORTO VELHO', "
                           "UF = 'RO', CNPJ = '11.222.333/0001-81'"));
        // TIPO 1 is the person's contract. The test of the templates overrides it.
        sql(QStringLiteral("UPDATE C000007 SET TIPO = 1, UF = 'RO', ESTADOCIVIL = 'CASADA', "
                           "PROFISSAO = 'PROFESSORA' WHERE CODIGO = '000007'"));
        // No subtotal: the contract shows the total alone.
        kd::testing::sale(QStringLiteral("000200"), QStringLiteral("000007"), 300)
            .without(QStringLiteral("SUBTOTAL"))
            .set(QStringLiteral("DATA"), QDate(2026, 12, 17).startOfDay())
            .set(QStringLiteral("HORA"), QTime(10, 0))
            .set(QStringLiteral("SITUACAO"), 1)
            .insert(m_modulo->Conexao);
        if (m_modulo->Conexao.inTransaction())
            m_modulo->Conexao.commit();
        int n = 0;
        // Products 000101 and 000102, tied to the sale by CODNOTA. Their order here is the order
        // in which the contract is expected to list them.
        for (const char *product : {"GELADEIRA FROST FREE", "FOGAO 4 BOCAS"}) {
            ++n;
            const QString code = QStringLiteral("00010%1").arg(n);
            kd::testing::product(code, QString::fromLatin1(product)).insert(m_modulo->Conexao);
            kd::testing::movement(QStringLiteral("C%1").arg(n), code, 2, 1)
                .set(QStringLiteral("CODNOTA"), QStringLiteral("000200"))
                .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"))
                .set(QStringLiteral("DATA"), QDate(2026, 12, 17).startOfDay())
                .insert(m_modulo->Conexao);
        }
    }

    // Has to run before contract(), since the tests find the window's edit fields already filled,
    // or left empty, as soon as it is built. A test that wants no ini simply does not call this.
    void writeIni()
    {
        QDir().mkpath(m_programFolder + QStringLiteral("dll"));
        QFile ini(m_programFolder + QStringLiteral("dll/contrato.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[PRODUTO]\r\nNOME=Eletrodomesticos\r\n[TESTEMUNHA]\r\nNOME1=ANA\r\n"
                  "CPF1=111.111.111-11\r\nNOME2=JOSE\r\nCPF2=222.222.222-22\r\n"
                  "[RESPONSAVEL_1]\r\nNOME=ZE DONO\r\nNACIONALIDADE=brasileiro\r\n");
    }

    std::unique_ptr<TfrmContrato_reserva> contract()
    {
        ContractServices s;
        s.programFolder = m_programFolder;
        // Runs later, inside imprimir(), when contract() has returned and m_template is set. It
        // captures this, so the window must not print after the fixture is gone.
        s.preview = [this](kd::report::Report &report) {
            // A test may print several times, so values of the previous contract must not linger.
            m_record.clear();
            // The cast gives null if the dataset is missing or of another type, and the check
            // stops the lambda before it is used.
            auto *record = dynamic_cast<kd::report::RowSet *>(
                report.dataset(QStringLiteral("fscontrato")));
            ASSERT_NE(record, nullptr);
            for (const QString &column : record->columns())
                m_record.insert(column, record->at(0, column).toString());
            const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR
                                                  "/test-artifacts/SaleContract");
            QDir().mkpath(folder);
            const QString pdf = folder + QStringLiteral("/") + m_template + QStringLiteral(".pdf");
            ASSERT_TRUE(report.exportPdf(pdf));
            m_pages = kd::report::testing::pdfPages(pdf);
        };
        auto w = std::make_unique<TfrmContrato_reserva>(*m_modulo, QStringLiteral("000200"), s);
        // Drops the first four characters and everything from the first dot, which leaves a bare
        // name such as contrato_reserva_j1. That name also serves for the PDF, so different
        // templates do not overwrite each other's output.
        m_template = w->templateName().mid(4).section(QLatin1Char('.'), 0, 0);
        return w;
    }

    QString m_programFolder;
    QString m_template;
    // The first row of the fscontrato dataset by column name. A column that is not there reads as
    // an empty string.
    QHash<QString, QString> m_record;
    QStringList m_pages;
};

} // namespace

TEST_F(SaleContractWindowTest, APersonsContractTakesTheSecondOpenInstalment)
{
    writeIni();
    addInstalment(QStringLiteral("000200/01"), 100, QDate(2027, 1, 5), QStringLiteral("000200"));
    // The second instalment differs from both others in amount and day, so 110,00 and 07 can come
    // only from this row. The three add up to the 300,00 of the sale.
    addInstalment(QStringLiteral("000200/02"), 110, QDate(2027, 2, 7), QStringLiteral("000200"));
    addInstalment(QStringLiteral("000200/03"), 90, QDate(2027, 3, 5), QStringLiteral("000200"));
    auto w = contract();
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("ed_produto"))->text(),
              QStringLiteral("Eletrodomesticos"));
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("ed_test2_nome"))->text(),
              QStringLiteral("JOSE"));
    w->findChild<QLineEdit *>(QStringLiteral("ed_nf"))->setText(QStringLiteral("4567"));
    w->findChild<QRadioButton *>(QStringLiteral("rb_cupom"))->setChecked(true);
    ASSERT_TRUE(w->imprimir());
    EXPECT_EQ(m_template, QStringLiteral("contrato_reserva"));
    // The day keeps its leading zero, amounts use a decimal comma, and state codes appear as
    // names. The date is that of the sale, 17 December 2026, a Thursday.
    const std::pair<const char *, const char *> expected[] = {
        {"prestacao_qtde", "3"},
        {"prestacao_valor", "110,00"},
        {"prestacao_dia", "07"},
        {"produto_valor", "300,00"},
        {"produto_itens", "GELADEIRA FROST FREE, FOGAO 4 BOCAS"},
        {"cliente_estado", "Rondonia"},
        {"EMPRESA_UF", "Rondonia"},
        {"resp1_nome", "ZE DONO"},
        {"resp1_nacionalidade", "brasileiro"},
        {"testemunha1", "ANA - CPF: 111.111.111-11"},
        {"data", ", quinta-feira, 17 de dezembro de 2026"},
        {"doc_fiscal", " conforme Cupom Fiscal nº 4567"},
    };
    for (const auto &[field, text] : expected)
        EXPECT_EQ(m_record.value(QString::fromLatin1(field)), QString::fromUtf8(text)) << field;
    EXPECT_FALSE(m_record.value(QStringLiteral("prestacao_valor_extenso")).isEmpty());
    ASSERT_FALSE(m_pages.isEmpty());
    // Text taken from a PDF is broken by the layout, so runs of white space are reduced to one
    // blank before phrases are searched.
    const QString text = m_pages.join(QLatin1Char('\n')).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("RESERVA DE DOMÍNIO"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("MARIA DA SILVA")));
    EXPECT_TRUE(text.contains(QStringLiteral("110,00")));
}

// A person gets the plain template even when a second responsible is stored. For TIPO 2 the
// template depends on RESP2_NOME: empty leads to j1, filled to j2.
TEST_F(SaleContractWindowTest, TheTemplateFollowsTheKindOfCustomer)
{
    struct Case
    {
        int tipo;
        const char *resp2;
        const char *file;
    };
    for (const Case &c : {Case{1, "PEDRO", "contrato_reserva"}, Case{2, "", "contrato_reserva_j1"},
                          Case{2, "PEDRO", "contrato_reserva_j2"}}) {
        SCOPED_TRACE(c.file);
        sql(QStringLiteral("UPDATE C000007 SET TIPO = ?, RESP1_NOME = 'PAULO', RESP2_NOME = ? "
                           "WHERE CODIGO = '000007'"),
            {c.tipo, QString::fromLatin1(c.resp2)});
        // A new window for each case, built after the update, so that it reads the changed
        // customer.
        auto w = contract();
        ASSERT_TRUE(w->imprimir());
        EXPECT_EQ(m_template, QString::fromLatin1(c.file));
        ASSERT_FALSE(m_pages.isEmpty());
        // Compares two truths, so it fails both when PEDRO is missing from j2 and when he appears
        // in another template. The first case has him in the database and must still not print
        // him.
        EXPECT_TRUE(m_pages.join(' ').simplified().contains(QStringLiteral("PEDRO"))
                    == (QByteArray(c.file) == "contrato_reserva_j2"));
    }
}

// The sale exists but has no instalments. Count and amount then print as 0 and 0,00, while the
// amount in words, the day and the fiscal document stay blank.
TEST_F(SaleContractWindowTest, WithoutTheIniAndWithoutOpenInstalmentsTheFieldsStayEmpty)
{
    auto w = contract();
    EXPECT_TRUE(w->findChild<QLineEdit *>(QStringLiteral("ed_produto"))->text().isEmpty());
    EXPECT_TRUE(w->findChild<QLineEdit *>(QStringLiteral("ed_test1_nome"))->text().isEmpty());
    ASSERT_TRUE(w->imprimir());
    EXPECT_EQ(m_record.value(QStringLiteral("resp1_nome")), QString());
    EXPECT_EQ(m_record.value(QStringLiteral("prestacao_qtde")), QStringLiteral("0"));
    EXPECT_EQ(m_record.value(QStringLiteral("prestacao_valor")), QStringLiteral("0,00"));
    EXPECT_EQ(m_record.value(QStringLiteral("prestacao_valor_extenso")), QString());
    EXPECT_EQ(m_record.value(QStringLiteral("prestacao_dia")), QString());
    EXPECT_EQ(m_record.value(QStringLiteral("doc_fiscal")), QString());
}
