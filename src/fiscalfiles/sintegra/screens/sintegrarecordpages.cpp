/*
 * Builds the book's pages inside the generation window and keeps their grids, totals and reports
 * in step with the window's controls. Each grid is bound once to a dataset; later a tab change,
 * Enter in a filter box or a click on a title makes SintegraBook build a selection, which is
 * opened in that dataset and then, unless only the order changed, summed into a label. The last
 * entry and exit selections are kept, so a report runs over the same selection as the grid. The
 * period is copied from the date edits before those selections are built. Database errors raised
 * while opening or posting end in a dialog here.
 */
#include "fiscalfiles/sintegra/screens/sintegrarecordpages.h"

#include "fiscalfiles/sintegra/records/inventoryrecords.h"
#include "fiscalfiles/sintegra/screens/sintegrabook.h"
#include "fiscalfiles/sintegra/tfrmsintegra_gerar.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/ui/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace kd::fiscalfiles::sintegra::screens {

namespace {

const QString kPagesTitle = QStringLiteral("Sintegra");

// Relies on the item order set in filterChoice: index 1 is the note number, and anything else,
// even -1 for no choice, counts as CFOP.
BookFilter filterOf(const QComboBox *choice)
{
    return choice->currentIndex() == 1 ? BookFilter::NotaFiscal : BookFilter::Cfop;
}

// The order of the items is read back by position in filterOf, so a new entry or another order
// must be matched there.
QComboBox *filterChoice(QWidget *parent, const char *name)
{
    auto *choice = new QComboBox(parent);
    choice->setObjectName(QString::fromLatin1(name));
    choice->addItems({QStringLiteral("CFOP"), QStringLiteral("Nota Fiscal")});
    choice->setCurrentIndex(0);
    return choice;
}

QLabel *totalLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(QStringLiteral("0,00"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(110);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("font-weight:bold"));
    return label;
}

} // namespace

// Being a child of the window, the object is destroyed with it. The book starts with null dates
// because the date edits are looked up only in the body; syncPeriod fills them in before the book
// is used for a period. Nothing is opened here: the first rows arrive with the first page change.
SintegraRecordPages::SintegraRecordPages(Tfrmsintegra_gerar &form, frame::Tfrmmodulo &modulo,
                                         lookups::ReportServices *reports)
    : QObject(&form)
    , m_form(form)
    , m_modulo(modulo)
    , m_reports(reports)
    , m_book(std::make_unique<SintegraBook>(modulo.numero_terminal, QDate(), QDate()))
    , m_today([] { return QDate::currentDate(); })
    , m_entrada(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_saida(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_transporteEntrada(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_transporteSaida(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_inventario(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_cfop(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("SintegraRecordPages"));
    m_entrada->setObjectName(QStringLiteral("qrentrada_check"));
    m_saida->setObjectName(QStringLiteral("qrsaida_check"));
    m_first = form.findChild<QDateEdit *>(QStringLiteral("DateEdit1"));
    m_last = form.findChild<QDateEdit *>(QStringLiteral("DateEdit2"));
    m_registro74 = form.findChild<QCheckBox *>(QStringLiteral("bregistro74"));
    // Looked up by type alone, so it has to happen before the nested tab controls below are
    // created as further descendants of the window. Without one no page is built, the widget
    // pointers stay null and reload returns at once.
    m_pages = form.findChild<QTabWidget *>();
    if (!m_pages)
        return;
    // The long texts of the file's purpose and nature would widen the window past a
    // 1366-pixel screen; the lists still show them whole when opened.
    for (const char *name : {"ComboBox2", "ComboBox3"}) {
        if (auto *combo = form.findChild<QComboBox *>(QString::fromLatin1(name))) {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(60);
        }
    }

    m_registros = new QWidget(m_pages);
    m_registros->setObjectName(QStringLiteral("TabRegistros"));
    auto *layout = new QVBoxLayout(m_registros);
    m_records = new QTabWidget(m_registros);
    m_records->setObjectName(QStringLiteral("PageRegistros"));
    // The order of these five tabs is the numbering of the switch in reload; moving one means
    // moving its case too.
    m_records->addTab(buildEntrada(), QStringLiteral("50 - Entrada"));
    m_records->addTab(buildSaida(), QStringLiteral("50 - Saída"));
    m_records->addTab(buildTransporteEntrada(), QStringLiteral("70 - Entrada"));
    m_records->addTab(buildTransporteSaida(), QStringLiteral("70 - Saída"));
    m_records->addTab(buildInventario(), QStringLiteral("74 - Inventário"));
    layout->addWidget(m_records);
    m_cfopPage = buildCfop();
    // Registros goes in first, so that CFOP at position 2 lands right behind it, after the
    // window's own first tab.
    m_pages->insertTab(1, m_registros, QStringLiteral("Registros"));
    m_pages->insertTab(2, m_cfopPage, QStringLiteral("CFOP"));

    // Connected last on purpose: a QTabWidget emits currentChanged when it gets its first tab, and
    // no reload should run while the pages are still being built.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { reload(); });
    connect(m_records, &QTabWidget::currentChanged, this, [this] { reload(); });
    connect(m_entradaPages, &QTabWidget::currentChanged, this, [this] { reload(); });
}

SintegraRecordPages::~SintegraRecordPages() = default;

// Creates a view bound to a dataset for good; later openings change the dataset's contents, not
// the binding. Titles, fields and widths come from the book's column list, in the same order that
// sortBy uses to turn a clicked section back into a field.
ui::DataGrid *SintegraRecordPages::grid(BookGrid kind, db::Dataset &dataset, QWidget *parent,
                                        const char *name)
{
    auto *view = new ui::DataGrid(parent);
    view->setObjectName(QString::fromLatin1(name));
    QList<ui::DataGridColumn> columns;
    for (const BookColumn &c : SintegraBook::columns(kind))
        columns.append({c.field, c.widthChars, c.title, true});
    view->setDataset(dataset, columns);
    // The kinds left over here, Recebidas, Emitidas, Saida and TransporteEntrada, are exactly
    // those sortBy has a branch for.
    if (kind != BookGrid::TransporteSaida && kind != BookGrid::Inventario
        && kind != BookGrid::Cfop) {
        view->horizontalHeader()->setSectionsClickable(true);
        connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, kind](int section) { sortBy(kind, section); });
    }
    if (kind == BookGrid::Recebidas || kind == BookGrid::Emitidas || kind == BookGrid::Saida)
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this, kind, view](const QModelIndex &index) {
                    // The row clicked, whatever the selection made of it meanwhile.
                    const int row = view->gridModel()->datasetRow(index.row());
                    // Grid rows count from 0 and record numbers from 1, so dataset row 4 becomes
                    // record 5. The move must come before the flip, which works on the dataset's
                    // current record.
                    if (db::Dataset *ds = view->dataset(); ds && row >= 0)
                        ds->setRecNo(row + 1);
                    flipTurbo(kind);
                });
    return view;
}

