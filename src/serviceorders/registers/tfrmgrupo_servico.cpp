/*
 * Edits the service groups directly in a grid over one dataset that the window owns. Typing
 * changes the dataset's current row, and postPending decides what becomes of it: it is written,
 * dropped when it is a new row without a name, or kept when the write fails. Adding a row and
 * leaving the window both pass through postPending and stop when it returns false. Deleting
 * instead cancels the pending edit, asks, and checks with ServiceUse before the row is removed.
 */
#include "serviceorders/registers/tfrmgrupo_servico.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datagrid.h"
#include "serviceorders/registers/serviceuse.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kd::serviceorders {

Tfrmgrupo_servico::Tfrmgrupo_servico(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_query(
          std::make_unique<db::Dataset>(modulo.Conexao, QStringLiteral("select * from c000012")))
{
    setObjectName(QStringLiteral("Tfrmgrupo_servico"));
    setWindowTitle(QStringLiteral("GRUPO DE SERVIÇOS | Relação"));
    m_query->setTable(QStringLiteral("c000012"));
    m_query->setKeyFields({QStringLiteral("CODIGO")});
    m_query->setWritesInTransaction(true);
    // Runs before each write. The name is stored in capitals, and a new row gets its code only
    // now, so a row cancelled before the post never asks for one. An existing row, or a code
    // already filled in, is left alone.
    m_query->setBeforePost([this](db::Dataset &rows) {
        rows.field(QStringLiteral("GRUPO"))
            .setValue(rows.field(QStringLiteral("GRUPO")).asString().toUpper());
        if (rows.state() == db::DatasetState::Insert
            && rows.field(QStringLiteral("CODIGO")).asString().isEmpty())
            rows.field(QStringLiteral("CODIGO"))
                .setValue(m_modulo.codifica(QStringLiteral("000012")));
    });
    m_query->open();

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("GRUPO DE SERVIÇOS | Relação"), this);
    title->setObjectName(QStringLiteral("pnlTitulo"));
    layout->addWidget(title);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataset(*m_query, {{QStringLiteral("CODIGO"), 8, QStringLiteral("Código"), true},
                                  {QStringLiteral("GRUPO"), 30, QStringLiteral("Grupo")}});
    m_grid->setEditable(true);
    connect(m_grid, &ui::DataGrid::deleteRequested, this, &Tfrmgrupo_servico::excluir);
    connect(m_grid, &ui::DataGrid::escapePressed, this, &Tfrmgrupo_servico::reject);
    layout->addWidget(m_grid, 1);
    auto *bar = new QHBoxLayout;
    auto *bincluir = new QPushButton(QStringLiteral("Ins | Incluir"), this);
    bincluir->setObjectName(QStringLiteral("bincluir"));
    bincluir->setAutoDefault(false);
    connect(bincluir, &QPushButton::clicked, this, [this] {
        // The row in progress is settled first; if the database refuses it, no new row is added
        // and the user stays on the one to correct.
        if (!postPending())
            return;
        incluir();
        m_grid->setFocus(Qt::OtherFocusReason);
        // Column 1 is the group name, since column 0 holds the code. With three rows after the
        // append, the cursor goes to row index 2.
        m_grid->setCurrentIndex(m_grid->model()->index(m_grid->model()->rowCount() - 1, 1));
    });
    bar->addWidget(bincluir);
    auto *bexcluir = new QPushButton(QStringLiteral("F4 | Excluir"), this);
    bexcluir->setObjectName(QStringLiteral("bexcluir"));
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmgrupo_servico::excluir);
    auto *bsair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    bsair->setObjectName(QStringLiteral("bsair"));
    connect(bsair, &QPushButton::clicked, this, &Tfrmgrupo_servico::reject);
    bar->addWidget(bexcluir);
    bar->addStretch(1);
    bar->addWidget(bsair);
    layout->addLayout(bar);
    auto *f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(f4, &QShortcut::activated, this, &Tfrmgrupo_servico::excluir);
    resize(520, 420);
    // Appending here puts the dataset in insert state at once; leaving without typing a name drops
    // the row again in postPending.
    if (m_query->isEmpty()) {
        incluir();
        m_grid->setCurrentIndex(m_grid->model()->index(0, 1));
    }
    m_grid->setFocus(Qt::OtherFocusReason);
}

Tfrmgrupo_servico::~Tfrmgrupo_servico() = default;

void Tfrmgrupo_servico::incluir()
{
    m_query->append();
}

// Returns true when nothing is left pending, whether because no edit was open, the row was written
// or a nameless new row was dropped. False tells the caller to stay.
bool Tfrmgrupo_servico::postPending()
{
    if (!m_query->isEditing())
        return true;
    // Text still in the grid's editor has to reach the dataset before the name is tested, or a
    // name just typed would count as missing.
    m_query->flushEdits();
    // A name of blanks alone counts as none. This holds for inserted rows only; an existing row
    // goes on to the post whatever its name.
    if (m_query->state() == db::DatasetState::Insert
        && m_query->field(QStringLiteral("GRUPO")).asString().trimmed().isEmpty()) {
        m_query->cancel();
        return true;
    }
    try {
        return m_query->post();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
}

// Qt sends Escape and the title bar's close button through reject as well, so these also save the
// pending row and can be held back by a failed write.
void Tfrmgrupo_servico::reject()
{
    if (postPending())
        QDialog::reject();
}

void Tfrmgrupo_servico::excluir()
{
    // Cancelling comes before the emptiness test, because the cancelled row may have been the only
    // one in the list.
    if (m_query->isEditing())
        m_query->cancel();
    if (m_query->isEmpty())
        return;
    if (dialogs::question(QStringLiteral("Aviso"), deleteQuestion()) != dialogs::Button::Yes)
        return;
    const QString code = m_query->field(QStringLiteral("CODIGO")).asString();
    // The use count and the removal share one handler, so when the count itself fails the row is
    // not removed.
    try {
        if (ServiceUse(m_modulo.Conexao).groupInUse(code)) {
            dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                             ServiceUse::inUseText());
            return;
        }
        m_query->remove();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

} // namespace kd::serviceorders
