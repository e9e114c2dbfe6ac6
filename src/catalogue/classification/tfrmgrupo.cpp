/*
 * Edits a group together with its subgroups and the sizes of the current subgroup. Moving to
 * another group reloads the subgroups, and moving to another subgroup reloads the sizes;
 * m_loadedGroup and m_loadedSubgroup remember what is shown, so a repeated signal costs no query.
 * Entering edit mode opens m_edit, the transaction that the grids' posts and deletions join.
 * saveRecord posts what is pending, writes the log, renumbers the sizes and commits, while leaving
 * edit mode without a commit rolls everything back.
 */
#include "catalogue/classification/tfrmgrupo.h"

#include "catalogue/classification/groupregister.h"
#include "catalogue/classification/tfrmxloc_grupo.h"
#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/databinding.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/maskededit.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace kd::catalogue {

namespace {

// Without focus of its own, a click leaves the cursor in the grid being edited, and with
// autoDefault off Enter in a dialog can't press the button.
QPushButton *editButton(QWidget *owner, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, owner);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A row still being typed is dropped here, so whatever has to be kept must be posted before the
// call. The parameters of the former query are cleared before the new SQL and its CODIGO are set.
// Errors pass to the caller.
void reload(db::Dataset &dataset, const QString &sql, const QString &code)
{
    if (dataset.isEditing())
        dataset.cancel();
    dataset.close();
    dataset.clearParams();
    dataset.setSql(sql);
    dataset.setParam(QStringLiteral("CODIGO"), code);
    dataset.open();
}

} // namespace

