/*
 * Lists purchase notes in a grid, narrowed by supplier, period and number, and leads from a row to
 * including, changing or deleting a note. Reads go through NoteList with the filter taken from the
 * boxes, and show() puts the result in both m_rows and the grid, so a grid row is also an index
 * into m_rows. m_row holds the current index and follow() derives from it what depends on the
 * selection. Opening or deleting a note ends with a fresh read, so the list reflects the database
 * and not the edited object. The constructor sets the widgets, rights and dates before its first
 * read, because that read and follow() use them.
 */
#include "purchasing/note/tfrmcompra_menu.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/lookupwindow.h"
#include "platform/ui/titlepanel.h"
#include "purchasing/note/noteregisters.h"
#include "purchasing/note/purchasenotewriter.h"
#include "purchasing/note/tfrmcompra.h"

#include <QAction>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace kd::purchasing {

namespace {

using dialogs::Button;

const QString kMoney = QStringLiteral("###,###,##0.00");

// The grid's columns and the order their titles give (none: the title does nothing).
struct ListColumn
{
    // UTF-8 text, so it is turned into a QString with fromUtf8 wherever it is shown; fromLatin1
    // would garble the accents.
    const char *title;
    std::optional<NoteOrder> order;
};
// The position of an entry is its grid column: header clicks index this table by section, and
// show() builds its cells in the same sequence. Adding or moving a column means changing both
// places, and the stretched section 4 ("Emitente") as well.
const ListColumn kColumns[] = {{"Seq.", NoteOrder::Sequencia},
                               {"Número", NoteOrder::Numero},
                               {"Emissão", NoteOrder::Emissao},
                               {"Lançamento", NoteOrder::Lancamento},
                               {"Emitente ", NoteOrder::Fornecedor},
                               {"Mod", NoteOrder::Modelo},
                               {"Esp.", NoteOrder::Especie},
                               {"Sér", NoteOrder::Serie},
                               {"CFOP", NoteOrder::Cfop},
                               {"Total-R$", NoteOrder::Total},
                               {"B.Cálculo", NoteOrder::BaseIcms},
                               {"Valor", NoteOrder::ValorIcms},
                               {"ISENTO", std::nullopt},
                               {"OUTRAS", std::nullopt}};

} // namespace

