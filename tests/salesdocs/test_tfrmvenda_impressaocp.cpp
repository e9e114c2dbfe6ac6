/*
 * Drives the print dialog from its preselected layout to the bytes that leave it. Settings come
 * from the shop's configuration row and the workstation's com.ini, so tests change them before
 * dialog() builds the form and runs FormShow(). bgravarClick() then prints: to the file m_printer,
 * to a sink put in by the test, or to a private CUPS server. A true return goes with an accepted
 * dialog; after a failure one message is shown and the dialog stays open.
 */
#include "dialogfixture.h"
#include "support/golden.h"
#include "support/privatecups.h"

#include "salesdocs/printing/saleprintdata.h"
#include "salesdocs/printing/textreceipts.h"
#include "salesdocs/printing/tfrmvenda_impressaocp.h"

#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/textprint/printjob.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace kd::salesdocs;
using namespace kd::testing;
using kd::dialogs::Button;
using kd::dialogs::ScopedDialogScript;

namespace {

// Fails the write of its n-th line (0: never); counts opens and closes.
class FailingSink final : public kd::textprint::PrintSink
{
public:
    FailingSink(QString path, int failAt, QByteArray *written)
        : m_path(std::move(path))
        , m_failAt(failAt)
        , m_written(written)
    {
    }
    QString path() const override { return m_path; }
    bool open(QString *) override { return true; }
    bool write(QByteArrayView bytes, QString *error) override
    {
        // The count goes up before the comparison, so the first write is number 1 and a failAt of
        // 0 never matches. A failing write adds nothing to the buffer.
        if (++m_writes == m_failAt) {
            *error = QStringLiteral("Input/output error");
            return false;
        }
        *m_written += bytes;
        return true;
    }
    bool close(QString *) override { return true; }

private:
    QString m_path;
    int m_failAt;
    int m_writes = 0;
    // Owned by the test, so that the bytes can still be read once the sink is gone; it must
    // outlive the last write.
    QByteArray *m_written;
};

class PrintDialog : public SaleDialogFixture
{
protected:
    // Builds a form ready for printing without showing a window, by calling FormShow() directly.
    // The clock, com.ini path and program folder are set before that call so that it runs with the
    // test's values. The fixed time keeps output repeatable for the byte comparisons.
    std::unique_ptr<Tfrmvenda_impressaoCP> dialog(SalePrintContext venda = walkInSale())
    {
        auto form = std::make_unique<Tfrmvenda_impressaoCP>(m_modulo, std::move(venda));
        form->setClock([] { return QTime(14, 35, 10); });
        form->setWorkstationSettingsPath(m_folder + QStringLiteral("/com.ini"));
        form->setProgramFolder(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/"));
        form->FormShow();
        return form;
    }
};

} // namespace

TEST_F(PrintDialog, TheShopsLayoutIsPreselectedAndImprimirWritesTheRollReceipt)
{
    auto form = dialog();
    EXPECT_EQ(form->windowTitle(), QStringLiteral(u"Aviso de Impressão"));
    EXPECT_EQ(form->combo_modelo()->count(), 17);
    EXPECT_EQ(form->combo_modelo()->currentText(), QStringLiteral("03 - Bobina"));
    EXPECT_EQ(form->evias()->value(), 1);
    EXPECT_EQ(form->venda().venda.vendedor, QStringLiteral("JOSE CARLOS"));

    QTest::mouseClick(form->bgravar(), Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    expectGolden(QStringLiteral("03-bobina-consumidor.prn"), printed());
}

TEST_F(PrintDialog, ALayoutNumberBeyondTheListLeavesNoModelAndImprimirOnlyCloses)
{
    // The setting is a zero-based index: 2 selects "03 - Bobina", and 17 is one past the last of
    // the 17 entries, so nothing is selected. NULL, further down, counts as 0.
    setConfig("VENDA_TIPONOTA = 17");
    auto form = dialog();
    EXPECT_EQ(form->combo_modelo()->currentIndex(), -1);
    EXPECT_TRUE(form->bgravarClick());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(m_printer));

    setConfig("VENDA_TIPONOTA = NULL");
    EXPECT_EQ(dialog()->combo_modelo()->currentText(), QStringLiteral("01 - Cupom Fiscal"));
}

TEST_F(PrintDialog, ZeroCopiesOpenAndCloseTheDeviceAndWriteNothing)
{
    setConfig("VENDA_QTDE_VIAS_NOTA = 0");
    auto form = dialog();
    int opened = 0;
    QByteArray bytes;
    // The factory replaces the real device and counts how often one is asked for. With failAt 0
    // the sink accepts everything, so an empty buffer means that nothing was written, not that a
    // write failed.
    form->setSinkFactory([&](const QString &path) -> std::unique_ptr<kd::textprint::PrintSink> {
        ++opened;
        return std::make_unique<FailingSink>(path, 0, &bytes);
    });
    EXPECT_TRUE(form->bgravarClick());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(bytes.isEmpty());

    // Through a real file: the file is created and stays empty.
    auto again = dialog();
    EXPECT_TRUE(again->bgravarClick());
    EXPECT_TRUE(QFile::exists(m_printer));
    EXPECT_EQ(printed().size(), 0);
}

TEST_F(PrintDialog, APrinterFailureIsShownAndTheDialogStaysOpen)
{
    auto form = dialog();
    QByteArray written;
    form->setSinkFactory([&](const QString &path) -> std::unique_ptr<kd::textprint::PrintSink> {
        return std::make_unique<FailingSink>(path, 5, &written);
    });
    ScopedDialogScript script;
    // The answer is queued before the click because the message opens inside bgravarClick().
    script.answer(Button::Ok);
    EXPECT_FALSE(form->bgravarClick());
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].text,
              QStringLiteral(u"Erro ao imprimir em \"%1\": Input/output error").arg(m_printer));
    EXPECT_NE(form->result(), QDialog::Accepted);
    // Four lines went out and nothing after the failure.
    const auto lines = bobina(form->venda(), 1).lines();
    // The sink fails on its fifth write. Finding exactly the first four lines in the buffer also
    // shows that the document goes out one line per write.
    EXPECT_EQ(written, lines[0] + lines[1] + lines[2] + lines[3]);
    // The committed sale is untouched.
    EXPECT_EQ(kd::db::scalar(m_modulo.Conexao,
                             QStringLiteral("SELECT COUNT(*) FROM c000048 WHERE TOTAL = 50"))
                  .toInt(),
              1);
}

