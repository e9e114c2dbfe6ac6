/*
 * Runs a window that shows one dataset record at a time and switches between Browse, where rows
 * are walked, added, changed or deleted, and Edit, where the record is typed and then saved or
 * cancelled. showEvent calls start(), which once only wires the fields, registers the controls
 * with the services and opens the dataset. Buttons and menu shortcuts lead to the same methods;
 * these check the mode again, and those that change it move the dataset first and then call
 * setMode, which sets what is visible and enabled. Saving and deleting write row, user log and
 * audit in one transaction.
 */
#include "platform/ui/registerwindow.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace kd::ui {

namespace {

const int kDeleteLevel = 4;

// Settles which widgets hand Enter on, which ones besides buttons are catalogued, and where the
// focus starts. A multi-line text edit is not among them, so Enter still breaks a line there.
bool takesEnterAsTab(QObject *object)
{
    return qobject_cast<QLineEdit *>(object) || qobject_cast<QComboBox *>(object)
           || qobject_cast<QAbstractSpinBox *>(object) || qobject_cast<QCheckBox *>(object);
}

// Wants the whole record as before, but can be made smaller than it: then it scrolls.
class FichaArea : public QScrollArea
{
public:
    explicit FichaArea(QWidget *parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // Enter and Tab may go to a field out of sight.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            // The signal comes for the whole application, with null when no widget has the focus,
            // so widgets outside this record are sorted out first.
            if (now && widget() && widget()->isAncestorOf(now))
                ensureWidgetVisible(now);
        });
    }

    QSize sizeHint() const override
    {
        // The stock hint of QScrollArea is capped by the font height, which would cut a large
        // record short.
        const QWidget *ficha = widget();
        return ficha ? ficha->sizeHint().expandedTo(ficha->minimumSizeHint())
                     : QScrollArea::sizeHint();
    }
};

} // namespace