// Auto-default is turned off here and on the other enabled buttons because in a QDialog Enter
// presses an auto-default button; Enter in a filter box would otherwise also close the window or
// print.
QPushButton *SintegraRecordPages::exitButton(QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("ESC | Sair"), parent);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, &m_form, &QDialog::reject);
    return button;
}

// Both sub-pages are views over the one dataset m_entrada and share the filter box, its choice and
// the total. Which notes the dataset holds depends on the sub-page shown when it was last opened,
// so changing the sub-page has to reload it.
QWidget *SintegraRecordPages::buildEntrada()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Tab50Entrada"));
    auto *layout = new QVBoxLayout(page);
    m_entradaPages = new QTabWidget(page);
    m_entradaPages->setObjectName(QStringLiteral("PageEntrada"));
    m_entradaPages->addTab(grid(BookGrid::Recebidas, *m_entrada, page, "grid_recebidas"),
                           QStringLiteral("Recebidas"));
    m_entradaPages->addTab(grid(BookGrid::Emitidas, *m_entrada, page, "grid_emitidas"),
                           QStringLiteral("Emitidas"));
    layout->addWidget(m_entradaPages, 1);
    auto *panel = new QHBoxLayout;
    ECFOP = new QLineEdit(page);
    ECFOP->setObjectName(QStringLiteral("ECFOP"));
    m_filtroEntrada = filterChoice(page, "rgfiltro_entrada");
    rtotal_entrada = totalLabel(page, "rtotal_entrada");
    auto *print = new QPushButton(QStringLiteral("Imprimir"), page);
    print->setObjectName(QStringLiteral("bimprimir_entrada"));
    print->setAutoDefault(false);
    panel->addWidget(new QLabel(QStringLiteral("Filtrar:"), page));
    panel->addWidget(ECFOP);
    panel->addWidget(m_filtroEntrada);
    panel->addStretch();
    panel->addWidget(new QLabel(QStringLiteral("Total das Notas Fiscais:"), page));
    panel->addWidget(rtotal_entrada);
    panel->addWidget(print);
    panel->addWidget(exitButton(page));
    layout->addLayout(panel);
    connect(ECFOP, &QLineEdit::returnPressed, this, [this] { ECFOPEnter(); });
    connect(print, &QPushButton::clicked, this, [this] { imprimirEntrada(); });
    return page;
}

