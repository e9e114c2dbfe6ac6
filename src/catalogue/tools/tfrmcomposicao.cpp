/*
 * Keeps recipes and the products in them as a master and its detail: the register window's dataset
 * walks C000024, and m_itens holds the C000027 rows of the recipe it stands on.
 * currentRecordChanged reloads the items when the recipe's code differs from the one last loaded.
 * Entering edit mode opens the transaction m_edit, item rows are posted inside it, and saveRecord
 * commits it together with the recipe. Leaving edit mode with m_edit still set drops it
 * uncommitted, after which the items are read again from the database.
 */
#include "catalogue/tools/tfrmcomposicao.h"

#include "catalogue/classification/tfrmloc_marca.h"
#include "catalogue/tools/compositionregister.h"
#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/databinding.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/maskededit.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::catalogue {

namespace {

// Both datasets of the window are built here and keyed on CODIGO, so their queries must return
// that column.
std::unique_ptr<db::Dataset> tableDataset(db::Connection &connection, const char *name,
                                          const QString &table, const QString &sql)
{
    auto dataset = std::make_unique<db::Dataset>(connection, sql);
    dataset->setObjectName(QString::fromLatin1(name));
    dataset->setTable(table);
    dataset->setKeyFields({QStringLiteral("CODIGO")});
    return dataset;
}

} // namespace

// The base class is constructed before any member and takes the dataset by reference, so the query
// has to be created inside the initializer list. release() gives up the unique_ptr there, and the
// setParent call in the body makes the window its owner.
Tfrmcomposicao::Tfrmcomposicao(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                               ProductPicker picker, QWidget *owner)
    : ui::RegisterWindow(services,
                         *tableDataset(modulo.Conexao, "qrreceita", QStringLiteral("C000024"),
                                       QStringLiteral("SELECT * FROM C000024 ORDER BY CODIGO"))
                              .release(),
                         QStringLiteral("Composição"), owner)
    , m_modulo(modulo)
    , m_picker(std::move(picker))
{
    // The recipe query is the window's own: it goes with the window's children, after the
    // register window is done with it.
    dataset().setParent(this);
    setObjectName(QStringLiteral("Tfrmcomposicao"));
    setWindowTitle(QStringLiteral("Receita / Composição de Produtos"));
    m_itens = tableDataset(modulo.Conexao, "qrcomposicao", QStringLiteral("C000027"),
                           QStringLiteral("SELECT * FROM C000027 WHERE CODRECEITA = :CODRECEITA"
                                          " ORDER BY CODIGO"));
    m_itens->addCalculatedField(QStringLiteral("NOME"));
    // NOME is not a column of C000027. It is looked up in C000025 from the row's PRODUTO, with one
    // query for each calculation.
    m_itens->setOnCalcFields([this](db::Dataset &ds) {
        QString name;
        try {
            name = db::scalar(m_modulo.Conexao,
                              QStringLiteral("SELECT PRODUTO FROM C000025 WHERE CODIGO = ?"),
                              {ds.field(QStringLiteral("PRODUTO")).asString()})
                       .toString();
        } catch (const db::Error &) {
            // A name that cannot be read is shown empty, as a product that is gone.
        }
        ds.field(QStringLiteral("NOME")).setValue(name);
    });

    auto *layout = new QVBoxLayout(pficha());
    auto *title = new QLabel(QStringLiteral("Composição de Produtos"), pficha());
    layout->addWidget(title);
    auto *row = new QGridLayout;
    m_ereceita = new QLineEdit(pficha());
    m_ereceita->setObjectName(QStringLiteral("ereceita"));
    m_ereceita->setMaxLength(100);
    ui::makeUpperCase(m_ereceita);
    ui::bindLineEdit(m_ereceita, dataset(), QStringLiteral("RECEITA"));
    auto *ecodigo = new QLineEdit(pficha());
    ecodigo->setObjectName(QStringLiteral("ecodigo"));
    // The code is not typed: it is shown read-only and skipped by the keyboard, so the recipe name
    // is the field to fill in.
    ecodigo->setReadOnly(true);
    ecodigo->setFocusPolicy(Qt::NoFocus);
    ui::bindLineEdit(ecodigo, dataset(), QStringLiteral("CODIGO"));
    row->addWidget(new QLabel(QStringLiteral("Código:"), pficha()), 0, 0);
    row->addWidget(ecodigo, 0, 1);
    row->addWidget(new QLabel(QStringLiteral("Receita:"), pficha()), 1, 0);
    row->addWidget(m_ereceita, 1, 1);
    layout->addLayout(row);
    auto *group = new QGroupBox(QStringLiteral("Produtos da Receita"), pficha());
    auto *items = new QVBoxLayout(group);
    m_grid = new ui::DataGrid(group);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditable(true);
    // PRODUTO is filled in by incluirProduto and NOME by the calculation above. QTDE, the column
    // typed by hand, is the one without the flag.
    m_grid->setDataset(*m_itens,
                       {{QStringLiteral("PRODUTO"), 7, QStringLiteral("Cód."), true},
                        {QStringLiteral("NOME"), 40, QStringLiteral("Nome do Produto"), true},
                        {QStringLiteral("QTDE"), 10, QStringLiteral("Quantidade")}});
    items->addWidget(m_grid, 1);
    auto *bar = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("F3 | Incluir Produto"), group);
    add->setObjectName(QStringLiteral("bincluir_produto"));
    // Without a focus policy, a click on either button leaves the keyboard focus where it was, for
    // example on the current item in the grid.
    add->setFocusPolicy(Qt::NoFocus);
    auto *remove = new QPushButton(QStringLiteral("Del | Excluir"), group);
    remove->setObjectName(QStringLiteral("bexcluir_produto"));
    remove->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(add);
    bar->addWidget(remove);
    bar->addStretch();
    items->addLayout(bar);
    layout->addWidget(group, 1);
    connect(add, &QPushButton::clicked, this, &Tfrmcomposicao::incluirProduto);
    connect(remove, &QPushButton::clicked, this, &Tfrmcomposicao::excluirProduto);

    auto *f3 = new QAction(QStringLiteral("Incluir Produto"), this);
    f3->setObjectName(QStringLiteral("IncluirProduto1"));
    f3->setShortcut(Qt::Key_F3);
    f3->setShortcutContext(Qt::WindowShortcut);
    // Starts disabled and is switched by modeChanged, so F3 does nothing while browsing. The two
    // buttons stay enabled, which is why incluirProduto and excluirProduto test isEditing()
    // themselves.
    f3->setEnabled(false);
    editMenu()->addAction(f3);
    // Adding the action to the window as well as to the menu lets its shortcut work while the
    // window is active, whether or not the menu is open.
    QWidget::addAction(f3);
    connect(f3, &QAction::triggered, this, &Tfrmcomposicao::incluirProduto);
    m_editActions << f3;
}

