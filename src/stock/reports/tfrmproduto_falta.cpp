/*
 * Lists the products that had sales in a period, with their stock and the quantity to order, and
 * prints that list. filtrar reads the database into m_lines, fillGrid draws the grid from it,
 * excluir takes a line out, and imprimir copies what is left into the report's rows. Grid row r
 * stands for m_lines[r], so code that changes the list has to call fillGrid afterwards. Database
 * errors while reading are caught and shown in a message box.
 */
#include "stock/reports/tfrmproduto_falta.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/datasetsource.h"
#include "platform/report/templatefinder.h"
#include "platform/text/numberformat.h"
#include "platform/ui/enterchain.h"
#include "registers/lookups/reportconditions.h"
#include "stock/reports/readingscope.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kd::stock::reports {

namespace {

QString faltaText(const char *text)
{
    return QString::fromUtf8(text);
}

// filtrar and the activated handler recognise these two entries by their text, not by their
// position.
const QString kTodos = QStringLiteral("TODOS");
const QString kSelecionar = QStringLiteral("SELECIONAR");

// The masks come from the data module and may be empty; the fallback then gives the number its
// format.
QString maskOr(const QString &mask, const char *fallback)
{
    return mask.isEmpty() ? QString::fromLatin1(fallback) : mask;
}

} // namespace

