// A clothing store's catalogue goes to its second shop: the first installation registers its
// products and exports them, the file carries each accent as other installations read it,
// and the second, a database the program made, imports them with their codes and then saves
// a product of its own under the next free code.

#include "catalogue/product/tfrmproduto.h"
#include "exchange/catalogue/tfrmproduto_exportar.h"
#include "exchange/catalogue/tfrmproduto_importar.h"
#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "roaddrive.h"
#include "roadmessages.h"
#include "roadpicture.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using kd::dialogs::Button;
using kd::testing::WindowDriver;

namespace {

const char *const kProducts[] = {
    "CAMISETA ALGODÃO", "CALÇA JEANS",           "VESTIDO ESTAMPADO Á MÃO",
    "BLUSA DE CETIM",   "JAQUETA DE COURO ÉCRU", "BERMUDA ÚNICA",
};

class CatalogueExchangeRoad : public kd::testing::roads::ProgramMadeRoad
{
protected:
    void TearDown() override
    {
        kd::testing::expectNoEnglishShown(m_script);
        WorkstationTest::TearDown();
    }

    QString texts() const
    {
        return kd::testing::roads::shownTexts(m_script).join(QStringLiteral(" | "));
    }

    // "F2 | Incluir" in the product register, a name and a price typed, "Gravar": the code
    // the register gave.
    QString registerProduct(const QString &name, const QString &price)
    {
        kd::catalogue::Tfrmproduto window(*m_modulo, *m_services, &m_forms);
        window.show();
        QApplication::setActiveWindow(&window);
        WindowDriver driver(window, &m_script);
        driver.click(QStringLiteral("bincluir"));
        const QString code = driver.child<QLineEdit>(QStringLiteral("ecodigo"))->text();
        driver.type(QStringLiteral("eproduto"), name);
        driver.child<QLineEdit>(QStringLiteral("evenda"))->setText(price);
        m_script.answer(Button::Yes); // the default taxation, asked when none was chosen
        driver.click(QStringLiteral("bgravar"));
        // The taxation taken, the clerk saves again.
        if (window.isEditing())
            driver.click(QStringLiteral("bgravar"));
        EXPECT_FALSE(window.isEditing()) << texts().toStdString();
        m_script.clear();
        return code;
    }

    QString m_exchange;
};

} // namespace

TEST_F(CatalogueExchangeRoad, AnImportedCatalogueKeepsItsCodesAndTheNextProductTakesAFreeOne)
{
    m_exchange = m_folder.path() + QStringLiteral("/troca/");
    QDir().mkpath(m_exchange);
    const QString program = m_folder.path() + QLatin1Char('/');

    // 1. The first shop registers its six products and exports them.
    QStringList codes;
    for (const char *name : kProducts)
        codes << registerProduct(QString::fromUtf8(name), QStringLiteral("89,90"));
    ASSERT_EQ(codes.size(), 6);
    {
        kd::exchange::catalogue::Tfrmproduto_exportar out(
            kd::exchange::catalogue::ExportWindowServices{m_modulo->Conexao, program,
                                                          [] { return QDate::currentDate(); }});
        out.show();
        QApplication::setActiveWindow(&out);
        auto *destino = out.findChild<QLineEdit *>(QStringLiteral("edestino"));
        destino->setFocus();
        destino->selectAll();
        QTest::keyClicks(destino, m_exchange);
        for (QCheckBox *box : out.findChildren<QCheckBox *>())
            if (box->isChecked() != (box->objectName() == QLatin1String("rproduto")))
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        kd::testing::roadPicture(out, QStringLiteral("road-catalogue-export"));
        m_script.answer(Button::Ok); // what remains a message of the run, if any
        out.BitBtn1Click();
        m_script.clear();
    }
    QFile file(m_exchange + QStringLiteral("qv_produto.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << texts().toStdString();
    const QByteArray bytes = file.readAll();
    file.close();
    const QString kept = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/road_catalogue");
    QDir().mkpath(kept);
    QFile::remove(kept + QStringLiteral("/qv_produto.txt"));
    QFile::copy(m_exchange + QStringLiteral("qv_produto.txt"),
                kept + QStringLiteral("/qv_produto.txt"));
    // Each name as other installations read it: "Ç" 80, "Ã" and "Á" plain, "É" 90, "Ú" plain.
    for (const QByteArray &name : {QByteArray("CAMISETA ALGODAO"),
                                   QByteArray("CAL\x80"
                                              "A JEANS"),
                                   QByteArray("VESTIDO ESTAMPADO A MAO"),
                                   QByteArray("JAQUETA DE COURO \x90"
                                              "CRU"),
                                   QByteArray("BERMUDA UNICA")})
        EXPECT_TRUE(bytes.contains(name)) << name.toStdString();

    // 2. The second shop: the same catalogue on a database that has none of it yet.
    kd::db::exec(m_modulo->Conexao, QStringLiteral("delete from c000100"));
    kd::db::exec(m_modulo->Conexao, QStringLiteral("delete from c000055"));
    kd::db::exec(m_modulo->Conexao, QStringLiteral("delete from c000025"));
    kd::db::exec(m_modulo->Conexao,
                 QStringLiteral("update C000000 set SEQUENCIA = 1 where CODIGO = '000025'"));
    if (m_modulo->Conexao.inTransaction())
        m_modulo->Conexao.commit();
    {
        kd::frame::Tfrmmodulo *modulo = m_modulo.get();
        kd::exchange::catalogue::Tfrmproduto_importar in(kd::exchange::catalogue::ImportServices{
            m_modulo->Conexao, m_exchange, program,
            [modulo](const QString &counter) { return modulo->codifica(counter); },
            [] { return QDateTime::currentDateTime(); }});
        in.show();
        QApplication::setActiveWindow(&in);
        for (QCheckBox *box : in.findChildren<QCheckBox *>())
            if (box->isChecked() != (box->objectName() == QLatin1String("rproduto")))
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        in.BitBtn1Click();
        kd::testing::roadPicture(in, QStringLiteral("road-catalogue-import"));
    }
    ASSERT_EQ(value(QStringLiteral("select count(*) from c000025")).toInt(), 6)
        << texts().toStdString();
    EXPECT_EQ(value(QStringLiteral("select PRODUTO from c000025 where CODIGO = ?"), {codes[5]})
                  .toString(),
              QStringLiteral("BERMUDA UNICA"));

    // 3. A product of its own: the register proposes the code after the imported ones, and
    // the save keeps it.
    const QString own = registerProduct(QStringLiteral("CINTO DE COURO"), QStringLiteral("49,90"));
    EXPECT_EQ(own, QStringLiteral("000007"));
    EXPECT_EQ(
        value(QStringLiteral("select PRODUTO from c000025 where CODIGO = '000007'")).toString(),
        QStringLiteral("CINTO DE COURO"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000025")).toInt(), 7);
}
