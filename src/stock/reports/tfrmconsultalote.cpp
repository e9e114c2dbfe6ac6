/*
 * Looks up one production batch and lists its movements, with customer, prices and date, in a
 * read-only grid. The constructor builds the dialog in code and ties Enter in the batch box to
 * consultar, which does the whole job: it empties the grid, reads the movements and then the
 * batch's stock in one ReadingScope, and sets the two labels. The grid is the only store of the
 * result, and its row count is both the test for a batch found and the answer to the caller.
 */
#include "stock/reports/tfrmconsultalote.h"

#include "frame/datamodule.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "stock/reports/readingscope.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::stock::reports {

namespace {

// Reads the bytes as UTF-8, which the accented texts need; plain ones use QStringLiteral.
QString loteText(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TfrmConsultaLote::TfrmConsultaLote(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("LOTE | CONSULTA DE VENDAS"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(loteText("Informe o Número do Lote:"), this));
    m_lote = new QLineEdit(this);
    m_lote->setObjectName(QStringLiteral("elote"));
    m_lote->setMaxLength(10);
    top->addWidget(m_lote, 1);
    layout->addLayout(top);
    // The ten columns follow the order of the cells built in consultar, so a column added here
    // needs its cell there.
    m_grid = new QTableWidget(0, 10, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels(
        {loteText("CÓDIGO"), QStringLiteral("NOME"), QStringLiteral("CODPRODUTO"),
         QStringLiteral("LOTE"), QStringLiteral("UNIT"), QStringLiteral("QTDE"),
         QStringLiteral("TOTAL"), QStringLiteral("DATA"), QStringLiteral("NOTA FISCAL"),
         QStringLiteral("NR. VENDA")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Registros:"), this));
    m_registros = new QLabel(QStringLiteral("0"), this);
    m_registros->setObjectName(QStringLiteral("lregistros"));
    bottom->addWidget(m_registros);
    bottom->addSpacing(20);
    bottom->addWidget(new QLabel(QStringLiteral("Estoque"), this));
    m_estoque = new QLabel(this);
    m_estoque->setObjectName(QStringLiteral("lestoque"));
    bottom->addWidget(m_estoque);
    bottom->addStretch(1);
    auto *bsair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    bsair->setObjectName(QStringLiteral("bsair"));
    // Push buttons in a QDialog are auto-default: without this, Enter in the batch box would also
    // press the button and close the window.
    bsair->setAutoDefault(false);
    bottom->addWidget(bsair);
    layout->addLayout(bottom);
    resize(900, 500);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_lote, &QLineEdit::returnPressed, this, [this] { consultar(); });
}

TfrmConsultaLote::~TfrmConsultaLote() = default;

int TfrmConsultaLote::consultar()
{
    const QString lote = m_lote->text().trimmed();
    // Emptied before the search, so the former batch's rows cannot stay on view when this one
    // fails or finds nothing.
    m_grid->setRowCount(0);
    QString estoque;
    try {
        db::Connection &c = m_modulo.Conexao;
        // Declared before the queries, so they are destroyed first. The scope ends with the try
        // block, which means that no message box below waits for the user while it is still open.
        ReadingScope scope(c);
        // The inner join drops movements whose customer code has no row in c000007. The cells
        // below read the columns by position, so the select order counts.
        QSqlQuery q = db::exec(c,
                               QStringLiteral("SELECT M.CODCLIENTE, C.NOME, M.CODPRODUTO, "
                                              "M.LOTE_FABRICACAO, M.UNITARIO, M.QTDE, M.TOTAL, "
                                              "M.DATA, M.CUPOM_NUMERO, M.CODNOTA FROM c000032 M "
                                              "JOIN c000007 C ON C.CODIGO = M.CODCLIENTE "
                                              "WHERE M.LOTE_FABRICACAO = ? "
                                              "ORDER BY M.DATA, M.CODIGO"),
                               {lote});
        const QString money = QStringLiteral("###,###,##0.00");
        while (q.next()) {
            const int r = m_grid->rowCount();
            m_grid->insertRow(r);
            const QStringList cells = {
                q.value(0).toString(),
                q.value(1).toString(),
                q.value(2).toString(),
                q.value(3).toString(),
                text::formatFloat(money, q.value(4).toDouble()),
                text::formatFloat(QStringLiteral("###,###,##0.###"), q.value(5).toDouble()),
                text::formatFloat(money, q.value(6).toDouble()),
                q.value(7).toDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                q.value(8).toString(),
                q.value(9).toString()};
            for (int col = 0; col < cells.size(); ++col)
                m_grid->setItem(r, col, new QTableWidgetItem(cells[col]));
        }
        // Stock is read only for a batch with movements. Of several c000131 rows the lowest CODIGO
        // is taken; with none, estoque stays empty and the label goes blank.
        if (m_grid->rowCount() > 0) {
            QSqlQuery s = db::exec(
                c,
                db::Dialect(c).firstRows(QStringLiteral("SELECT ESTOQUE FROM c000131 "
                                                        "WHERE LOTE = ? ORDER BY CODIGO"),
                                         1),
                {lote});
            if (s.next())
                estoque = text::formatFloat(QStringLiteral("###,###,##0.###"),
                                            s.value(0).toDouble());
        }
    } catch (const db::Error &error) {
        // An error halfway through the loop leaves some rows behind; a partial list must not pass
        // for the whole one.
        m_grid->setRowCount(0);
        dialogs::message(dialogs::Icon::Critical, loteText("Atenção"), error.text());
    }
    const int rows = m_grid->rowCount();
    m_registros->setText(QString::number(rows));
    if (rows == 0) {
        m_estoque->setText(QStringLiteral("0"));
        dialogs::message(dialogs::Icon::Warning, loteText("Atenção"),
                         loteText("Lote não encontrado!"));
        return 0;
    }
    m_estoque->setText(estoque);
    return rows;
}

} // namespace kd::stock::reports
