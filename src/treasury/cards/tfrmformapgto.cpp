/*
 * Lists the rows of c000014 in an editable grid and lets the user add one through a dialog or
 * delete the current one. A single dataset on the data module's connection feeds the grid, is read
 * at the first show, and is the one that incluir and excluir work on. Rows typed in the grid pass
 * through the before-post handler, which gives the code and normalises the name, while a delete
 * runs in its own transaction object.
 */
#include "treasury/cards/tfrmformapgto.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datagrid.h"
#include "treasury/cards/tfrm_forma_incluir.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::cards {

TfrmFormaPgto::TfrmFormaPgto(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_formas(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("TfrmFormaPgto"));
    setWindowTitle(QStringLiteral("FORMAS DE PAGAMENTO | Relação"));
    m_formas->setObjectName(QStringLiteral("qrformapgto"));
    m_formas->setSql(QStringLiteral("select * from c000014 order by codigo"));
    m_formas->setTable(QStringLiteral("c000014"));
    m_formas->setKeyFields({QStringLiteral("CODIGO")});
    // Runs at the post, not when a row is started, so a new row abandoned before that never asks
    // codifica for a number. The code is set in the Insert state alone; a changed row keeps its
    // key.
    m_formas->setBeforePost([this](db::Dataset &ds) {
        if (ds.state() == db::DatasetState::Insert)
            ds.field(QStringLiteral("CODIGO"))
                .setValue(m_modulo.codifica(QStringLiteral("000014")));
        db::Field name = ds.field(QStringLiteral("FORMAPGTO"));
        if (!name.isNull())
            name.setValue(name.asString().toUpper());
    });

    auto *layout = new QVBoxLayout(this);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataset(*m_formas,
                       {{QStringLiteral("CODIGO"), 8, QStringLiteral("CODIGO"), true},
                        {QStringLiteral("FORMAPGTO"), 25, QStringLiteral("FORMAPGTO")},
                        {QStringLiteral("TIPO"), 6, QStringLiteral("TIPO")},
                        {QStringLiteral("TX_ADMIN"), 9, QStringLiteral("TX_ADMIN"), true},
                        {QStringLiteral("TX_ADIANT"), 9, QStringLiteral("TX_ADIANT"), true},
                        {QStringLiteral("DIAS_REC"), 8, QStringLiteral("DIAS_REC"), true}});
    m_grid->setEditable(true);
    layout->addWidget(m_grid);

    auto *buttons = new QHBoxLayout;
    auto *bincluir = new QPushButton(QStringLiteral("Incluir"), this);
    bincluir->setObjectName(QStringLiteral("bincluir"));
    auto *bexcluir = new QPushButton(QStringLiteral("F4 | Excluir"), this);
    bexcluir->setObjectName(QStringLiteral("bexcluir"));
    auto *bsair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    bsair->setObjectName(QStringLiteral("bsair"));
    // Push buttons in a QDialog are auto-default, so without this an Enter typed in the dialog
    // could press one of them.
    for (QPushButton *b : {bincluir, bexcluir, bsair}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // The action belongs to the window, so F4 works while the grid has the focus. Escape needs
    // none, as QDialog rejects on it by itself.
    auto *f4 = new QAction(this);
    f4->setShortcut(Qt::Key_F4);
    addAction(f4);
    connect(f4, &QAction::triggered, this, &TfrmFormaPgto::excluir);
    connect(bincluir, &QPushButton::clicked, this, &TfrmFormaPgto::incluir);
    connect(bexcluir, &QPushButton::clicked, this, &TfrmFormaPgto::excluir);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 400);
}

// Members are destroyed before the base class deletes child widgets, so a grid left to its parent
// would outlive m_formas. Deleting it here also takes it off the parent's list, so it isn't
// deleted twice.
TfrmFormaPgto::~TfrmFormaPgto()
{
    // The grid's model goes before the rows it shows.
    delete m_grid;
}

void TfrmFormaPgto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_opened)
        abrir();
}

// Closing first makes a second call read the rows again. The flag is set before the query, so a
// call made ahead of the first show spares that show the reading.
void TfrmFormaPgto::abrir()
{
    m_opened = true;
    m_formas->close();
    m_formas->open();
    m_formas->first();
}

void TfrmFormaPgto::incluir()
{
    // A row still being edited is posted before the dialog opens; if the post returns false, the
    // dialog doesn't appear.
    if (m_formas->isEditing() && !m_formas->post())
        return;
    Tfrm_forma_incluir entry(m_modulo, this);
    if (entry.exec() == QDialog::Accepted)
        m_formas->refresh();
}

void TfrmFormaPgto::excluir()
{
    if (!m_formas->isOpen() || m_formas->isEmpty())
        return;
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                         QStringLiteral("Confirma a exclusão desta forma de pagamento?"),
                         dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        != dialogs::Button::Yes)
        return;
    // When remove or commit throws, unitOfWork is destroyed before the handler runs, so the
    // refresh reads the table after that unit of work has ended.
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        m_formas->remove();
        unitOfWork.commit();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        m_formas->refresh();
    }
}

} // namespace kd::cards