// Builds the whole window, registers the rights of three buttons and loads the period that monthOf
// gives for today, so the list is already filled when the window appears.
Tfrmcompra_menu::Tfrmcompra_menu(PurchaseServices services, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("NOTAS FISCAIS DE ENTRADA | Relação"));
    auto *layout = new QVBoxLayout(this);
    // No border: the title panel carries the caption and moves the window.
    layout->addWidget(ui::makeTitlePanel(this, QStringLiteral("ptitulo")));
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Fornecedor:"), this));
    m_fornecedor = new QLineEdit(this);
    m_fornecedor->setObjectName(QStringLiteral("efornecedor"));
    connect(m_fornecedor, &QLineEdit::returnPressed, this, [this] { fornecedorEnter(); });
    m_fornecedor->installEventFilter(this);
    filters->addWidget(m_fornecedor, 1);
    auto *bfornecedor = new QToolButton(this);
    bfornecedor->setObjectName(QStringLiteral("bfornecedor"));
    bfornecedor->setText(QStringLiteral("..."));
    // Without a focus policy the button leaves the cursor where it was when clicked, so opening
    // the search does not count as leaving the current box.
    bfornecedor->setFocusPolicy(Qt::NoFocus);
    connect(bfornecedor, &QToolButton::clicked, this, [this] { fornecedorButtonClick(); });
    filters->addWidget(bfornecedor);
    filters->addWidget(new QLabel(QStringLiteral("Período:"), this));
    m_de = new QDateEdit(this);
    m_de->setObjectName(QStringLiteral("DateEdit1"));
    m_ate = new QDateEdit(this);
    m_ate->setObjectName(QStringLiteral("DateEdit2"));
    for (QDateEdit *d : {m_de, m_ate}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        filters->addWidget(d);
    }
    filters->addWidget(new QLabel(QStringLiteral("Número:"), this));
    m_numero = new QLineEdit(QStringLiteral("000000"), this);
    m_numero->setObjectName(QStringLiteral("ENUMERO"));
    connect(m_numero, &QLineEdit::editingFinished, this,
            [this] { m_numero->setText(frame::zerarcodigo(m_numero->text().trimmed(), 6)); });
    filters->addWidget(m_numero);
    auto *bfiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    bfiltrar->setObjectName(QStringLiteral("bfiltrar"));
    connect(bfiltrar, &QPushButton::clicked, this, [this] { bfiltrarClick(); });
    filters->addWidget(bfiltrar);
    m_bfiltrar = bfiltrar;
    // Enter moves on: number, first date, second date, then "Filtrar".
    connect(m_numero, &QLineEdit::returnPressed, m_de, [this] { m_de->setFocus(); });
    // QDateEdit has no returnPressed signal, so Enter in the two dates is caught in eventFilter().
    for (QDateEdit *d : {m_de, m_ate})
        d->installEventFilter(this);
    layout->addLayout(filters);

    m_grid = new QTableWidget(0, int(std::size(kColumns)), this);
    m_grid->setObjectName(QStringLiteral("grid"));
    QStringList titles;
    for (const ListColumn &c : kColumns)
        titles << QString::fromUtf8(c.title);
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The clicked section is used directly as an index into kColumns; "ISENTO" and "OUTRAS" carry
    // no order, so a click on them does nothing.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (const auto order = kColumns[section].order)
            sortBy(*order);
    });
    // This also fires while show() refills the grid, not just on a user's move. It is why show()
    // replaces m_rows first and why follow() checks the index against the list.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        m_row = row;
        follow();
    });
    layout->addWidget(m_grid, 1);

    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("Empresa:"), this));
    m_empresa = new QLabel(this);
    m_empresa->setObjectName(QStringLiteral("lempresa"));
    footer->addWidget(m_empresa, 1);
    footer->addWidget(new QLabel(QStringLiteral("Quantidade de Documentos Fiscais:"), this));
    m_rqde = new QLabel(this);
    m_rqde->setObjectName(QStringLiteral("rqde"));
    footer->addWidget(m_rqde);
    footer->addWidget(new QLabel(QStringLiteral("Total:"), this));
    m_rtotal = new QLabel(this);
    m_rtotal->setObjectName(QStringLiteral("rtotal"));
    footer->addWidget(m_rtotal);
    layout->addLayout(footer);

    auto *buttons = new QHBoxLayout;
    // Makes a button and an action with the same caption and shortcut. The action clicks the
    // button instead of calling run itself, and only while the button is enabled, so a key such as
    // Del obeys the same rights as the mouse. An empty QKeySequence gives no shortcut.
    const auto button = [&](const char *name, const char *caption, QKeySequence key,
                            std::function<void()> run) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, run);
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [b] {
            if (b->isEnabled())
                b->click();
        });
        addAction(action);
        buttons->addWidget(b);
        return b;
    };
    m_bincluir = button("bincluir", "F2 | Incluir", Qt::Key_F2, [this] { bincluirClick(); });
    m_balterar = button("balterar", "F3 | Alterar", Qt::Key_F3, [this] { balterarClick(); });
    m_bexcluir = button("bexcluir", "Del | Excluir", Qt::Key_Delete, [this] { bexcluirClick(); });
    button("brelatorio", "F7 | Relatórios", Qt::Key_F7, [this] {
        if (m_services.forms)
            m_services.forms->open(QStringLiteral("Tfrmlista_notacompra"), this);
    });
    // Shared by the button and the menu item. The list is read again once open() returns, whatever
    // happened in the import window.
    const auto importar = [this] {
        if (m_services.forms)
            m_services.forms->open(QStringLiteral("Tfrmimporta_nfe2"), this);
        bfiltrarClick();
    };
    button("bimportar", "Importar XML", QKeySequence(), importar);
    // Menu items without a button of their own.
    const auto menuItem = [this](const char *name, const char *caption, QKeySequence key,
                                 std::function<void()> run) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, run);
        addAction(action);
    };
    menuItem("mimporta_nfe", "Importa Nota Fiscal Eletrônica", QKeySequence(), importar);
    // "Localizar / Filtro": to the filter's first box.
    menuItem("mlocalizar", "Localizar / Filtro", Qt::Key_F6, [this] {
        m_fornecedor->setFocus();
        m_fornecedor->selectAll();
    });
    buttons->addStretch();
    button("bsair", "ESC | Sair", Qt::Key_Escape, [this] { QDialog::reject(); });
    // The right-click menu is made of the actions added to this window, so the buttons' actions
    // and the menuItem() ones appear there in the order they were added.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addLayout(buttons);

    // The rights of the list's buttons.
    if (m_services.registerControl) {
        // The results are kept in members instead of only being applied to the buttons, because
        // "Alterar" must be worked out again on each change of row and the click handlers check
        // the rights too.
        m_mayInclude = m_services.registerControl(rightsGroup(), m_bincluir->objectName(),
                                                  m_bincluir->text());
        m_mayChange = m_services.registerControl(rightsGroup(), m_balterar->objectName(),
                                                 m_balterar->text());
        m_mayDelete = m_services.registerControl(rightsGroup(), m_bexcluir->objectName(),
                                                 m_bexcluir->text());
    }
    // "Alterar" is not set here: it also depends on the selected row, and the show() below reaches
    // follow(), which sets it.
    m_bincluir->setEnabled(m_mayInclude);
    m_bexcluir->setEnabled(m_mayDelete);

    // The dates go into the boxes before the first read because filter() takes the period from the
    // widgets.
    const NoteListFilter month = NoteList::monthOf(m_services.today());
    m_de->setDate(month.from);
    m_ate->setDate(month.to);
    show(NoteList(m_services.modulo.Conexao).read(filter()), true);
    resize(1100, 620);
}

