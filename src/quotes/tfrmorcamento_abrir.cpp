/*
 * Shows the front end's quotes in one grid and the details of the chosen one in two more. The
 * constructor only builds the widgets and wires the timer; showEvent makes the first read and
 * starts the ticks, each of which runs refresh. m_rows keeps the order of the list grid, so a grid
 * row number serves as an index into it, both to hold the selection over a refresh and to find the
 * quote whose details imprimir loads. Refresh and imprimir both read through econexao2 and turn a
 * database error into a message.
 */
#include "quotes/tfrmorcamento_abrir.h"

#include "frame/datamodule.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "quotes/quotegrid.h"

#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::quotes {

TfrmOrcamento_Abrir::TfrmOrcamento_Abrir(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("frmOrcamento_Abrir"));
    setWindowTitle(QStringLiteral("Oçamentos feitos no PDV"));
    auto *layout = new QVBoxLayout(this);
    m_lista = makeQuoteGrid(this, "wwDBGrid1",
                            {QStringLiteral("Número"), QStringLiteral("Data"),
                             QStringLiteral("Cliente"), QStringLiteral("Total"),
                             QStringLiteral("Vendedor")});
    layout->addWidget(m_lista, 2);
    m_itens = makeQuoteGrid(this, "gitens",
                            {QStringLiteral("Código"), QStringLiteral("Produto"),
                             QStringLiteral("UN"), QStringLiteral("Qtde"),
                             QStringLiteral("Unitário"), QStringLiteral("Total")});
    layout->addWidget(m_itens, 1);
    m_parcelas = makeQuoteGrid(
        this, "gparcelas",
        {QStringLiteral("Vencimento"), QStringLiteral("Valor"), QStringLiteral("Tipo")});
    layout->addWidget(m_parcelas, 1);
    auto *imprimirButton = new QPushButton(QStringLiteral("F2 | Imprimir"), this);
    imprimirButton->setObjectName(QStringLiteral("bimprimir"));
    auto *sair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    sair->setObjectName(QStringLiteral("bfechar"));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter pressed in a
    // grid could then trigger it.
    for (QPushButton *b : {imprimirButton, sair}) {
        b->setAutoDefault(false);
        layout->addWidget(b);
    }
    connect(imprimirButton, &QPushButton::clicked, this, &TfrmOrcamento_Abrir::imprimir);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    // The button's caption is only text; this action, added to the dialog, is what makes F2 work.
    // Escape needs none, since QDialog itself turns it into reject.
    auto *imprimirAction = new QAction(QStringLiteral("Imprimir"), this);
    imprimirAction->setShortcut(Qt::Key_F2);
    connect(imprimirAction, &QAction::triggered, this, &TfrmOrcamento_Abrir::imprimir);
    addAction(imprimirAction);
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(10000);
    connect(&m_timer, &QTimer::timeout, this, &TfrmOrcamento_Abrir::refresh);
    resize(720, 520);
}

void TfrmOrcamento_Abrir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event can come again after a hide. With the timer running, or items already loaded by
    // imprimir, the list on screen is kept.
    if (m_timer.isActive() || !m_items.isEmpty())
        return;
    refresh();
    m_timer.start();
}

void TfrmOrcamento_Abrir::refresh()
{
    // The selection is remembered by code, not by row: if the chosen quote was in row 2 and a new
    // one comes in above it, the loop below finds it in row 3. A code no longer listed leaves keep
    // at 0, the first row.
    const QString current = m_lista->currentRow() >= 0 && m_lista->currentRow() < m_rows.size()
                                ? m_rows.at(m_lista->currentRow()).codigo
                                : QString();
    try {
        m_rows = frontEndQuotes(m_modulo.econexao2);
    } catch (const db::Error &error) {
        // The list stays as it was and the next tick tries again; the clerk is told once,
        // not at every tick while the front end's database stays out of reach.
        if (!m_refreshFailed) {
            // Set before the message, so that a tick coming while it is open would find the
            // failure already told.
            m_refreshFailed = true;
            dialogs::error(QStringLiteral("Erro"), db::userMessage(error.text()));
        }
        return;
    }
    m_refreshFailed = false;
    QList<QStringList> texts;
    int keep = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const FrontEndQuote &q = m_rows.at(i);
        if (q.codigo == current)
            keep = i;
        texts << QStringList{q.codigo, q.data.toString(QStringLiteral("dd/MM/yyyy")), q.cliente,
                             quoteMoney(q.total), q.funci};
    }
    fillQuoteGrid(m_lista, texts);
    if (!m_rows.isEmpty())
        m_lista->setCurrentCell(keep, 0);
}

void TfrmOrcamento_Abrir::imprimir()
{
    // Stopped first, so that no later tick replaces the rows under the quote being loaded.
    m_timer.stop();
    const int row = m_lista->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    const QString code = m_rows.at(row).codigo;
    try {
        m_items = frontEndItems(m_modulo.econexao2, code);
        m_instalments = frontEndInstalments(m_modulo.econexao2, code);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), db::userMessage(error.text()));
        return;
    }
    QList<QStringList> items;
    for (const FrontEndItem &i : std::as_const(m_items))
        items << QStringList{
            i.codproduto,           i.produto,          i.unidade, QString::number(i.qtde),
            quoteMoney(i.unitario), quoteMoney(i.total)};
    fillQuoteGrid(m_itens, items);
    QList<QStringList> parcels;
    for (const FrontEndInstalment &p : std::as_const(m_instalments))
        parcels << QStringList{p.vencimento.toString(QStringLiteral("dd/MM/yyyy")),
                               quoteMoney(p.valor), p.tipo};
    fillQuoteGrid(m_parcelas, parcels);
}

} // namespace kd::quotes