// Laid out like the entry page but with a filter, total and dataset of its own, so filtering one
// side leaves the other as it was.
QWidget *SintegraRecordPages::buildSaida()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Tab50Saida"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(grid(BookGrid::Saida, *m_saida, page, "grid_saida"), 1);
    auto *panel = new QHBoxLayout;
    ECFOP2 = new QLineEdit(page);
    ECFOP2->setObjectName(QStringLiteral("ECFOP2"));
    m_filtroSaida = filterChoice(page, "rgfiltro_saida");
    rtotal_saida = totalLabel(page, "rtotal_saida");
    // Its "Imprimir" has no report of its own.
    auto *print = new QPushButton(QStringLiteral("Imprimir"), page);
    print->setObjectName(QStringLiteral("bimprimir_saida"));
    print->setAutoDefault(false);
    print->setEnabled(false);
    panel->addWidget(new QLabel(QStringLiteral("Filtrar:"), page));
    panel->addWidget(ECFOP2);
    panel->addWidget(m_filtroSaida);
    panel->addStretch();
    panel->addWidget(new QLabel(QStringLiteral("Total das Notas Fiscais:"), page));
    panel->addWidget(rtotal_saida);
    panel->addWidget(print);
    panel->addWidget(exitButton(page));
    layout->addLayout(panel);
    connect(ECFOP2, &QLineEdit::returnPressed, this, [this] { ECFOP2Enter(); });
    return page;
}

// Has no filter box, so its total covers all rows of the grid. Its print button leads to the
// report of the exit notes, not to the rows shown here.
QWidget *SintegraRecordPages::buildTransporteEntrada()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Tab70Entrada"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        grid(BookGrid::TransporteEntrada, *m_transporteEntrada, page, "grid_transporte_entrada"),
        1);
    auto *panel = new QHBoxLayout;
    rtotal_transporte = totalLabel(page, "rtotal_transporte");
    auto *print = new QPushButton(QStringLiteral("Imprimir"), page);
    print->setObjectName(QStringLiteral("bimprimir_transporte"));
    print->setAutoDefault(false);
    panel->addStretch();
    panel->addWidget(new QLabel(QStringLiteral("Total das Notas Fiscais:"), page));
    panel->addWidget(rtotal_transporte);
    panel->addWidget(print);
    panel->addWidget(exitButton(page));
    layout->addLayout(panel);
    connect(print, &QPushButton::clicked, this, [this] { imprimirTransporte(); });
    return page;
}

// Carries neither total nor filter, and its titles are not clickable; reload opens its dataset
// directly.
QWidget *SintegraRecordPages::buildTransporteSaida()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Tab70Saida"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        grid(BookGrid::TransporteSaida, *m_transporteSaida, page, "grid_transporte_saida"), 1);
    auto *panel = new QHBoxLayout;
    panel->addStretch();
    panel->addWidget(exitButton(page));
    layout->addLayout(panel);
    return page;
}

// Taking the snapshot is tied to its button alone, since it does more than read; reload merely
// opens the rows already there.
QWidget *SintegraRecordPages::buildInventario()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Tab74Inventario"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(grid(BookGrid::Inventario, *m_inventario, page, "grid_inventario"), 1);
    auto *panel = new QHBoxLayout;
    auto *snapshot = new QPushButton(QStringLiteral("Gerar Inventário"), page);
    snapshot->setObjectName(QStringLiteral("bgerar_inventario"));
    snapshot->setAutoDefault(false);
    auto *print = new QPushButton(QStringLiteral("Imprimir"), page);
    print->setObjectName(QStringLiteral("bimprimir_inventario"));
    print->setEnabled(false);
    panel->addWidget(snapshot);
    panel->addStretch();
    panel->addWidget(print);
    panel->addWidget(exitButton(page));
    layout->addLayout(panel);
    connect(snapshot, &QPushButton::clicked, this, [this] { bgerar_inventarioClick(); });
    return page;
}

QWidget *SintegraRecordPages::buildCfop()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TabCFOP"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(grid(BookGrid::Cfop, *m_cfop, page, "grid_cfop"), 1);
    return page;
}

// Called again before a selection is built because the user may have changed the dates since the
// last one. A date edit that was not found gives a null date.
void SintegraRecordPages::syncPeriod()
{
    m_book->setPeriod(m_first ? m_first->date() : QDate(), m_last ? m_last->date() : QDate());
}

