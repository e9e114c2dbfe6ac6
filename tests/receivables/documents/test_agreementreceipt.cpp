/*
 * Checks the receipt printed for an agreement's settlement, first as bare bytes against a golden
 * file and then through the windows. In the window tests a file in a temporary folder stands as
 * the printer, gravar settles the receivables and opens the receipt notice, and a callback given
 * to the modal runner acts on that notice. The callback and the scripted answers must be in place
 * before gravar, since all of it happens inside that call. The tests also fix the order: the
 * settlement is committed before the receipt and does not depend on it.
 */
#include "receivables/documents/tfrmcontasreceber_recibo.h"

#include "../agreementworkstation.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/modalrunner.h"
#include "receivables/tfrmconvenio_pgto.h"
#include "support/golden.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>

using kd::dialogs::Button;
using kd::receivables::AgreementReceiptData;
using kd::receivables::Tfrmconvenio_pgto;
using kd::receivables::documents::Tfrmcontasreceber_recibo;

namespace {

// Gives each test its own folder, such as AgreementRollReceipt.MatchesTheGoldenBytes. It may be
// called only while a test runs, because there is no current test info otherwise.
QString artifactFolder()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
        .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
}

// The totals are set by hand and have to agree with the rows: 300 + 200 = 500, 6 + 4 = 10 and 294
// + 196 = 490.
AgreementReceiptData twoMembers(const QString &name)
{
    AgreementReceiptData d;
    d.agreementName = name;
    d.agreementCnpj = QStringLiteral("11.222.333/0001-81");
    d.receipts = {
        {QStringLiteral("000501/01"), QStringLiteral("000007"), {2026, 3, 10}, 300, 6, 0, 294},
        {QStringLiteral("000502/01"), QStringLiteral("000008"), {2026, 3, 10}, 200, 4, 0, 196}};
    d.liquido = 500;
    d.desconto = 10;
    d.total = 490;
    return d;
}

class AgreementReceiptTest : public kd::testing::AgreementWorkstation
{
protected:
    void SetUp() override
    {
        AgreementWorkstation::SetUp();
        m_modulo->emitente_fantasia = QStringLiteral("LOJA MODELO");
        m_modulo->emitente_endereco = QStringLiteral("RUA DAS FLORES, 100");
        m_modulo->emitente_cidade = QStringLiteral("CAMPINAS");
        m_modulo->emitente_cep = QStringLiteral("13000-000");
        m_modulo->emitente_telefone = QStringLiteral("(19) 3333-4444");
        // A fatal failure in SetUp keeps the test body from running, so no test prints without a
        // folder.
        ASSERT_TRUE(m_folder.isValid());
        m_device = m_folder.filePath(QStringLiteral("impressora.prn"));
        // RECIBO_TIPONOTA 1 makes the notice open on the roll model, and the port is the file that
        // printed reads.
        sql(QStringLiteral("UPDATE C000001 SET RECIBO_TIPONOTA = 1, BOBINA_SUBIRPAPEL = 0, "
                           "VENDA_PORTA_IMPRESSORA = ?"),
            {m_device});
        // The settlement window finds the notice through m_forms, so the form has to be registered
        // before a test settles.
        kd::receivables::documents::registerReceiptForm(m_forms, *m_modulo);
    }

    // A missing file gives empty bytes, so the checks on the content fail instead of the read. The
    // copy is kept because the temporary folder disappears with the fixture; if it cannot be
    // written, the test goes on.
    QByteArray printed() const
    {
        QFile f(m_device);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        QDir().mkpath(artifactFolder());
        QFile copy(artifactFolder() + QStringLiteral("/impressora.prn"));
        if (copy.open(QIODevice::WriteOnly))
            copy.write(bytes);
        return bytes;
    }

    QTemporaryDir m_folder;
    QString m_device;
};

} // namespace

TEST(AgreementRollReceipt, MatchesTheGoldenBytes)
{
    // Issuer and date are fixed values, so the bytes do not change with the database or the day.
    // The agreement's name has 46 characters, of which the first 38 stay: "FARMACIA CENTRAL DOS
    // TRABALHADORES DO" and the blank after it.
    const kd::receivables::documents::ReceiptIssuer issuer{
        QStringLiteral("LOJA MODELO"), QStringLiteral("RUA DAS FLORES, 100"),
        QStringLiteral("CAMPINAS"), QStringLiteral("13000-000"), QStringLiteral("(19) 3333-4444")};
    // A name longer than 38 characters is cut; BOBINA_SUBIRPAPEL 0 still feeds three lines.
    const QByteArray bytes
        = kd::receivables::documents::agreementRollReceipt(
              issuer, twoMembers(QStringLiteral("FARMACIA CENTRAL DOS TRABALHADORES DO COMERCIO")),
              0, QDate(2025, 3, 3))
              .bytes();
    // An empty string means that the bytes are equal; otherwise the text tells the difference.
    EXPECT_EQ(kd::testing::compareWithGolden(
                  QStringLiteral(KARDOMIR_FIXTURES "/printing/agreement-receipt.prn"), bytes,
                  artifactFolder()),
              QString());
}

