/*
 * Runs the modal-style purchases window for one supplier: its code is read from the `qrfornecedor`
 * row once, at construction, and later filters reuse it. The first show sets the dates to the
 * current month and runs the filter; after that the button reruns it. A run pads the invoice
 * number, has SupplierMovements fill the dataset that the grid displays, then writes the row count
 * at the bottom. An event filter on the three filter fields gives Enter its walk from field to
 * field and pads the number when its field loses focus.
 */
#include "registers/partners/fornecedor_compras.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/focuscolor.h"
#include "registers/partners/suppliermovements.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::partners {

namespace {

QLabel *groupTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::StyledPanel);
    return label;
}

} // namespace

// Pads on the left with zeros to six characters: "123" becomes "000123" and an empty text becomes
// "000000". A text of six or more characters comes back as typed, and nothing checks that it holds
// digits.
QString Tfrmfornecedor_compras::numeroNota(const QString &typed)
{
    return typed.size() >= 6 ? typed : typed.rightJustified(6, QLatin1Char('0'));
}

// Builds the widgets and connections but queries nothing; the first filter waits for the window to
// be shown, so a date source given after construction still counts.
Tfrmfornecedor_compras::Tfrmfornecedor_compras(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_qritens(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("frmfornecedor_compras"));
    setWindowTitle(QStringLiteral("Fornecedores | Compras"));
    auto *layout = new QVBoxLayout(this);

    m_lfornecedor = new QLabel(this);
    m_lfornecedor->setObjectName(QStringLiteral("lfornecedor"));
    db::Dataset &fornecedor = modulo.dataset(QStringLiteral("qrfornecedor"));
    // An open dataset may still have no current row, hence the second test. Without a supplier
    // m_codigo is left as it was and the label shows no name, yet the window can still be
    // filtered.
    if (fornecedor.isOpen() && fornecedor.recNo() > 0) {
        m_codigo = fornecedor.field(QStringLiteral("CODIGO")).asString();
        m_lfornecedor->setText(QStringLiteral("Fornecedor: ") + m_codigo + QStringLiteral(" - ")
                               + fornecedor.field(QStringLiteral("NOME")).asString());
    } else {
        m_lfornecedor->setText(QStringLiteral("Fornecedor:"));
    }
    layout->addWidget(m_lfornecedor);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Data Inicial:"), this));
    m_edata_inicio = new QDateEdit(this);
    m_edata_inicio->setObjectName(QStringLiteral("edata_inicio"));
    m_edata_inicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_edata_inicio->setCalendarPopup(true);
    filters->addWidget(m_edata_inicio);
    filters->addWidget(new QLabel(QStringLiteral("Data Final:"), this));
    m_edata_final = new QDateEdit(this);
    m_edata_final->setObjectName(QStringLiteral("edata_final"));
    m_edata_final->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_edata_final->setCalendarPopup(true);
    filters->addWidget(m_edata_final);
    filters->addWidget(new QLabel(QStringLiteral("F6 | Nota Fiscal:"), this));
    m_enumero = new QLineEdit(this);
    m_enumero->setObjectName(QStringLiteral("ENUMERO"));
    // Matches the width numeroNota pads to, so a padded number fits the field exactly.
    m_enumero->setMaxLength(6);
    m_enumero->setMaximumWidth(90);
    filters->addWidget(m_enumero);
    m_bfiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    m_bfiltrar->setObjectName(QStringLiteral("bfiltrar"));
    // Push buttons in a QDialog are auto-default unless told otherwise, which would let Enter
    // press one while another widget has the focus.
    m_bfiltrar->setAutoDefault(false);
    filters->addWidget(m_bfiltrar);
    filters->addStretch();
    layout->addLayout(filters);

    // The item's values where the three tables share a name; unit and stock are the
    // product's.
    m_qritens->setFormatter([](const QVariant &value, const QString &mask) -> QString {
        if (value.isNull())
            return {};
        return mask.isEmpty() ? db::valueToText(value) : text::formatFloat(mask, value.toDouble());
    });
    m_qritens->setDisplayFormat(QStringLiteral("QTDE"), QStringLiteral("###,##0.000"));
    m_qritens->setDisplayFormat(QStringLiteral("UNITARIO"), QStringLiteral("###,##0.00"));
    m_qritens->setDisplayFormat(QStringLiteral("ESTOQUE"), QStringLiteral("###,##0.000"));
    m_qritens->setDisplayFormat(QStringLiteral("PRECOCUSTO"), QStringLiteral("###,##0.00"));
    m_qritens->setDisplayFormat(QStringLiteral("PRECOVENDA"), QStringLiteral("###,##0.00"));

    auto *groups = new QGridLayout;
    // No gap, so that the three titles sit right on top of the grid, which spans their columns in
    // the row below.
    groups->setSpacing(0);
    groups->addWidget(groupTitle(QStringLiteral("Informações do Produto"), this), 0, 0);
    groups->addWidget(groupTitle(QStringLiteral("Informações da Nota"), this), 0, 1);
    groups->addWidget(groupTitle(QStringLiteral("Informações do Produto"), this), 0, 2);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("GRID"));
    m_grid->setDataset(*m_qritens, {{QStringLiteral("CODPRODUTO"), 8, QStringLiteral("Código")},
                                    {QStringLiteral("PRODUTO"), 40, QStringLiteral("Nome")},
                                    {QStringLiteral("UNIDADE"), 3, QStringLiteral("Un.")},
                                    {QStringLiteral("NOTAFISCAL"), 6, QStringLiteral("NF")},
                                    {QStringLiteral("DATA"), 10, QStringLiteral("Lançamento")},
                                    {QStringLiteral("QTDE"), 10, QStringLiteral("Quantidade")},
                                    {QStringLiteral("UNITARIO"), 9, QStringLiteral("Unitário")},
                                    {QStringLiteral("ESTOQUE"), 9, QStringLiteral("Estoque")},
                                    {QStringLiteral("PRECOCUSTO"), 11, QStringLiteral("Custo")},
                                    {QStringLiteral("PRECOVENDA"), 10, QStringLiteral("Venda")}});
    groups->addWidget(m_grid, 1, 0, 1, 3);
    // The stretch factor of 1 gives the grid the extra height when the window grows.
    layout->addLayout(groups, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Quantidade:"), this));
    m_rqde = new QLineEdit(this);
    m_rqde->setObjectName(QStringLiteral("rqde"));
    m_rqde->setReadOnly(true);
    // Keeps the count out of the Tab order; filtrar() is what writes it.
    m_rqde->setFocusPolicy(Qt::NoFocus);
    m_rqde->setMaximumWidth(90);
    bottom->addWidget(m_rqde);
    bottom->addStretch();
    m_bfechar = new QPushButton(QStringLiteral("ESC | Sair"), this);
    m_bfechar->setObjectName(QStringLiteral("bfechar"));
    m_bfechar->setAutoDefault(false);
    bottom->addWidget(m_bfechar);
    layout->addLayout(bottom);

    connect(m_bfiltrar, &QPushButton::clicked, this, &Tfrmfornecedor_compras::filtrar);
    connect(m_bfechar, &QPushButton::clicked, this, &QDialog::reject);
    // "Filtrar" leaves the focus in the grid, which keeps Esc to itself.
    connect(m_grid, &ui::DataGrid::escapePressed, this, &QDialog::reject);
    auto *pesquisa = new QAction(QStringLiteral("Pesquisa"), this);
    pesquisa->setObjectName(QStringLiteral("Pesquisa1"));
    pesquisa->setShortcut(Qt::Key_F6);
    // The shortcut focus reason makes the line edit select its text, so typing after F6 replaces
    // the previous number.
    connect(pesquisa, &QAction::triggered, this,
            [this] { m_enumero->setFocus(Qt::ShortcutFocusReason); });
    // An action's shortcut works only once the action belongs to a widget; having the window as
    // parent is not enough.
    addAction(pesquisa);

    for (QWidget *field :
         {static_cast<QWidget *>(m_edata_inicio), static_cast<QWidget *>(m_edata_final),
          static_cast<QWidget *>(m_enumero)}) {
        ui::installFocusColor(field);
        // Sends these fields' events through eventFilter() below, which tells them apart by
        // pointer; a new filter field needs adding both here and there.
        field->installEventFilter(this);
    }
}

