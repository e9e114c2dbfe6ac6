#include "stockfixture.h"

#include "platform/report/report.h"
#include "stock/documents/tfrmbaixa_estoque.h"
#include "support/rows.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

namespace {

using kd::dialogs::Button;
using kd::stock::Tfrmbaixa_estoque;
using kd::stock::Tfrmbaixa_localizar;

class BaixaEstoqueWindowTest : public kd::testing::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        addProduct(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 5.0, 10);
        addProduct(QStringLiteral("000011"), QStringLiteral("ACUCAR 1KG"), 4.0, 20);
        m_form = std::make_unique<Tfrmbaixa_estoque>(*m_modulo, *m_services);
        m_form->setClock([] { return QDateTime(QDate(2025, 6, 2), QTime(9, 0)); });
        m_form->start();
    }

    // A write-off of kind 2 with the lines typed: 3 of coffee, "2,5" of sugar.
    void typeWriteOff()
    {
        m_form->incluir();
        m_form->findChild<QComboBox *>(QStringLiteral("cbtipo"))->setCurrentIndex(2);
        m_form->findChild<QLineEdit *>(QStringLiteral("ecliente"))->setText(QStringLiteral("5"));
        m_form->addProduct(QStringLiteral("10"));
        m_form->setLineValue(0, QStringLiteral("QTDE"), QStringLiteral("3"));
        m_form->addProduct(QStringLiteral("789000011"));
        m_form->setLineValue(1, QStringLiteral("QTDE"), QStringLiteral("2,5"));
    }

    std::unique_ptr<Tfrmbaixa_estoque> m_form;
};

TEST_F(BaixaEstoqueWindowTest, FinalisingAsksFirstThenWritesAndLogs)
{
    typeWriteOff();
    const QString code = m_form->document().codigo;
    m_script.answer(Button::Yes); // "Deseja Finalizar a Operação?"
    m_script.answer(Button::No);  // "Deseja imprimir esta Baixa?"
    m_form->gravar();
    EXPECT_FALSE(m_form->isEditing());
    EXPECT_EQ(m_script.calls().at(0).text, QStringLiteral(u"Deseja Finalizar a Operação?"));
    EXPECT_EQ(m_script.calls().at(1).text, QStringLiteral("Deseja imprimir esta Baixa?"));
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 7);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000011")), 17.5);
    EXPECT_EQ(movements(QStringLiteral("CODNOTA = '%1BE' and MOVIMENTO = 19").arg(code)), 2);
    QFile log(m_folder.path() + QStringLiteral("/Logs/TRANSFERENCIA_PRODUTOS") + code
              + QStringLiteral(".txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("CAFE 500G,3.000\r\nACUCAR 1KG,2.500\r\n"));
}

TEST_F(BaixaEstoqueWindowTest, UnknownProductsAndFreeLines)
{
    m_form->incluir();
    m_script.answer(Button::Ok);
    m_form->addProduct(QStringLiteral("555"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral(u"Produto não cadastrado!"));
    m_form->addByDescription(QStringLiteral("ACU"));
    m_form->addByDescription(QStringLiteral("BRINDE DA LOJA"));
    ASSERT_EQ(m_form->document().lines.size(), 2);
    EXPECT_EQ(m_form->document().lines[0].codproduto, QStringLiteral("000011"));
    EXPECT_EQ(m_form->document().lines[1].codproduto, QStringLiteral("999999"));
    EXPECT_DOUBLE_EQ(m_form->document().lines[1].total(), 0);
    m_form->setLineValue(0, QStringLiteral("UNITARIO"), QStringLiteral("1500,50"));
    EXPECT_DOUBLE_EQ(m_form->document().total(), 1500.50);
}

TEST_F(BaixaEstoqueWindowTest, DeleteNeedsTheSupervisor)
{
    typeWriteOff();
    m_script.answer(Button::Yes);
    m_script.answer(Button::No);
    m_form->gravar();

    m_services->authorised = false;
    m_script.answer(Button::Ok);
    m_form->excluir();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral(u"Acesso não permitido!"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 7);

    m_services->authorised = true;
    m_form->excluir();
    EXPECT_EQ(m_services->authorisations.last(), QStringLiteral("Excluir Baixa Estoque/4"));
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 10);
    EXPECT_EQ(movements(), 0);
}

TEST_F(BaixaEstoqueWindowTest, AFailedSaveKeepsTheFormInEdit)
{
    typeWriteOff();
    // A document whose number another workstation already holds: the insert fails.
    sql(QStringLiteral("insert into c000096 (CODIGO) values (?)"), {m_form->document().codigo});
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    m_form->gravar();
    EXPECT_TRUE(m_form->isEditing());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
    EXPECT_EQ(movements(), 0);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 10);
}

TEST_F(BaixaEstoqueWindowTest, SearchFindsByZeroFilledNumber)
{
    typeWriteOff();
    const QString code = m_form->document().codigo;
    m_script.answer(Button::No);
    m_script.answer(Button::No);
    m_form->gravar();
    kd::stock::WriteOffStore store(m_modulo->Conexao, {}, {});
    Tfrmbaixa_localizar search(store);
    search.localizar(QString::number(code.toInt()));
    search.choose(0);
    EXPECT_EQ(search.chosen(), code);
    m_script.answer(Button::Ok);
    search.localizar(QStringLiteral("999"));
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral(u"Não foi encontrado nenhum registro!"));
}

TEST_F(BaixaEstoqueWindowTest, ABranchTransferPrintsThroughTheBranchTemplate)
{
    QDir(m_folder.path()).mkpath(QStringLiteral("rel"));
    for (const char *name : {"f000069_2.xml", "f000069_FILIAL.xml"})
        QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel/") + QLatin1String(name),
                    m_folder.path() + QStringLiteral("/rel/") + QLatin1String(name));
    kd::testing::Row(QStringLiteral("c000004"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000003"))
        .set(QStringLiteral("FILIAL"), QStringLiteral("LOJA CENTRO"))
        .set(QStringLiteral("COD_EMP"), 3)
        .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("localhost:/dados/centro.fdb"))
        .insert(m_modulo->Conexao);
    typeWriteOff();
    auto *tipo = m_form->findChild<QComboBox *>(QStringLiteral("cbtipo"));
    tipo->setCurrentIndex(4);
    auto *branch = m_form->findChild<QLineEdit *>(QStringLiteral("ecliente"));
    branch->setText(QStringLiteral("3"));
    Q_EMIT branch->editingFinished();
    EXPECT_EQ(branch->text(), QStringLiteral("000003"));
    EXPECT_EQ(m_form->findChild<QLabel *>(QStringLiteral("lcliente"))->text(),
              QStringLiteral("LOJA CENTRO"));
    QString shown;
    m_form->setPrintoutRunner([&](kd::report::Report &printout) {
        shown = printout.pageCount() > 0 ? QStringLiteral("printed") : QString();
    });
    m_script.answer(Button::Yes);
    m_script.answer(Button::Yes);
    m_form->gravar();
    EXPECT_EQ(shown, QStringLiteral("printed"));
    EXPECT_EQ(movements(QStringLiteral("MOVIMENTO = 17 and CODCLIENTE = '000003'")), 2);
    EXPECT_EQ(value(QStringLiteral("select CODFILIAL from c000096")).toString(),
              QStringLiteral("000003"));
}

} // namespace
