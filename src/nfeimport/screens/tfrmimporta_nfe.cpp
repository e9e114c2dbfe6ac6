/*
 * Loads an NF-e from an XML file into m_doc, lets the user correct items, carrier data and
 * payables, and saves or prints the result. m_doc is the working copy: an edit in either grid goes
 * into it first and the row or table is then drawn again from it, while the carrier, billing and
 * typed amount fields are gathered by collectHeader just before saving or generating payables.
 * m_filling marks changes the code makes to the grids itself, and m_running marks an import in
 * progress. A filled "eid" edit means a note is loaded, and a further import is then ignored until
 * clearScreen has emptied it.
 */
#include "nfeimport/screens/tfrmimporta_nfe.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "nfeimport/core/importrules.h"
#include "nfeimport/core/importwriter.h"
#include "nfeimport/screens/tfmmargemlucro.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "platform/report/templatefinder.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/datecelldelegate.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "registers/lookups/reportwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace kd::nfeimport {

namespace {

Q_LOGGING_CATEGORY(importScreenLog, "kardomir.nfeimport.screens")

// The current branch's PIS and COFINS rates (the data module's branch row).
ImportWriter::BranchRates branchRates(frame::Tfrmmodulo &modulo)
{
    // The rates keep their defaults when the branch row is absent, closed or empty, so the caller
    // needs no check of its own.
    ImportWriter::BranchRates rates;
    db::Dataset *filial = modulo.qrFilial;
    if (filial && filial->isOpen() && !filial->isEmpty()) {
        rates.pis = filial->field(QStringLiteral("PIS")).asDouble();
        rates.cofins = filial->field(QStringLiteral("COFINS")).asDouble();
    }
    return rates;
}

// One column of the item grid. The key is the item's column name and serves for reading, writing
// and look-up; the place in the array is the grid's column number, so moving an entry moves the
// column on screen as well.
struct GridColumn
{
    const char *key;
    const char *caption;
    bool editable;
    int decimals; // -1: text
};

// The item grid's columns in order; "chave" marks rows with a barcode.
const GridColumn kItemColumns[] = {
    {"chave", "X", false, -1},      {"CODBARRA", "CODBARRA", true, -1},
    {"ITEM", "ITEM", false, -1},    {"CODPRODUTO", "CÓDIGO", true, -1},
    {"PRODUTO", "NOME", true, -1},  {"UN_COMPRA", "UN", true, -1},
    {"QTDE", "QTDE", true, 3},      {"SUBTOTAL", "SUBTOTAL", true, 2},
    {"TOTAL", "TOTAL", true, 2},    {"UNITARIO", "UNITÁRIO", true, 2},
    {"FRACAO", "FR", true, 2},      {"PRECOCUSTO", "CUSTO", true, 2},
    {"PMARGEM", "MARGEM", true, 2}, {"PRECOVENDA", "PREÇO", true, 2},
};

// Matches without regard to case, so "qtde" finds QTDE; an unknown name gives -1, which editCell
// takes as nothing to edit.
int columnIndex(const QString &key)
{
    for (int i = 0; i < int(std::size(kItemColumns)); ++i) {
        if (key.compare(QLatin1String(kItemColumns[i].key), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Three decimals are given only when asked for exactly; any other count falls back to two. In the
// item grid that means QTDE shows 1.5 with three decimals and the other numeric columns show it
// with two.
QString money(double v, int decimals = 2)
{
    return text::formatFloat(
        decimals == 3 ? QStringLiteral("#,##0.000") : QStringLiteral("#,##0.00"), v);
}

// An invalid date becomes the blank dd/MM/yyyy mask and not an empty text, so edits and cells keep
// the shape of a date.
QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("  /  /    ");
}

// The header panel's edits and the header value (or document field) each shows.
struct HeaderEdit
{
    const char *name;
    const char *caption;
    const char *column; // a c000087 column, or empty
};

// The order here is the order on screen, six to a row. Entries with an empty column are skipped by
// the loop in showDocument: most are set there one by one from the document, while eicms_retido,
// evalor_itemespecial and ecredito_icms are typed by the user and read back in collectHeader.
const HeaderEdit kHeaderEdits[] = {
    {"eid", "Chave", ""},
    {"enota", "Nota", "NUMERO"},
    {"eserie", "Série", "SERIE"},
    {"emodelo", "Modelo", "MODELO"},
    {"edata_emissao", "Emissão", ""},
    {"edata_saida", "Saída", ""},
    {"eemitente", "Emitente", ""},
    {"ecnpj_emitente", "CNPJ", ""},
    {"ecod_fornecedor", "Fornecedor", "CODFORNECEDOR"},
    {"edestinatario", "Destinatário", ""},
    {"ecnpj_destinatario", "CNPJ", ""},
    {"ecod_destinatario", "Cód.", "CODEMPRESA"},
    {"etipo_nota", "Tipo", ""},
    {"etipo_venda", "Venda", "OPERACAO"},
    {"ecfop", "CFOP", "CFOP"},
    {"eitems", "Itens", "ITENS"},
    {"ebase_calculo", "B. C. Icms", "BASE_ICMS"},
    {"evalor_icms", "Valor Icms", "VALOR_ICMS"},
    {"ebase_substituicao", "B.C. Subst.", "BASE_SUB"},
    {"evalor_substituicao", "Substituição", "VALOR_SUB"},
    {"efrete", "Frete", "FRETE"},
    {"eseguro", "Seguro", "SEGURO"},
    {"eoutras_despesas", "Outras", "OUTRAS"},
    {"evalor_ipi", "IPI", "IPI"},
    {"evalor_isento", "Isento", "ICMS_ISENTO"},
    {"evalor_pis", "PIS", "PIS"},
    {"evalor_cofins", "Cofins", "COFINS"},
    {"edesconto", "Desconto", "DESCONTO"},
    {"evalor_produtos", "Produtos", "TOTAL_PRODUTOS"},
    {"evalor_nota", "Total da Nota", "TOTAL_NOTA"},
    {"eicms_retido", "Icms Retido", ""},
    {"evalor_itemespecial", "Item Especial", ""},
    {"ecredito_icms", "C. ICMS", ""},
};

// Each name does triple duty: it is the column of the note's header, the key of the edit in
// m_edits and, in lower case, the object name of a plain edit. TRANSP_FRETE is the exception,
// being a combo box that is not in m_edits.
const char *const kCarrierColumns[] = {
    "TRANSP_NOME",  "TRANSP_FRETE",    "TRANSP_PLACA",  "TRANSP_PLACAUF",   "TRANSP_IE",
    "TRANSP_CNPJ",  "TRANSP_ENDERECO", "TRANSP_CIDADE", "TRANSP_UF",        "TRANSP_ESPECIE",
    "TRANSP_MARCA", "TRANSP_NUMERO",   "TRANSP_QTDE",   "TRANSP_PESOBRUTO", "TRANSP_PESOLIQUIDO",
};

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Title and text come from the refusal itself; an icon other than Warning is shown as an error.
void showRefusal(const ImportRefused &r)
{
    if (r.icon() == ImportRefused::Icon::Warning)
        dialogs::warning(r.title(), r.text());
    else
        dialogs::error(r.title(), r.text());
}

} // namespace

// Builds the whole window in code. The pages are made before the buttons and signals, and
// clearScreen comes last because it writes to widgets that the earlier steps create.
Tfrmimporta_nfe::Tfrmimporta_nfe(ImportServices services, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmimporta_nfe"));
    setWindowTitle(QStringLiteral(" Importação de Nota Fiscal Eletrônica"));
    resize(1340, 720);
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QWidget(this);
    buildHeader(panel);
    layout->addWidget(panel);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *itemsPage = new QWidget(m_tabs);
    auto *itemsLayout = new QVBoxLayout(itemsPage);
    m_items = new QTableWidget(0, int(std::size(kItemColumns)), itemsPage);
    m_items->setObjectName(QStringLiteral("wwDBGrid2"));
    QStringList captions;
    for (const GridColumn &c : kItemColumns)
        captions << QString::fromUtf8(c.caption);
    m_items->setHorizontalHeaderLabels(captions);
    // Sends the grid's key presses through eventFilter first, which enables saving and handles
    // Enter.
    m_items->installEventFilter(this);
    itemsLayout->addWidget(m_items);
    m_useSupplierCode = new QCheckBox(QStringLiteral("Usar Cod. Fornec."), itemsPage);
    m_useSupplierCode->setObjectName(QStringLiteral("chk_forn"));
    itemsLayout->addWidget(m_useSupplierCode);
    m_tabs->addTab(itemsPage, QStringLiteral("Itens da Nota"));
    m_tabs->addTab(buildCarrierTab(), QStringLiteral("Transportador"));
    // The place of this page matters: gravar switches to index 2 when the account number is
    // refused. A page put in before it would need that index changed.
    m_tabs->addTab(buildBillingTab(), QStringLiteral("Faturamento"));
    m_tabs->addTab(new QWidget(m_tabs), QStringLiteral("Observações"));
    m_log = new QPlainTextEdit(m_tabs);
    m_log->setObjectName(QStringLiteral("memo_log"));
    m_tabs->addTab(m_log, QStringLiteral("Log de Produtos"));
    layout->addWidget(m_tabs, 1);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_status = new QLabel(QStringLiteral("..."), this);
    m_status->setObjectName(QStringLiteral("lstatus"));
    layout->addWidget(m_bar);
    layout->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    QPushButton *importar = button(this, "AdvGlowButton5", QStringLiteral("Importar do PC"));
    m_gravar = button(this, "AdvGlowButton1", QStringLiteral("F2 | Gravar"));
    // Saving starts out disabled. A key press in the item grid or a call of margemLucro enables
    // it, and F2 obeys the same state.
    m_gravar->setEnabled(false);
    QPushButton *cancelarB = button(this, "AdvGlowButton3", QStringLiteral("Cancelar"));
    QPushButton *excluir = button(this, "AdvGlowButton4", QStringLiteral("Del | Excluir"));
    QPushButton *imprimeB = button(this, "bitbtn5", QStringLiteral("F7 | Imprime"));
    QPushButton *produtosB = button(this, "balterar", QStringLiteral("F3 | Produtos"));
    QPushButton *margem = button(this, "bmargem", QStringLiteral("Margem Lucro"));
    QPushButton *online = button(this, "bimportar_online", QStringLiteral("Importar XML On-Line"));
    online->setVisible(false);
    QPushButton *fechar = button(this, "bfechar", QStringLiteral("ESC | Sair"));
    for (QPushButton *b :
         {importar, m_gravar, cancelarB, excluir, imprimeB, produtosB, margem, online, fechar}) {
        // Without this, QDialog would let Enter press one of these buttons while the user is
        // typing in an edit.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(importar, &QPushButton::clicked, this, &Tfrmimporta_nfe::importarDoPc);
    connect(m_gravar, &QPushButton::clicked, this, &Tfrmimporta_nfe::gravar);
    connect(cancelarB, &QPushButton::clicked, this, &Tfrmimporta_nfe::cancelar);
    connect(excluir, &QPushButton::clicked, this, &Tfrmimporta_nfe::excluirItem);
    connect(imprimeB, &QPushButton::clicked, this, &Tfrmimporta_nfe::imprime);
    connect(produtosB, &QPushButton::clicked, this, &Tfrmimporta_nfe::produtos);
    connect(margem, &QPushButton::clicked, this, &Tfrmimporta_nfe::margemLucro);
    connect(online, &QPushButton::clicked, this, &Tfrmimporta_nfe::importarOnline);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    // Row, key and text are read from the cell before editCell runs, because editCell ends in
    // showItem, which puts new cells in the row and so deletes this one. The cell must not be used
    // after the call.
    connect(m_items, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *cell) {
        if (m_filling)
            return;
        editCell(cell->row(), QString::fromLatin1(kItemColumns[cell->column()].key), cell->text());
    });
    // The column is ignored: a double click anywhere in the row opens the product look-up for it.
    connect(m_items, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { chooseProduct(row); });
    ui::installFocusColors(this);
    // Leaves an empty document behind, so that actions started before an import find m_doc.empty()
    // and stop.
    clearScreen();
}

Tfrmimporta_nfe::~Tfrmimporta_nfe() = default;

// Lays the header edits out in a grid of label and edit pairs and registers each in m_edits under
// its object name. The carrier and billing edits use the header's column name as key instead, so
// edit() must be asked with the right kind of name.
void Tfrmimporta_nfe::buildHeader(QWidget *panel)
{
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const HeaderEdit &h : kHeaderEdits) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QString::fromLatin1(h.name));
        // Only these three amounts can be typed; the others mirror the document and are filled by
        // showDocument.
        e->setReadOnly(QLatin1String(h.name) != QLatin1String("eicms_retido")
                       && QLatin1String(h.name) != QLatin1String("evalor_itemespecial")
                       && QLatin1String(h.name) != QLatin1String("ecredito_icms"));
        if (!e->isReadOnly())
            ui::makeNumberBox(e, QString::fromUtf8(h.caption), text::NumberRule::signedAmount());
        m_edits.insert(e->objectName(), e);
        // Six pairs fill a row and each pair takes two grid columns: the edit with i = 7 lands in
        // row 1, with its label in column 2 and itself in column 3.
        const int row = i / 6, col = (i % 6) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(h.caption), panel), row, col);
        grid->addWidget(e, row, col + 1);
        ++i;
    }
}