// Defined here, where dataset.h is included, so that the unique_ptr deletes a complete
// db::Dataset.
Tfrmfornecedor_compras::~Tfrmfornecedor_compras() = default;

// A window can get several show events, for instance after being hidden. Only the first prepares
// it, so later ones keep the dates and number the user chose.
void Tfrmfornecedor_compras::showEvent(QShowEvent *event)
{
    if (!m_prepared)
        prepare();
    QDialog::showEvent(event);
}

void Tfrmfornecedor_compras::prepare()
{
    m_prepared = true;
    const QDate hoje = m_today ? m_today() : QDate::currentDate();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    m_edata_inicio->setDate(inicio);
    // The month's last day is found as the day before the next month's first, which copes with any
    // month length: from 10/02/2024 the range is 01/02/2024 to 29/02/2024.
    m_edata_final->setDate(inicio.addMonths(1).addDays(-1));
    filtrar();
    // Must follow filtrar(), which ends by moving the focus to the grid.
    m_edata_inicio->setFocus(Qt::OtherFocusReason);
}

// Leaving the field empty also pads it, so it then shows "000000".
void Tfrmfornecedor_compras::sairNumero()
{
    m_enumero->setText(numeroNota(m_enumero->text()));
}

void Tfrmfornecedor_compras::filtrar()
{
    // The invoice typed is compared in its zero-filled form, also when it was not left.
    const QString numero = numeroNota(m_enumero->text());
    // An untouched field stays blank on screen, although the query still receives "000000", the
    // same value it gets once the field has been left empty.
    if (!m_enumero->text().isEmpty())
        m_enumero->setText(numero);
    try {
        SupplierMovements(m_modulo.Conexao)
            .openPurchases(*m_qritens, m_codigo, m_edata_inicio->date(), m_edata_final->date(),
                           numero);
    } catch (const db::Error &error) {
        // The error is shown and the method carries on, so the count below is taken from whatever
        // state the dataset is in, with 0 if it is closed.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    const int rows = m_qritens->isOpen() ? m_qritens->recordCount() : 0;
    m_rqde->setText(text::formatFloat(QStringLiteral(",0;(,0)"), rows));
    m_grid->setFocus(Qt::OtherFocusReason);
}

bool Tfrmfornecedor_compras::eventFilter(QObject *watched, QEvent *event)
{
    // Not consumed: the event goes on to the line edit, which needs it for its own focus handling.
    if (event->type() == QEvent::FocusOut && watched == m_enumero)
        sairNumero();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_edata_inicio)
                m_edata_final->setFocus(Qt::TabFocusReason);
            else if (watched == m_edata_final)
                m_enumero->setFocus(Qt::TabFocusReason);
            else if (watched == m_enumero)
                m_bfiltrar->setFocus(Qt::TabFocusReason);
            // Swallows Enter in all three fields, so it reaches neither the field nor the dialog.
            // The walk is start date, end date, number, then the Filtrar button; it moves the
            // focus without running the filter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::partners