// Builds the bars, menus and connections around a still empty m_pficha. The dataset isn't opened
// and no control is registered here, because a subclass adds its fields later and its overrides
// aren't reached from a base constructor; that work waits for start(). setMode comes last because
// it needs the buttons and both menus.
RegisterWindow::RegisterWindow(RegisterServices &services, db::Dataset &dataset,
                               const QString &registerName, QWidget *owner)
    : QDialog(owner)
    , m_services(services)
    , m_dataset(dataset)
    , m_registerName(registerName)
{
    auto *layout = new QVBoxLayout(this);
    // A tall record scrolls inside the window, so the bar stays on a small screen.
    auto *area = new FichaArea(this);
    m_pficha = new QWidget;
    m_pficha->setObjectName(QStringLiteral("pficha"));
    area->setWidget(m_pficha);
    layout->addWidget(area, 1);

    m_pbotoes = new QWidget(this);
    m_pbotoes->setObjectName(QStringLiteral("pbotoes"));
    auto *bar = new QHBoxLayout(m_pbotoes);
    bar->setContentsMargins(0, 0, 0, 0);
    addButton(m_pbotoes, QStringLiteral("bincluir"), QStringLiteral("F2 | Incluir"));
    addButton(m_pbotoes, QStringLiteral("balterar"), QStringLiteral("F3 | Alterar"));
    addButton(m_pbotoes, QStringLiteral("bexcluir"), QStringLiteral("Del | Excluir"));
    addButton(m_pbotoes, QStringLiteral("blocalizar"), QStringLiteral("F6 | Localizar"));
    addButton(m_pbotoes, QStringLiteral("bprimeiro"), QStringLiteral("|<"));
    addButton(m_pbotoes, QStringLiteral("banterior"), QStringLiteral("<"));
    addButton(m_pbotoes, QStringLiteral("bproximo"), QStringLiteral(">"));
    addButton(m_pbotoes, QStringLiteral("bultimo"), QStringLiteral(">|"));
    addButton(m_pbotoes, QStringLiteral("brelatorios"), QStringLiteral("F7 | Relatórios"));
    addButton(m_pbotoes, QStringLiteral("bfechar"), QStringLiteral("ESC | Sair"));
    layout->addWidget(m_pbotoes);

    m_pgravar = new QWidget(this);
    m_pgravar->setObjectName(QStringLiteral("pgravar"));
    auto *saveBar = new QHBoxLayout(m_pgravar);
    saveBar->setContentsMargins(0, 0, 0, 0);
    saveBar->addStretch();
    addButton(m_pgravar, QStringLiteral("bgravar"), QStringLiteral("F2 | Gravar"));
    addButton(m_pgravar, QStringLiteral("bcancelar"), QStringLiteral("ESC | Cancelar"));
    layout->addWidget(m_pgravar);

    connect(button(QStringLiteral("bincluir")), &QPushButton::clicked, this,
            &RegisterWindow::incluir);
    connect(button(QStringLiteral("balterar")), &QPushButton::clicked, this,
            &RegisterWindow::alterar);
    connect(button(QStringLiteral("bexcluir")), &QPushButton::clicked, this,
            &RegisterWindow::excluir);
    connect(button(QStringLiteral("blocalizar")), &QPushButton::clicked, this,
            &RegisterWindow::localizar);
    connect(button(QStringLiteral("bprimeiro")), &QPushButton::clicked, this,
            &RegisterWindow::primeiro);
    connect(button(QStringLiteral("banterior")), &QPushButton::clicked, this,
            &RegisterWindow::anterior);
    connect(button(QStringLiteral("bproximo")), &QPushButton::clicked, this,
            &RegisterWindow::proximo);
    connect(button(QStringLiteral("bultimo")), &QPushButton::clicked, this,
            &RegisterWindow::ultimo);
    connect(button(QStringLiteral("brelatorios")), &QPushButton::clicked, this,
            &RegisterWindow::relatorios);
    connect(button(QStringLiteral("bfechar")), &QPushButton::clicked, this,
            &RegisterWindow::reject);
    connect(button(QStringLiteral("bgravar")), &QPushButton::clicked, this,
            &RegisterWindow::gravar);
    connect(button(QStringLiteral("bcancelar")), &QPushButton::clicked, this,
            &RegisterWindow::cancelar);

    m_browseMenu = new QMenu(this);
    m_browseMenu->setObjectName(QStringLiteral("popnormal"));
    addAction(m_browseMenu, QStringLiteral("Incluir1"), QStringLiteral("Incluir"), Qt::Key_F2,
              &RegisterWindow::incluir);
    addAction(m_browseMenu, QStringLiteral("Alterar1"), QStringLiteral("Alterar"), Qt::Key_F3,
              &RegisterWindow::alterar);
    addAction(m_browseMenu, QStringLiteral("Excluir1"), QStringLiteral("Excluir"), Qt::Key_Delete,
              &RegisterWindow::excluir);
    addAction(m_browseMenu, QStringLiteral("Localizar1"), QStringLiteral("Localizar"), Qt::Key_F6,
              &RegisterWindow::localizar);
    addAction(m_browseMenu, QStringLiteral("Relatorios1"), QStringLiteral("Relatórios"),
              Qt::Key_F7, &RegisterWindow::relatorios);
    addAction(m_browseMenu, QStringLiteral("Fechar1"), QStringLiteral("Fechar"), Qt::Key_Escape,
              &RegisterWindow::reject);
    m_editMenu = new QMenu(this);
    m_editMenu->setObjectName(QStringLiteral("popedicao"));
    addAction(m_editMenu, QStringLiteral("Gravar1"), QStringLiteral("Gravar"), Qt::Key_F2,
              &RegisterWindow::gravar);
    addAction(m_editMenu, QStringLiteral("Cancelar1"), QStringLiteral("Cancelar"), Qt::Key_Escape,
              &RegisterWindow::cancelar);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        (isEditing() ? m_editMenu : m_browseMenu)->popup(mapToGlobal(at));
    });

    connect(&m_dataset, &db::Dataset::currentChanged, this, [this] {
        updateControls();
        currentRecordChanged();
    });
    connect(&m_dataset, &db::Dataset::stateChanged, this, &RegisterWindow::updateControls);
    setMode(Mode::Browse);
}

RegisterWindow::~RegisterWindow() = default;

QPushButton *RegisterWindow::addButton(QWidget *bar, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, bar);
    button->setObjectName(name);
    // Enter belongs to the fields, never to a default button.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    // The bar must have its layout before this is called. The object name is the key under which
    // button() and updateControls find the button, and the name registered for access.
    bar->layout()->addWidget(button);
    m_buttons.insert(name, button);
    return button;
}

