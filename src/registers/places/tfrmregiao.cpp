/*
 * Edits one table in place through a single dataset shared by the grid, the buttons and the keys.
 * Showing the window runs abrir, which reloads the rows; a write passes through the before-post
 * hook, which completes the row. Deletion has two entrances, excluir and the grid's own request,
 * each with its own question, and both end in removeCurrent. Database errors in loading, writing
 * through gravarLinha and deleting are caught on the spot and shown.
 */
#include "registers/places/tfrmregiao.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datagrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::places {

namespace {

QPushButton *addButton(QWidget *owner, QHBoxLayout *bar, const QString &name,
                       const QString &caption)
{
    auto *button = new QPushButton(caption, owner);
    button->setObjectName(name);
    button->setAutoDefault(false);
    // The buttons take no focus, so clicking one leaves the keyboard in the grid.
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}

} // namespace

Tfrmregiao::Tfrmregiao(db::Connection &conexao, CodeSource codes, QWidget *owner)
    : QDialog(owner)
    , m_codes(std::move(codes))
    , m_query(std::make_unique<db::Dataset>(conexao, QStringLiteral("select * from c000005")))
{
    setObjectName(QStringLiteral("Tfrmregiao"));
    setWindowTitle(QStringLiteral("REGIÕES DE CLIENTE | Relação"));
    m_query->setObjectName(QStringLiteral("qrregiao"));
    m_query->setTable(QStringLiteral("c000005"));
    m_query->setKeyFields({QStringLiteral("CODIGO")});
    // Runs ahead of each post. A typed "norte" is stored as "NORTE". The code is drawn only for a
    // new row, so editing a region keeps its key, and drawn only at this point, so a new row that
    // is cancelled uses up no number.
    m_query->setBeforePost([this](db::Dataset &ds) {
        db::Field regiao = ds.field(QStringLiteral("REGIAO"));
        regiao.setValue(regiao.asString().toUpper());
        if (ds.state() == db::DatasetState::Insert)
            ds.field(QStringLiteral("CODIGO")).setValue(m_codes(QStringLiteral("000005")));
    });
    m_query->setWritesInTransaction(true);

    auto *layout = new QVBoxLayout(this);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditable(true);
    m_grid->setDataset(*m_query, {{QStringLiteral("CODIGO"), 11, QStringLiteral("Código"), true},
                                  {QStringLiteral("REGIAO"), 56, QStringLiteral("Região")}});
    layout->addWidget(m_grid, 1);
    auto *bar = new QHBoxLayout;
    QPushButton *remove = addButton(this, bar, QStringLiteral("bexcluir"),
                                    QStringLiteral("F4 | Excluir"));
    bar->addStretch();
    QPushButton *close = addButton(this, bar, QStringLiteral("bfechar"),
                                   QStringLiteral("ESC | Sair"));
    layout->addLayout(bar);
    connect(remove, &QPushButton::clicked, this, &Tfrmregiao::excluir);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *excluir1 = new QAction(QStringLiteral("Excluir"), this);
    excluir1->setObjectName(QStringLiteral("Excluir1"));
    excluir1->setShortcut(Qt::Key_F4);
    connect(excluir1, &QAction::triggered, this, &Tfrmregiao::excluir);
    // The shortcut works only once the action belongs to a widget; on the window itself, F4 works
    // whichever child has the focus.
    addAction(excluir1);
    // The grid's own deletion (Ctrl+Delete) asks in its own words.
    connect(m_grid, &ui::DataGrid::deleteRequested, this, [this] {
        // With no row there is nothing to confirm, so the question is skipped.
        if (!m_query->isOpen() || m_query->isEmpty())
            return;
        if (dialogs::question(QStringLiteral("Confirmação"), QStringLiteral("Excluir registro?"))
            == dialogs::Button::Yes) {
            removeCurrent();
        }
    });
    // Escape works in two steps: while a row is being edited it only drops the edit, and the next
    // press closes the window.
    connect(m_grid, &ui::DataGrid::escapePressed, this, [this] {
        if (m_query->isEditing())
            m_query->cancel();
        else
            reject();
    });
    resize(560, 420);
}

// The unique_ptr to db::Dataset needs the full type, which the header only forward declares.
Tfrmregiao::~Tfrmregiao() = default;

// Reloading on each show means a window hidden and shown again starts from the table's present
// rows, at the first one.
void Tfrmregiao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    abrir();
}

void Tfrmregiao::abrir()
{
    try {
        // An open query is closed first so that open runs the select again.
        m_query->close();
        m_query->open();
        m_query->first();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

// True also when there was nothing to write, so a caller can treat false as "the row was not
// saved". A database error has already been shown by then and needs no second message.
bool Tfrmregiao::gravarLinha()
{
    if (!m_query->isEditing())
        return true;
    try {
        return m_query->post();
    } catch (const db::Error &error) {
        // The write's own unit of work is rolled back (a caller's is doomed) already.
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
}

void Tfrmregiao::excluir()
{
    if (!m_query->isOpen() || m_query->isEmpty())
        return;
    // Any answer other than Yes, including dismissing the message, keeps the region.
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                         QStringLiteral("Confirma a exclusão desta região?"),
                         dialogs::Button::Yes | dialogs::Button::No)
        != dialogs::Button::Yes) {
        return;
    }
    removeCurrent();
}

// Asks nothing and does not test for an empty query; both callers have done so before calling.
void Tfrmregiao::removeCurrent()
{
    try {
        if (m_query->isEditing())
            m_query->cancel();
        m_query->remove();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

} // namespace kd::places