// Decides which kind of notes m_entrada is opened with. Anything but the second sub-page,
// including a control not yet built, counts as Recebidas.
BookGrid SintegraRecordPages::entradaGrid() const
{
    return m_entradaPages && m_entradaPages->currentIndex() == 1 ? BookGrid::Emitidas
                                                                 : BookGrid::Recebidas;
}

void SintegraRecordPages::showError(const QString &text)
{
    dialogs::error(kPagesTitle, text);
}

// Sums the dataset's rows, so it must follow the opening; called earlier it would total the
// previous selection.
void SintegraRecordPages::showTotal(db::Dataset &dataset, BookGrid grid, QLabel *label)
{
    QString error;
    const std::optional<text::Decimal4> total = SintegraBook::total(dataset, grid, &error);
    if (!total) {
        // Never a part of the sum: the label is emptied and the reason shown.
        label->clear();
        showError(error);
        return;
    }
    label->setText(SintegraBook::formatTotal(*total));
}

// Opens the entry notes of the sub-page shown. Database errors are left to the callers, reload,
// ECFOPEnter and sortBy, which show them. With `totals` false the label keeps its value, which
// suits a new order over the same rows and saves reading them all again.
void SintegraRecordPages::openEntrada(const QString &filter, const QString &order, bool totals)
{
    syncPeriod();
    const BookGrid kind = entradaGrid();
    // Kept as a member because imprimirEntrada hands this very selection, with its filter and
    // order, to the report.
    m_entradaSelection = m_book->selection(kind, filter, filterOf(m_filtroEntrada), order);
    SintegraBook::open(*m_entrada, kind, m_entradaSelection);
    if (totals)
        showTotal(*m_entrada, kind, rtotal_entrada);
}

// The counterpart for exit notes. The selection it keeps is the one imprimirTransporte reports on.
void SintegraRecordPages::openSaida(const QString &filter, const QString &order, bool totals)
{
    syncPeriod();
    m_saidaSelection = m_book->selection(BookGrid::Saida, filter, filterOf(m_filtroSaida), order);
    SintegraBook::open(*m_saida, BookGrid::Saida, m_saidaSelection);
    if (totals)
        showTotal(*m_saida, BookGrid::Saida, rtotal_saida);
}

// The empty filter text means all rows, so BookFilter::Cfop has no effect and only fills the place
// before `order`. The selection is not kept, as no report uses it.
void SintegraRecordPages::openTransporte(const QString &order, bool totals)
{
    syncPeriod();
    SintegraBook::open(
        *m_transporteEntrada, BookGrid::TransporteEntrada,
        m_book->selection(BookGrid::TransporteEntrada, {}, BookFilter::Cfop, order));
    if (totals)
        showTotal(*m_transporteEntrada, BookGrid::TransporteEntrada, rtotal_transporte);
}

// Opens only what is visible, so hidden pages cost no query and get current rows when they are
// next shown. It passes no filter and no order, which brings back all the rows of the grid in its
// own order. On the window's other tabs it does nothing.
void SintegraRecordPages::reload()
{
    if (!m_pages)
        return;
    try {
        QWidget *shown = m_pages->currentWidget();
        // Pages are compared by pointer, so the result does not depend on where the tabs stand in
        // the window.
        if (shown == m_cfopPage) {
            syncPeriod();
            SintegraBook::open(*m_cfop, BookGrid::Cfop, m_book->selection(BookGrid::Cfop));
            return;
        }
        if (shown != m_registros)
            return;
        switch (m_records->currentIndex()) {
        case 0:
            openEntrada({}, {}, true);
            break;
        case 1:
            openSaida({}, {}, true);
            break;
        case 2:
            openTransporte({}, true);
            break;
        case 3:
            syncPeriod();
            SintegraBook::open(*m_transporteSaida, BookGrid::TransporteSaida,
                               m_book->selection(BookGrid::TransporteSaida));
            break;
        case 4:
            // Showing the page only reads; the snapshot has its own button.
            if (m_registro74 && m_registro74->isChecked())
                SintegraBook::open(*m_inventario, BookGrid::Inventario,
                                   m_book->selection(BookGrid::Inventario));
            break;
        default:
            break;
        }
    } catch (const db::Error &error) {
        showError(error.text());
    }
}