// Makes one form row for each carrier column. Edits are registered in m_edits under the column
// name, which is what lets showDocument and collectHeader run over kCarrierColumns without knowing
// the widgets.
QWidget *Tfrmimporta_nfe::buildCarrierTab()
{
    auto *page = new QWidget(m_tabs);
    auto *form = new QFormLayout(page);
    for (const char *column : kCarrierColumns) {
        const QString name = QString::fromLatin1(column);
        // A fixed choice and not a text, so it stays out of m_edits; showDocument and
        // collectHeader find it by its object name.
        if (name == QLatin1String("TRANSP_FRETE")) {
            auto *combo = new QComboBox(page);
            combo->setObjectName(QStringLiteral("cbfrete"));
            combo->addItems({QStringLiteral("1 - EMITENTE"), QStringLiteral("2 - DESTINATÁRIO")});
            form->addRow(QStringLiteral("Frete por conta"), combo);
            continue;
        }
        if (name == QLatin1String("TRANSP_NOME")) {
            // The carriers of the register offered by name; any other name may be typed.
            auto *carriers = new QComboBox(page);
            carriers->setObjectName(QStringLiteral("cbtransportador"));
            carriers->setEditable(true);
            try {
                QSqlQuery q = db::exec(m_services.modulo.Conexao,
                                       QStringLiteral("select NOME from C000010 order by NOME"));
                while (q.next())
                    carriers->addItem(q.value(0).toString());
            } catch (const kd::Error &e) {
                // No register to offer: the name is typed, and the fault is kept in the log.
                qCWarning(importScreenLog).noquote() << "transportadoras não lidas:" << e.text();
            }
            // Starts with no carrier chosen; otherwise the first name of the register would stand
            // in the box and could be saved unasked.
            carriers->setCurrentIndex(-1);
            carriers->lineEdit()->setObjectName(QStringLiteral("transp_nome"));
            // The combo's inner edit is registered like the plain ones, so a picked name and a
            // typed name are read the same way.
            m_edits.insert(name, carriers->lineEdit());
            form->addRow(QStringLiteral("NOME"), carriers);
            continue;
        }
        auto *e = new QLineEdit(page);
        e->setObjectName(name.toLower());
        // Quantity and weights are numbers; collectHeader uses the same test on the name, and the
        // two must stay in step. mid(7) cuts off "TRANSP_", so the box for TRANSP_QTDE is called
        // QTDE.
        if (name == QLatin1String("TRANSP_QTDE") || name.startsWith(QLatin1String("TRANSP_PESO")))
            ui::makeNumberBox(e, name.mid(7));
        m_edits.insert(name, e);
        form->addRow(name.mid(7), e);
    }
    return page;
}