// Takes the boxes as they stand at the moment of the call. The supplier text goes in whole, so
// after a supplier is chosen it holds the code, a space and the name.
NoteListFilter Tfrmcompra_menu::filter() const
{
    NoteListFilter f;
    f.from = m_de->date();
    f.to = m_ate->date();
    f.supplier = m_fornecedor->text();
    f.number = m_numero->text();
    return f;
}

// Replaces the list and selects its first row. With recount false the document count and the total
// in the footer stay as they are, which is what sortBy() asks for.
void Tfrmcompra_menu::show(const QList<NoteListRow> &rows, bool recount)
{
    m_rows = rows;
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const NoteListRow &n = rows.at(r);
        // One cell per entry of kColumns, in its order: index 0 is obs7 under "Seq.", index 9 is
        // the total under "Total-R$", and index 13 is outras, the last of the fourteen.
        const QStringList cells{n.obs7,
                                n.numero,
                                n.emissao.toString(QStringLiteral("dd/MM/yyyy")),
                                n.lancamento.toString(QStringLiteral("dd/MM/yyyy")),
                                n.nomeFornecedor,
                                n.modelo,
                                n.especie,
                                n.serie,
                                n.cfop,
                                text::formatFloat(kMoney, n.total),
                                text::formatFloat(kMoney, n.baseIcms),
                                text::formatFloat(kMoney, n.valorIcms),
                                text::formatFloat(kMoney, n.isento),
                                text::formatFloat(kMoney, n.outras)};
        // The grid takes ownership of each new item and deletes the one it replaces.
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    m_grid->setUpdatesEnabled(true);
    if (recount) {
        const NoteListSummary s = NoteList::summary(rows);
        m_rqde->setText(QString::number(s.count));
        m_rtotal->setText(text::formatFloat(kMoney, s.total));
    }
    // An empty list gives -1, which follow() treats as no selection.
    m_row = rows.isEmpty() ? -1 : 0;
    if (m_row == 0)
        m_grid->setCurrentCell(0, 0);
    // Called directly because setCurrentCell sends no signal when cell (0, 0) was already current,
    // and an empty list has no cell to select. Without it the company and "Alterar" could still
    // describe a row of the previous list.
    follow();
}

// Brings "Alterar" and the company name in line with m_row. Changing needs both the right and a
// note whose situacao equals PurchaseNote::kSituacao; "Incluir" and "Excluir" depend on rights
// alone. An index outside the list disables "Alterar" and empties the company.
void Tfrmcompra_menu::follow()
{
    const bool changeable = m_row >= 0 && m_row < m_rows.size()
                            && m_rows.at(m_row).situacao == PurchaseNote::kSituacao;
    m_balterar->setEnabled(m_mayChange && changeable);
    m_empresa->setText(m_row >= 0 && m_row < m_rows.size() ? m_rows.at(m_row).empresa : QString());
}

// Sets m_row itself as well as the grid, since selecting the cell that is already current would
// not send the signal that normally does it.
void Tfrmcompra_menu::selectRow(int row)
{
    m_grid->setCurrentCell(row, 0);
    m_row = row;
    follow();
}