QAction *RegisterWindow::addAction(QMenu *menu, const QString &name, const QString &caption,
                                   const QKeySequence &key, void (RegisterWindow::*slot)())
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, slot);
    menu->addAction(action);
    // The window gets the action as well, as a shortcut in a closed pop-up menu alone would not
    // fire; the qualifier is needed because this method hides the inherited one.
    QWidget::addAction(action);
    return action;
}

QPushButton *RegisterWindow::button(const QString &objectName) const
{
    return m_buttons.value(objectName, nullptr);
}

void RegisterWindow::start()
{
    if (m_started)
        return;
    // Set before the work, so showing the window again, even after a failed opening, does not
    // register controls or install filters twice.
    m_started = true;
    installFieldBehaviour();
    // Controls registered under the register's group; those refused stay disabled.
    for (const Control &control : controlCatalogue()) {
        // The catalogue holds a name only once, so a refusal is carried to all widgets that bear
        // the name.
        if (!m_services.registerControl(accessGroup(), control.name, control.caption)) {
            m_refused.insert(control.name);
            for (QWidget *widget : findChildren<QWidget *>(control.name))
                widget->setEnabled(false);
        }
    }
    try {
        openDataset();
    } catch (const db::Error &error) {
        showDatabaseError(error.text());
    }
    setMode(Mode::Browse);
}

// Lists the named buttons and entry fields, each name once, with a caption a person can read.
// Names starting with "qt_" belong to the inner parts of Qt's own widgets, such as the line edit
// inside a spin box.
QList<RegisterWindow::Control> RegisterWindow::controlCatalogue() const
{
    // A field's caption is the label that names it.
    QHash<const QWidget *, QString> labels;
    for (const QLabel *label : findChildren<QLabel *>())
        if (label->buddy())
            labels.insert(label->buddy(), label->text());
    QList<Control> controls;
    QSet<QString> seen;
    for (QWidget *widget : findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || seen.contains(name))
            continue;
        if (!qobject_cast<QAbstractButton *>(widget) && !takesEnterAsTab(widget))
            continue;
        seen.insert(name);
        QString caption;
        if (auto *b = qobject_cast<QAbstractButton *>(widget))
            caption = b->text();
        // A glyph ("*", "...") says less than the label or the hint.
        const auto says = [](const QString &text) {
            return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
        };
        // The caption is sought in the button's text, then the label, then the tool tip. A "..."
        // button whose label reads "&Cidade:" is listed as "Cidade"; "F2 | Incluir" has letters
        // and is kept as it is; with no text at all the object name serves.
        if (!says(caption))
            caption = labels.value(widget, caption);
        if (!says(caption) && !widget->toolTip().isEmpty())
            caption = widget->toolTip();
        caption = caption.simplified();
        caption.remove(QLatin1Char('&'));
        if (caption.endsWith(QLatin1Char(':')))
            caption.chop(1);
        controls << Control{name, caption.isEmpty() ? name : caption};
    }
    return controls;
}

void RegisterWindow::openDataset()
{
    m_dataset.close();
    m_dataset.open();
    m_dataset.first();
}

void RegisterWindow::showEvent(QShowEvent *event)
{
    // start() runs first because setMode shows one bar and hides the other, which changes the size
    // hint fitScreen uses.
    start();
    fitScreen();
    QDialog::showEvent(event);
}

void RegisterWindow::fitScreen()
{
    if (m_fitted)
        return;
    // One try only, so a size the user chose is kept when the window is shown again.
    m_fitted = true;
    const QScreen *display = screen();
    if (!display)
        return;
    // The title bar is not part of the window's size; its room is kept.
    const QRect room = display->availableGeometry();
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QSize most(room.width(), room.height() - titleBar);
    QSize wanted = size();
    // Sized by Qt, which keeps a window within two thirds of the screen: the whole record
    // where the screen has room for it.
    if (!testAttribute(Qt::WA_Resized))
        wanted = wanted.expandedTo(sizeHint());
    // With 1366 x 728 available and a title bar of 30, a record wanting 900 x 1000 gets 900 x 698
    // and scrolls inside FichaArea.
    wanted = wanted.boundedTo(most);
    // QDialog places the window on the screen afterwards, by this size.
    if (wanted != size())
        resize(wanted);
}

void RegisterWindow::installFieldBehaviour()
{
    installFocusColors(m_pficha);
    // Fields are taken as they are at this moment: one added to m_pficha after start() gets no
    // Enter handling.
    const QList<QWidget *> fields = m_pficha->findChildren<QWidget *>();
    for (QWidget *field : fields) {
        if (takesEnterAsTab(field))
            field->installEventFilter(this);
    }
}

