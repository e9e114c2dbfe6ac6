/*
 * Three pharmacy dialogs: one brings a price table into the products, one keeps the references and
 * prices that suppliers have for a product, and one lists products and lots by expiry date for
 * printing. In the reference window, incluir or alterar fills the entry page and sets the mode,
 * gravar hands the boxes to SupplierCodes, and backToList returns to a freshly read list. Its grid
 * rows and m_rows share one index and are rebuilt together. The expiry window holds its query
 * results as row sets, which feed both the grids and the printed report.
 */
#include "catalogue/variants/pharmacytools.h"

#include "catalogue/variants/suppliercodes.h"
#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/numberboxes.h"
#include "registers/lookups/tfrmxloc_fornecedor.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kd::catalogue {

namespace {

// The object name matters beyond styling: Tfrmfornecedor_codigo::button finds its buttons by it.
// Auto-default is off because QDialog would otherwise let Enter in a text box press a button,
// while here Enter moves from box to box.
QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A key of the window that clicks the button.
void keyFor(QWidget *window, const QKeySequence &key, QPushButton *target)
{
    // The key goes through click(), which does nothing on a disabled button. Disabling a button in
    // setMode therefore switches off its key as well.
    auto *action = new QAction(window);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    QObject::connect(action, &QAction::triggered, target, &QPushButton::click);
}

// Whole-row, single selection lets the callers treat currentRow() as the chosen record. The grid
// starts with no rows, so currentRow() is -1 until something is listed and selected.
QTableWidget *readOnlyGrid(QWidget *parent, const char *name, const QStringList &titles)
{
    auto *grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Columns are fetched by name, in the order given, so that order has to follow the grid's titles.
// Dates lose their time part: 2024-03-05 10:30 is shown as 05/03/2024. A null date gives an empty
// cell, because an invalid QDate formats to an empty string.
void fillGrid(QTableWidget *grid, const report::RowSet &rows, const QStringList &columns)
{
    grid->setRowCount(0);
    for (int r = 0; r < rows.rowCount(); ++r) {
        grid->insertRow(r);
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = rows.at(r, columns.at(c));
            const QString text = v.typeId() == QMetaType::QDateTime
                                         || v.typeId() == QMetaType::QDate
                                     ? v.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                     : v.toString();
            grid->setItem(r, c, new QTableWidgetItem(text));
        }
    }
}

// The part of the format after the semicolon serves negative amounts, which are put in parentheses
// instead of getting a minus sign.
QString money(double v)
{
    return text::formatFloat(QStringLiteral(",0.00;(,0.00)"), v);
}

} // namespace

// ---------------------------------------------------------------------------------------