// The number is cleared after the read, because filter() would otherwise see an empty box. It
// therefore narrows this one read and has to be typed again for the next.
void Tfrmcompra_menu::bfiltrarClick()
{
    show(NoteList(m_services.modulo.Conexao).read(filter()), true);
    m_numero->clear();
}

// The order is handed to a new read; m_rows is not sorted in memory.
void Tfrmcompra_menu::sortBy(NoteOrder order)
{
    show(NoteList(m_services.modulo.Conexao).read(filter(), order), false);
}

// Turns what was typed into a known supplier, falling back on the search window when the code is
// not found. An empty box is left alone.
void Tfrmcompra_menu::fornecedorEnter()
{
    const QString typed = m_fornecedor->text().trimmed();
    if (typed.isEmpty())
        return;
    // Only the first six characters count as the code, so Enter on a box already filled with
    // "000123 ABC" looks up "000123" again.
    const QString code = frame::zerarcodigo(typed.left(6), 6);
    NoteRegisters registers(m_services.modulo.Conexao);
    auto supplier = registers.supplier(code);
    if (!supplier) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Fornecedor não encontrado!"));
        frame::Tfrmmodulo &modulo = m_services.modulo;
        // The search window hands its choice back through this shared field. Emptying it first
        // keeps the result of an earlier search from being taken as a choice when the window is
        // closed without one.
        modulo.loc_retorno1.clear();
        if (m_services.forms)
            m_services.forms->open(QStringLiteral("Tfrmxloc_fornecedor"), this);
        if (modulo.loc_retorno1.trimmed().isEmpty())
            return;
        supplier = registers.supplier(modulo.loc_retorno1.trimmed());
        // The choice is looked up again, and if it is not found the box keeps the typed text and
        // the cursor does not move on.
        if (!supplier)
            return;
    }
    m_fornecedor->setText(supplier->codigo + QLatin1Char(' ') + supplier->nome.toUpper());
    m_numero->setFocus();
}

// Searches by name, unlike fornecedorEnter(), which starts from a code. The box changes only when
// a choice was made and its supplier was found.
void Tfrmcompra_menu::fornecedorButtonClick()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    modulo.loc_retorno1.clear();
    if (!m_services.forms)
        return;
    // The form is created without being run so that its filter can be set first. The unique_ptr
    // destroys it on every return, although this window is its parent.
    std::unique_ptr<QDialog> window(
        m_services.forms->create(QStringLiteral("Tfrmxloc_fornecedor"), this));
    // Gives null both when no form was created and when the form is not a SearchWindow; either way
    // nothing is shown.
    auto *search = qobject_cast<ui::SearchWindow *>(window.get());
    if (!search)
        return;
    // The suppliers whose name begins with the box's text, by name; an empty box: none.
    const QString typed = m_fornecedor->text().trimmed().toUpper();
    ui::SearchFilter preset;
    if (!typed.isEmpty())
        preset.conditions << ui::SearchCondition{QStringLiteral("NOME"),
                                                 ui::SearchCondition::Op::BeginsWith, typed};
    preset.orderBy = QStringLiteral("NOME");
    search->setFilter(preset);
    // A runDialog hook takes the place of exec(). It must return only when the search is over,
    // since the choice is read right after it.
    if (m_services.runDialog)
        m_services.runDialog(*search);
    else
        search->exec();
    const QString chosen = modulo.loc_retorno1.trimmed();
    if (chosen.isEmpty())
        return;
    const auto supplier = NoteRegisters(modulo.Conexao).supplier(chosen);
    if (!supplier)
        return;
    m_fornecedor->setText(supplier->codigo + QLatin1Char(' ') + supplier->nome.toUpper());
    m_numero->setFocus();
}

// Handles focus entering the supplier box and Enter in the date boxes; events pass on to their
// widget unless true is returned.
bool Tfrmcompra_menu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fornecedor && event->type() == QEvent::FocusIn) {
        // Entering the box starts a new choice.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only a click or Tab clears the box. Focus set by code, as F6 does, or regained when
        // another window closes has a different reason and keeps the text, so a supplier just
        // chosen in the search is not lost.
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
            || reason == Qt::BacktabFocusReason)
            m_fornecedor->clear();
    }
    if ((watched == m_de || watched == m_ate) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_de)
                m_ate->setFocus();
            else
                m_bfiltrar->setFocus();
            // Stops the key here; passed on, Enter could reach the QDialog and press its default
            // button as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs the note window for a new or loaded note, then reads the list again and returns to the row