void RegisterWindow::setEnterTarget(QWidget *from, QWidget *to)
{
    m_enterTargets.insert(from, to);
}

bool RegisterWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && takesEnterAsTab(watched)) {
            auto *field = static_cast<QWidget *>(watched);
            // A target set by setEnterTarget wins while it exists and is enabled; otherwise Enter
            // moves like Tab. The key is swallowed either way, so the field itself never sees it.
            const QPointer<QWidget> target = m_enterTargets.value(field);
            if (target && target->isEnabled())
                target->setFocus(Qt::TabFocusReason);
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Brings the whole window in line with the mode but does not touch the dataset, so callers put
// that in or out of edit themselves. F2 and Esc appear in both menus; enabling one menu's actions
// at a time keeps those shortcuts from being ambiguous.
void RegisterWindow::setMode(Mode mode)
{
    m_mode = mode;
    m_pficha->setEnabled(mode == Mode::Edit);
    m_pbotoes->setVisible(mode == Mode::Browse);
    m_pgravar->setVisible(mode == Mode::Edit);
    for (QAction *action : m_browseMenu->actions())
        action->setEnabled(mode == Mode::Browse);
    for (QAction *action : m_editMenu->actions())
        action->setEnabled(mode == Mode::Edit);
    updateControls();
    modeChanged(mode);
}

void RegisterWindow::updateControls()
{
    const bool browsing = m_mode == Mode::Browse;
    const bool hasRows = m_dataset.isOpen() && !m_dataset.isEmpty();
    const int row = m_dataset.recNo();
    // Rows count from 1: at row 1 of 5 only the forward buttons are on, at row 5 only the backward
    // ones, and with a single row none of the four.
    const bool atFirst = row <= 1;
    const bool atLast = row >= m_dataset.recordCount();
    auto enable = [this](const QString &name, bool on) {
        if (QPushButton *b = button(name))
            b->setEnabled(on && allowed(name));
    };
    enable(QStringLiteral("bincluir"), browsing);
    enable(QStringLiteral("balterar"), browsing);
    enable(QStringLiteral("bexcluir"), browsing);
    enable(QStringLiteral("blocalizar"), browsing);
    enable(QStringLiteral("brelatorios"), browsing);
    enable(QStringLiteral("bfechar"), browsing);
    enable(QStringLiteral("bprimeiro"), browsing && hasRows && !atFirst);
    enable(QStringLiteral("banterior"), browsing && hasRows && !atFirst);
    enable(QStringLiteral("bproximo"), browsing && hasRows && !atLast);
    enable(QStringLiteral("bultimo"), browsing && hasRows && !atLast);
    enable(QStringLiteral("bgravar"), !browsing);
    enable(QStringLiteral("bcancelar"), !browsing);
}

QWidget *RegisterWindow::firstField() const
{
    const QList<QWidget *> fields = m_pficha->findChildren<QWidget *>();
    for (QWidget *field : fields) {
        // isEnabledTo leaves out m_pficha itself, so a field counts even while Browse keeps the
        // panel disabled. The order is that of the child tree, not the tab order.
        if (takesEnterAsTab(field) && field->isEnabledTo(m_pficha)
            && field->focusPolicy() != Qt::NoFocus) {
            return field;
        }
    }
    return nullptr;
}

// An empty text means that no user log entry is written. The argument is 1 for an inclusion, 2 for
// a change and 3 for a deletion.
QString RegisterWindow::userLogText(int) const
{
    return {};
}

QString RegisterWindow::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir ") + m_registerName;
}

bool RegisterWindow::locateCode(const QString &code)
{
    return m_dataset.locate(codeFieldName(), code, db::LocateOption::CaseInsensitive);
}

void RegisterWindow::showDatabaseError(const QString &text)
{
    dialogs::error(QStringLiteral("Erro"), db::userMessage(text));
}

