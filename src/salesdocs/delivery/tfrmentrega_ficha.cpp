/*
 * Shows the pending lines of a later delivery in a grid, lets the operator change one quantity
 * column or drop rows, then records and prints the result. m_lines holds the real values: an edit
 * passes through cellEdited and setDelivered into that list, and showRow rewrites the grid row
 * from it. bgravarClick fills m_note, records through LaterDeliveryWriter, sets m_recorded and
 * then calls printNote. From then on m_recorded freezes the rows, so the note cannot drift from
 * what was recorded.
 */
#include "salesdocs/delivery/tfrmentrega_ficha.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/numberboxes.h"
#include "salesdocs/delivery/deliveryprint.h"
#include "salesdocs/delivery/tfrmvenda_entrega.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::salesdocs {

namespace {

// The order must match the header labels and the texts in showRow, and the numeric columns must
// stay last because showRow right-aligns from FcVendido on. Mind the names: FcEntregue shows
// jaEntregue, while the editable FcEntregar shows the field called entregue.
enum FichaColumn {
    FcItem,
    FcVenda,
    FcData,
    FcCodigo,
    FcProduto,
    FcUnidade,
    FcVendido,
    FcEntregue,
    FcEntregar,
    FcSaldo
};

QString fichaQuantity(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.000"), value);
}

} // namespace