// that was selected before.
void Tfrmcompra_menu::openNote(PurchaseNote note)
{
    const int kept = m_row;
    // The selection is remembered by code, not by index, because the new read may move rows: a
    // note at row 3 can come back at row 4. If the code is no longer listed, the first row
    // selected by show() stays.
    const QString keptCode = kept >= 0 && kept < m_rows.size() ? m_rows.at(kept).codigo
                                                               : QString();
    {
        Tfrmcompra window(m_services, std::move(note), this);
        // A note whose items were just rebuilt from its entries is opened again by the user.
        if (!window.rebuilt()) {
            // Order of preference: m_runner, then the services' runDialog, then a plain exec().
            // The window is a local object, so a runner must not keep it after returning.
            if (m_runner)
                m_runner(window);
            else if (m_services.runDialog)
                m_services.runDialog(window);
            else
                window.exec();
        }
    }
    // Cleared before this read, so a number left in the box does not narrow the refreshed list.
    m_numero->clear();
    show(NoteList(m_services.modulo.Conexao).read(filter()), true);
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).codigo == keptCode) {
            selectRow(r);
            break;
        }
    }
}

// The note's code is drawn before the window opens, since the new note is built with it. Whether
// it was used is decided afterwards by looking for the code in c000087, as the note window is
// already destroyed when openNote() returns.
void Tfrmcompra_menu::bincluirClick()
{
    if (!m_mayInclude)
        return;
    const QString code = m_services.modulo.codifica(QStringLiteral("000087"));
    openNote(PurchaseNote::fresh(code, m_services.today()));
    // A new note left without being saved gives its number back while nobody took the next.
    if (!db::scalar(m_services.modulo.Conexao,
                    QStringLiteral("select count(*) from c000087 where codigo = ?"), {code})
             .toInt())
        m_services.modulo.devolveCodigo(QStringLiteral("000087"), code);
}

// The button's enabled state already combines the right with the row's situacao, so it serves as
// the check here too. The note is loaded by its code from the database, not taken from the list's
// row.
void Tfrmcompra_menu::balterarClick()
{
    if (!m_balterar->isEnabled() || m_row < 0 || m_row >= m_rows.size())
        return;
    PurchaseNote note;
    try {
        note = PurchaseNote::load(m_services.modulo.Conexao, m_rows.at(m_row).codigo);
    } catch (const NoteRefused &refused) {
        // On a refusal the reason is shown and the list is read again, since its row may no longer
        // match what is stored.
        dialogs::error(refused.title(), refused.text());
        bfiltrarClick();
        return;
    }
    openNote(std::move(note));
}

// Deletes the selected note after two steps: a confirmation whose default answer is No, then
// autentica.
void Tfrmcompra_menu::bexcluirClick()
{
    if (!m_mayDelete || m_row < 0 || m_row >= m_rows.size())
        return;
    const QString codigo = m_rows.at(m_row).codigo;
    const bool confirmed = dialogs::message(
                               dialogs::Icon::Question, QStringLiteral("Excluir"),
                               QStringLiteral("Confirma a exclusão desta nota fiscal?"),
                               Button::Yes | Button::No, Button::No)
                           == Button::Yes;
    // The conditions run in this order and stop at the first that fails, so autentica is asked
    // only after a Yes. When no autentica is supplied, nothing is deleted.
    if (confirmed && m_services.autentica
        && m_services.autentica(QStringLiteral("Exluir NF"), 4)) {
        try {
            const PurchaseNote note = PurchaseNote::load(m_services.modulo.Conexao, codigo);
            // The writer draws any numbers it needs through this function, so they come from the
            // same codifica as those of new notes.
            PurchaseNoteWriter writer(m_services.modulo.Conexao, [this](const QString &counter) {
                return m_services.modulo.codifica(counter);
            });
            // Runs before remove(), so whatever it sets on the writer is in place for the
            // deletion.
            if (m_services.writerParts)
                m_services.writerParts(writer);
            writer.remove(note);
        } catch (const kd::Error &error) {
            // Covers loading as well as removing: either failure is shown as a message and the
            // window stays open.
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    }
    // Reached after a refusal or an error too, so the list is read again in each of these cases.
    bfiltrarClick();
}

} // namespace kd::purchasing