Tfrmgrupo::Tfrmgrupo(frame::Tfrmmodulo &modulo, ui::RegisterServices &services, QWidget *owner)
    : ui::RegisterWindow(services, modulo.dataset(QStringLiteral("qrgrupo")),
                         QStringLiteral("Grupo / Subgrupo"), owner)
    , m_modulo(modulo)
    , m_subgrupo(modulo.dataset(QStringLiteral("qrsubgrupo")))
    , m_grade(modulo.dataset(QStringLiteral("qrgrade_subgrupo")))
{
    setObjectName(QStringLiteral("Tfrmgrupo"));
    setWindowTitle(QStringLiteral("GRUPO / SUBGRUPO | Ficha de Cadastro"));

    auto *grid = new QGridLayout(pficha());
    m_ecodigo = new QLineEdit(pficha());
    m_ecodigo->setObjectName(QStringLiteral("ecodigo"));
    m_ecodigo->setReadOnly(true);
    m_ecodigo->setFocusPolicy(Qt::NoFocus);
    ui::bindLineEdit(m_ecodigo, dataset(), QStringLiteral("CODIGO"));
    m_enome = new QLineEdit(pficha());
    m_enome->setObjectName(QStringLiteral("enome"));
    m_enome->setMaxLength(30);
    ui::makeUpperCase(m_enome);
    ui::bindLineEdit(m_enome, dataset(), QStringLiteral("GRUPO"));

    m_gridSubgrupo = new ui::DataGrid(pficha());
    m_gridSubgrupo->setObjectName(QStringLiteral("DBGrid1"));
    m_gridSubgrupo->setEditable(true);
    m_gridSubgrupo->setDataset(m_subgrupo,
                               {{QStringLiteral("CODIGO"), 7, QStringLiteral("Cod."), true},
                                {QStringLiteral("SUBGRUPO"), 30, QStringLiteral("Subgrupo")},
                                {QStringLiteral("COMISSAO"), 8, QStringLiteral("Comissão")}});
    m_gridGrade = new ui::DataGrid(pficha());
    m_gridGrade->setObjectName(QStringLiteral("DBGrid2"));
    m_gridGrade->setEditable(true);
    m_gridGrade->setDataset(m_grade,
                            {{QStringLiteral("CODIGO"), 7, QStringLiteral("Código"), true},
                             {QStringLiteral("NUMERACAO"), 10, QStringLiteral("Numeração")},
                             {QStringLiteral("ORDEM"), 6, QStringLiteral("Ordem"), true}});

    QPushButton *toSizes = editButton(pficha(), "bgrade", QStringLiteral("F3 | -->"));
    QPushButton *toSubgroups = editButton(pficha(), "bsubgrupo", QStringLiteral("F4 | <--"));
    QPushButton *dropSubgroup = editButton(pficha(), "bexcluir_subgrupo",
                                           QStringLiteral("F7 | Excluir Subgrupo"));
    QPushButton *dropSize = editButton(pficha(), "bexcluir_grade",
                                       QStringLiteral("F8 | Excluir Numeração"));
    grid->addWidget(new QLabel(QStringLiteral("Código:"), pficha()), 0, 0);
    grid->addWidget(m_ecodigo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Nome:"), pficha()), 1, 0);
    grid->addWidget(m_enome, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Subgrupos"), pficha()), 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Numeração"), pficha()), 2, 2, 1, 2);
    grid->addWidget(m_gridSubgrupo, 3, 0, 1, 2);
    grid->addWidget(m_gridGrade, 3, 2, 1, 2);
    grid->addWidget(toSizes, 4, 0);
    grid->addWidget(dropSubgroup, 4, 1);
    grid->addWidget(toSubgroups, 4, 2);
    grid->addWidget(dropSize, 4, 3);
    grid->setRowStretch(3, 1);
    setEnterTarget(m_enome, m_gridSubgrupo);

    // Each action goes into the menu and onto the window itself, which keeps its key working
    // wherever the focus is in the window. It starts disabled and is listed in m_editActions,
    // through which modeChanged switches it on for editing.
    const auto editAction = [this](const char *name, const QString &caption, Qt::Key key,
                                   auto slot) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(false);
        editMenu()->addAction(action);
        QWidget::addAction(action);
        m_editActions << action;
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QAction *sizes = editAction("EditarGrade1", QStringLiteral("Editar Grade"), Qt::Key_F3,
                                [this] { m_gridGrade->setFocus(); });
    QAction *subgroups = editAction("VoltarSubgrupo1", QStringLiteral("Voltar para Subgrupo"),
                                    Qt::Key_F4, [this] { m_gridSubgrupo->setFocus(); });
    QAction *f7 = editAction("ExcluirSubgrupo1", QStringLiteral("Excluir Subgrupo"), Qt::Key_F7,
                             [this] { excluirSubgrupo(); });
    QAction *f8 = editAction("ExcluirGrade1", QStringLiteral("Excluir Grade"), Qt::Key_F8,
                             [this] { excluirGrade(); });
    // The buttons trigger the actions rather than call the methods: a disabled action ignores
    // trigger, so outside edit mode a click does as little as the key.
    connect(toSizes, &QPushButton::clicked, sizes, &QAction::trigger);
    connect(toSubgroups, &QPushButton::clicked, subgroups, &QAction::trigger);
    connect(dropSubgroup, &QPushButton::clicked, f7, &QAction::trigger);
    connect(dropSize, &QPushButton::clicked, f8, &QAction::trigger);

    // Entering the sizes posts a pending subgroup; leaving them posts a pending size.
    const auto post = [this](db::Dataset &ds) {
        // Errors are shown here because an exception must not travel out of a slot into Qt's
        // signal code.
        try {
            if (ds.isEditing())
                ds.post();
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    };
    // A size typed and posted opens the next; an empty list opens on its first.
    const auto typeSize = [this] {
        // A row already in insertion is the blank one to type into, so no second one is opened.
        if (!isEditing() || !m_grade.isOpen() || m_grade.state() == db::DatasetState::Insert)
            return;
        try {
            m_grade.append();
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
            return;
        }
        // The cursor goes to the last row, column 1, which is NUMERACAO; column 0 holds the code.
        // With three sizes stored, the new one is row 3.
        m_gridGrade->setCurrentIndex(
            m_gridGrade->model()->index(m_gridGrade->model()->rowCount() - 1, 1));
    };
    connect(m_gridGrade, &ui::DataGrid::focusEntered, this, [this, post, typeSize] {
        // The subgroup is posted before a size row can be opened, since a size belongs to a
        // subgroup and loadSizes shows none for one still being inserted.
        post(m_subgrupo);
        if (m_grade.isOpen() && m_grade.isEmpty() && !m_subgrupo.isEmpty())
            typeSize();
    });
    connect(m_gridGrade, &ui::DataGrid::lastRowPosted, this, typeSize);
    connect(m_gridGrade, &ui::DataGrid::focusLeft, this, [this] { m_gridGrade->postRow(); });
    connect(m_gridGrade, &ui::DataGrid::enterPressed, this,
            [this] { button(QStringLiteral("bgravar"))->setFocus(); });
    // This may fire often, also while a list is being reloaded; loadSizes returns at once when the
    // subgroup is still the same.
    connect(&m_subgrupo, &db::Dataset::currentChanged, this, [this] { loadSizes(); });
}