// The mode and the right are tested here again because setMode enables the menu actions by mode
// alone, so F2 arrives even when the button is disabled. The row is appended before a code is
// taken, and newRecord runs with the code already in its field. A database error cancels the
// half-made row and leaves the window in Browse.
void RegisterWindow::incluir()
{
    if (isEditing() || !allowed(QStringLiteral("bincluir")))
        return;
    if (!mayStartInclusion())
        return;
    try {
        if (!m_dataset.isOpen())
            m_dataset.open();
        m_dataset.append();
        const QString counter = codeCounter();
        m_takenCode.clear();
        if (!counter.isEmpty()) {
            m_takenCode = m_services.takeCode(counter);
            m_dataset.field(codeFieldName()).setValue(m_takenCode);
        }
        newRecord();
    } catch (const db::Error &error) {
        if (m_dataset.isEditing())
            m_dataset.cancel();
        showDatabaseError(error.text());
        return;
    }
    setMode(Mode::Edit);
    // Only after setMode: the fields of a disabled panel do not take the focus.
    if (QWidget *field = firstField())
        field->setFocus(Qt::OtherFocusReason);
    inclusionStarted();
}

void RegisterWindow::alterar()
{
    if (isEditing() || !allowed(QStringLiteral("balterar")))
        return;
    if (!m_dataset.isOpen() || m_dataset.isEmpty()
        || m_dataset.field(codeFieldName()).asString().isEmpty()) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("Nenhum registro foi selecionado!"));
        return;
    }
    m_dataset.edit();
    setMode(Mode::Edit);
    if (QWidget *field = firstField())
        field->setFocus(Qt::OtherFocusReason);
}

// Saves in a fixed order: pending text into the dataset, checks, saveRecord, then back to Browse.
// A refused check leaves the user in Edit with what was typed.
void RegisterWindow::gravar()
{
    if (!isEditing() || !m_dataset.isEditing())
        return;
    // The field still being typed (a save by key) counts in the checks.
    m_dataset.flushEdits();
    if (!checkDateBoxes(this) || !validate())
        return;
    // Read before saving, since the state may be another once the record is posted.
    const bool inserting = m_dataset.state() == db::DatasetState::Insert;
    m_auditWritten = false;
    if (!saveRecord())
        return;
    setMode(Mode::Browse);
    // A register with a save of its own that wrote no audit row gets it now.
    const QString table = auditTable();
    if (!m_auditWritten && !table.isEmpty()) {
        // The save has succeeded by now, so an error here is only shown and the rest goes on.
        try {
            m_services.writeAudit(table, auditHistory(),
                                  inserting ? QStringLiteral("INCLUIU")
                                            : QStringLiteral("ALTEROU"),
                                  m_dataset.field(codeFieldName()).asString());
        } catch (const db::Error &error) {
            showDatabaseError(error.text());
        }
    }
    if (QPushButton *b = button(QStringLiteral("bincluir")))
        b->setFocus(Qt::OtherFocusReason);
    afterSaved(inserting);
}

// Tells the user of an error after the transaction object is gone. With posted false the window
// stays in Edit, so the record can be corrected and saved again. With posted true the dataset took
// the row for written though it was not kept, so it is refreshed and the window goes to Browse.
void RegisterWindow::undoShown(const QString &error, bool posted)
{
    if (posted) {
        try {
            m_dataset.refresh();
        } catch (const db::Error &refresh) {
            // The rows shown may still claim what was rolled back: say so as well.
            showDatabaseError(error + QLatin1Char('\n') + refresh.text());
            setMode(Mode::Browse);
            return;
        }
    }
    showDatabaseError(error);
    if (posted)
        setMode(Mode::Browse);
}

// Posts the row and writes its log entry and audit row under one transaction; they count only once
// commit() is reached, and true means just that. A post that answers false ends the save without a
// message from here, and gravar then stays in Edit.
bool RegisterWindow::saveRecord()
{
    const bool inserting = m_dataset.state() == db::DatasetState::Insert;
    const int kind = inserting ? 1 : 2;
    bool posted = false;
    try {
        db::Transaction transaction(m_dataset.connection());
        if (!m_dataset.post())
            return false;
        posted = true;
        // The entry tells what was written, so it follows the post.
        const QString text = userLogText(kind);
        if (!text.isEmpty())
            m_services.writeUserLog(text, kind);
        writeWithRecord(inserting);
        // The audit row belongs to the save: kept with the row or not at all.
        const QString table = auditTable();
        if (!table.isEmpty()) {
            m_services.writeAudit(table, auditHistory(),
                                  inserting ? QStringLiteral("INCLUIU")
                                            : QStringLiteral("ALTEROU"),
                                  m_dataset.field(codeFieldName()).asString());
        }
        transaction.commit();
        // Set only after the commit; it tells gravar that no second audit row is needed.
        m_auditWritten = true;
    } catch (const db::Error &error) {
        undoShown(error.text(), posted);
        return false;
    }
    return true;
}

