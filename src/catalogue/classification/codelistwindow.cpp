/*
 * A dialog that edits a small code table directly in a grid, and the three lists built on it. Each
 * derived class only supplies a CodeListSpec with table, counter, columns and texts; the base
 * class does the work. Showing the window reads the table, typing edits the dataset through the
 * grid, and the before-post hook completes a row as it is saved. Closing posts the row still being
 * typed, and deletion runs in a transaction with its log entry.
 */
#include "catalogue/classification/codelistwindow.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/registerwindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::catalogue {

// The query's initialiser reads m_spec.table, so m_spec has to be declared before m_query. spec
// has been moved from by then; use m_spec in the body.
CodeListWindow::CodeListWindow(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                               CodeListSpec spec, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
    , m_spec(std::move(spec))
    , m_query(std::make_unique<db::Dataset>(
          modulo.Conexao, QStringLiteral("SELECT * FROM %1 ORDER BY CODIGO").arg(m_spec.table)))
{
    setObjectName(m_spec.objectName);
    setWindowTitle(m_spec.caption);
    m_query->setTable(m_spec.table);
    m_query->setKeyFields({QStringLiteral("CODIGO")});
    m_query->setBeforePost([this](db::Dataset &ds) {
        for (const QString &column : std::as_const(m_spec.upperColumns)) {
            db::Field f = ds.field(column);
            // Null columns are skipped and stay null.
            if (!f.isNull())
                f.setValue(f.asString().toUpper());
        }
        // The code is taken only when a new row is posted, so a row that is typed and then
        // cancelled asks the counter for none. Edited rows keep their code.
        if (ds.state() == db::DatasetState::Insert)
            ds.field(QStringLiteral("CODIGO")).setValue(m_services.takeCode(m_spec.counter));
    });

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditable(true);
    QList<ui::DataGridColumn> columns;
    for (const auto &[column, title] : std::as_const(m_spec.columns))
        columns.append({column, column == QLatin1String("CODIGO") ? 10 : 40, title,
                        column == QLatin1String("CODIGO")});
    m_grid->setDataset(*m_query, columns);
    auto *remove = new QPushButton(QStringLiteral("F4 | Excluir"), this);
    remove->setObjectName(QStringLiteral("bexcluir"));
    // Without focus of its own, a clicked button leaves the focus in the grid and does not by
    // itself make the user leave the row being typed.
    remove->setFocusPolicy(Qt::NoFocus);
    auto *close = new QPushButton(QStringLiteral("ESC | Sair"), this);
    close->setObjectName(QStringLiteral("bfechar"));
    close->setFocusPolicy(Qt::NoFocus);
    connect(remove, &QPushButton::clicked, this, &CodeListWindow::excluir);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The action belongs to the window, so F4 also works while the grid has the focus. Key and
    // button both end in excluir.
    auto *f4 = new QAction(QStringLiteral("Excluir"), this);
    f4->setObjectName(QStringLiteral("Excluir1"));
    f4->setShortcut(Qt::Key_F4);
    addAction(f4);
    connect(f4, &QAction::triggered, this, &CodeListWindow::excluir);
    // The first Esc drops the changes of the row being edited, the next one closes. The bfechar
    // button goes straight to reject, so there the row is posted by done instead of dropped.
    connect(m_grid, &ui::DataGrid::escapePressed, this, [this] {
        if (m_query->isEditing())
            m_query->cancel();
        else
            reject();
    });
    // The row just posted was the last: the next one is typed below it.
    connect(m_grid, &ui::DataGrid::lastRowPosted, this, [this] { typeNewRow(); });
    auto *bar = new QHBoxLayout;
    bar->addWidget(remove);
    bar->addStretch();
    bar->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bar);
    resize(560, 420);
}

// Left to QWidget, the grid would be destroyed after the members, m_query among them. Deleting it
// here also takes it out of the dialog's children, so it is not deleted twice.
CodeListWindow::~CodeListWindow()
{
    // The grid goes before the query it shows.
    delete m_grid;
}

void CodeListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    try {
        // Closing first makes each showing read the table again. If that fails, the window stays
        // up without data, and excluir tests isOpen for this case.
        m_query->close();
        m_query->open();
        m_query->first();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // An empty list opens on a row to type the first entry into.
    m_grid->setFocus();
    if (m_query->isEmpty())
        typeNewRow();
}

