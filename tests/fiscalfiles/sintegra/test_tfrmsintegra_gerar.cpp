/*
 * Drives the Sintegra window as a user would, by key presses, clicks and widgets found by object
 * name, and checks the output file, the log, the work tables and the dialogs. SetUp prepares a
 * shop with one invoice and replaces the registers by stubs that note what was opened; window()
 * then gives a shown form with period and output path filled in. Tests about the form's own
 * defaults build it directly instead. A click on the generate button returns when the run is over,
 * so answers and hooks have to be in place before it.
 */
#include "sintegrafixture.h"

#include "fiscalfiles/sintegra/sintegravalidator.h"
#include "fiscalfiles/sintegra/tfrmsintegra_gerar.h"
#include "support/sintegralayout/sintegralayout.h"
#include "support/workstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using kd::dialogs::Button;
using kd::testsupport::sintegralayout::isSintegraFile;

namespace {

// Holds the workstation, the stub registers and the output folder for the tests of the window.
class TfrmsintegraGerarTest : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        // Must come first: the lines below already use the data module and its connection.
        WorkstationTest::SetUp();
        insertShop(m_modulo->Conexao);
        insertParties(m_modulo->Conexao);
        invoice("000100", "S", 110).set("FRETE", 10.0).insert(m_modulo->Conexao);
        invoiceItem("000100", 1, "5102", 100, 18).insert(m_modulo->Conexao);
        // The work tables are read back with this terminal number, so the tests have to ask for
        // the same 007.
        m_modulo->numero_terminal = QStringLiteral("007");
        // Registers opened on a record say which one and close at once.
        for (const char *cls : {"Tfrmcliente", "Tfrmfornecedor", "Tfrmnotafiscal"}) {
            const QString name = QString::fromLatin1(cls);
            m_forms.add(name, [this, name](QWidget *owner) -> QDialog * {
                // A register opened without the flag for a record gets a suffix, so the exact
                // comparisons in the tests fail for it.
                opened << name + QLatin1Char(':') + m_modulo->loc_sql
                              + (m_modulo->abrir_no_registro ? "" : " (not on a record)");
                return new QDialog(owner);
            });
        }
        // Returns at once in place of a modal loop, which would otherwise wait for a user and hang
        // the test.
        m_forms.setModalRunner([](QDialog &) { return int(QDialog::Accepted); });
        folder = artifactFolder();
    }

    std::unique_ptr<Tfrmsintegra_gerar> window()
    {
        auto w = std::make_unique<Tfrmsintegra_gerar>(*m_modulo, &m_forms,
                                                      [](const QString &) { return true; });
        // The form opens on the previous month, so the fixed period of the test invoice has to be
        // set by hand for the run to find it.
        w->findChild<QDateEdit *>("DateEdit1")->setDate(kFirst);
        w->findChild<QDateEdit *>("DateEdit2")->setDate(kLast);
        w->findChild<QLineEdit *>("edit1")->setText(folder + "/sintegra.txt");
        w->show();
        return w;
    }

    // Where the output file goes; set in SetUp and read by window().
    QString folder;
    // One entry for each register opened, as class name, colon and record key.
    QStringList opened;
};