Tfrmproduto_falta::Tfrmproduto_falta(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                     QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("PRODUTOS | Vendas/Faltas"));
    auto *layout = new QVBoxLayout(this);
    auto *filters = new QGridLayout;
    layout->addLayout(filters);
    auto makeDate = [this](const char *name) {
        // Both dates start on today, so an untouched filter covers today's sales.
        auto *edit = new QDateEdit(QDate::currentDate(), this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setCalendarPopup(true);
        return edit;
    };
    m_de = makeDate("DateEdit1");
    m_ate = makeDate("DateEdit2");
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("de"), this));
    period->addWidget(m_de);
    period->addWidget(new QLabel(faltaText("até"), this));
    period->addWidget(m_ate);
    period->addStretch(1);
    filters->addWidget(new QLabel(faltaText("Período de Vendas"), this), 0, 0);
    filters->addLayout(period, 0, 1);
    m_subgrupo = new QComboBox(this);
    m_subgrupo->setObjectName(QStringLiteral("combo_subgrupo"));
    m_subgrupo->addItems({kTodos, kSelecionar});
    filters->addWidget(new QLabel(faltaText("Seção (Subgrupo)"), this), 1, 0);
    filters->addWidget(m_subgrupo, 1, 1);
    m_estoque = new QComboBox(this);
    m_estoque->setObjectName(QStringLiteral("combo_estoque"));
    // filtrar tests positions 1 and 2 of this list, so the order of the items matters.
    m_estoque->addItems({kTodos, QStringLiteral("SEM ESTOQUE"), faltaText("MÍNIMO")});
    filters->addWidget(new QLabel(QStringLiteral("Estoque"), this), 2, 0);
    filters->addWidget(m_estoque, 2, 1);
    auto *bfiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    bfiltrar->setObjectName(QStringLiteral("bfiltrar"));
    filters->addWidget(bfiltrar, 2, 2);

    // The eight columns follow the order of the cells in fillGrid.
    m_grid = new QTableWidget(0, 8, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("CODIGO"), QStringLiteral("PRODUTO"),
                                       QStringLiteral("MARCA/LAB."), QStringLiteral("PR.CUSTO"),
                                       QStringLiteral("ESTOQ"), QStringLiteral("PR.VENDA"),
                                       QStringLiteral("VENDA"), QStringLiteral("PEDIR")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    auto *bexcluir = new QPushButton(QStringLiteral("Del | Excluir"), this);
    bexcluir->setObjectName(QStringLiteral("bexcluir"));
    auto *brelatorio = new QPushButton(faltaText("F7 | Relatórios"), this);
    brelatorio->setObjectName(QStringLiteral("brelatorio"));
    auto *bsair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    bsair->setObjectName(QStringLiteral("bsair"));
    // Buttons in a QDialog are auto-default; with that off, Enter in a field follows the chain
    // below and does not press a button as well.
    for (QPushButton *b : {bfiltrar, bexcluir, brelatorio, bsair})
        b->setAutoDefault(false);
    buttons->addWidget(bexcluir);
    buttons->addStretch(1);
    buttons->addWidget(brelatorio);
    buttons->addWidget(bsair);
    layout->addLayout(buttons);
    resize(900, 560);

    // Enter moves date, date, subgroup, stock list, then to "Filtrar".
    ui::chainEnter({m_de, m_ate, m_subgrupo, m_estoque, bfiltrar});
    connect(bfiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    connect(bexcluir, &QPushButton::clicked, this, [this] { excluir(); });
    connect(brelatorio, &QPushButton::clicked, this, [this] { imprimir(); });
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes only from the user, even when the current item is picked again.
    // The setCurrentIndex calls in selecionarSubgrupo therefore cannot start another search.
    connect(m_subgrupo, &QComboBox::activated, this, [this](int index) {
        if (m_subgrupo->itemText(index) == kSelecionar)
            selecionarSubgrupo();
    });
}

Tfrmproduto_falta::~Tfrmproduto_falta() = default;

// Receives the keys that the focused control leaves unhandled. All others must go on to QDialog,
// which closes the window on Esc.
void Tfrmproduto_falta::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
        excluir();
        return;
    case Qt::Key_F7:
        imprimir();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// The search window answers through two fields of the shared data module. They are cleared first,
// so that the answer of an earlier search is not taken for this one.
void Tfrmproduto_falta::selecionarSubgrupo()
{
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    if (m_services.openForm(QStringLiteral("Tfrmxloc_subgrupo"), this)
        && !m_modulo.loc_retorno1.isEmpty()) {
        m_subgrupo->addItem(m_modulo.loc_retorno1 + QLatin1Char(' ') + m_modulo.loc_retorno2);
        m_subgrupo->setCurrentIndex(m_subgrupo->count() - 1);
        return;
    }
    m_subgrupo->setCurrentIndex(0);
}

// Works in two passes: it sums the period's sales for each product, then walks the products by
// name and keeps those found among the sums. The stock and subgroup filters apply to the second
// pass only.
void Tfrmproduto_falta::filtrar()
{
    m_lines.clear();
    lookups::ReportConditions cond;
    const QString subgrupo = m_subgrupo->currentText();
    // An added entry is code, blank and name, and left(6) takes the code back out: "000012 TINTAS"
    // gives "000012". This relies on codes six characters wide.
    if (subgrupo != kTodos && subgrupo != kSelecionar)
        cond.add(QStringLiteral("P.CODSUBGRUPO = ?"), {subgrupo.left(6)});
    // Anything below 1 counts as out of stock, so 0.5 is listed too; MÍNIMO also takes in stock
    // equal to the minimum.
    if (m_estoque->currentIndex() == 1)
        cond.add(QStringLiteral("B.ESTOQUE_ATUAL < 1"));
    else if (m_estoque->currentIndex() == 2)
        cond.add(QStringLiteral("B.ESTOQUE_ATUAL <= P.ESTOQUEMINIMO"));
    try {
        db::Connection &c = m_modulo.Conexao;
        ReadingScope scope(c);
        // The period's sales in one grouped pass over the movements: counter sales and
        // the items of service orders; then the products that had any.
        QHash<QString, double> sold;
        {
            // The surrounding block destroys this query before the product query starts. The
            // second date bound is exclusive.
            QSqlQuery sales = db::exec(
                c,
                QStringLiteral("SELECT CODPRODUTO, SUM(QTDE) FROM c000032 "
                               "WHERE MOVIMENTO IN (2, 9) AND DATA >= ? AND DATA < ? "
                               "GROUP BY CODPRODUTO"),
                lookups::ReportConditions::periodValues(m_de->date(), m_ate->date()));
            // Codes are trimmed here and again at the look-up below; both sides need it for padded
            // codes to match.
            while (sales.next())
                sold.insert(sales.value(0).toString().trimmed(), sales.value(1).toDouble());
        }
        // A product without a c000100 row drops out, while one without a brand stays, with an
        // empty brand name. WHERE 1 = 1 gives the optional conditions something to attach to when
        // there are any.
        QSqlQuery q = db::exec(
            c,
            QStringLiteral("SELECT P.CODIGO, P.PRODUTO, P.PRECOVENDA, P.PRECOCUSTO, "
                           "B.ESTOQUE_ATUAL, P.CODMARCA, P.ESTOQUEMINIMO, M.NOME "
                           "FROM c000025 P JOIN c000100 B ON B.CODPRODUTO = P.CODIGO "
                           "LEFT JOIN c000019 M ON M.CODIGO = P.CODMARCA WHERE 1 = 1")
                + cond.andClause() + QStringLiteral(" ORDER BY P.PRODUTO, P.CODIGO"),
            cond.values());
        while (q.next()) {
            const auto it = sold.constFind(q.value(0).toString().trimmed());
            // Presence in the sums decides, not the amount: a product whose movements add up to 0
            // is still listed.
            if (it == sold.constEnd())
                continue;
            Line line;
            line.codigo = q.value(0).toString();
            line.produto = q.value(1).toString();
            line.precovenda = q.value(2).toDouble();
            line.precocusto = q.value(3).toDouble();
            line.estoqueAtual = q.value(4).toDouble();
            line.codmarca = q.value(5).toString();
            // This is the quantity to order, shown under PEDIR: with a minimum of 10, a stock of
            // 3.5 gives 6.5, -2 gives 12 and 15 gives 0.
            line.peso = text::Arredondar(3,
                                         std::max(0.0, q.value(6).toDouble() - line.estoqueAtual));
            line.marca = q.value(7).toString();
            line.qtde = text::Arredondar(3, it.value());
            m_lines.append(line);
        }
    } catch (const db::Error &error) {
        // Drops the lines read before the error, so fillGrid below shows an empty grid and not
        // half a list.
        m_lines.clear();
        dialogs::message(dialogs::Icon::Critical, faltaText("Atenção"), error.text());
    }
    fillGrid();
    // Moves the focus off the edit fields, which would use the Delete key for their own text.
    m_grid->setFocus();
}

// Redraws every row from m_lines. The grid owns its items, and setItem deletes the one it
// replaces.
void Tfrmproduto_falta::fillGrid()
{
    const QString valor = maskOr(m_modulo.mascara_valor, "###,###,##0.00");
    const QString qtde = maskOr(m_modulo.mascara_qtde, "###,###,##0.000");
    m_grid->setRowCount(int(m_lines.size()));
    for (int r = 0; r < m_lines.size(); ++r) {
        const Line &l = m_lines[r];
        const QStringList cells = {l.codigo,
                                   l.produto,
                                   l.marca,
                                   text::formatFloat(valor, l.precocusto),
                                   text::formatFloat(qtde, l.estoqueAtual),
                                   text::formatFloat(valor, l.precovenda),
                                   text::formatFloat(qtde, l.qtde),
                                   l.peso.isNull() ? QString()
                                                   : text::formatFloat(qtde, l.peso.toDouble())};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

// Takes the line out of the list alone; the product itself is not deleted, and the next filtrar
// can bring it back.
void Tfrmproduto_falta::excluir()
{
    const int row = m_grid->currentRow();
    // currentRow is -1 when no cell is current, as in an empty grid.
    if (row < 0 || row >= m_lines.size())
        return;
    // Written before the removal, while m_lines[row] is still this product.
    m_services.writeUserLog(QStringLiteral("Ecluiu Produto/Faltas - ") + m_lines[row].produto, 3);
    m_lines.removeAt(row);
    fillGrid();
    // The next product has moved up into the same row. After the last row the selection steps
    // back: of five lines, deleting row 4 selects row 3.
    if (!m_lines.isEmpty())
        m_grid->setCurrentCell(std::min(row, int(m_lines.size()) - 1), 0);
}

// Prints what the list holds now, without reading the products again. Each failure shows its
// message and returns false; true means that the preview step was reached.
bool Tfrmproduto_falta::imprimir()
{
    m_header.clear();
    m_header.setLine(1, faltaText("RELATÓRIO DE FALTAS"));
    m_header.setLine(2, faltaText("PERÍODO: ") + m_de->text() + QStringLiteral(" A ")
                            + m_ate->text());
    m_header.setLine(3, faltaText("SEÇÃO: ") + m_subgrupo->currentText());
    m_header.setLine(4, QStringLiteral("ESTOQUE: ") + m_estoque->currentText());
    // Built anew for each print, so deleted lines stay out. The values in appendRow must follow
    // this column order, which differs from the grid's.
    m_printed = report::RowSet(
        {QStringLiteral("CODIGO"), QStringLiteral("PRODUTO"), QStringLiteral("PRECOCUSTO"),
         QStringLiteral("ESTOQUE_ATUAL"), QStringLiteral("PRECOVENDA"), QStringLiteral("PESO"),
         QStringLiteral("CODMARCA"), QStringLiteral("QTDE"), QStringLiteral("MARCA")});
    for (const Line &l : m_lines)
        m_printed.appendRow({l.codigo, l.produto, l.precocusto, l.estoqueAtual, l.precovenda,
                             l.peso, l.codmarca, l.qtde, l.marca});
    const QString name = QStringLiteral("rel\\f000084.fr3");
    const QString path = report::findTemplate(m_services.programFolder(), name);
    if (path.isEmpty()) {
        dialogs::message(dialogs::Icon::Critical, faltaText("Atenção"),
                         report::missingTemplateMessage(name));
        return false;
    }
    if (!m_report.load(path)) {
        dialogs::message(dialogs::Icon::Critical, faltaText("Atenção"), m_report.errorString());
        return false;
    }
    try {
        db::Dataset &issuer = *m_modulo.qremitente;
        // A dataset that is already open is used as it stands; one opened here is placed on its
        // first row and stays open for the next print.
        if (!issuer.isOpen()) {
            ReadingScope scope(m_modulo.Conexao);
            issuer.open();
            issuer.first();
        }
        m_issuer = std::make_unique<report::DatasetSource>(issuer);
    } catch (const db::Error &error) {
        dialogs::message(dialogs::Icon::Critical, faltaText("Atenção"), error.text());
        return false;
    }
    // The report is handed addresses, which is why header, rows and issuer are members and not
    // locals. Clearing first drops the address of the former issuer source, destroyed when
    // m_issuer was replaced above.
    m_report.clearDatasets();
    m_report.setDataset(QStringLiteral("fxemitente"), m_issuer.get());
    m_report.setDataset(QStringLiteral("fxrelatorio"), &m_header.rows());
    m_report.setDataset(QStringLiteral("fsproduto"), &m_printed);
    if (!m_report.prepare()) {
        dialogs::message(dialogs::Icon::Critical, faltaText("Atenção"), m_report.errorString());
        return false;
    }
    // A runner, when set, gets the prepared report in place of the preview window.
    if (m_previewRunner)
        m_previewRunner(m_report);
    else
        m_report.showPreview(this);
    return true;
}

} // namespace kd::stock::reports