// The workstation's CUPS server for one test; a closed port stands for none.
class CupsServerScope
{
public:
    // The old values are saved in the initialiser list, before the body changes anything. PRINTER
    // and LPDEST are removed because CUPS clients take a default destination from them ahead of
    // the server's own default. The environment belongs to the whole process, so the scope has to
    // stay alive until printing is over.
    explicit CupsServerScope(const QString &server)
        : m_printer(qgetenv("PRINTER"))
        , m_lpdest(qgetenv("LPDEST"))
        , m_server(qgetenv("CUPS_SERVER"))
    {
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
        qputenv("CUPS_SERVER", server.toUtf8());
    }
    ~CupsServerScope()
    {
        restore("PRINTER", m_printer);
        restore("LPDEST", m_lpdest);
        restore("CUPS_SERVER", m_server);
    }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        // qgetenv() returns an empty array both for an unset variable and for an empty one, so
        // either comes back as unset.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray m_printer, m_lpdest, m_server;
};

TEST_F(PrintDialog, AModelWithNoPrintoutHereSaysSoAndStaysOpen)
{
    for (const char *model : {"02 - Nota Fiscal", "06 - ---", "08 - Personalizado", "09 - ---"}) {
        SCOPED_TRACE(model);
        auto form = dialog();
        // setCurrentText() leaves a non-editable combo as it was if no entry matches; the check
        // for the model's name in the message would reveal that.
        form->combo_modelo()->setCurrentText(QString::fromUtf8(model));
        ScopedDialogScript script;
        script.answer(Button::Ok);
        EXPECT_FALSE(form->bgravarClick());
        ASSERT_EQ(script.calls().size(), 1);
        EXPECT_TRUE(script.calls()[0].text.contains(QString::fromUtf8(model)))
            << script.calls()[0].text.toStdString();
        EXPECT_NE(form->result(), QDialog::Accepted);
        EXPECT_FALSE(QFile::exists(m_printer));
    }
}

TEST_F(PrintDialog, WithoutAPrinterPathOrADefaultQueueTheMissingSettingIsNamed)
{
    // Nothing is expected to listen on port 1, so the search for a default queue finds none. The
    // message must then name both places where a path can be set: the configuration column and the
    // imp-ven key of com.ini.
    const CupsServerScope noServer(QStringLiteral("127.0.0.1:1"));
    setConfig("VENDA_PORTA_IMPRESSORA = ''");
    auto form = dialog();
    ScopedDialogScript script;
    script.answer(Button::Ok);
    EXPECT_FALSE(form->bgravarClick());
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_TRUE(script.calls()[0].text.contains(QStringLiteral("VENDA_PORTA_IMPRESSORA")))
        << script.calls()[0].text.toStdString();
    EXPECT_TRUE(script.calls()[0].text.contains(QStringLiteral("imp-ven")));
    EXPECT_NE(form->result(), QDialog::Accepted);
}