Tfrmgrupo::~Tfrmgrupo()
{
    // Edits left open when the window goes are not kept.
    m_edit.reset();
}

void Tfrmgrupo::openDataset()
{
    db::Dataset &grupo = dataset();
    grupo.close();
    grupo.clearParams();
    grupo.setSql(QStringLiteral("SELECT * FROM C000017 ORDER BY CODIGO"));
    grupo.open();
    grupo.first();
    // Forced, because the first group may be the one already remembered in m_loadedGroup, and the
    // lists would then keep their former rows.
    loadSubgroups(true);
}

// Shows the subgroups of the current group, then the sizes of whichever subgroup is current.
// Without force, a group already loaded is left alone.
void Tfrmgrupo::loadSubgroups(bool force)
{
    const QString group = dataset().isOpen() && !dataset().isEmpty()
                              ? dataset().field(QStringLiteral("CODIGO")).asString()
                              : QString();
    if (!force && group == m_loadedGroup)
        return;
    // Remembered before the query runs, so a list that failed to load is not tried again for the
    // same group unless the load is forced.
    m_loadedGroup = group;
    try {
        reload(m_subgrupo,
               QStringLiteral("SELECT * FROM C000018 WHERE CODGRUPO = :CODIGO ORDER BY SUBGRUPO"),
               group);
    } catch (const db::Error &) {
        // A list that cannot be read stays empty, as the register always did.
    }
    // An empty string would not do as the marker: it is also what loadSizes uses for "no
    // subgroup", and moving to a group without subgroups could then leave the former sizes on
    // show.
    m_loadedSubgroup = QStringLiteral("\x01"); // the sizes follow whatever was loaded
    loadSizes();
}

void Tfrmgrupo::loadSizes()
{
    // A subgroup still being inserted counts as none, so the size list stays empty until it is
    // posted.
    const QString subgroup = m_subgrupo.isOpen() && !m_subgrupo.isEmpty()
                                     && m_subgrupo.state() != db::DatasetState::Insert
                                 ? m_subgrupo.field(QStringLiteral("CODIGO")).asString()
                                 : QString();
    // The same code is still loaded when the size list is closed, as after a failed read.
    if (subgroup == m_loadedSubgroup && m_grade.isOpen())
        return;
    m_loadedSubgroup = subgroup;
    try {
        reload(m_grade,
               QStringLiteral("SELECT * FROM C000020 WHERE CODSUBGRUPO = :CODIGO ORDER BY ORDEM"),
               subgroup);
    } catch (const db::Error &) {
        // As the subgroups: an unreadable list stays empty.
    }
}

void Tfrmgrupo::currentRecordChanged()
{
    // While editing, a reload would cancel the subgroup or size being typed. modeChanged reloads
    // the lists once browsing resumes.
    if (!isEditing())
        loadSubgroups();
}

QWidget *Tfrmgrupo::firstField() const
{
    return m_enome;
}