TEST_F(TfrmsintegraGerarTest, F2WritesTheFileOfTheChosenCompanyAndPeriodWithItsLog)
{
    auto w = window();
    EXPECT_EQ(w->findChild<QComboBox *>("COMBO_EMPRESA")->currentData().toString(), "000001");
    EXPECT_EQ(w->findChild<QComboBox *>("ComboBox2")->currentIndex(), 2);
    EXPECT_EQ(w->findChild<QComboBox *>("ComboBox3")->currentIndex(), 0);
    EXPECT_FALSE(w->findChild<QCheckBox *>("bregistro50")->isEnabled());
    EXPECT_EQ(w->findChild<QLineEdit *>("ed_validador")->text(), defaultValidatorPath());
    EXPECT_TRUE(w->findChild<QCheckBox *>("bregistro75")->isChecked());

    QTest::keyClick(w.get(), Qt::Key_F2);

    const QByteArray file = readFile(folder + "/sintegra.txt");
    EXPECT_TRUE(isSintegraFile(file));
    // A comparison byte by byte, so line ends and padding count as well as the values.
    EXPECT_EQ(file, readFile(KARDOMIR_FIXTURES "/sintegra/header_trailer.txt"));
    const QString log = w->findChild<QTextEdit *>("RichEdit1")->toPlainText();
    EXPECT_TRUE(log.contains("1 Registro tipo 10 gerado com sucesso.")) << log.toStdString();
    EXPECT_TRUE(log.contains("Geração de arquivo magnético do Sintegra concluída em "));
    EXPECT_TRUE(w->findChild<QPushButton *>("btgerar")->isEnabled());

    // The invoice has the amounts 100 + 10 freight at 18 %, so the window must lead to the same
    // rows as a direct fill: base 110 and credit 110 * 18 % = 19.8.
    const auto items = workRows(m_modulo->Conexao, "SINTEGRA_SAIDA_ITEM", "NUM_ITEM", "007");
    ASSERT_EQ(items.size(), 1);
    EXPECT_DOUBLE_EQ(items[0]["FRETE"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(items[0]["BASE_ICMS"].toDouble(), 110);
    EXPECT_DOUBLE_EQ(items[0]["TOTAL"].toDouble(), 110);
    const auto docs = workRows(m_modulo->Conexao, "SINTEGRA_SAIDA", "CFOP", "007");
    ASSERT_EQ(docs.size(), 1);
    EXPECT_DOUBLE_EQ(docs[0]["VALOR_CONTABIL"].toDouble(), 110);
    EXPECT_DOUBLE_EQ(docs[0]["VALOR_FRETE"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(docs[0]["BASE_ICMS"].toDouble(), 110);
    EXPECT_DOUBLE_EQ(docs[0]["VALOR_ICMS_CREDITADO"].toDouble(), 19.8);

    // The validator path typed on "Configuração" is kept when the window closes.
    w->findChild<QLineEdit *>("ed_validador")->setText("/opt/validador/ValidadorSintegra.exe");
    // With no run in progress Esc closes the window. During a run the same key stops the run and
    // leaves the window open.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(value("SELECT PAPEL_PAREDE FROM C000001").toString(),
              "/opt/validador/ValidadorSintegra.exe");
}

// "Registro 74" starts ticked only when the period shown at opening begins in December or
// January; changing the dates later leaves the box as it is.
TEST_F(TfrmsintegraGerarTest, TheInventoryBoxStartsTickedOnlyForDecemberAndJanuary)
{
    // Built without window(), which would overwrite the opening date. The expected state is worked
    // out from the date shown, so the test holds in any month: in May the form shows April and the
    // box is clear, in January it shows December and the box is ticked.
    const Tfrmsintegra_gerar w(*m_modulo, &m_forms, [](const QString &) { return true; });
    const int month = w.findChild<QDateEdit *>("DateEdit1")->date().month();
    EXPECT_EQ(month, QDate::currentDate().addMonths(-1).month());
    EXPECT_EQ(w.findChild<QCheckBox *>("bregistro74")->isChecked(), month == 12 || month == 1);
    // A date set by code is not the same as one typed and left by the user, which does tick the
    // box.
    w.findChild<QDateEdit *>("DateEdit1")->setDate(QDate(2024, 12, 1));
    EXPECT_EQ(w.findChild<QCheckBox *>("bregistro74")->isChecked(), month == 12 || month == 1);
}

TEST_F(TfrmsintegraGerarTest, ACustomerWithoutCpfOpensHisRegisterAndChangesNothing)
{
    sql("UPDATE C000007 SET CPF = ''");
    // A file from an earlier run must outlive a run that ends in a restart, so one is put at the
    // output path first.
    QFile old(folder + "/sintegra.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old file\r\n");
    old.close();
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    auto w = window();
    w->findChild<QPushButton *>("btgerar")->click();

    EXPECT_EQ(m_script.calls()[0].title, "NF EMITIDA - SAI ");
    EXPECT_EQ(m_script.calls()[1].text, "Reinicie o procedimento! Clique em Gerar...");
    EXPECT_EQ(opened, QStringList{"Tfrmcliente:000001"});
    EXPECT_EQ(readFile(folder + "/sintegra.txt"), "old file\r\n");
    EXPECT_TRUE(workRows(m_modulo->Conexao, "SINTEGRA_SAIDA", "CODIGO", "007").isEmpty());
    // The record key handed to the register must be cleared afterwards, or a later form could open
    // on this customer.
    EXPECT_TRUE(m_modulo->loc_sql.isEmpty());
}

} // namespace

namespace {

TEST_F(TfrmsintegraGerarTest, EscDuringTheRunStopsItAfterRecordElevenAndLeavesNoOutputFile)
{
    auto w = window();
    auto *log = w->findChild<QTextEdit *>("RichEdit1");
    // The log keeps the line about type 11, so later text changes would match again. The flag is
    // set before posting to send one Esc: a second one could reach the window after the run and
    // close it.
    bool pressed = false;
    QObject::connect(log, &QTextEdit::textChanged, w.get(), [&] {
        if (!pressed && log->toPlainText().contains("1 Registro tipo 11 gerado com sucesso.")) {
            pressed = true;
            // The key is queued and not sent directly, so it is handled when the run next
            // processes events and not in the middle of writing the log. This tests that the run
            // does look at its events.
            QCoreApplication::postEvent(
                w.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    w->findChild<QPushButton *>("btgerar")->click();

    EXPECT_TRUE(log->toPlainText().contains("Geração de arquivo interrompida pelo usuário em "));
    EXPECT_FALSE(log->toPlainText().contains("tipo 90"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/sintegra.txt"));
    EXPECT_TRUE(w->isVisible()); // Esc stopped the run; it did not close the window
    EXPECT_TRUE(w->findChild<QPushButton *>("btgerar")->isEnabled());
}

} // namespace

// Leaving a first day typed in December ticks the inventory and its four kinds of product;
// a first day of another month unticks nothing.
TEST_F(TfrmsintegraGerarTest, AFirstDayTypedInDecemberTicksTheInventoryAndItsProducts)
{
    Tfrmsintegra_gerar w(*m_modulo, &m_forms, [](const QString &) { return true; });
    w.show();
    // Focus changes take effect in an active window, and leaving the date field is what triggers
    // the ticking, so the test waits until the window is active.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const char *const inventory[] = {"bregistro74", "bproduto_venda", "bproduto_consumo",
                                     "bproduto_insumo", "bproduto_materia"};
    auto *first = w.findChild<QDateEdit *>("DateEdit1");
    const struct
    {
        const char *typed;
        bool ticked;
    } cases[] = {{"01122026", true}, {"01032027", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        first->setFocus();
        // Typing has to begin at the day, so that the eight digits fill day, month and year in
        // turn: 01122026 is 1 December 2026.
        first->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(first, QString::fromLatin1(c.typed));
        // Moves the focus away, which ends the input in the date field.
        w.findChild<QComboBox *>("COMBO_EMPRESA")->setFocus();
        for (const char *name : inventory)
            EXPECT_EQ(w.findChild<QCheckBox *>(name)->isChecked(), c.ticked) << name;
    }
}

// The form at 1366x768 shows every group of record boxes whole and the hint to cancel.
TEST_F(TfrmsintegraGerarTest, PictureAt1366By768ShowsTheGroupsAndTheHint)
{
    Tfrmsintegra_gerar w(*m_modulo, &m_forms, [](const QString &) { return true; });
    w.resize(1366, 768);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    // The resize alone proves little: a layout that needs more room would not fit this screen, so
    // the minimum size is checked as well.
    EXPECT_LE(w.minimumSizeHint().width(), 1366);
    EXPECT_LE(w.minimumSizeHint().height(), 768);
    QStringList groups;
    for (QGroupBox *group : w.findChildren<QGroupBox *>()) {
        if (!group->isVisible())
            continue;
        groups << group->title();
        // A group may sit inside other widgets, so its corner is mapped to window coordinates
        // before it is compared with the window's area.
        const QRect shown(group->mapTo(&w, QPoint(0, 0)), group->size());
        EXPECT_TRUE(w.rect().contains(shown)) << group->title().toStdString();
        for (QCheckBox *box : group->findChildren<QCheckBox *>())
            EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
    }
    // The list is compared with its order, so adding, renaming or moving a visible group means
    // changing this line.
    EXPECT_EQ(groups, (QStringList{"Cabeçalho", "Notas Fiscais Entrada/Saída", "ECF", "CTRC",
                                   "Inventário", "Produtos", "Resumo"}));
    auto *hint = w.findChild<QLabel *>("lcancelar");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Pressione Esc para Cancelar..."));
    EXPECT_TRUE(w.grab().save(artifactFolder() + "/sintegra-1366x768.png"));
}