// Account, history and number of instalments above the payables table. Account and history are
// registered under OBS5 and OBS6, the header columns they are stored in; the number of instalments
// goes to OBS8.
QWidget *Tfrmimporta_nfe::buildBillingTab()
{
    auto *page = new QWidget(m_tabs);
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    auto *conta = new QLineEdit(page);
    conta->setObjectName(QStringLiteral("econta"));
    conta->setMaxLength(6);
    m_edits.insert(QStringLiteral("OBS5"), conta);
    // Enter fills the account up to six digits, so 12 becomes 000012.
    connect(conta, &QLineEdit::returnPressed, conta,
            [conta] { conta->setText(frame::zerarcodigo(conta->text(), 6)); });
    QPushButton *bconta = button(page, "bconta", QStringLiteral("..."));
    connect(bconta, &QPushButton::clicked, this, [this, conta] {
        // The chart-of-accounts look-up answers in loc_retorno1.
        frame::Tfrmmodulo &modulo = m_services.modulo;
        // Emptied first, so that an answer left by an earlier look-up is not taken for this one.
        // If it is still empty afterwards, the account already typed stays.
        modulo.loc_retorno1.clear();
        if (m_services.forms)
            m_services.forms->open(QStringLiteral("Tfrmloc_conta"), this);
        if (!modulo.loc_retorno1.isEmpty())
            conta->setText(modulo.loc_retorno1);
        if (QLineEdit *history = edit(QStringLiteral("OBS6")))
            history->setFocus();
    });
    auto *historico = new QLineEdit(page);
    historico->setObjectName(QStringLiteral("ehistorico"));
    m_edits.insert(QStringLiteral("OBS6"), historico);
    m_parcelas = new QSpinBox(page);
    m_parcelas->setObjectName(QStringLiteral("eparcelas"));
    m_parcelas->setRange(0, 100);
    auto *conta_nome = new QLabel(page);
    conta_nome->setObjectName(QStringLiteral("lconta"));
    row->addWidget(new QLabel(QStringLiteral("Conta"), page));
    row->addWidget(conta);
    row->addWidget(bconta);
    row->addWidget(conta_nome);
    row->addWidget(new QLabel(QStringLiteral("Histórico"), page));
    row->addWidget(historico);
    row->addWidget(new QLabel(QStringLiteral("Parcelas"), page));
    row->addWidget(m_parcelas);
    QPushButton *gerarB = button(page, "bgerar", QStringLiteral("Gerar..."));
    row->addWidget(gerarB);
    layout->addLayout(row);
    m_payables = new QTableWidget(0, 4, page);
    m_payables->setObjectName(QStringLiteral("grid_pagar"));
    m_payables->setHorizontalHeaderLabels({QStringLiteral("DOCUMENTO"),
                                           QStringLiteral("DATA_VENCIMENTO"),
                                           QStringLiteral("VALOR"), QStringLiteral("CODCONTA")});
    // The table does not take ownership of a delegate; passing m_payables as parent is what frees
    // it.
    m_payables->setItemDelegateForColumn(
        1, new ui::DateCellDelegate(QStringLiteral("Vencimento"), m_payables));
    // As with the item grid, the cell's values are read before the call, since editPayable draws
    // the table again and replaces this cell.
    connect(m_payables, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *cell) {
        if (!m_filling)
            editPayable(cell->row(), cell->column(), cell->text());
    });
    layout->addWidget(m_payables, 1);
    QPushButton *excluirDoc = button(page, "AdvGlowButton2", QStringLiteral("Excluir Documento"));
    layout->addWidget(excluirDoc);
    connect(gerarB, &QPushButton::clicked, this, &Tfrmimporta_nfe::gerar);
    connect(excluirDoc, &QPushButton::clicked, this, &Tfrmimporta_nfe::excluirDocumento);
    return page;
}