// The normalised text is written back before opening, so the box shows what was really compared:
// with "Nota Fiscal" chosen, 123 becomes 000123. sortBy reads the same box later and so repeats
// the same filter. Selecting the text at the end lets the next number typed replace it; after an
// error this step is skipped.
void SintegraRecordPages::ECFOPEnter()
{
    try {
        const QString value = SintegraBook::filterValue(ECFOP->text(), filterOf(m_filtroEntrada));
        ECFOP->setText(value);
        openEntrada(value, {}, true);
        ECFOP->selectAll();
    } catch (const db::Error &error) {
        showError(error.text());
    }
}

// Same steps as ECFOPEnter, against the exit notes and their own choice of filter.
void SintegraRecordPages::ECFOP2Enter()
{
    try {
        const QString value = SintegraBook::filterValue(ECFOP2->text(), filterOf(m_filtroSaida));
        ECFOP2->setText(value);
        openSaida(value, {}, true);
        ECFOP2->selectAll();
    } catch (const db::Error &error) {
        showError(error.text());
    }
}

// The section number is turned into a field through the grid's own column list, so only a known
// column can become the order; a section without one is ignored. The filter text is passed again
// because opening replaces the whole selection, and leaving it out would bring back the unfiltered
// rows.
void SintegraRecordPages::sortBy(BookGrid grid, int column)
{
    const QString field = SintegraBook::sortField(grid, column);
    if (field.isEmpty())
        return;
    // The order changes, the rows and the totals stay.
    try {
        if (grid == BookGrid::Recebidas || grid == BookGrid::Emitidas)
            openEntrada(ECFOP->text(), field, false);
        else if (grid == BookGrid::Saida)
            openSaida(ECFOP2->text(), field, false);
        else if (grid == BookGrid::TransporteEntrada)
            openTransporte(field, false);
    } catch (const db::Error &error) {
        showError(error.text());
    }
}

// Works on the current record, which the double-click handler has just moved to the clicked row.
// Recebidas and Emitidas share m_entrada, so only Saida needs telling apart.
void SintegraRecordPages::flipTurbo(BookGrid grid)
{
    db::Dataset &dataset = grid == BookGrid::Saida ? *m_saida : *m_entrada;
    try {
        SintegraBook::flipTurbo(dataset);
    } catch (const db::Error &error) {
        // A failed post can leave the row in edit with the new mark; cancelling drops that change
        // before the message appears.
        dataset.cancel();
        showError(error.text());
    }
}

// Does nothing when the window was given no report services. The report window lives on the stack,
// so a runner set through setReportRunner must be done with it when it returns and may not keep
// the reference.
void SintegraRecordPages::openReport(Tfrmlista_entrada_sintegra::Mode mode,
                                     const BookSelection &selection)
{
    if (!m_reports)
        return;
    Tfrmlista_entrada_sintegra window(m_modulo, *m_reports, mode,
                                      text::formatDate(m_first ? m_first->date() : QDate()),
                                      text::formatDate(m_last ? m_last->date() : QDate()),
                                      selection, m_modulo.numero_terminal, &m_form);
    if (m_reportRunner)
        m_reportRunner(window);
    else
        window.exec();
}

// Prints the last opened selection, filter and order included. An empty statement means the grid
// was not opened yet; then an unfiltered selection for the sub-page shown is built, and kept,
// without opening the grid.
void SintegraRecordPages::imprimirEntrada()
{
    if (m_entradaSelection.sql.isEmpty()) {
        syncPeriod();
        m_entradaSelection = m_book->selection(entradaGrid());
    }
    openReport(Tfrmlista_entrada_sintegra::Mode::Entrada, m_entradaSelection);
}

// Works from the selection of "50 - Saída", so a filter last applied there also narrows this
// report. If that page was not opened yet, the unfiltered exit notes of the current period are
// taken.
void SintegraRecordPages::imprimirTransporte()
{
    if (m_saidaSelection.sql.isEmpty()) {
        syncPeriod();
        m_saidaSelection = m_book->selection(BookGrid::Saida);
    }
    openReport(Tfrmlista_entrada_sintegra::Mode::Saida, m_saidaSelection);
}

// The `records::` prefix matters: it calls the free function of the same name instead of this
// method again. A false result leaves the grid as it is, while true reopens it to show the new
// rows. The catch is wider than elsewhere, taking any std::exception, so other failures of the
// snapshot are shown as well as database errors.
void SintegraRecordPages::bgerar_inventarioClick()
{
    try {
        if (records::bgerar_inventarioClick(m_modulo.Conexao, m_today()))
            SintegraBook::open(*m_inventario, BookGrid::Inventario,
                               m_book->selection(BookGrid::Inventario));
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
    }
}

} // namespace kd::fiscalfiles::sintegra::screens