// The module and the printer are kept as references, so both must outlive the window. Each grid
// row has the same index as its line in m_lines, and the other methods rely on that.
TfrmEntrega_ficha::TfrmEntrega_ficha(frame::Tfrmmodulo &modulo, DeliveryPrinter &printer,
                                     Services services, DeliveryNoteCustomer customer,
                                     QList<LaterDeliveryLine> lines, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_printer(printer)
    , m_services(std::move(services))
    , m_customer(std::move(customer))
    , m_lines(std::move(lines))
{
    setObjectName(QStringLiteral("frmEntrega_ficha"));
    setWindowTitle(QStringLiteral("ENTREGA DE MERCADORIAS | Lançamento Avulso"));
    m_grid = new QTableWidget(int(m_lines.size()), 10, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Venda"),
                                       QStringLiteral("Data"), QStringLiteral("Código"),
                                       QStringLiteral("Produto"), QStringLiteral("Un."),
                                       QStringLiteral("Vendido"), QStringLiteral("Entregue"),
                                       QStringLiteral("Entregar"), QStringLiteral("Saldo")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(FcProduto, QHeaderView::Stretch);
    for (int row = 0; row < m_lines.size(); ++row)
        showRow(row);
    // Connected only after the rows are filled; later refills are kept out of cellEdited by
    // m_filling.
    connect(m_grid, &QTableWidget::cellChanged, this, &TfrmEntrega_ficha::cellEdited);

    m_layout = new QComboBox(this);
    m_layout->setObjectName(QStringLiteral("ComboBox1"));
    TfrmVenda_Entrega::fillLayouts(m_layout);
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("evias"));
    m_copies->setRange(0, 100);
    QSqlQuery config = db::exec(
        modulo.Conexao, QStringLiteral("select ENTREGA_IMPRESSAO, ENTREGA_VIAS from c000001"));
    if (config.next()) {
        // The clamp makes a stored row always select a layout: 7 becomes 3, and text that is no
        // number reads as 0, the first layout. Without a row the list stays on its first item and
        // the copies stay at 0.
        TfrmVenda_Entrega::selectLayout(m_layout, std::clamp(config.value(0).toInt(), 0, 3));
        m_copies->setValue(config.value(1).toInt());
    }

    m_bgravar = new QPushButton(QStringLiteral("F2 | Gravar e Imprimir"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    m_bexcluir = new QPushButton(QStringLiteral("F4 | Excluir Item"), this);
    m_bexcluir->setObjectName(QStringLiteral("bexcluir"));
    m_bcancelar = new QPushButton(QStringLiteral("ESC | Sair"), this);
    m_bcancelar->setObjectName(QStringLiteral("bcancelar"));
    // Inside a QDialog push buttons are auto-default, so Enter could press one of them. Switching
    // that off keeps Enter from recording or deleting by accident.
    for (QPushButton *b : {m_bgravar, m_bexcluir, m_bcancelar})
        b->setAutoDefault(false);
    connect(m_bgravar, &QPushButton::clicked, this, [this] { bgravarClick(); });
    connect(m_bexcluir, &QPushButton::clicked, this, &TfrmEntrega_ficha::bexcluirClick);
    connect(m_bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto *imprimir = new QAction(QStringLiteral("Imprimir"), this);
    imprimir->setShortcut(Qt::Key_F2);
    connect(imprimir, &QAction::triggered, this, [this] { bgravarClick(); });
    auto *excluir = new QAction(QStringLiteral("Excluir"), this);
    excluir->setShortcut(Qt::Key_F4);
    connect(excluir, &QAction::triggered, this, &TfrmEntrega_ficha::bexcluirClick);
    addActions({imprimir, excluir});

    auto *options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("Modelo da Impressão:"), this));
    options->addWidget(m_layout, 1);
    options->addWidget(new QLabel(QStringLiteral("Vias:"), this));
    options->addWidget(m_copies);
    options->addStretch();
    options->addWidget(m_bgravar);
    options->addWidget(m_bexcluir);
    options->addWidget(m_bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(options);
    resize(1000, 480);
}

// Replaces every cell of the row with a new item, and the grid deletes the old ones, so no item
// pointer may be kept across this call.
void TfrmEntrega_ficha::showRow(int row)
{
    const LaterDeliveryLine &line = m_lines.at(row);
    // setItem emits cellChanged, which would lead back through cellEdited to this method; the flag
    // breaks that loop.
    m_filling = true;
    const QStringList texts{line.item,
                            line.codvenda,
                            line.dataVenda.date().toString(QStringLiteral("dd/MM/yyyy")),
                            line.codigo,
                            line.produto,
                            line.unidade,
                            fichaQuantity(line.vendido),
                            fichaQuantity(line.jaEntregue),
                            fichaQuantity(line.entregue),
                            fichaQuantity(line.saldo)};
    for (int column = 0; column < texts.size(); ++column) {
        auto *cell = new QTableWidgetItem(texts.at(column));
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        // Once recorded the quantity loses its edit flag, which is why bgravarClick redraws all
        // rows after setting m_recorded.
        if (column == FcEntregar && !m_recorded)
            flags |= Qt::ItemIsEditable;
        cell->setFlags(flags);
        if (column >= FcVendido)
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, column, cell);
    }
    m_filling = false;
}

void TfrmEntrega_ficha::cellEdited(int row, int column)
{
    if (m_filling || column != FcEntregar || row < 0 || row >= m_lines.size())
        return;
    // A negative is no refusal: the quantity is kept between none and what is left.
    const std::optional<double> typed = ui::checkedCellNumber(
        m_grid->item(row, column), QStringLiteral("Entregar"), text::NumberRule{3, true});
    if (!typed) {
        showRow(row); // what it held: nothing typed is taken without a word
        return;
    }
    setDelivered(row, *typed);
}

// The row must be a valid index, as only cellEdited checks the range. The redraw is needed because
// setToDeliver may keep another quantity than the typed one, and the balance is shown beside it.
void TfrmEntrega_ficha::setDelivered(int row, double typed)
{
    if (m_recorded)
        return;
    setToDeliver(m_lines[row], typed);
    showRow(row);
}

void TfrmEntrega_ficha::bexcluirClick()
{
    const int row = m_grid->currentRow();
    if (m_recorded || row < 0 || row >= m_lines.size())
        return;
    // List and grid must lose the same row together, or later edits would land on the wrong line.
    // A removed line is simply not passed to the writer.
    m_lines.removeAt(row);
    m_grid->removeRow(row);
}

bool TfrmEntrega_ficha::bgravarClick()
{
    if (!m_recorded) {
        // Starting from an empty note drops whatever an earlier failed attempt had filled in.
        m_note = {};
        m_note.avulsa = true;
        m_note.customerCode = m_customer.codigo;
        m_note.customerName = m_customer.nome;
        m_note.cliente = m_customer;
        for (const LaterDeliveryLine &l : m_lines)
            m_note.lines << DeliveryLine{l.item,    l.codigo,  l.produto,
                                         l.unidade, l.vendido, l.entregue};
        m_note.clock = m_services.clock;
        // Only rows with a quantity to take name their sale: with 0 and 2.000 to deliver, just the
        // second one's codvenda is added. Two such rows of one sale add it twice.
        QStringList sales;
        for (const LaterDeliveryLine &l : m_lines)
            if (l.entregue > 0.0)
                sales << l.codvenda;
        try {
            fillLaterDeliverySales(m_modulo.Conexao, m_note, sales);
            fillNoteSettings(m_modulo, m_note);
            LaterDeliveryWriter writer(m_modulo.Conexao);
            writer.setUserLog(m_services.logUC);
            writer.setAfterInsert(m_services.afterInsert);
            // The writer gets all rows, those with zero included, and a single clock reading,
            // whereas the note holds the clock function itself.
            writer.record(m_customer.codigo, m_customer.nome, m_lines, m_services.clock());
        } catch (const InsufficientBalance &refused) {
            dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"), refused.text());
            // A refused balance closes the window as cancelled. Any other kd::Error below leaves
            // it open with the rows still editable, and the next F2 builds the note afresh.
            reject();
            return false;
        } catch (const kd::Error &failure) {
            dialogs::error(QStringLiteral("Erro"), failure.text());
            return false;
        }
        // Set only after record has returned, and before printing, so a printer failure cannot
        // lead to a second recording.
        m_recorded = true;
        for (int row = 0; row < m_lines.size(); ++row)
            showRow(row);
    }
    // Copies and layout are read at each attempt, so both can be changed before printing again,
    // unlike the rows.
    m_note.copies = m_copies->value();
    if (!printNote())
        return false;
    accept();
    return true;
}

// Turns a printing kd::Error into a message and false, so bgravarClick can keep the window open.
bool TfrmEntrega_ficha::printNote()
{
    try {
        m_printer.printNote(m_note, TfrmVenda_Entrega::layoutOf(m_layout));
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
        return false;
    }
    return true;
}

} // namespace kd::salesdocs