// Starts the import of a file set beforehand, once, when the window is first shown.
void Tfrmimporta_nfe::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_presetDone && !m_presetFile.isEmpty()) {
        // Set before the import starts, so that a later show event does not load the file again.
        m_presetDone = true;
        const QString path = m_presetFile;
        // Queued, so that showing the window is finished before the import begins; the import may
        // ask questions and runs the event loop itself.
        QMetaObject::invokeMethod(
            this, [this, path] { importFile(path); }, Qt::QueuedConnection);
    }
}

// The shortcuts named on the buttons. Escape is left to QDialog, whose own handling rejects the
// dialog.
void Tfrmimporta_nfe::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        // F2 is consumed even while saving is disabled; it then simply does nothing.
        if (m_gravar->isEnabled())
            gravar();
        return;
    case Qt::Key_F3:
        produtos();
        return;
    case Qt::Key_F7:
        imprime();
        return;
    case Qt::Key_Delete:
        excluirItem();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Watches the item grid's key presses. Any of them enables saving, including one that changes
// nothing.
bool Tfrmimporta_nfe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_items && event->type() == QEvent::KeyPress) {
        m_gravar->setEnabled(true);
        auto *key = static_cast<QKeyEvent *>(event);
        // An open cell editor has the keys itself; here Enter only moves on.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int next = m_items->currentRow() + 1;
            if (next < m_items->rowCount())
                m_items->setCurrentCell(next, m_items->currentColumn());
            // Enter is consumed on the last row too, where the selection stays put, so it does not
            // travel on to the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Back to the state before an import: an empty document and empty fields. Emptying "eid" is what
// allows the next import, since importFile, importarDoPc and importarOnline return at once while
// it holds a key.
void Tfrmimporta_nfe::clearScreen()
{
    m_doc = ImportDocument();
    // Keeps the itemChanged handlers quiet while the tables are emptied; their edits would
    // otherwise be taken for typing.
    m_filling = true;
    for (QLineEdit *e : std::as_const(m_edits))
        e->clear();
    m_items->setRowCount(0);
    m_payables->setRowCount(0);
    m_log->clear();
    m_parcelas->setValue(0);
    m_bar->setValue(0);
    m_status->clear();
    m_filling = false;
}

// Gives the folder without a trailing slash, so "C:/app//" comes back as "C:/app" and callers
// append paths that begin with a slash.
QString Tfrmimporta_nfe::programFolder() const
{
    QString folder = m_services.programFolder.isEmpty() ? os::sDiretorioAplicacao()
                                                        : m_services.programFolder;
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// Does nothing while a note is loaded; an opened note is not replaced by picking another file.
// Closing the file dialog without a choice gives an empty path and changes nothing.
void Tfrmimporta_nfe::importarDoPc()
{
    if (!edit(QStringLiteral("eid"))->text().isEmpty())
        return;
    const QString start = programFolder() + QStringLiteral("/Docs/xml_entradas");
    const QString path = dialogs::openFile(QStringLiteral("Selecione a NFE"), start,
                                           QStringLiteral("*.XML"));
    if (!path.isEmpty())
        importFile(path);
}

// Called back by the reader during the import. The return value tells it whether to go on: true as
// long as m_running stands.
bool Tfrmimporta_nfe::progress(int done, int count, const QString &status)
{
    m_bar->setMaximum(count);
    m_bar->setValue(done);
    m_status->setText(status);
    // The user's "Cancelar" comes in here.
    QCoreApplication::processEvents();
    return m_running;
}

// Reads the XML into m_doc and shows it. The reader gets its code source, log, questions and
// progress as callbacks, so it needs no access to this window. On a cancel, a refusal or a fault
// the screen is cleared and no half-read note remains.
void Tfrmimporta_nfe::importFile(const QString &path)
{
    if (!edit(QStringLiteral("eid"))->text().isEmpty() || m_running)
        return;
    m_tabs->setCurrentIndex(0);
    m_running = true;
    ImportOptions options;
    options.useSupplierCode = m_useSupplierCode->isChecked();
    frame::Tfrmmodulo &modulo = m_services.modulo;
    ImportReader reader(modulo.Conexao,
                        [&modulo](const QString &c) { return modulo.codifica(c); });
    reader.setSupplierLog([&modulo](const QString &code, const QString &name) {
        modulo.log(modulo.codigo_usuario, QStringLiteral("C000009"),
                   QStringLiteral("Fornecedor cadastrado pela importação da NF-e: ") + name,
                   QStringLiteral("INCLUSAO"), code);
    });
    // "No" is the default button, so Enter on the question does not agree to anything.
    reader.setAsk([](const QString &question) {
        return dialogs::question(QStringLiteral("Atenção"), question,
                                 dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
               == dialogs::Button::Yes;
    });
    try {
        m_doc = reader.read(path, options, [this](int done, int count, const QString &status) {
            return progress(done, count, status);
        });
    } catch (const ImportCancelled &) {
        // The user said no to a question about the note: nothing to tell.
        m_running = false;
        clearScreen();
        return;
    } catch (const ImportRefused &r) {
        // Reset before the message opens: the dialog runs its own event loop, and the import is
        // already over by then.
        m_running = false;
        showRefusal(r);
        clearScreen();
        return;
    } catch (const kd::Error &e) {
        m_running = false;
        dialogs::error(QStringLiteral("Erro"), e.text());
        clearScreen();
        return;
    }
    m_running = false;
    m_bar->setValue(0);
    // Comes after the reader has returned, so the screen is filled from a complete document and
    // not row by row.
    showDocument();
    m_status->setText(QStringLiteral("..."));
}

// Copies m_doc to the widgets: first the header edits that have a column, then the document's own
// fields, the carrier, the billing data and the log, and last the two tables.
void Tfrmimporta_nfe::showDocument()
{
    m_filling = true;
    const purchasing::ColumnRow &h = m_doc.note.header;
    for (const HeaderEdit &e : kHeaderEdits) {
        if (*e.column == 0)
            continue;
        const QString column = QString::fromLatin1(e.column);
        const QVariant v = h.value(column);
        // Values held as a double are shown as money with two decimals; other types keep their
        // plain text. That is why ITENS, which excluirItem stores as an int, shows as 12 and not
        // as 12.00.
        const bool isMoney = v.typeId() == QMetaType::Double;
        edit(QString::fromLatin1(e.name))->setText(isMoney ? money(v.toDouble()) : v.toString());
    }
    edit(QStringLiteral("eid"))->setText(m_doc.key);
    edit(QStringLiteral("edata_emissao"))->setText(dateText(m_doc.emission));
    edit(QStringLiteral("edata_saida"))->setText(dateText(m_doc.exit));
    edit(QStringLiteral("eemitente"))->setText(m_doc.issuer);
    edit(QStringLiteral("ecnpj_emitente"))->setText(m_doc.issuerCnpj);
    edit(QStringLiteral("edestinatario"))->setText(m_doc.recipient);
    edit(QStringLiteral("ecnpj_destinatario"))->setText(m_doc.recipientCnpj);
    edit(QStringLiteral("etipo_nota"))->setText(m_doc.tipoNota);
    // Must come after the loop, which has put OPERACAO into this edit; the document's tipoVenda
    // replaces it.
    edit(QStringLiteral("etipo_venda"))->setText(m_doc.tipoVenda);
    for (const char *column : kCarrierColumns) {
        // Null for TRANSP_FRETE, which has no edit and is set through its combo below.
        if (QLineEdit *e = edit(QString::fromLatin1(column)))
            e->setText(h.text(QString::fromLatin1(column)));
    }
    // The comparison gives the index: a text beginning with 2 is true and picks entry 1, "2 -
    // DESTINATÁRIO"; anything else, an empty text included, picks entry 0.
    if (auto *frete = findChild<QComboBox *>(QStringLiteral("cbfrete")))
        frete->setCurrentIndex(
            h.text(QStringLiteral("TRANSP_FRETE")).startsWith(QLatin1Char('2')));
    edit(QStringLiteral("OBS5"))->setText(h.text(QStringLiteral("OBS5")));
    edit(QStringLiteral("OBS6"))->setText(h.text(QStringLiteral("OBS6")));
    m_parcelas->setValue(h.text(QStringLiteral("OBS8")).toInt());
    if (auto *conta = findChild<QLabel *>(QStringLiteral("lconta")))
        conta->setText(m_doc.note.payables.isEmpty() ? QString() : QStringLiteral("FORNECEDORES"));
    m_log->setPlainText(m_doc.productLog.join(QLatin1Char('\n')));
    m_filling = false;
    // Both draw under the m_filling flag themselves, so it may be released before them.
    showItems();
    showPayables();
}

// Fits the row count to the document and draws each row anew; grid row r is item r, which editCell
// and excluirItem rely on. The table must therefore not be sorted on its own.
void Tfrmimporta_nfe::showItems()
{
    m_filling = true;
    m_items->setRowCount(int(m_doc.note.items.size()));
    for (int r = 0; r < m_items->rowCount(); ++r)
        showItem(r);
    m_filling = false;
}

void Tfrmimporta_nfe::showItem(int row)
{
    // The earlier value is put back at the end and not simply false: showItems calls this for each
    // row and must stay in filling mode until the last one.
    const bool was = m_filling;
    m_filling = true;
    const purchasing::PurchaseItem &item = m_doc.note.items.at(row);
    for (int c = 0; c < int(std::size(kItemColumns)); ++c) {
        const GridColumn &g = kItemColumns[c];
        QString shown;
        // Not a stored value: 1 when the item has a barcode, 0 when it has none. It follows the
        // barcode because editCell draws the whole row again.
        if (c == 0)
            shown = item.text(QStringLiteral("CODBARRA")).isEmpty() ? QStringLiteral("0")
                                                                    : QStringLiteral("1");
        else if (g.decimals >= 0)
            shown = money(item.number(QString::fromLatin1(g.key)), g.decimals);
        else
            shown = item.text(QString::fromLatin1(g.key));
        auto *cell = new QTableWidgetItem(shown);
        if (!g.editable)
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        m_items->setItem(row, c, cell);
    }
    m_filling = was;
}

// Takes one typed cell into the payable of that row and draws the table again, so that the text
// shown is the value stored and not what was typed.
void Tfrmimporta_nfe::editPayable(int row, int column, const QString &typed)
{
    if (row < 0 || row >= m_doc.note.payables.size())
        return;
    payables::Payable &p = m_doc.note.payables[row];
    switch (column) {
    case 0:
        p.document = typed.trimmed();
        break;
    case 1: {
        // A due date that does not read, or none, is refused here: the payable keeps its own.
        try {
            const QDate due = ui::readTypedDate(typed, QStringLiteral("Vencimento"));
            if (!due.isValid())
                throw text::DateError(QStringLiteral("Vencimento"), typed);
            p.due = due;
        } catch (const text::DateError &error) {
            // Drawn before the message, so the old date is already back on screen while it is
            // read; the cell is selected again for another try.
            showPayables();
            m_payables->setCurrentCell(row, column);
            dialogs::warning(QStringLiteral("Atenção"), error.text());
            return;
        }
        break;
    }
    case 2:
        // A text that is no number leaves the value alone, and the redraw brings the old amount
        // back. An amount of 10.126 is kept as 10.13.
        if (const auto v = text::parseFloat(typed))
            p.value = text::Arredondar(2, *v);
        break;
    case 3:
        // Filled up to six digits like the account edit: 123 is stored as 000123.
        p.account = frame::zerarcodigo(typed.trimmed(), 6);
        break;
    default:
        break;
    }
    showPayables();
}

// Keeps the table in the order of the payables list; editPayable and excluirDocumento use the row
// number as index into that list. The flag is restored and not cleared, in case the caller is
// filling too.
void Tfrmimporta_nfe::showPayables()
{
    const bool was = m_filling;
    m_filling = true;
    m_payables->setRowCount(int(m_doc.note.payables.size()));
    int r = 0;
    for (const payables::Payable &p : std::as_const(m_doc.note.payables)) {
        m_payables->setItem(r, 0, new QTableWidgetItem(p.document));
        m_payables->setItem(r, 1, new QTableWidgetItem(dateText(p.due)));
        m_payables->setItem(r, 2, new QTableWidgetItem(money(p.value)));
        m_payables->setItem(r, 3, new QTableWidgetItem(p.account));
        ++r;
    }
    m_filling = was;
}

// Puts one typed cell into its item. Text is stored trimmed; a number must read as one or the item
// keeps what it had. FRACAO, PMARGEM, PRECOVENDA and PRECOCUSTO go through rules that adjust
// related values, while the other numbers are stored by themselves.
void Tfrmimporta_nfe::editCell(int row, const QString &column, const QString &typed)
{
    if (row < 0 || row >= m_doc.note.items.size())
        return;
    const int c = columnIndex(column);
    if (c < 0 || !kItemColumns[c].editable)
        return;
    purchasing::PurchaseItem &item = m_doc.note.items[row];
    // The table's own spelling is used from here on, because the column name may have come in
    // another case and the comparisons below are exact.
    const QString key = QString::fromLatin1(kItemColumns[c].key);
    if (kItemColumns[c].decimals < 0) {
        item.set(key, typed.trimmed());
    } else {
        double v = 0;
        try {
            v = text::readNumber(typed, QString::fromUtf8(kItemColumns[c].caption));
        } catch (const text::NumberError &refused) {
            dialogs::warning(QStringLiteral("Atenção"), refused.text());
            showItem(row); // the item shows again what it holds
            return;
        }
        // The fraction rule also needs the product's present sale price, which is read from the
        // database here; the other rules work on the item alone.
        if (key == QLatin1String("FRACAO"))
            editFraction(item, v,
                         ImportWriter::salePriceOf(m_services.modulo.Conexao,
                                                   item.text(QStringLiteral("CODPRODUTO"))));
        else if (key == QLatin1String("PMARGEM"))
            editMargin(item, v);
        else if (key == QLatin1String("PRECOVENDA"))
            editPrice(item, v);
        else if (key == QLatin1String("PRECOCUSTO"))
            editCost(item, v);
        else
            item.set(key, v);
    }
    // The whole row is drawn, not just the cell, because a rule may have changed its neighbours.
    showItem(row);
}

// Moves the fields that are typed on the carrier, billing and header panels into the note's
// header. Callers run ui::checkNumberBoxes first: boxNumber raises an error on a text that is no
// number, and nothing here catches it.
void Tfrmimporta_nfe::collectHeader()
{
    purchasing::ColumnRow &h = m_doc.note.header;
    for (const char *column : kCarrierColumns) {
        const QString name = QString::fromLatin1(column);
        if (QLineEdit *e = edit(name)) {
            const bool number = name == QLatin1String("TRANSP_QTDE")
                                || name.startsWith(QLatin1String("TRANSP_PESO"));
            h.set(name, number ? QVariant(ui::boxNumber(e)) : QVariant(e->text()));
        }
    }
    if (auto *frete = findChild<QComboBox *>(QStringLiteral("cbfrete")))
        h.set(QStringLiteral("TRANSP_FRETE"), frete->currentText());
    h.set(QStringLiteral("OBS5"), edit(QStringLiteral("OBS5"))->text());
    h.set(QStringLiteral("OBS6"), edit(QStringLiteral("OBS6"))->text());
    h.set(QStringLiteral("OBS8"), QString::number(m_parcelas->value()));
    h.set(QStringLiteral("CONF_ICMSRETIDO"), ui::boxNumber(edit(QStringLiteral("eicms_retido"))));
    h.set(QStringLiteral("ITEM_ESPECIAL_TOTAL"),
          ui::boxNumber(edit(QStringLiteral("evalor_itemespecial"))));
    h.set(QStringLiteral("CREDITO_ICMS"), ui::boxNumber(edit(QStringLiteral("ecredito_icms"))));
}

// Saves the note and closes the window. False means that nothing was closed or cleared: the
// document stays on screen so that the user can correct it and try again.
bool Tfrmimporta_nfe::gravar()
{
    if (m_doc.empty() || !ui::checkNumberBoxes(this))
        return false;
    // Before the writer is built, since save works from m_doc and sees none of the widgets.
    collectHeader();
    frame::Tfrmmodulo &modulo = m_services.modulo;
    bool createModel = false;
    // Asked before saving, so the user can still decline; the answer travels to save as
    // createModel, and the row itself is left to the writer.
    if (ImportWriter::model55Missing(modulo.Conexao)) {
        if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                             ImportWriter::model55Question(),
                             dialogs::Button::Yes | dialogs::Button::No)
            != dialogs::Button::Yes) {
            edit(QStringLiteral("ecfop"))->setFocus();
            return false;
        }
        createModel = true;
    }
    ImportWriter writer(modulo.Conexao,
                        [&modulo](const QString &c) { return modulo.codifica(c); });
    writer.setBranchRates(branchRates(modulo));
    try {
        writer.save(m_doc, createModel);
    } catch (const ImportRefused &r) {
        // Refusals are told apart by how their text begins. Rewording "Atenção!" or "Número da
        // Conta" where they are raised would lose the beep or the jump to the account field.
        if (r.text().startsWith(QLatin1String("Atenção!")))
            QApplication::beep();
        if (r.text().startsWith(QLatin1String("Número da Conta"))) {
            m_tabs->setCurrentIndex(2);
            edit(QStringLiteral("OBS5"))->setFocus();
        }
        showRefusal(r);
        return false;
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    // Reached only after a save without refusal or fault. The document is emptied before the
    // success message, so a second save finds nothing to write.
    clearScreen();
    m_status->setText(QStringLiteral("..."));
    QApplication::beep();
    dialogs::warning(QStringLiteral("Atenção"),
                     QStringLiteral("Importação Concluida Com Sucesso!"));
    accept();
    return true;
}

// Clears the flag that progress returns, so a running import learns of it at its next progress
// call and not at once.
void Tfrmimporta_nfe::cancelar()
{
    m_running = false;
    dialogs::warning(QStringLiteral("Atenção"),
                     QStringLiteral("Importação Cancalada pelo usuário!"));
}

// Builds the payables from the note. The header is collected first so that generatePayables gets
// the account, history and number of instalments now on screen. A refusal is shown and the table
// is then left undrawn.
void Tfrmimporta_nfe::gerar()
{
    if (m_doc.empty() || !ui::checkNumberBoxes(this))
        return;
    collectHeader();
    try {
        generatePayables(m_doc, m_parcelas->value());
    } catch (const ImportRefused &r) {
        showRefusal(r);
        return;
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    showPayables();
    m_status->setText(QStringLiteral("..."));
}

void Tfrmimporta_nfe::excluirDocumento()
{
    const int row = m_payables->currentRow();
    if (row < 0 || row >= m_doc.note.payables.size())
        return;
    // Without an autentica service the deletion is denied, the same as with a failed log-in.
    if (!m_services.autentica
        || !m_services.autentica(QStringLiteral("Excluir Contas a Pagar"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    m_doc.note.payables.removeAt(row);
    showPayables();
}

// Removes the selected item and keeps the count in step in both places, the ITENS column and its
// edit. The other header values, totals included, are not recalculated.
void Tfrmimporta_nfe::excluirItem()
{
    const int row = m_items->currentRow();
    if (row < 0 || row >= m_doc.note.items.size())
        return;
    m_doc.note.items.removeAt(row);
    m_doc.note.header.set(QStringLiteral("ITENS"), int(m_doc.note.items.size()));
    edit(QStringLiteral("eitems"))->setText(QString::number(m_doc.note.items.size()));
    showItems();
}

void Tfrmimporta_nfe::margemLucro()
{
    // Done before the dialog opens, so saving is enabled even if the margin dialog is then
    // cancelled.
    m_gravar->setEnabled(true);
    TFMargemLucro dialog(this);
    // The runDialog service, when set, stands in for exec and so decides how the dialog is run;
    // its result is treated the same.
    const int result = m_services.runDialog ? m_services.runDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    applyGeneralMargin(m_doc, dialog.margin());
    showItems();
}

// Opens the product register in the variant that CADASTRO_PRODUTO selects. Access is refused when
// the right is "NAO" and also when there is no acesso service to ask.
void Tfrmimporta_nfe::produtos()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    modulo.modo_cadastro_produto = QStringLiteral("2");
    if (!m_services.acesso || m_services.acesso(QStringLiteral("02.01")) == QLatin1String("NAO")) {
        dialogs::error(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    QString mode;
    // Trimmed and upper-cased so that it matches the keys below: " light " becomes LIGHT and opens
    // Tfrmproduto_ligth.
    try {
        mode = db::scalar(
                   modulo.Conexao,
                   db::Dialect(modulo.Conexao)
                       .firstRows(QStringLiteral("select CADASTRO_PRODUTO from C000001"), 1))
                   .toString()
                   .trimmed()
                   .toUpper();
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    // The values are form names as the registry knows them, so their spelling must be kept. A mode
    // not listed gives an empty name and no form opens.
    static const QHash<QString, QString> forms = {
        {QStringLiteral("NORMAL"), QStringLiteral("Tfrmproduto")},
        {QStringLiteral("LIGHT"), QStringLiteral("Tfrmproduto_ligth")},
        {QStringLiteral("FARMA"), QStringLiteral("Tfrmproduto_farma")},
        {QStringLiteral("PECAS"), QStringLiteral("Tfrmproduto_auto")},
    };
    const QString form = forms.value(mode);
    if (!form.isEmpty() && m_services.forms)
        m_services.forms->open(form, this);
    modulo.produto_alterado = true;
}

// Lets the user pick the catalogue product for a row. The look-up answers through the data module:
// loc_retorno1 is the code, loc_retorno2 the name and loc_retorno3 the barcode.
void Tfrmimporta_nfe::chooseProduct(int row)
{
    if (row < 0 || row >= m_doc.note.items.size() || !m_services.forms)
        return;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // Emptied first, because an empty value afterwards is how a look-up closed without a choice is
    // recognised; the item is then left alone.
    modulo.loc_retorno1.clear();
    m_services.forms->open(QStringLiteral("Tfrmxloc_produto"), this);
    if (modulo.loc_retorno1.isEmpty())
        return;
    purchasing::PurchaseItem &item = m_doc.note.items[row];
    item.set(QStringLiteral("CODPRODUTO"), modulo.loc_retorno1);
    item.set(QStringLiteral("PRODUTO"), modulo.loc_retorno2);
    item.set(QStringLiteral("CODBARRA"), modulo.loc_retorno3);
    // The product keeps the sale price it has in the catalogue; the margin follows.
    if (const double price = ImportWriter::salePriceOf(modulo.Conexao, modulo.loc_retorno1);
        price > 0)
        editPrice(item, price);
    showItem(row);
}

// Gets a note through the download form and imports the file found under its key. Like the other
// ways in, it does nothing while a note is loaded.
void Tfrmimporta_nfe::importarOnline()
{
    // The download form hands back the key it fetched in its "chave" property.
    if (!m_services.forms || !edit(QStringLiteral("eid"))->text().isEmpty())
        return;
    QDialog *form = m_services.forms->create(QStringLiteral("TfrmDownloadXMLNFe"), this);
    if (!form)
        return;
    const int result = m_services.runDialog ? m_services.runDialog(*form) : form->exec();
    const QString key = form->property("chave").toString();
    delete form;
    if (result != QDialog::Accepted || key.isEmpty())
        return;
    // The file is named by the digits alone, so a key written as "NFe1234 5678" looks for
    // 12345678.xml.
    const QString digits = QString(key).remove(QRegularExpression(QStringLiteral("\\D")));
    const QString path = programFolder() + QStringLiteral("/nfe/xml_entradas/") + digits
                         + QStringLiteral(".xml");
    if (!QFileInfo::exists(path)) {
        dialogs::error(QStringLiteral("Varentis"),
                       QStringLiteral("O arquivo XML para importação esta ausente."));
        return;
    }
    importFile(path);
}

// Prints the loaded note through the report template. False means that no note is loaded, the
// template is absent, or the report could not be loaded or prepared; apart from the first case a
// message is shown.
bool Tfrmimporta_nfe::imprime()
{
    if (m_doc.empty())
        return false;
    const QString name = QStringLiteral("rel\\F000197.fr3");
    const QString path = report::findTemplate(programFolder() + QLatin1Char('/'), name);
    if (path.isEmpty()) {
        dialogs::error(QStringLiteral("Erro"), report::missingTemplateMessage(name));
        return false;
    }
    lookups::ReportHeader header;
    const QStringList lines = {
        edit(QStringLiteral("eemitente"))->text(),  edit(QStringLiteral("ecnpj_emitente"))->text(),
        edit(QStringLiteral("enota"))->text(),      edit(QStringLiteral("emodelo"))->text(),
        edit(QStringLiteral("eserie"))->text(),     edit(QStringLiteral("edata_emissao"))->text(),
        edit(QStringLiteral("edata_saida"))->text()};
    for (int i = 0; i < lines.size(); ++i)
        header.setLine(i + 1, lines.at(i));
    const purchasing::ColumnRow &h = m_doc.note.header;
    // Also numbered by position: BASE_ICMS becomes VALOR1 and TOTAL_NOTA becomes VALOR15. An entry
    // put in the middle would shift the ones after it to other names.
    const char *const values[] = {
        "BASE_ICMS",   "VALOR_ICMS", "BASE_SUB", "VALOR_SUB",    "TOTAL_PRODUTOS",
        "FRETE",       "SEGURO",     "OUTRAS",   "IPI",          "DESCONTO",
        "ICMS_ISENTO", "PIS",        "COFINS",   "CREDITO_ICMS", "TOTAL_NOTA"};
    for (int i = 0; i < int(std::size(values)); ++i)
        header.setValue(QStringLiteral("VALOR%1").arg(i + 1),
                        h.number(QString::fromLatin1(values[i])));
    const QStringList columns = {"CODPRODUTO",   "PRODUTO",  "UN_COMPRA",     "ITEM",
                                 "CST",          "CFOP",     "QTDE",          "UNITARIO",
                                 "DESCONTO",     "TOTAL",    "ICMS_ALIQUOTA", "ICMS_VALOR",
                                 "IPI_ALIQUOTA", "IPI_VALOR"};
    report::RowSet items(columns);
    for (const purchasing::PurchaseItem &item : std::as_const(m_doc.note.items)) {
        // Built by running over the same list that defined the row set, so the values line up with
        // its columns.
        QVariantList row;
        for (const QString &c : columns)
            row << item.value(c);
        items.appendRow(row);
    }
    report::Report printout;
    db::Dataset *issuer = m_services.modulo.qremitente;
    // Declared outside the try block so that the source is still there when the report is loaded,
    // prepared and shown.
    std::unique_ptr<report::DatasetSource> issuerRows;
    if (issuer) {
        try {
            // The data set belongs to the data module; one that is already open is used where it
            // stands and is not moved to its first row.
            if (!issuer->isOpen()) {
                issuer->open();
                issuer->first();
            }
            issuerRows = std::make_unique<report::DatasetSource>(*issuer);
            printout.setDataset(QStringLiteral("fxemitente"), issuerRows.get());
        } catch (const kd::Error &e) {
            // The printout goes without the issuer's name; the fault is kept in the log.
            qCWarning(importScreenLog).noquote() << "emitente não lido:" << e.text();
        }
    }
    printout.setDataset(QStringLiteral("fxrelatorio"), &header.rows());
    printout.setDataset(QStringLiteral("fsitem"), &items);
    if (!printout.load(path) || !printout.prepare()) {
        dialogs::error(QStringLiteral("Erro"), printout.errorString());
        return false;
    }
    // A preview service, when given, takes the place of the report's own preview window; either
    // way the report is already prepared.
    if (m_services.preview)
        m_services.preview(printout);
    else
        printout.showPreview(this);
    return true;
}

} // namespace kd::nfeimport