// A fresh install: no model chosen (01 - Cupom Fiscal) and no printer path; the receipt goes
// to the default queue of the workstation's CUPS server.
TEST_F(PrintDialog, AFreshInstallsOfferedModelPrintsToTheDefaultCupsQueue)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "cupsd runs as root";
    PrivateCups cups;
    QString reason;
    ASSERT_TRUE(cups.start(m_folder + QStringLiteral("/cups"), &reason)) << reason.toStdString();
    // The server has to be started first, since its address goes into CUPS_SERVER. On leaving the
    // test the environment is restored before the server object is destroyed.
    const CupsServerScope server(cups.server());
    setConfig("VENDA_TIPONOTA = NULL");
    setConfig("VENDA_PORTA_IMPRESSORA = ''");
    auto form = dialog();
    ASSERT_EQ(form->combo_modelo()->currentIndex(), 0);
    ScopedDialogScript script; // a failure would show its message here
    EXPECT_TRUE(form->bgravarClick())
        << (script.calls().isEmpty() ? std::string() : script.calls()[0].text.toStdString());
    // Model 01 is expected to give the same roll receipt as bobina(). An empty expectation is
    // ruled out next, as waiting for zero bytes would prove nothing.
    const QByteArray expected = bobina(form->venda(), form->evias()->value()).bytes();
    ASSERT_FALSE(expected.isEmpty());
    // CUPS delivers the job after the print call has returned, so the test waits for the expected
    // length before comparing.
    const QByteArray received = cups.waitForOutput(expected.size());
    EXPECT_EQ(received, expected) << cups.log().toStdString();
    const QString folder = artifactFolder();
    QDir().mkpath(folder);
    QFile copy(folder + QStringLiteral("/01-cupom-fila-padrao.prn"));
    if (copy.open(QIODevice::WriteOnly))
        copy.write(received);
}

TEST_F(PrintDialog, TheWorkstationsOwnPrinterPathWins)
{
    const QString own = m_folder + QStringLiteral("/caixa2.prn");
    QFile ini(m_folder + QStringLiteral("/com.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("999-001 /dados/base.fdb\r\nimp-ven %1\r\n").arg(own).toUtf8());
    // Closing flushes the buffered text to disk, which must happen before dialog() makes the form
    // read the file.
    ini.close();
    auto form = dialog();
    EXPECT_EQ(form->printerPath(), own);
    EXPECT_TRUE(form->bgravarClick());
    EXPECT_FALSE(QFile::exists(m_printer));
    QFile f(own);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bobina(form->venda(), 1).bytes());
}

TEST_F(PrintDialog, EnterMovesOnAndEscClosesWithoutPrinting)
{
    auto form = dialog();
    // In a QDialog, Enter can press the default button. In both of these fields it must neither
    // print nor accept.
    QTest::keyClick(form->combo_modelo(), Qt::Key_Return);
    QTest::keyClick(form->evias(), Qt::Key_Enter);
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(m_printer));
    QTest::mouseClick(form->bcancelar(), Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(m_printer));
}

TEST_F(PrintDialog, TheRollReceiptReachesARawCupsQueueByteForByte)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "cupsd runs as root";
    PrivateCups cups;
    QString reason;
    ASSERT_TRUE(cups.start(m_folder + QStringLiteral("/cups"), &reason)) << reason.toStdString();
    setConfig("VENDA_TIPONOTA = 2");
    sql("UPDATE c000001 SET VENDA_PORTA_IMPRESSORA = ?", {cups.printerPath()});
    auto form = dialog();
    ScopedDialogScript script; // a failure would show its message here
    EXPECT_TRUE(form->bgravarClick())
        << (script.calls().isEmpty() ? std::string() : script.calls()[0].text.toStdString());
    // The expectation is the stored golden file, not a fresh bobina() call, so a change in the
    // layout code cannot alter both sides at once. An empty diff means equal bytes.
    QFile golden(goldenPath(QStringLiteral("03-bobina-consumidor.prn")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray expected = golden.readAll();
    const QByteArray received = cups.waitForOutput(expected.size());
    const QString diff = kd::testing::compareWithGolden(golden.fileName(), received,
                                                        artifactFolder());
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString() << "\n" << cups.log().toStdString();
}

TEST_F(PrintDialog, ASaleWithoutASellerIsReadWithItsFigures)
{
    for (const char *seller : {"NULL", "'000777'"}) {
        SCOPED_TRACE(seller);
        // Covers an absent seller code and one for which no name is expected. Both must still find
        // the sale with its customer and amounts, and leave only the seller's name empty. The
        // joined statement is a temporary that lives until sql() returns, so its constData() stays
        // valid for the call.
        sql((QByteArray("UPDATE c000048 SET CODVENDEDOR = ") + seller).constData());
        const SaleRecord venda = loadSaleRecord(m_modulo.Conexao, QStringLiteral("000123"));
        ASSERT_TRUE(venda.found);
        EXPECT_EQ(venda.cliente, QStringLiteral("CONSUMIDOR FINAL"));
        EXPECT_EQ(venda.vendedor, QString());
        EXPECT_DOUBLE_EQ(venda.total, 50);
        EXPECT_DOUBLE_EQ(venda.meio_dinheiro, 50);
    }
}