// Starts and ends the unit of work as the window goes in and out of editing.
void Tfrmgrupo::modeChanged(Mode mode)
{
    for (QAction *action : std::as_const(m_editActions))
        action->setEnabled(mode == Mode::Edit);
    if (mode == Mode::Edit) {
        // Emplacing over an open transaction would destroy it and roll back the work done so far,
        // so one already open is kept.
        if (!m_edit)
            m_edit.emplace(m_modulo.Conexao);
        if (dataset().state() == db::DatasetState::Insert) {
            // A group being inserted has its code before it is posted. The lists are reloaded for
            // that code, so the subgroups and sizes of the group shown before don't stay on
            // screen. Remembering the code keeps a later unforced load from running again.
            m_loadedGroup = dataset().field(QStringLiteral("CODIGO")).asString();
            try {
                reload(m_subgrupo,
                       QStringLiteral("SELECT * FROM C000018 WHERE CODGRUPO = :CODIGO"
                                      " ORDER BY SUBGRUPO"),
                       m_loadedGroup);
            } catch (const db::Error &) {
                // A new group has no subgroups to show.
            }
            loadSizes();
        }
        return;
    }
    // Back to browsing: what a cancel leaves open is undone, and the lists show the truth.
    if (m_edit) {
        // Rows still being typed are cancelled before the rollback. After a successful save m_edit
        // is already empty and just the reload below is left to do.
        if (m_subgrupo.isEditing())
            m_subgrupo.cancel();
        if (m_grade.isEditing())
            m_grade.cancel();
        m_edit.reset();
    }
    loadSubgroups(true);
}

QString Tfrmgrupo::groupName() const
{
    // Trimmed for validate as well as for the log, so a name made of blanks counts as missing.
    return dataset().field(QStringLiteral("GRUPO")).asString().trimmed();
}

bool Tfrmgrupo::validate()
{
    if (groupName().isEmpty()) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                         QStringLiteral("Favor informar um nome válido para este grupo!"));
        m_enome->setFocus();
        return false;
    }
    return true;
}

// Posts from the innermost list outwards: size, subgroup, group. When a post returns false the
// window goes on editing with m_edit still open, so the user can correct the row and save again; a
// db::Error instead ends the edit.
bool Tfrmgrupo::saveRecord()
{
    // Read before the post, after which the row is no longer in insertion. It chooses the log
    // entry: kind 1 for an inclusion, 2 for a change.
    const bool inserting = dataset().state() == db::DatasetState::Insert;
    // Tells undoShown whether the group row had already been posted when the error came.
    bool posted = false;
    try {
        if (!m_edit)
            m_edit.emplace(m_modulo.Conexao);
        if (m_grade.isEditing()) {
            // The flush comes before the isModified test, so that the test sees what was typed in
            // the cell and doesn't discard it as a blank row.
            m_grade.flushEdits();
            // The blank row opened for the next size is no size.
            if (m_grade.state() == db::DatasetState::Insert && !m_grade.isModified())
                m_grade.cancel();
            else if (!m_grade.post())
                return false;
        }
        if (m_subgrupo.isEditing()) {
            // Taken before the post for the same reason as inserting above.
            const bool newSubgroup = m_subgrupo.state() == db::DatasetState::Insert;
            // A subgroup without a name stops the save (its post is aborted); nothing of
            // the edit is written until the commit below.
            if (!m_subgrupo.post())
                return false;
            const QString name = m_subgrupo.field(QStringLiteral("SUBGRUPO")).asString();
            services().writeUserLog((newSubgroup ? QStringLiteral("Incluiu Subgrupo - ")
                                                 : QStringLiteral("Alterou Subgrupo - "))
                                        + name,
                                    newSubgroup ? 1 : 2);
        }
        if (!dataset().post())
            return false;
        posted = true;
        services().writeUserLog(
            (inserting ? QStringLiteral("Incluiu Grupo - ") : QStringLiteral("Alterou Grupo - "))
                + groupName(),
            inserting ? 1 : 2);
        // Runs inside m_edit, which renumberSizes joins, so the new order is stored or undone with
        // the rest. After the middle one of sizes 1, 2, 3 was deleted, the remaining two become 1
        // and 2.
        if (m_subgrupo.isOpen() && !m_subgrupo.isEmpty())
            GroupRegister(m_modulo.Conexao)
                .renumberSizes(m_subgrupo.field(QStringLiteral("CODIGO")).asString());
        m_edit->commit();
        m_edit.reset();
    } catch (const db::Error &error) {
        // The whole edit is rolled back: the window goes back to browsing what is stored.
        m_edit.reset();
        undoShown(error.text(), posted);
        if (isEditing())
            cancelar();
        return false;
    }
    return true;
}

