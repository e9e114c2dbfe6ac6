/*
 * Drives the generation window itself, with the record builders the program installs, from filled
 * edits and the F2 key to the file on disk. Shop, parties and one invoice with its item go in
 * first, then the builders, then the window.
 */
#include "sintegrafixture.h"

#include "fiscalfiles/sintegra/records/sintegrabuilders.h"
#include "fiscalfiles/sintegra/tfrmsintegra_gerar.h"
#include "support/sintegralayout/sintegralayout.h"
#include "support/workstation.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using kd::testsupport::sintegralayout::isSintegraFile;

namespace {

class WindowBuildersTest : public kd::testing::WorkstationTest
{
protected:
    void TearDown() override
    {
        // The builders are set on the class, not on a window, so they would outlive this test and
        // reach the next one.
        Tfrmsintegra_gerar::setRecordBuilders({});
        WorkstationTest::TearDown();
    }
};

TEST_F(WindowBuildersTest, TheWindowsRunWritesTheInvoiceRecordsOnceTheBuildersAreInstalled)
{
    insertShop(m_modulo->Conexao);
    insertParties(m_modulo->Conexao);
    invoice("000100", "S", 100).insert(m_modulo->Conexao);
    invoiceItem("000100", 1, "5102", 100, 17).insert(m_modulo->Conexao);
    m_modulo->numero_terminal = QStringLiteral("007");
    records::installRecordBuilders();
    const QString output = artifactFolder() + "/sintegra.txt";
    auto w = std::make_unique<Tfrmsintegra_gerar>(*m_modulo, &m_forms,
                                                  [](const QString &) { return true; });
    w->findChild<QDateEdit *>("DateEdit1")->setDate(kFirst);
    w->findChild<QDateEdit *>("DateEdit2")->setDate(kLast);
    w->findChild<QLineEdit *>("edit1")->setText(output);
    w->show();
    QTest::keyClick(w.get(), Qt::Key_F2);
    // The file is read straight after the key, so the run must have ended by the time keyClick
    // returns.
    const QByteArray file = readFile(output);
    EXPECT_TRUE(isSintegraFile(file));
    // The line break before the digits ties the match to the start of a line, since 50 could also
    // occur inside one.
    EXPECT_TRUE(file.contains("\r\n50")) << file.toStdString();
    EXPECT_TRUE(file.contains("\r\n54")) << file.toStdString();
}

} // namespace
