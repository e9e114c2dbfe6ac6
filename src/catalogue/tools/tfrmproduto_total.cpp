/*
 * Computes the value of the stock at cost and at sale price and shows both figures. stockTotals()
 * runs the query and returns plain numbers; the dialog only formats the totals it is given, so it
 * needs no connection and does not refresh itself.
 */
#include "catalogue/tools/tfrmproduto_total.h"

#include "platform/db/query.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::catalogue {

namespace {

// A missing sum gives an empty text, not "0,00", so no figure and a real zero look different.
QString totalText(const std::optional<double> &sum)
{
    return sum ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(*sum, 'f', 2) : QString();
}

QLabel *totalBox(QWidget *parent, QVBoxLayout *layout, const QString &title, const char *name,
                 const std::optional<double> &sum)
{
    auto *group = new QGroupBox(title, parent);
    auto *row = new QHBoxLayout(group);
    auto *figure = new QLabel(totalText(sum), group);
    figure->setObjectName(QString::fromLatin1(name));
    figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(figure);
    layout->addWidget(group);
    return figure;
}

} // namespace

// The sum runs over balance rows: a product costing 2.50 with balances of 10 and 4 adds 35.00, and
// one with no balance row adds nothing.
StockTotals stockTotals(db::Connection &connection)
{
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral("select sum(estq.ESTOQUE_ATUAL * prod.PRECOCUSTO) custo,"
                       " sum(estq.ESTOQUE_ATUAL * prod.PRECOVENDA) venda"
                       " from C000025 prod, C000100 estq where prod.CODIGO = estq.CODPRODUTO"));
    StockTotals totals;
    if (q.next()) {
        if (!q.value(0).isNull())
            totals.custo = q.value(0).toDouble();
        if (!q.value(1).isNull())
            totals.venda = q.value(1).toDouble();
    }
    return totals;
}

Tfrmproduto_total::Tfrmproduto_total(const StockTotals &totals, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmproduto_total"));
    setWindowTitle(QStringLiteral("Totalização de Estoque"));
    auto *layout = new QVBoxLayout(this);
    m_custo = totalBox(this, layout, QStringLiteral("Preço de Custo"), "lcusto", totals.custo);
    m_venda = totalBox(this, layout, QStringLiteral("Preço de Venda"), "lvenda", totals.venda);
    auto *close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setObjectName(QStringLiteral("bfechar"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close);
    close->setFocus();
}

// Returns the figure as displayed, in Brazilian format, and empty when there was no sum.
QString Tfrmproduto_total::custoText() const
{
    return m_custo->text();
}

QString Tfrmproduto_total::vendaText() const
{
    return m_venda->text();
}

} // namespace kd::catalogue