// Shows the refusal itself; a caller just stops on false.
bool Tfrmgrupo::authorised(const QString &text)
{
    if (services().authorise(text, 4))
        return true;
    dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
    return false;
}

bool Tfrmgrupo::removeRecord()
{
    // The group goes with its subgroups and their sizes in one unit of work.
    const QString code = dataset().field(QStringLiteral("CODIGO")).asString();
    const QString text = QStringLiteral("Excluiu Grupo/SubGrupo - ") + groupName();
    try {
        // Declared inside the try, so on an error it is destroyed, and the deletion rolled back,
        // before the handler shows anything.
        db::Transaction transaction(m_modulo.Conexao);
        GroupRegister(m_modulo.Conexao).deleteGroup(code);
        services().writeUserLog(text, 3);
        transaction.commit();
    } catch (const db::Error &error) {
        undoShown(error.text(), false);
        return false;
    }
    // The deletion is committed by now, so a failure to refresh is shown but the method still
    // reports success.
    try {
        const int line = dataset().recNo();
        dataset().refresh();
        if (!dataset().isEmpty())
            dataset().setRecNo(std::min(line, dataset().recordCount()));
        loadSubgroups(true);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    return true;
}

void Tfrmgrupo::excluirSubgrupo()
{
    if (!isEditing() || !m_subgrupo.isOpen() || m_subgrupo.isEmpty())
        return;
    // A subgroup never posted has nothing stored, so cancelling the row is enough and no
    // authorisation is asked.
    if (m_subgrupo.state() == db::DatasetState::Insert) {
        m_subgrupo.cancel();
        return;
    }
    if (!authorised(QStringLiteral("Excluir subgrupo")))
        return;
    try {
        // The deletion joins the transaction opened for the edit, so cancelling the edit brings
        // the subgroup and its sizes back.
        GroupRegister(m_modulo.Conexao)
            .deleteSubgroup(m_subgrupo.field(QStringLiteral("CODIGO")).asString());
        m_subgrupo.refresh();
        // Makes loadSizes read again whichever subgroup the refresh has made current.
        m_loadedSubgroup = QStringLiteral("\x01");
        loadSizes();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmgrupo::excluirGrade()
{
    if (!isEditing() || !m_grade.isOpen() || m_grade.isEmpty())
        return;
    // As with a subgroup, an unposted size is just dropped.
    if (m_grade.state() == db::DatasetState::Insert) {
        m_grade.cancel();
        return;
    }
    if (!authorised(QStringLiteral("Excluir numeração")))
        return;
    try {
        GroupRegister(m_modulo.Conexao)
            .deleteSize(m_grade.field(QStringLiteral("CODIGO")).asString());
        // The sizes left keep their ORDEM for now, with a gap where the deleted one was;
        // saveRecord closes it for the current subgroup.
        m_grade.refresh();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmgrupo::locate()
{
    Tfrmxloc_grupo lookup(m_modulo, this);
    lookup.exec();
    // An empty loc_retorno1 means nothing was chosen, and the register stays on its row.
    if (!m_modulo.loc_retorno1.isEmpty())
        locateCode(m_modulo.loc_retorno1);
}

} // namespace kd::catalogue
