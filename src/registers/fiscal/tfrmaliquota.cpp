/*
 * Shows the rate table in a grid whose edits go straight to the data module's shared qraliquota
 * dataset. The first show runs prepare(), which opens the rates, reads the issuer again and gives
 * the column of the issuer's state a delegate that paints it. Deleting asks for authorisation and
 * then runs in a transaction of its own. Closing goes through fechar(), which keeps the window
 * open when the row being typed cannot be posted.
 */
#include "registers/fiscal/tfrmaliquota.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/registerwindow.h"
#include "platform/ui/reloadafterrollback.h"
#include "registers/fiscal/issuerstate.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kd::fiscal {

namespace {

// Paints the cells of a column in the highlight colour under the usual drawing.
class HighlightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The fill has to come before the base drawing, or it would cover the text. Selected cells
        // skip it so that the selection colour stays visible.
        if (!(option.state & QStyle::State_Selected))
            painter->fillRect(option.rect, TfrmAliquota::highlightColor());
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// The grid and prepare() both use this list, so a position found in it is also the grid's column
// index.
QList<ui::DataGridColumn> rateColumns()
{
    QList<ui::DataGridColumn> columns = {
        {QStringLiteral("CODIGO"), 6, QStringLiteral("Código")},
        {QStringLiteral("TRIBUTADO"), 6, QStringLiteral("Tribut.?")},
    };
    for (const char *state :
         {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT",
          "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP"}) {
        columns.append({QString::fromLatin1(state), 6, QString::fromLatin1(state)});
    }
    // The field is TOC but the caption reads TO, so this column cannot come from the loop, which
    // uses one text for both.
    columns.append({QStringLiteral("TOC"), 6, QStringLiteral("TO")});
    columns.append({QStringLiteral("EX"), 6, QStringLiteral("EX")});
    return columns;
}

} // namespace

TfrmAliquota::TfrmAliquota(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                           QWidget *owner)
    : QDialog(owner)
    , m_services(services)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("frmAliquota"));
    setWindowTitle(QStringLiteral("Alíquotas"));
    auto *layout = new QVBoxLayout(this);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataset(m_modulo.dataset(QStringLiteral("qraliquota")), rateColumns());
    m_grid->setEditable(true);
    layout->addWidget(m_grid, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *excluirButton = new QPushButton(QStringLiteral("Excluir"));
    excluirButton->setObjectName(QStringLiteral("bexcluir"));
    // Without this, Enter pressed in the dialog could trigger a deletion.
    excluirButton->setAutoDefault(false);
    auto *fecharButton = new QPushButton(QStringLiteral("Fechar"));
    fecharButton->setObjectName(QStringLiteral("bfechar"));
    fecharButton->setAutoDefault(false);
    bar->addWidget(excluirButton);
    bar->addWidget(fecharButton);
    layout->addLayout(bar);
    connect(excluirButton, &QPushButton::clicked, this, &TfrmAliquota::excluir);
    connect(fecharButton, &QPushButton::clicked, this, &TfrmAliquota::fechar);
    // The action sits in no menu or toolbar, so it has to be added to the dialog itself for F4 to
    // work.
    auto *f4 = new QAction(this);
    f4->setShortcut(Qt::Key_F4);
    connect(f4, &QAction::triggered, this, &TfrmAliquota::excluir);
    addAction(f4);
    resize(960, 420);
}

void TfrmAliquota::showEvent(QShowEvent *event)
{
    prepare();
    QDialog::showEvent(event);
}

void TfrmAliquota::prepare()
{
    if (m_prepared)
        return;
    // Set before the work starts, so a failed opening is reported once and not tried again at the
    // next show.
    m_prepared = true;
    try {
        db::Dataset &rates = m_modulo.dataset(QStringLiteral("qraliquota"));
        if (!rates.isOpen())
            rates.open();
        db::Dataset &issuer = *m_modulo.qremitente;
        // The issuer is closed and reopened to pick up a changed state, while rates that are
        // already open are left as they are.
        issuer.close();
        issuer.open();
        const QString column = issuer.isEmpty() ? QString()
                                                : rateColumnOfState(
                                                    issuer.field(QStringLiteral("UF")).asString());
        const QList<ui::DataGridColumn> columns = rateColumns();
        // CODIGO and TRIBUTADO take positions 0 and 1, so "AC" is found at 2 and "SP" at 27. An
        // empty column name, as when there is no issuer row, matches nothing and m_highlighted
        // stays -1.
        for (int i = 0; i < columns.size(); ++i) {
            if (!column.isEmpty() && columns.at(i).field == column) {
                m_highlighted = i;
                // A view does not own its delegates; the grid is passed as parent so that it frees
                // this one.
                m_grid->setItemDelegateForColumn(i, new HighlightDelegate(m_grid));
            }
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TfrmAliquota::excluir()
{
    db::Dataset &rates = m_modulo.dataset(QStringLiteral("qraliquota"));
    if (!rates.isOpen() || rates.isEmpty())
        return;
    if (!m_services.authorise(QStringLiteral("Excluir aliquota"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    try {
        // The transaction lives inside the try block, so an exception ends it before the handler
        // runs and the reload below comes after that.
        db::Transaction transaction(m_modulo.Conexao);
        if (rates.isEditing())
            rates.cancel();
        rates.remove();
        transaction.commit();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        // The dataset may already have dropped a row that the database still holds, so it is read
        // again.
        ui::reloadAfterRollback(rates);
    }
}

void TfrmAliquota::fechar()
{
    db::Dataset &rates = m_modulo.dataset(QStringLiteral("qraliquota"));
    try {
        // The row being typed is posted; outside a caller's unit of work each post is
        // durable at once, inside one it is the caller's to commit.
        if (rates.isEditing())
            rates.post();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        // The window stays open so that the row can be corrected.
        return;
    }
    // The base version is named explicitly because this class's reject() calls fechar(), which
    // would otherwise recurse without end.
    QDialog::reject();
}

// Qt sends Esc and the title bar's close button here, so they post the row being typed just as the
// "Fechar" button does.
void TfrmAliquota::reject()
{
    fechar();
}

} // namespace kd::fiscal
