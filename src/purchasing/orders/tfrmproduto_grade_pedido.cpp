/*
 * Edits the ordered and received quantities of an item's grid rows on the dialog's own copy of the
 * item, which the caller reads back with item(). A cell edit goes from cellEdited to setCell,
 * which updates the row and the running sum m_digitada and then redraws rows and totals. fechar
 * compares that sum with the item's quantity before accepting, and writes the sum received to
 * RECEBIDO. m_showing keeps a redraw from being taken for typing.
 */
#include "purchasing/orders/tfrmproduto_grade_pedido.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/text/numberformat.h"
#include "purchasing/orders/ordergrids.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::purchasing::orders {

Tfrmproduto_grade_pedido::Tfrmproduto_grade_pedido(OrderServices &services, OrderItem item,
                                                   QWidget *owner)
    : QDialog(owner)
    , m_services(services)
    , m_item(std::move(item))
{
    setObjectName(QStringLiteral("Tfrmproduto_grade_pedido"));
    buildWindow();
    // An item that already has rows keeps them with their codes. For a new split, each row of the
    // product in C000021 gives one cell, and each cell takes its own code at once, before the user
    // has confirmed anything.
    if (m_item.grid.isEmpty()) {
        QSqlQuery q = db::exec(m_services.modulo.Conexao,
                               QStringLiteral("select CODIGO, NUMERACAO from C000021 where "
                                              "CODPRODUTO = ? order by CODIGO"),
                               {m_item.produto()});
        while (q.next()) {
            OrderGridRow row;
            row.codigo = m_services.modulo.codifica(QStringLiteral("000033"));
            row.codgrade = q.value(0).toString();
            row.numeracao = q.value(1).toString();
            m_item.grid.append(row);
        }
    }
    m_digitada = 0;
    for (const OrderGridRow &row : m_item.grid)
        m_digitada += row.qtde;
    showRows();
    showTotals();
}

void Tfrmproduto_grade_pedido::buildWindow()
{
    setWindowTitle(QStringLiteral("Pedido - GRADE"));
    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("NÚMERO"), QStringLiteral("QTDE."),
                                       QStringLiteral("RECEBIDO"), QStringLiteral("FALTA")});
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(m_grid, &QTableWidget::cellChanged, this,
            [this](int row, int column) { cellEdited(row, column); });
    layout->addWidget(m_grid, 1);

    auto *totals = new QGridLayout;
    totals->addWidget(new QLabel(QStringLiteral("QTDE. DO PRODUTO:"), this), 0, 0);
    m_produto = new QLabel(this);
    m_produto->setObjectName(QStringLiteral("lqtde_produto"));
    totals->addWidget(m_produto, 0, 1);
    totals->addWidget(new QLabel(QStringLiteral("QTDE. DIGITADA:"), this), 1, 0);
    m_lidigitada = new QLabel(this);
    m_lidigitada->setObjectName(QStringLiteral("lqtde_digitada"));
    totals->addWidget(m_lidigitada, 1, 1);
    totals->addWidget(new QLabel(QStringLiteral("DIFERENÇA:"), this), 2, 0);
    m_ldiferenca = new QLabel(this);
    m_ldiferenca->setObjectName(QStringLiteral("ldiferenca"));
    totals->addWidget(m_ldiferenca, 2, 1);
    layout->addLayout(totals);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("bfechar"));
    fechar->setAutoDefault(false);
    connect(fechar, &QPushButton::clicked, this, [this] { this->fechar(); });
    buttons->addWidget(fechar);
    layout->addLayout(buttons);
    resize(520, 460);
}