TEST_F(AgreementReceiptTest, TheSettlementPrintsOneCopyOfTheReceiptAfterItsCommit)
{
    kd::receivables::AgreementServices services;
    services.forms = &m_forms;
    Tfrmconvenio_pgto pgto(
        *m_modulo, services,
        {QStringLiteral("FARMACIA CENTRAL"), QStringLiteral("11.222.333/0001-81"),
         kd::receivables::openAgreementReceivables(m_modulo->Conexao, QStringLiteral("000001"),
                                                   businessDate)});
    kd::ui::ModalRunner runner;
    bool committedFirst = false;
    runner.whenShown<Tfrmcontasreceber_recibo>([&](Tfrmcontasreceber_recibo &notice) {
        // Counted while the notice is open: the two rows of the settlement are already there, so
        // the receipt follows the commit.
        committedFirst = rowsOf(QStringLiteral("SELECT COUNT(*) FROM C000050"), 1)
                         == QLatin1String("2");
        EXPECT_EQ(notice.findChild<QComboBox *>(QStringLiteral("combo_modelo"))->currentText(),
                  QStringLiteral("02 - Bobina"));
        notice.findChild<QSpinBox *>(QStringLiteral("evias"))->setValue(5);
        EXPECT_TRUE(notice.imprimir());
    });
    // Answers the question gravar asks before it settles.
    m_script.answer(Button::Yes);
    ASSERT_TRUE(pgto.gravar());
    // The checks inside the callback prove nothing if the notice never opened, so that is tested
    // for itself.
    ASSERT_TRUE(runner.called());
    EXPECT_TRUE(committedFirst);
    const QByteArray bytes = printed();
    EXPECT_EQ(bytes.count("R E C I B O"), 1); // one copy whatever was typed
    EXPECT_TRUE(bytes.contains("Convenio: FARMACIA CENTRAL\r\n"));
    EXPECT_TRUE(bytes.contains("10/03/2026  000000    000501/01           300,00\r\n"));
    EXPECT_TRUE(bytes.contains("10/03/2026  000000    000502/01           200,00\r\n"));
    // The amount in words is the gross sum, 300 + 200, not the sum after discount.
    EXPECT_TRUE(bytes.contains("Quinhentos Reais."));
}

TEST_F(AgreementReceiptTest, APrintFailureOrAModelNotBuiltLeavesTheSettlementAsCommitted)
{
    // The folder in this path does not exist, so the device cannot be opened for writing.
    sql(QStringLiteral("UPDATE C000001 SET VENDA_PORTA_IMPRESSORA = ?"),
        {m_folder.filePath(QStringLiteral("sem-pasta/impressora.prn"))});
    kd::receivables::AgreementServices services;
    services.forms = &m_forms;
    Tfrmconvenio_pgto pgto(*m_modulo, services,
                           {QStringLiteral("FARMACIA CENTRAL"),
                            {},
                            kd::receivables::openAgreementReceivables(
                                m_modulo->Conexao, QStringLiteral("000001"), businessDate)});
    kd::ui::ModalRunner runner;
    runner.whenShown<Tfrmcontasreceber_recibo>([&](Tfrmcontasreceber_recibo &notice) {
        m_script.answer(Button::Ok);
        EXPECT_FALSE(notice.imprimir());
        EXPECT_TRUE(notice.isVisible()); // the notice stays open on a device error
        auto *model = notice.findChild<QComboBox *>(QStringLiteral("combo_modelo"));
        // The first entry of the list is the model that is not built; choosing it brings a message
        // and again no print.
        model->setCurrentIndex(0);
        m_script.answer(Button::Ok);
        EXPECT_FALSE(notice.imprimir());
        EXPECT_EQ(m_script.calls().last().text, Tfrmcontasreceber_recibo::notBuiltText());
    });
    m_script.answer(Button::Yes);
    // Both failed prints lie inside this call, and it still reports success.
    EXPECT_TRUE(pgto.gravar());
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM C000050"), 1), QStringLiteral("2"));
    // The two receivables of the settlement are in state 2 and the other two are untouched in
    // state 1.
    EXPECT_EQ(states(), QStringLiteral("000501/01|2 000502/01|2 000503/01|1 000504/01|1"));
}
