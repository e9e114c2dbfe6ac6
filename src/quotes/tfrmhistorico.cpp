/*
 * Shows what a customer bought in two linked grids: load() fills the upper one with sales and the
 * grand total, showSale() the lower one with the items of one sale. The customer comes from the
 * data module, so whoever opens the window must set code and name there first. A grid row serves
 * as the index into m_sales, so grid and list must keep the same order.
 */
#include "quotes/tfrmhistorico.h"

#include "frame/datamodule.h"
#include "quotes/quotegrid.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::quotes {

TfrmHistorico::TfrmHistorico(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("frmHistorico"));
    setWindowTitle(QStringLiteral("Historico de Vendas"));
    auto *layout = new QVBoxLayout(this);
    m_vendas = makeQuoteGrid(this, "gvendas",
                             {QStringLiteral("CODIGO"), QStringLiteral("CLIENTE"),
                              QStringLiteral("DATA"), QStringLiteral("TOTAL")});
    layout->addWidget(m_vendas, 1);
    m_itens = makeQuoteGrid(this, "gitens",
                            {QStringLiteral("CODIGO"), QStringLiteral("PRODUTO"),
                             QStringLiteral("UN"), QStringLiteral("QTDE"), QStringLiteral("PREÇO"),
                             QStringLiteral("TOTAL"), QStringLiteral("SERIAL")});
    layout->addWidget(m_itens, 1);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("ltotal"));
    layout->addWidget(new QLabel(QStringLiteral("TOTAL"), this));
    layout->addWidget(m_total);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("bfechar"));
    // In a QDialog push buttons are auto-default, so Enter could press this one and close the
    // window.
    fechar->setAutoDefault(false);
    layout->addWidget(fechar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_vendas, &QTableWidget::cellDoubleClicked, this, [this](int row) { showSale(row); });
    resize(720, 520);
}

// Only the first showing loads; hiding and showing again keeps the old figures, and a direct call
// of load() reads them anew.
void TfrmHistorico::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded)
        load();
}

void TfrmHistorico::load()
{
    m_loaded = true;
    setWindowTitle(QStringLiteral("Histórico de Vendas | Cliente : ") + m_modulo.orc_cliente);
    const QString customer = m_modulo.cod_cli_orc;
    m_total->setText(quoteMoney(totalBought(m_modulo.Conexao, customer)));
    m_sales = lastSales(m_modulo.Conexao, customer);
    QList<QStringList> texts;
    for (const SaleRow &s : std::as_const(m_sales))
        texts << QStringList{s.codigo, s.codcliente, s.data.toString(QStringLiteral("dd/MM/yyyy")),
                             quoteMoney(s.total)};
    fillQuoteGrid(m_vendas, texts);
    // With no sales, row 0 is out of range and showSale() leaves the lower grid empty.
    showSale(0);
}

void TfrmHistorico::showSale(int row)
{
    // Cleared first, so that a row out of range does not keep the items of the sale chosen before.
    m_items.clear();
    // The customer's code is read from the data module at each choice, so it must not change while
    // the window is open.
    if (row >= 0 && row < m_sales.size())
        m_items = saleItems(m_modulo.Conexao, m_sales.at(row).codigo, m_modulo.cod_cli_orc);
    QList<QStringList> texts;
    for (const SaleItemRow &i : std::as_const(m_items))
        texts << QStringList{
            i.codproduto,           i.produto,           i.unidade, QString::number(i.qtde),
            quoteMoney(i.unitario), quoteMoney(i.total), i.serial};
    fillQuoteGrid(m_itens, texts);
}

QString TfrmHistorico::totalText() const
{
    return m_total->text();
}

} // namespace kd::quotes