// Used both for an empty list and after the last row was posted, which lets entries be typed one
// after another.
void CodeListWindow::typeNewRow()
{
    try {
        m_query->append();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // The specs put CODIGO first and the hook fills it, so typing starts in the next column. A
    // list with a single column starts at 0.
    const int column = m_spec.columns.size() > 1 ? 1 : 0;
    m_grid->setCurrentIndex(m_grid->model()->index(m_grid->model()->rowCount() - 1, column));
}

// QDialog sends accept and reject, and with them the title bar's close button, through done, so
// this one test covers those ways out.
void CodeListWindow::done(int result)
{
    // A row typed and not yet left is saved as the window closes; a refused one keeps it open.
    if (!m_grid->postRow())
        return;
    QDialog::done(result);
}

void CodeListWindow::excluir()
{
    if (!m_query->isOpen() || m_query->isEmpty())
        return;
    // A row still being inserted is not in the table yet, so it is dropped without a question or a
    // log entry.
    if (m_query->state() == db::DatasetState::Insert) {
        m_query->cancel();
        return;
    }
    if (dialogs::question(QStringLiteral("Aviso"), m_spec.deleteQuestion) != dialogs::Button::Yes)
        return;
    try {
        // Unsaved changes are discarded first, so the log text below is made from the stored
        // values and not from half-typed ones.
        if (m_query->isEditing())
            m_query->cancel();
        // What the entry tells is read before the row goes.
        const QString text = m_spec.deleteLogText ? m_spec.deleteLogText(*m_query) : QString();
        // The commit is reached only when neither the log entry nor the deletion has thrown. An
        // empty text skips the log but not the deletion.
        db::Transaction transaction(m_modulo.Conexao);
        if (!text.isEmpty())
            m_services.writeUserLog(text, 3);
        m_query->remove();
        transaction.commit();
    } catch (const db::Error &error) {
        try {
            // Reads the rows again after a failure, so that the grid shows what the table still
            // holds.
            m_query->refresh();
        } catch (const db::Error &) {
            // The error below is what the user must see.
        }
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

// The values are positional and must follow the field order of CodeListSpec. The first empty
// braces mean no column is upper-cased, so recipes stay as typed; the last leave out the log text,
// so deleting a recipe writes no entry.
Tfrmreceita::Tfrmreceita(frame::Tfrmmodulo &modulo, ui::RegisterServices &services, QWidget *owner)
    : CodeListWindow(modulo, services,
                     {QStringLiteral("Tfrmreceita"),
                      QStringLiteral("RECEITAS | Relação"),
                      QStringLiteral("C000024"),
                      QStringLiteral("000024"),
                      {},
                      {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                       {QStringLiteral("RECEITA"), QStringLiteral("Receita")}},
                      QStringLiteral("Confirma a exclusão desta receita?"),
                      {}},
                     owner)
{
}

// Only COR is upper-cased; NOME keeps its typing.
Tfrmcor::Tfrmcor(frame::Tfrmmodulo &modulo, ui::RegisterServices &services, QWidget *owner)
    : CodeListWindow(modulo, services,
                     {QStringLiteral("Tfrmcor"),
                      QStringLiteral("COR | Relação"),
                      QStringLiteral("C000129"),
                      QStringLiteral("000129"),
                      {QStringLiteral("COR")},
                      {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO")},
                       {QStringLiteral("NOME"), QStringLiteral("NOME")},
                       {QStringLiteral("COR"), QStringLiteral("COR")}},
                      QStringLiteral("Confirma a exclusão desta cor?"),
                      [](const db::Dataset &ds) {
                          // With NOME "Azul" and COR "AZ" the entry reads "Excluiu Cor - Azul /
                          // AZ".
                          return QStringLiteral("Excluiu Cor - ")
                                 + ds.field(QStringLiteral("NOME")).asString()
                                 + QStringLiteral(" / ")
                                 + ds.field(QStringLiteral("COR")).asString();
                      }},
                     owner)
{
}

// The log text is fixed and ignores the row, so the entry records that a size was deleted but not
// which one.
Tfrmtamanho::Tfrmtamanho(frame::Tfrmmodulo &modulo, ui::RegisterServices &services, QWidget *owner)
    : CodeListWindow(modulo, services,
                     {QStringLiteral("Tfrmtamanho"),
                      QStringLiteral("TAMANHO | Relação"),
                      QStringLiteral("C000128"),
                      QStringLiteral("000128"),
                      {QStringLiteral("TAMANHO")},
                      {{QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO")},
                       {QStringLiteral("TAMANHO"), QStringLiteral("TAMANHO")}},
                      QStringLiteral("Confirma a exclusão deste tamanho?"),
                      [](const db::Dataset &) { return QStringLiteral("Excluiu Tamanho"); }},
                     owner)
{
}

} // namespace kd::catalogue