Tfrmproduto_farma_preco::Tfrmproduto_farma_preco(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_path(PriceListTable::defaultPath())
{
    // The constructor opens no table; m_path is merely set to the default location, and the file
    // is read when F2 or Gravar calls gravar().
    setObjectName(QStringLiteral("Tfrmproduto_farma_preco"));
    setWindowTitle(QStringLiteral("PRODUTOS | Importação de Preços"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_origem = new QComboBox(this);
    m_origem->setObjectName(QStringLiteral("combo_origem"));
    m_origem->addItem(QStringLiteral("ABC Farma - DBF"));
    form->addRow(QStringLiteral("Origem:"), m_origem);
    layout->addLayout(form);
    m_log = new QTextEdit(this);
    m_log->setObjectName(QStringLiteral("memo_log"));
    m_log->setReadOnly(true);
    m_log->setTextColor(Qt::blue);
    layout->addWidget(m_log, 1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progresso"));
    m_progress->setMaximumHeight(8);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);
    auto *buttons = new QHBoxLayout;
    QPushButton *bgravar = pushButton(this, "bgravar", QStringLiteral("Gravar"));
    QPushButton *bcancelar = pushButton(this, "bcancelar", QStringLiteral("ESC | Cancelar"));
    buttons->addStretch();
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    layout->addLayout(buttons);
    keyFor(this, QKeySequence(Qt::Key_F2), bgravar);
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns true once the import has run, even if the later refresh of the shared product list
// fails. An unreadable table or an error during the run is shown and gives false.
bool Tfrmproduto_farma_preco::gravar()
{
    m_log->clear();
    // The table is read completely before the import object exists, so a missing file ends here
    // without touching the database.
    const std::optional<PriceListTable> table = PriceListTable::read(m_path);
    if (!table) {
        dialogs::error(QStringLiteral("Atenção"), PharmacyPriceImport::notConnectedText(m_path));
        return false;
    }
    m_progress->setValue(0);
    PharmacyPriceImport import(m_modulo.Conexao);
    import.setProductHook(m_hook);
    PriceImportResult result;
    try {
        // The import reports its progress through this callback. The maximum is set before the
        // value because QProgressBar ignores a value outside its range: with the maximum still at
        // 100, a step of 150 out of 400 would not be shown.
        result = import.run(*table, [this](int done, int total) {
            m_progress->setMaximum(total);
            m_progress->setValue(done);
        });
    } catch (const kd::Error &e) {
        // The log lines travel in the result, so a run that throws leaves the log box empty and
        // the message is the sole account of what happened.
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    for (const QString &line : std::as_const(result.log))
        m_log->append(line);
    dialogs::information(
        QStringLiteral("Informação"),
        QStringLiteral("Atualização feita com sucesso!\rQuantidade: %1").arg(result.updated));
    try {
        // An open product list still holds the rows read before the import, so it is read again
        // here. A closed one needs nothing.
        if (m_modulo.qrproduto && m_modulo.qrproduto->isOpen())
            m_modulo.qrproduto->refresh();
    } catch (const db::Error &) {
        // The prices are committed; the shared list shows them at its next opening.
    }
    return true;
}

// ---------------------------------------------------------------------------------------

Tfrmfornecedor_codigo::Tfrmfornecedor_codigo(frame::Tfrmmodulo &modulo, Authorise autentica,
                                             QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_autentica(std::move(autentica))
    , m_run([](QDialog &d) { return d.exec(); })
{
    // The list is not loaded here, because the product code comes from the text of m_lproduto,
    // which is still empty; showEvent loads it. m_run is how a search dialog is run, by default
    // with exec().
    setObjectName(QStringLiteral("Tfrmfornecedor_codigo"));
    setWindowTitle(QStringLiteral("PRODUTOS | Referência de Fornecedores"));
    auto *layout = new QVBoxLayout(this);
    m_lproduto = new QLabel(this);
    m_lproduto->setObjectName(QStringLiteral("lproduto"));
    layout->addWidget(m_lproduto);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_grid = readOnlyGrid(m_pages, "grid",
                          {QStringLiteral("CÓDIGO"), QStringLiteral("FORNECEDOR"),
                           QStringLiteral("REREFERÊNCIA"), QStringLiteral("PREÇO")});
    m_pages->addTab(m_grid, QStringLiteral("Listagem"));
    m_panel = new QWidget(m_pages);
    auto *form = new QFormLayout(m_panel);
    auto *supplierRow = new QHBoxLayout;
    m_fornecedor = new QLineEdit(m_panel);
    m_fornecedor->setObjectName(QStringLiteral("efornecedor"));
    m_fornecedor->setMaxLength(6);
    QPushButton *blocalizar = pushButton(m_panel, "blocalizar", QStringLiteral("..."));
    m_nomeFornecedor = new QLineEdit(m_panel);
    m_nomeFornecedor->setObjectName(QStringLiteral("enomefornecedor"));
    m_nomeFornecedor->setReadOnly(true);
    supplierRow->addWidget(m_fornecedor);
    supplierRow->addWidget(blocalizar);
    supplierRow->addWidget(m_nomeFornecedor, 1);
    form->addRow(QStringLiteral("Fornecedor :"), supplierRow);
    m_referencia = new QLineEdit(m_panel);
    m_referencia->setObjectName(QStringLiteral("ereferencia"));
    m_referencia->setMaxLength(20);
    form->addRow(QStringLiteral("Referência :"), m_referencia);
    m_preco = new QLineEdit(m_panel);
    m_preco->setObjectName(QStringLiteral("epreco"));
    // gravar reads this box through ui::boxMoney, which can throw a NumberError for text that is
    // not an acceptable amount.
    ui::makeNumberBox(m_preco, QStringLiteral("Preço :"), text::NumberRule::amount());
    form->addRow(QStringLiteral("Preço :"), m_preco);
    m_pages->addTab(m_panel, QStringLiteral("Cadastro"));
    layout->addWidget(m_pages, 1);

    auto *buttons = new QHBoxLayout;
    QPushButton *bincluir = pushButton(this, "bincluir", QStringLiteral("F2 | Incluir"));
    QPushButton *balterar = pushButton(this, "balterar", QStringLiteral("F3 | Alterar"));
    QPushButton *bgravar = pushButton(this, "bgravar", QStringLiteral("F4 | Gravar"));
    QPushButton *bexcluir = pushButton(this, "bexcluir", QStringLiteral("Del | Excluir"));
    QPushButton *bsair = pushButton(this, "bsair", QStringLiteral("ESC | Sair"));
    for (QPushButton *b : {bincluir, balterar, bgravar, bexcluir})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(bsair);
    layout->addLayout(buttons);
    keyFor(this, QKeySequence(Qt::Key_F2), bincluir);
    keyFor(this, QKeySequence(Qt::Key_F3), balterar);
    keyFor(this, QKeySequence(Qt::Key_F4), bgravar);
    keyFor(this, QKeySequence(Qt::Key_Delete), bexcluir);
    connect(bincluir, &QPushButton::clicked, this, &Tfrmfornecedor_codigo::incluir);
    connect(balterar, &QPushButton::clicked, this, &Tfrmfornecedor_codigo::alterar);
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(bexcluir, &QPushButton::clicked, this, [this] { excluir(); });
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(blocalizar, &QPushButton::clicked, this, &Tfrmfornecedor_codigo::localizarFornecedor);
    // Enter advances to the reference only when the supplier was accepted; otherwise the focus
    // stays where fornecedorEnter or the search left it.
    connect(m_fornecedor, &QLineEdit::returnPressed, this, [this] {
        if (fornecedorEnter())
            m_referencia->setFocus();
    });
    connect(m_referencia, &QLineEdit::returnPressed, m_preco, qOverload<>(&QWidget::setFocus));
    connect(m_preco, &QLineEdit::returnPressed, bgravar, qOverload<>(&QWidget::setFocus));
    // Going back to the list gives up the row being entered.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0 && editing())
            backToList();
    });
    // Has to come after the buttons and the panel are built, since setMode looks the buttons up by
    // name and uses the results without a null check.
    setMode(Mode::Browse);
}

QPushButton *Tfrmfornecedor_codigo::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

// The label text must begin with the six-character product code; whatever follows it is for the
// reader. With "000123 - DIPIRONA" this gives "000123". The listing, the save and the deletion all
// take their product from here.
QString Tfrmfornecedor_codigo::productCode() const
{
    return m_lproduto->text().left(6);
}

// The label has to be filled before the window is shown, as this first listing filters by the code
// in it.
void Tfrmfornecedor_codigo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    listar();
}

// Browse enables include, change and delete and locks the entry panel; Insert and Edit do the
// reverse. The Cadastro tab can thus be opened while browsing, but nothing can be typed there.
void Tfrmfornecedor_codigo::setMode(Mode mode)
{
    m_mode = mode;
    const bool browsing = mode == Mode::Browse;
    button(QStringLiteral("bincluir"))->setEnabled(browsing);
    button(QStringLiteral("balterar"))->setEnabled(browsing);
    button(QStringLiteral("bexcluir"))->setEnabled(browsing);
    button(QStringLiteral("bgravar"))->setEnabled(!browsing);
    m_panel->setEnabled(!browsing);
}

// Reads the product's references into m_rows and then redraws the grid from it, so that row r of
// the grid is m_rows[r], which alterar and excluir rely on. After a database error both end up
// empty, and no stale row can be changed or deleted.
void Tfrmfornecedor_codigo::listar()
{
    m_rows.clear();
    try {
        // The left join keeps references whose supplier is missing from C000009; their name is
        // shown empty.
        QSqlQuery q = db::exec(
            m_modulo.Conexao,
            QStringLiteral("SELECT F.CODFORNECEDOR, S.NOME, F.CODIGO, F.PRECO FROM "
                           "FORNECEDOR_CODIGO F LEFT JOIN C000009 S ON "
                           "S.CODIGO = F.CODFORNECEDOR WHERE F.CODPRODUTO = ? "
                           "ORDER BY F.CODFORNECEDOR, F.CODIGO"),
            {productCode()});
        while (q.next())
            m_rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toDouble()});
    } catch (const db::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
    m_grid->setRowCount(0);
    for (int r = 0; r < m_rows.size(); ++r) {
        m_grid->insertRow(r);
        const Row &row = m_rows.at(r);
        const QStringList cells{row.supplier, row.supplierName, row.reference, money(row.price)};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
}

void Tfrmfornecedor_codigo::incluir()
{
    // Remembered for backToList, which selects this row again after the list is rebuilt. It is -1
    // when nothing was selected.
    m_rememberedRow = m_grid->currentRow();
    m_editing = Row{};
    m_fornecedor->clear();
    m_nomeFornecedor->clear();
    m_referencia->clear();
    m_preco->setText(money(0));
    // The mode is set before the page is switched so that the panel is already enabled when the
    // focus goes to the supplier box; a disabled widget cannot take it.
    setMode(Mode::Insert);
    m_pages->setCurrentIndex(1);
    m_fornecedor->setFocus();
}

// Without a selected row, as in an empty list, F3 starts an inclusion instead.
void Tfrmfornecedor_codigo::alterar()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_rows.size()) {
        incluir();
        return;
    }
    m_rememberedRow = row;
    // This copy keeps the supplier and reference as stored. gravar needs them to find the row when
    // the user has typed a different supplier or reference over them.
    m_editing = m_rows.at(row);
    m_fornecedor->setText(m_editing.supplier);
    m_nomeFornecedor->setText(m_editing.supplierName);
    m_referencia->setText(m_editing.reference);
    m_preco->setText(money(m_editing.price));
    setMode(Mode::Edit);
    m_pages->setCurrentIndex(1);
    m_fornecedor->setFocus();
}

// Checks the supplier in the box and fills in its name; true means the entry may go on. A code
// unknown to C000009 clears both boxes and keeps the focus, while a database error leaves the
// typed code in place.
bool Tfrmfornecedor_codigo::fornecedorEnter()
{
    const QString code = frame::zerarcodigo(m_fornecedor->text().trimmed(), 6);
    m_fornecedor->setText(code);
    // Code 000000 stands for no supplier and opens the search. A choice made there comes back
    // through this method with the chosen code, so the name box is filled by the time the search
    // returns.
    if (code == QLatin1String("000000")) {
        localizarFornecedor();
        return !m_nomeFornecedor->text().isEmpty();
    }
    QVariant name;
    try {
        name = db::scalar(m_modulo.Conexao,
                          QStringLiteral("SELECT NOME FROM C000009 WHERE CODIGO = ?"), {code});
    } catch (const db::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    // A missing row and a null name are treated alike, as a supplier that is not registered.
    if (!name.isValid() || name.isNull()) {
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral("Fornecedor não cadastrado!"));
        m_fornecedor->clear();
        m_nomeFornecedor->clear();
        m_fornecedor->setFocus();
        return false;
    }
    m_nomeFornecedor->setText(name.toString());
    return true;
}

void Tfrmfornecedor_codigo::localizarFornecedor()
{
    // The search answers through this field of the shared data module. Clearing it first keeps an
    // earlier choice from being taken for the answer when the user closes the search without
    // choosing.
    m_modulo.loc_retorno1.clear();
    lookups::Tfrmxloc_fornecedor look(m_modulo, this);
    m_run(look);
    if (m_modulo.loc_retorno1.isEmpty())
        return;
    m_fornecedor->setText(m_modulo.loc_retorno1);
    // The chosen code takes the same path as a typed one, so the name is read from C000009 in both
    // cases.
    if (fornecedorEnter())
        m_referencia->setFocus();
}

// Returns true when the row was stored and the list is back on screen. On a refusal or a failure
// the mode and the boxes stay as they are, so the user can correct the entry and save again.
bool Tfrmfornecedor_codigo::gravar()
{
    if (!editing())
        return false;
    const QString supplier = frame::zerarcodigo(m_fornecedor->text().trimmed(), 6);
    const QString reference = m_referencia->text().trimmed();
    // The name box is read-only and incluir empties it, so on an inclusion it stays empty until
    // Enter or the search has found the supplier. A code typed and saved at once with F4 is
    // refused here.
    if (m_fornecedor->text().trimmed().isEmpty() || m_nomeFornecedor->text().isEmpty()) {
        dialogs::information(QStringLiteral("Atenção"), QStringLiteral("Informe o fornecedor!"));
        m_fornecedor->setFocus();
        return false;
    }
    text::Money price;
    try {
        price = ui::boxMoney(m_preco);
    } catch (const text::NumberError &e) {
        dialogs::warning(QStringLiteral("Atenção"), e.text());
        m_preco->setFocus();
        return false;
    }
    try {
        SupplierCodes codes(m_modulo.Conexao);
        // An inclusion can be turned down as a duplicate, when add answers false. A change passes
        // the old supplier and reference as the key, followed by the new values: moving reference
        // A1 from supplier 000002 to 000005 sends both codes.
        if (m_mode == Mode::Insert) {
            if (!codes.add(supplier, productCode(), reference, price.toDouble())) {
                dialogs::information(
                    QStringLiteral("Atenção"),
                    QStringLiteral("Referência já cadastrada para este fornecedor!"));
                m_referencia->setFocus();
                return false;
            }
        } else {
            codes.change(m_editing.supplier, productCode(), m_editing.reference, supplier,
                         reference, price.toDouble());
        }
    } catch (const db::Error &e) {
        // The row being entered stays on screen.
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    backToList();
    return true;
}

// Ends an entry, whether saved or given up. Browse must be set before the page changes: the switch
// to page 0 fires currentChanged, whose handler would call this method again while the window
// still counted as editing.
void Tfrmfornecedor_codigo::backToList()
{
    setMode(Mode::Browse);
    m_pages->setCurrentIndex(0);
    listar();
    // Rebuilding the grid loses the selection, so it is restored by position, not by key. If the
    // remembered row was the last and is gone, nothing is selected.
    if (m_rememberedRow >= 0 && m_rememberedRow < m_grid->rowCount())
        m_grid->setCurrentCell(m_rememberedRow, 0);
    m_grid->setFocus();
}

bool Tfrmfornecedor_codigo::excluir()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return false;
    // Deletion needs level 4 for this function. A window built without an authorisation callback
    // refuses as if the user had been denied.
    if (!m_autentica || !m_autentica(QStringLiteral("Excluir Referência"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return false;
    }
    const Row gone = m_rows.at(row);
    try {
        SupplierCodes(m_modulo.Conexao).remove(gone.supplier, productCode(), gone.reference);
    } catch (const db::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    listar();
    return true;
}

// ---------------------------------------------------------------------------------------

Tfrmproduto_validade::Tfrmproduto_validade(frame::Tfrmmodulo &modulo,
                                           lookups::ReportServices &services, QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_today(QDate::currentDate())
{
    // The expiry date that separates the lots is fixed when the window is created, since m_today
    // is read once. The product list is loaded here, the lots when their page is opened or a
    // filter is clicked.
    setObjectName(QStringLiteral("Tfrmproduto_validade"));
    setWindowTitle(QStringLiteral("Controle de Validades de Produtos "));
    combo_relatorio()->addItem(QStringLiteral("Validades"));
    // There is a single entry to choose; prepareRun picks the report by the current tab, not by
    // this list.
    showList(combo_relatorio(), false);
    bimprimir()->setText(QStringLiteral("F10 | Imprimir"));
    if (QPushButton *fechar = findChild<QPushButton *>(QStringLiteral("bcancelar")))
        fechar->setText(QStringLiteral("ESC | Sair"));
    keyFor(this, QKeySequence(Qt::Key_F10), bimprimir());

    const QStringList titles{QStringLiteral("Código"), QStringLiteral("Produto"),
                             QStringLiteral("Lote"), QStringLiteral("Entrada"),
                             QStringLiteral("Validade")};
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_gridProdutos = readOnlyGrid(m_pages, "grid_produtos", titles);
    m_pages->addTab(m_gridProdutos, QStringLiteral("Última Validade"));
    auto *lotsPage = new QWidget(m_pages);
    auto *lotsLayout = new QVBoxLayout(lotsPage);
    auto *choices = new QHBoxLayout;
    const char *captions[3] = {"Todos", "Vencidos", "A Vencer"};
    // The button's index is cast to LotFilter, so the captions must stay in the enum's order.
    for (int i = 0; i < 3; ++i) {
        m_filters[i] = new QRadioButton(QString::fromUtf8(captions[i]), lotsPage);
        m_filters[i]->setObjectName(QStringLiteral("rb%1").arg(i + 1));
        choices->addWidget(m_filters[i]);
        connect(m_filters[i], &QRadioButton::clicked, this,
                [this, i] { listarLotes(LotFilter(i)); });
    }
    // setChecked does not emit clicked, so this preselects the expired lots without running a
    // query.
    m_filters[int(LotFilter::Vencidos)]->setChecked(true);
    choices->addStretch();
    lotsLayout->addLayout(choices);
    m_gridLotes = readOnlyGrid(lotsPage, "grid_lotes",
                               titles + QStringList{QStringLiteral("dias")});
    lotsLayout->addWidget(m_gridLotes, 1);
    m_pages->addTab(lotsPage, QStringLiteral("Validades"));
    // ReportWindow has already laid out its own controls; the tabs go in above them and take the
    // spare height.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(0, m_pages, 1);
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            for (int i = 0; i < 3; ++i)
                if (m_filters[i]->isChecked())
                    listarLotes(LotFilter(i));
    });
    resize(760, 480);
    try {
        // listarProdutos lets a database error through, unlike listarLotes, so it is caught here
        // and the window still opens with an empty first page.
        listarProdutos();
    } catch (const db::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
}

// Lists the expiry date stored on the product itself, one row per product; those without a date
// are left out. The row set is kept because prepareRun prints from it.
void Tfrmproduto_validade::listarProdutos()
{
    QSqlQuery q = db::exec(
        modulo().Conexao,
        QStringLiteral("SELECT CODIGO, PRODUTO, LOTE_FABRICACAO, DATA_ULTIMACOMPRA, "
                       "LOTE_VALIDADE FROM C000025 WHERE LOTE_VALIDADE IS NOT NULL "
                       "ORDER BY LOTE_VALIDADE, CODIGO"));
    m_products = report::RowSet::fromQuery(q);
    fillGrid(m_gridProdutos, m_products,
             {QStringLiteral("CODIGO"), QStringLiteral("PRODUTO"),
              QStringLiteral("LOTE_FABRICACAO"), QStringLiteral("DATA_ULTIMACOMPRA"),
              QStringLiteral("LOTE_VALIDADE")});
}

void Tfrmproduto_validade::listarLotes(LotFilter filter)
{
    // Today counts as expired: "after today" begins with tomorrow.
    const QDateTime tomorrow = m_today.addDays(1).startOfDay();
    QString where = QStringLiteral("I.LOTE_VALIDADE IS NOT NULL");
    QVariantList params;
    if (filter == LotFilter::Vencidos) {
        where += QStringLiteral(" AND I.LOTE_VALIDADE < ?");
        params << tomorrow;
    } else if (filter == LotFilter::AVencer) {
        where += QStringLiteral(" AND I.LOTE_VALIDADE >= ?");
        params << tomorrow;
    }
    try {
        QSqlQuery q = db::exec(modulo().Conexao,
                               QStringLiteral("SELECT I.CODPRODUTO, P.PRODUTO, I.LOTE_FABRICACAO, "
                                              "I.DATA, I.LOTE_VALIDADE FROM C000088 I LEFT JOIN "
                                              "C000025 P ON P.CODIGO = I.CODPRODUTO WHERE ")
                                   + where
                                   + QStringLiteral(" ORDER BY I.LOTE_VALIDADE, I.CODPRODUTO"),
                               params);
        m_lots = report::RowSet::fromQuery(q);
    } catch (const db::Error &e) {
        // Leaving before the grid is filled keeps the previous rows both on screen and in m_lots,
        // so a print still matches what is shown.
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    fillGrid(m_gridLotes, m_lots,
             {QStringLiteral("CODPRODUTO"), QStringLiteral("PRODUTO"),
              QStringLiteral("LOTE_FABRICACAO"), QStringLiteral("DATA"),
              QStringLiteral("LOTE_VALIDADE")});
}

// Prints the list of the tab in front. The run holds pointers to this window's row sets, not
// copies, so the window must stay alive and must not reload them while the report is using them.
lookups::ReportWindow::Run Tfrmproduto_validade::prepareRun()
{
    Run run;
    run.title = QStringLiteral("RELAÇÃO DE PRODUTOS / DATA DE VALIDADE");
    if (m_pages->currentIndex() == 0) {
        run.templateName = QStringLiteral("rel\\f000205.fr3");
        run.datasets.append({QStringLiteral("fsproduto"), &m_products});
    } else {
        run.templateName = QStringLiteral("rel\\f000206.fr3");
        run.datasets.append({QStringLiteral("fsvalidade"), &m_lots});
    }
    return run;
}

} // namespace kd::catalogue