void Tfrmproduto_grade_pedido::showRows()
{
    // setItem fires cellChanged; without this flag the filled cells would come back through
    // cellEdited and setCell and start the redraw again.
    m_showing = true;
    m_grid->setRowCount(int(m_item.grid.size()));
    for (int r = 0; r < m_item.grid.size(); ++r) {
        const OrderGridRow &row = m_item.grid.at(r);
        auto *numero = new QTableWidgetItem(row.numeracao);
        // Only columns 1 and 2 can be typed in: the number comes from the product, and FALTA is
        // worked out by the row.
        numero->setFlags(numero->flags() & ~Qt::ItemIsEditable);
        auto *falta = new QTableWidgetItem(shownNumber(row.falta()));
        falta->setFlags(falta->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(r, 0, numero);
        m_grid->setItem(r, 1, new QTableWidgetItem(shownNumber(row.qtde)));
        m_grid->setItem(r, 2, new QTableWidgetItem(shownNumber(row.qtdeRec)));
        m_grid->setItem(r, 3, falta);
    }
    m_showing = false;
}

void Tfrmproduto_grade_pedido::showTotals()
{
    m_produto->setText(shownNumber(m_item.qtde()));
    m_lidigitada->setText(shownNumber(m_digitada));
    // Sums of doubles leave tiny remainders (0.1 + 0.2 - 0.3 is about 5.6e-17), so the difference
    // is rounded before it chooses the colour.
    const double diff = text::Arredondar(2, diferenca());
    m_ldiferenca->setText(shownNumber(diff));
    m_ldiferenca->setStyleSheet(diff != 0 ? QStringLiteral("color: red")
                                          : QStringLiteral("color: blue"));
}

void Tfrmproduto_grade_pedido::setCell(int row, double qtde, double qtdeRec)
{
    if (row < 0 || row >= m_item.grid.size())
        return;
    OrderGridRow &cell = m_item.grid[row];
    // The old quantity is taken out and the new one added: with 10 typed in total, changing a cell
    // from 4 to 6 gives 12. The new one is rounded first so that the sum agrees with what the
    // cells hold.
    m_digitada += text::Arredondar(2, qtde) - cell.qtde;
    cell.qtde = text::Arredondar(2, qtde);
    cell.qtdeRec = text::Arredondar(2, qtdeRec);
    showRows();
    showTotals();
}

void Tfrmproduto_grade_pedido::cellEdited(int row, int column)
{
    if (m_showing || (column != 1 && column != 2) || row >= m_item.grid.size())
        return;
    const OrderGridRow &cell = m_item.grid.at(row);
    const QString typedText = m_grid->item(row, column)->text();
    double typed = 0;
    try {
        typed = text::readNumber(
            typedText, column == 1 ? QStringLiteral("QTDE.") : QStringLiteral("RECEBIDO"),
            text::NumberRule::quantity(-1));
    } catch (const kd::Error &e) {
        // The cell is shown again as it was.
        showRows();
        dialogs::warning(QStringLiteral("Atenção"), e.text());
        return;
    }
    // Only the edited column takes the typed value; the other is passed on as held, and setCell
    // rounds both.
    setCell(row, column == 1 ? typed : cell.qtde, column == 2 ? typed : cell.qtdeRec);
}

bool Tfrmproduto_grade_pedido::fechar()
{
    // A mismatch is refused only when something was typed. For an item of 10, cells of 4 and 5
    // give a difference of -1 and the window stays; all cells at 0 give -10 but a sum of 0, which
    // means the grid is not used, and it closes.
    if (text::Arredondar(2, diferenca()) != 0 && text::Arredondar(2, m_digitada) != 0) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Os valores digitados nesta grade não confere com a "
                                        "quantidade deste produto! Caso não queira utilizar "
                                        "esta grade, favor zerar todos os valores no campo "
                                        "\"QTDE\"."));
        return false;
    }
    double recebido = 0;
    for (const OrderGridRow &row : m_item.grid)
        recebido += row.qtdeRec;
    // Overwrites what the item held, so with no rows, or nothing received in them, RECEBIDO
    // becomes 0.
    m_item.set(QStringLiteral("RECEBIDO"), text::Arredondar(2, recebido));
    accept();
    return true;
}

void Tfrmproduto_grade_pedido::keyPressEvent(QKeyEvent *event)
{
    // Both shortcuts go through fechar and its check. Escape reaches QDialog, which rejects the
    // window without touching RECEBIDO.
    if (event->key() == Qt::Key_F2
        || (event->key() == Qt::Key_F4 && event->modifiers() & Qt::ControlModifier)) {
        fechar();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kd::purchasing::orders