Tfrmcomposicao::~Tfrmcomposicao()
{
    // Edits left open when the window goes are not kept; the item grid goes before its query.
    m_edit.reset();
    // As a child widget the grid would otherwise be deleted by QWidget's destructor, when the
    // member m_itens it shows is already destroyed. Deleting it here also takes it off the
    // window's list of children, so it is not deleted twice.
    delete m_grid;
}

QString Tfrmcomposicao::codigoReceita() const
{
    // With no row to read, the answer is the code stored by done(), which is empty until the
    // window has been closed once.
    if (!dataset().isOpen() || dataset().isEmpty())
        return m_result;
    return dataset().field(QStringLiteral("CODIGO")).asString();
}

void Tfrmcomposicao::openDataset()
{
    // Closing first makes open() run the query again. A db::Error raised here is not caught and
    // goes to the caller.
    dataset().close();
    dataset().open();
    dataset().first();
    loadItems();
}

void Tfrmcomposicao::loadItems()
{
    const QString recipe = dataset().isOpen() && !dataset().isEmpty()
                               ? dataset().field(QStringLiteral("CODIGO")).asString()
                               : QString();
    // Recorded before the query runs, so after a failed load currentRecordChanged does not try the
    // same recipe again at each notification.
    m_loadedRecipe = recipe;
    try {
        // An item row still being edited belongs to the previous load and is dropped before the
        // query is closed.
        if (m_itens->isEditing())
            m_itens->cancel();
        m_itens->close();
        m_itens->setParam(QStringLiteral("CODRECEITA"), recipe);
        m_itens->open();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmcomposicao::currentRecordChanged()
{
    const QString recipe = dataset().isOpen() && !dataset().isEmpty()
                               ? dataset().field(QStringLiteral("CODIGO")).asString()
                               : QString();
    // Reloading only for a different code keeps a notification about the same recipe from
    // cancelling an item row that is being typed.
    if (recipe != m_loadedRecipe)
        loadItems();
}

QWidget *Tfrmcomposicao::firstField() const
{
    return m_ereceita;
}

void Tfrmcomposicao::modeChanged(Mode mode)
{
    for (QAction *action : std::as_const(m_editActions))
        action->setEnabled(mode == Mode::Edit);
    if (mode == Mode::Edit) {
        // The transaction is opened before the items are loaded, so the load and the later item
        // posts all happen inside it.
        if (!m_edit)
            m_edit.emplace(m_modulo.Conexao);
        loadItems();
        return;
    }
    if (m_edit) {
        // The open row is cancelled before the transaction is dropped. After a successful save
        // m_edit is already empty, so this block is skipped and the items are simply read again.
        if (m_itens->isEditing())
            m_itens->cancel();
        m_edit.reset(); // a cancel: the items of the edit go with it
    }
    loadItems();
}

void Tfrmcomposicao::incluirProduto()
{
    if (!isEditing() || !m_picker)
        return;
    const QString product = m_picker(this);
    if (product.isEmpty())
        return;
    try {
        // A row whose quantity is still being typed must be posted before another is appended. If
        // the post is refused, the picked product is not added.
        if (m_itens->isEditing() && !m_itens->post())
            return;
        m_itens->append();
        // The item takes its own code from the counter 000027, while CODRECEITA carries the
        // recipe's code, the value loadItems filters on.
        m_itens->field(QStringLiteral("CODIGO"))
            .setValue(services().takeCode(QStringLiteral("000027")));
        m_itens->field(QStringLiteral("CODRECEITA"))
            .setValue(dataset().field(QStringLiteral("CODIGO")).value());
        m_itens->field(QStringLiteral("PRODUTO")).setValue(product);
        // The quantity is typed in the grid afterwards; one unit until then.
        m_itens->field(QStringLiteral("QTDE")).setValue(1.0);
        m_itens->post();
        m_grid->setFocus();
    } catch (const db::Error &error) {
        // Removes the half-filled row from the grid when taking the code, setting a field or
        // posting has failed.
        if (m_itens->isEditing())
            m_itens->cancel();
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmcomposicao::excluirProduto()
{
    if (!isEditing() || !m_itens->isOpen() || m_itens->isEmpty())
        return;
    try {
        // A row in Insert state has not been stored yet, so cancelling it is enough. A stored row
        // is deleted inside m_edit and comes back if the edit is cancelled.
        if (m_itens->state() == db::DatasetState::Insert)
            m_itens->cancel();
        else
            m_itens->remove();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

bool Tfrmcomposicao::saveRecord()
{
    // Read before post(), which ends the Insert state. It later chooses between the log texts and
    // between the codes 1 for an inclusion and 2 for a change.
    const bool inserting = dataset().state() == db::DatasetState::Insert;
    bool posted = false;
    try {
        if (!m_edit)
            m_edit.emplace(m_modulo.Conexao);
        // A refused post returns with m_edit still open, so the user can correct the record and
        // save again in the same transaction.
        if (!dataset().post())
            return false;
        posted = true;
        if (m_itens->isEditing() && !m_itens->post())
            return false;
        const QString name = dataset().field(QStringLiteral("RECEITA")).asString();
        // Written before the commit, so a db::Error from the log also ends in the catch below and
        // undoes the edit.
        services().writeUserLog((inserting ? QStringLiteral("Incluiu Composição - ")
                                           : QStringLiteral("Alterou Composição - "))
                                    + name,
                                inserting ? 1 : 2);
        m_edit->commit();
        m_edit.reset();
    } catch (const db::Error &error) {
        // The whole edit is rolled back: the window goes back to browsing what is stored.
        m_edit.reset();
        undoShown(error.text(), posted);
        // m_edit is already empty at this point, so a modeChanged that follows the cancel only
        // reloads the items.
        if (isEditing())
            cancelar();
        return false;
    }
    return true;
}

bool Tfrmcomposicao::removeRecord()
{
    // The recipe and its items go in one unit of work.
    const QString code = dataset().field(QStringLiteral("CODIGO")).asString();
    try {
        const QString name = dataset().field(QStringLiteral("RECEITA")).asString();
        // The log entry is handed over as a callback, so deleteRecipe decides when it is written.
        // An error from either one lands in the same catch.
        CompositionRegister(m_modulo.Conexao).deleteRecipe(code, [this, &name] {
            services().writeUserLog(QStringLiteral("Excluiu Composição - ") + name, 3);
        });
    } catch (const db::Error &error) {
        undoShown(error.text(), false);
        return false;
    }
    try {
        const int line = dataset().recNo();
        dataset().refresh();
        if (!dataset().isEmpty())
            dataset().setRecNo(std::min(line, dataset().recordCount()));
        loadItems();
    } catch (const db::Error &error) {
        // The recipe is already deleted, so a failed refresh is reported but the method still
        // returns true.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    return true;
}

void Tfrmcomposicao::locate()
{
    // The locator works on the module's shared qrreceita, not on this window's dataset, so
    // browsing there leaves the current recipe alone. The query is reopened in name order first.
    db::Dataset &recipes = m_modulo.dataset(QStringLiteral("qrreceita"));
    try {
        recipes.close();
        recipes.clearParams();
        recipes.setSql(QStringLiteral("SELECT * FROM C000024 ORDER BY RECEITA"));
        recipes.open();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    Tfrmloc_receita locator(m_modulo, this);
    locator.exec();
    // The choice is read from the row the shared query stands on after the locator closes, not
    // from the value exec() returns.
    if (recipes.isOpen() && !recipes.isEmpty())
        locateCode(recipes.field(QStringLiteral("CODIGO")).asString());
}

void Tfrmcomposicao::done(int result)
{
    // Taken before the base class closes the window, so codigoReceita can still answer if the
    // dataset is closed afterwards.
    m_result = codigoReceita();
    ui::RegisterWindow::done(result);
}

} // namespace kd::catalogue