// Ends an edit in this order: state and code are read while the record still exists,
// afterCancelled runs, the number goes back to its counter, and only then is the dataset
// cancelled. If the counter gave 15 and the user typed 99, afterCancelled gets 99 while 15 is
// given back.
void RegisterWindow::cancelar()
{
    if (!isEditing())
        return;
    const bool wasInsert = m_dataset.state() == db::DatasetState::Insert;
    const QString code = m_dataset.isEditing() ? m_dataset.field(codeFieldName()).asString()
                                               : QString();
    afterCancelled(wasInsert, code);
    try {
        // The number the counter handed out goes back, not a code typed over it.
        if (wasInsert && givesCodeBack() && !codeCounter().isEmpty() && !m_takenCode.isEmpty())
            m_services.giveCodeBack(codeCounter(), m_takenCode);
    } catch (const db::Error &error) {
        showDatabaseError(error.text());
    }
    if (m_dataset.isEditing())
        m_dataset.cancel();
    setMode(Mode::Browse);
}

// Asks in turn for Browse mode, the right to the button, a row, an authorisation and mayDelete; a
// no from one of them ends it with the record untouched. removeRecord reads the texts for itself,
// as the copies taken here serve only the audit row written when it wrote none.
void RegisterWindow::excluir()
{
    if (isEditing() || !allowed(QStringLiteral("bexcluir")))
        return;
    if (!m_dataset.isOpen() || m_dataset.isEmpty())
        return;
    if (!m_services.authorise(deleteAuthorisationText(), kDeleteLevel)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    if (!mayDelete())
        return;
    // What the audit row tells is read before the row goes.
    const QString table = auditTable();
    const QString history = auditHistory();
    const QString code = m_dataset.field(codeFieldName()).asString();
    m_auditWritten = false;
    if (!removeRecord())
        return;
    // A register with a deletion of its own that wrote no audit row gets it now.
    if (!m_auditWritten && !table.isEmpty()) {
        try {
            m_services.writeAudit(table, history, QStringLiteral("EXCLUIU"), code);
        } catch (const db::Error &error) {
            showDatabaseError(error.text());
        }
    }
    updateControls();
}

// Works like saveRecord: deletion, log entry and audit row stand or fall by one commit, and on
// false excluir takes no further step.
bool RegisterWindow::removeRecord()
{
    // What the entries tell is read before the row goes.
    const QString text = userLogText(3);
    const QString table = auditTable();
    const QString history = auditHistory();
    const QString code = m_dataset.field(codeFieldName()).asString();
    try {
        db::Transaction transaction(m_dataset.connection());
        if (!m_dataset.remove())
            return false;
        if (!text.isEmpty())
            m_services.writeUserLog(text, 3);
        if (!table.isEmpty())
            m_services.writeAudit(table, history, QStringLiteral("EXCLUIU"), code);
        transaction.commit();
        m_auditWritten = true;
    } catch (const db::Error &error) {
        // Passed as posted even when remove() itself threw, so the rows are read again in either
        // case and the window ends in Browse.
        undoShown(error.text(), true);
        return false;
    }
    return true;
}

void RegisterWindow::localizar()
{
    if (!isEditing() && allowed(QStringLiteral("blocalizar")))
        locate();
}

void RegisterWindow::relatorios()
{
    if (!isEditing() && allowed(QStringLiteral("brelatorios")))
        reports();
}

void RegisterWindow::primeiro()
{
    if (!isEditing() && m_dataset.isOpen())
        m_dataset.first();
}

void RegisterWindow::anterior()
{
    if (!isEditing() && m_dataset.isOpen())
        m_dataset.prior();
}

void RegisterWindow::proximo()
{
    if (!isEditing() && m_dataset.isOpen())
        m_dataset.next();
}

void RegisterWindow::ultimo()
{
    if (!isEditing() && m_dataset.isOpen())
        m_dataset.last();
}

// QDialog calls this for Esc and for the window's close button alike, so closing during an edit
// only cancels it; a second close then leaves the window.
void RegisterWindow::reject()
{
    // Esc while editing cancels; while browsing it closes.
    if (isEditing()) {
        cancelar();
        return;
    }
    QDialog::reject();
}

} // namespace kd::ui
