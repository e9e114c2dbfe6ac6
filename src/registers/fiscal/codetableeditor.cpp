/*
 * Edits small code tables in a grid, with one shared dialog class driven by a CodeTableSpec and
 * two subclasses that supply nothing but that spec. The constructor ties the grid to a dataset of
 * the data module, and showing the window runs prepare, which gives that dataset its query and
 * opens it. Deletion goes through excluir, which needs an authorisation and writes the log entry
 * and the removal together. Since the dataset belongs to the data module, its SQL and current row
 * are shared with whoever else uses it.
 */
#include "registers/fiscal/codetableeditor.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/registerwindow.h"
#include "platform/ui/reloadafterrollback.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::fiscal {

CodeTableEditor::CodeTableEditor(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                                 CodeTableSpec spec, QWidget *owner)
    : QDialog(owner)
    , m_services(services)
    , m_modulo(modulo)
    , m_spec(std::move(spec))
{
    // Read from m_spec because the parameter spec has already been moved from.
    setObjectName(m_spec.objectName);
    setWindowTitle(m_spec.caption);
    auto *layout = new QVBoxLayout(this);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    // Binding doesn't load rows; they come when prepare opens the dataset.
    m_grid->setDataset(m_modulo.dataset(m_spec.dataset), m_spec.columns);
    m_grid->setEditable(true);
    m_grid->setAlternateRowColor(QColor(248, 248, 243));
    layout->addWidget(m_grid, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *excluirButton = new QPushButton(QStringLiteral("F4 | Excluir"));
    excluirButton->setObjectName(QStringLiteral("bexcluir"));
    excluirButton->setAutoDefault(false);
    auto *sair = new QPushButton(QStringLiteral("ESC | Sair"));
    sair->setObjectName(QStringLiteral("bfechar"));
    sair->setAutoDefault(false);
    bar->addWidget(excluirButton);
    bar->addWidget(sair);
    layout->addLayout(bar);
    connect(excluirButton, &QPushButton::clicked, this, &CodeTableEditor::excluir);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    auto *f4 = new QAction(this);
    f4->setShortcut(Qt::Key_F4);
    connect(f4, &QAction::triggered, this, &CodeTableEditor::excluir);
    addAction(f4);
    resize(720, 420);
}

void CodeTableEditor::showEvent(QShowEvent *event)
{
    // Runs ahead of the base handler, so the query is reloaded at each show event, not once per
    // dialog.
    prepare();
    QDialog::showEvent(event);
}

void CodeTableEditor::prepare()
{
    db::Dataset &table = m_modulo.dataset(m_spec.dataset);
    try {
        // The shared dataset may still be open with another query, so it is closed before its SQL
        // is replaced.
        table.close();
        // For Tfrmcst this gives "select * from c000083 order by CODIGO". Table and column names
        // can't be bound as parameters, so the spec must take them from code and not from user
        // input.
        table.setSql(QStringLiteral("select * from ") + m_spec.table + QStringLiteral(" order by ")
                     + m_spec.orderBy);
        table.open();
        table.first();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void CodeTableEditor::excluir()
{
    db::Dataset &table = m_modulo.dataset(m_spec.dataset);
    // Leaves before the authorisation is asked for, as there is no row to delete.
    if (!table.isOpen() || table.isEmpty())
        return;
    // A refusal ends here with the dataset untouched, including an edit in progress.
    if (!m_services.authorise(m_spec.deleteText, 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    try {
        // Drops unsaved typing first, so the log text below comes from the stored value.
        if (table.isEditing())
            table.cancel();
        // The entry and the deletion are one unit of work (the caller's, when one is open).
        db::Transaction unit(table.connection());
        // Must precede remove(), since afterwards the field no longer belongs to the deleted row.
        // A SITUACAO of "Isenta" is logged as "Excluiu CST - Isenta".
        m_services.writeUserLog(m_spec.deleteLog + table.field(m_spec.logField).asString(), 3);
        table.remove();
        unit.commit();
    } catch (const db::Error &error) {
        // The unit has already been destroyed uncommitted when this handler starts, so the reload
        // below runs after it has ended.
        dialogs::error(QStringLiteral("Erro"), error.text());
        ui::reloadAfterRollback(table);
    }
}

// The spec is filled by position: orderBy comes before table, and swapping two neighbouring
// strings would still compile. The log field is SITUACAO, so entries show the description rather
// than the code.
Tfrmcst::Tfrmcst(ui::RegisterServices &services, frame::Tfrmmodulo &modulo, QWidget *owner)
    : CodeTableEditor(services, modulo,
                      {QStringLiteral("frmcst"),
                       QStringLiteral("CST | Código de Situação Tributária dos Produtos"),
                       QStringLiteral("qrfiscal_cst"),
                       QStringLiteral("CODIGO"),
                       QStringLiteral("c000083"),
                       {{QStringLiteral("CODIGO"), 3, QStringLiteral("CODIGO")},
                        {QStringLiteral("SITUACAO"), 90, QStringLiteral("SITUACAO")}},
                       QStringLiteral("Excluir CST"),
                       QStringLiteral("Excluiu CST - "),
                       QStringLiteral("SITUACAO")},
                      owner)
{
}

// Same positional spec, sorted by CODIGO; the deleted row is logged by its MODELO text.
Tfrmmodelo_fiscal::Tfrmmodelo_fiscal(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                                     QWidget *owner)
    : CodeTableEditor(services, modulo,
                      {QStringLiteral("frmmodelo_fiscal"),
                       QStringLiteral("MODELO DE DOCUMENTO FISCAL"),
                       QStringLiteral("qrfiscal_modelo"),
                       QStringLiteral("CODIGO"),
                       QStringLiteral("c000082"),
                       {{QStringLiteral("CODIGO"), 6, QStringLiteral("CODIGO")},
                        {QStringLiteral("MODELO"), 100, QStringLiteral("MODELO")},
                        {QStringLiteral("SIGLA"), 5, QStringLiteral("SIGLA")},
                        {QStringLiteral("SINTEGRA"), 2, QStringLiteral("SINTEGRA")},
                        {QStringLiteral("TIPO_REGISTRO"), 10, QStringLiteral("TIPO_REGISTRO")},
                        {QStringLiteral("SEQUENCIANF"), 10, QStringLiteral("SEQUENCIANF")}},
                       QStringLiteral("Excluir Modelo"),
                       QStringLiteral("Excluiu Modelo Fiscal - "),
                       QStringLiteral("MODELO")},
                      owner)
{
}

} // namespace kd::fiscal
