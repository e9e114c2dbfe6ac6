/*
 * Shows one supplier's electronic invoice as an editable purchase note and stores it on saving.
 * importFile has ImportReader build m_doc from the chosen XML; the show methods paint that
 * document, and the edit methods write typed cells back into it and redraw from it, so the
 * document and not the grids holds the note. m_filling is raised while code fills the grids, so
 * that itemChanged does not take painted cells for typing. Text in the eid field marks a note on
 * screen and blocks another import. gravar collects the billing fields, checks the tank entries,
 * saves the note and only then books the fuel.
 */
#include "nfeimport/screens/tfrmimporta_nfe2.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "frame/textlog.h"
#include "nfeimport/core/importrules.h"
#include "nfeimport/core/importwriter.h"
#include "nfeimport/screens/gridimportwriter.h"
#include "nfeimport/screens/tfmmargemlucro.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/datecelldelegate.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::nfeimport {

namespace importa2 {

// The item grid's visible columns in order: header, the item column it shows (empty: a
// value computed for the eye), whether it takes typing, decimals (-1: text).
struct ItemColumn
{
    const char *header;
    const char *column;
    bool editable;
    int decimals;
};

// The position in this table is the grid's column number, so an entry added or moved here also
// affects kCodigoColumn and the stretched section 3 of buildItemsTab; kCheckColumn follows by
// itself. With 14 entries the shown columns are 0 to 13 and the check box is column 14.
const ItemColumn kColumns[] = {
    {"ITEM", "ITEM", false, -1},        {"CÓDIGO", "CODPRODUTO", true, -1},
    {"CODBARRA", "CODBARRA", true, -1}, {"NOME", "PRODUTO", true, -1},
    {"UN-C", "UN_COMPRA", false, -1},   {"UN-V", "UN_FRACAO", true, -1},
    {"FR", "FRACAO", true, 2},          {"QTDE", "QTDE", false, 3},
    {"V-UNITÁRIO", "", false, 2},       {"SUBTOTAL", "SUBTOTAL", false, 2},
    {"TOTAL", "TOTAL", false, 2},       {"CUSTO", "PRECOCUSTO", false, 2},
    {"MARGEM", "PMARGEM", true, 2},     {"PREÇO", "PRECOVENDA", true, 2},
};
constexpr int kCodigoColumn = 1;
// After the shown columns, a hidden check box, ticked on every row: only ticked rows are
// written.
constexpr int kCheckColumn = int(std::size(kColumns));

// Looks a column up by its shown header, decoded from UTF-8 because several headers carry accents.
// "FR" gives 6; an unknown header gives -1, which editCell takes as nothing to do.
int columnOf(const QString &header)
{
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        if (header == QString::fromUtf8(kColumns[i].header))
            return i;
    }
    return -1;
}

// Two decimals at all times: 3.5 gains a trailing zero and 0 shows two of them.
QString number2(double v)
{
    return text::formatFloat(QStringLiteral("#####0.00"), v);
}

// Up to three decimals without trailing zeros: 2.500 shows one decimal and 2 shows none.
QString quantity(double v)
{
    return text::formatFloat(QStringLiteral("#####0.###"), v);
}

// An invalid date becomes an empty text, so a note without that date leaves its field or cell
// blank.
QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The name serves both as the widget's object name and as its key in m_edits. Entries with an
// empty column are skipped by the loop in showDocument and need a line of their own there.
struct HeaderEdit
{
    const char *name;
    const char *caption;
    const char *column; // a c000087 column, or empty
};

const HeaderEdit kHeader[] = {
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
    {"edesconto", "Desconto", "DESCONTO"},
    {"evalor_produtos", "Produtos", "TOTAL_PRODUTOS"},
    {"evalor_nota", "Total da Nota", "TOTAL_NOTA"},
};

// Auto-default is switched off because a QDialog otherwise lets Enter in a line edit press a
// button; here Enter in the account field must not start an import or a save.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A refusal carries its own title, text and icon; an icon other than Warning is shown as an error.
void showRefused(const ImportRefused &r)
{
    if (r.icon() == ImportRefused::Icon::Warning)
        dialogs::warning(r.title(), r.text());
    else
        dialogs::error(r.title(), r.text());
}

// Clears only the editable flag, so the cell can still be selected and copied from.
QTableWidgetItem *readOnly(const QString &text)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    return cell;
}

} // namespace importa2

Tfrmimporta_nfe2::Tfrmimporta_nfe2(ImportServices services, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmimporta_nfe2"));
    setWindowTitle(QStringLiteral(" Importação de Nota Fiscal Eletrônica"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("IMPORTAÇÃO - NFE"), this);
    title->setObjectName(QStringLiteral("ptitulo"));
    QFont big = title->font();
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);
    auto *panel = new QWidget(this);
    buildHeader(panel);
    layout->addWidget(panel);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->addTab(buildItemsTab(), QStringLiteral("Itens"));
    m_tabs->addTab(buildBillingTab(), QStringLiteral("Faturamento"));
    // Built here but not added to the tabs: whether the page is wanted is decided in showEvent.
    // Until then it is a hidden child of the dialog, which also deletes it.
    m_postoPage = buildTanksTab();
    layout->addWidget(m_tabs, 1);

    auto *buttons = new QHBoxLayout;
    QPushButton *importar = importa2::makeButton(this, "btn_import",
                                                 QStringLiteral("Importar do PC"));
    QPushButton *gravarB = importa2::makeButton(this, "bgravar", QStringLiteral("Gravar"));
    QPushButton *margem = importa2::makeButton(this, "bmargem", QStringLiteral("Margem Geral"));
    QPushButton *cancelarB = importa2::makeButton(this, "bcancelar", QStringLiteral("Cancelar"));
    for (QPushButton *b : {importar, gravarB, margem})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cancelarB);
    layout->addLayout(buttons);
    connect(importar, &QPushButton::clicked, this, &Tfrmimporta_nfe2::importarDoPc);
    connect(gravarB, &QPushButton::clicked, this, &Tfrmimporta_nfe2::gravar);
    connect(margem, &QPushButton::clicked, this, &Tfrmimporta_nfe2::margemGeral);
    connect(cancelarB, &QPushButton::clicked, this, &QDialog::reject);
    ui::installFocusColors(this);
    resize(1300, 700);
    // Must come after the header and the tabs are built, since it uses the grids, the spin box and
    // the account label through their pointers.
    clearScreen();
}

Tfrmimporta_nfe2::~Tfrmimporta_nfe2() = default;

void Tfrmimporta_nfe2::buildHeader(QWidget *panel)
{
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const importa2::HeaderEdit &h : importa2::kHeader) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QString::fromLatin1(h.name));
        e->setReadOnly(true);
        m_edits.insert(e->objectName(), e);
        // Six label and edit pairs to a grid row, each pair taking two columns. The eighth entry,
        // i = 7, lands in row 1 with its label in column 2 and its edit in column 3.
        const int row = i / 6, col = (i % 6) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(h.caption), panel), row, col);
        grid->addWidget(e, row, col + 1);
        ++i;
    }
}

QWidget *Tfrmimporta_nfe2::buildItemsTab()
{
    auto *page = new QWidget(m_tabs);
    auto *layout = new QVBoxLayout(page);
    m_items = new QTableWidget(0, importa2::kCheckColumn + 1, page);
    m_items->setObjectName(QStringLiteral("grid_itens"));
    QStringList headers;
    for (const importa2::ItemColumn &c : importa2::kColumns)
        headers << QString::fromUtf8(c.header);
    headers << QString();
    m_items->setHorizontalHeaderLabels(headers);
    m_items->setColumnHidden(importa2::kCheckColumn, true);
    m_items->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    layout->addWidget(m_items);
    m_useSupplierCode = new QCheckBox(QStringLiteral("Usar Cod. Fornec."), page);
    m_useSupplierCode->setObjectName(QStringLiteral("chk_forn"));
    layout->addWidget(m_useSupplierCode);
    // Typing reaches the document here; painting is held off by m_filling, and the hidden check
    // column is left out because it has no entry in kColumns. Everything needed is read from the
    // cell before the call: editCell redraws the row, and setItem deletes the cell it replaces, so
    // the pointer must not be used afterwards.
    connect(m_items, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *cell) {
        if (!m_filling && cell->column() < importa2::kCheckColumn)
            editCell(cell->row(), QString::fromUtf8(importa2::kColumns[cell->column()].header),
                     cell->text());
    });
    // One click on a product code opens the look-up, although the cell also takes typing.
    connect(m_items, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == importa2::kCodigoColumn)
            chooseProduct(row);
    });
    return page;
}

QWidget *Tfrmimporta_nfe2::buildBillingTab()
{
    auto *page = new QWidget(m_tabs);
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    auto *conta = new QLineEdit(page);
    conta->setObjectName(QStringLiteral("econta"));
    conta->setMaxLength(6);
    // Keyed by the note column it feeds, not by its object name as the header edits are;
    // showDocument and collectHeader look it up as OBS5. The history field below is keyed as OBS6
    // in the same way.
    m_edits.insert(QStringLiteral("OBS5"), conta);
    // Runs on Enter only: a code left with the mouse or Tab stays as typed and is collected that
    // way.
    connect(conta, &QLineEdit::returnPressed, conta,
            [conta] { conta->setText(frame::zerarcodigo(conta->text(), 6)); });
    auto *historico = new QLineEdit(page);
    historico->setObjectName(QStringLiteral("ehistorico"));
    m_edits.insert(QStringLiteral("OBS6"), historico);
    m_parcelas = new QSpinBox(page);
    m_parcelas->setObjectName(QStringLiteral("eparcelas"));
    m_parcelas->setRange(0, 100);
    m_conta = new QLabel(page);
    m_conta->setObjectName(QStringLiteral("lconta"));
    row->addWidget(new QLabel(QStringLiteral("Conta"), page));
    row->addWidget(conta);
    row->addWidget(m_conta);
    row->addWidget(new QLabel(QStringLiteral("Histórico"), page));
    row->addWidget(historico, 1);
    row->addWidget(new QLabel(QStringLiteral("Parcelas"), page));
    row->addWidget(m_parcelas);
    QPushButton *gerarB = importa2::makeButton(page, "bgerar_manual",
                                               QStringLiteral("Gerar Manualmente"));
    QPushButton *limparB = importa2::makeButton(page, "blimpar", QStringLiteral("Limpar"));
    row->addWidget(gerarB);
    row->addWidget(limparB);
    layout->addLayout(row);
    m_payables = new QTableWidget(0, 4, page);
    m_payables->setObjectName(QStringLiteral("grid_pagar"));
    // The document column shows the duplicate's own number, kept at the save.
    m_payables->setHorizontalHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("Documento"),
                                           QStringLiteral("Data de Pagamento"),
                                           QStringLiteral("Valor")});
    m_payables->setItemDelegateForColumn(
        2, new ui::DateCellDelegate(QStringLiteral("Data de Pagamento"), m_payables));
    // As in the item grid, m_filling separates painting from typing, and the cell must not be
    // touched after the call because editPayable repaints the grid.
    connect(m_payables, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *cell) {
        if (!m_filling)
            editPayable(cell->row(), cell->column(), cell->text());
    });
    layout->addWidget(m_payables, 1);
    connect(gerarB, &QPushButton::clicked, this, &Tfrmimporta_nfe2::gerarManualmente);
    connect(limparB, &QPushButton::clicked, this, &Tfrmimporta_nfe2::limpar);
    return page;
}

QWidget *Tfrmimporta_nfe2::buildTanksTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tab_posto"));
    auto *layout = new QVBoxLayout(page);
    m_posto = new QTableWidget(0, 4, page);
    m_posto->setObjectName(QStringLiteral("grid_posto"));
    m_posto->setHorizontalHeaderLabels({QStringLiteral("TANQUE"), QStringLiteral("CAPACIDADE"),
                                        QStringLiteral("QTDE ATUAL"), QStringLiteral("ENTRADA")});
    layout->addWidget(m_posto);
    // A child widget not placed in a layout would otherwise appear over the dialog's top left
    // corner as soon as the dialog is shown.
    page->hide();
    return page;
}

void Tfrmimporta_nfe2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog reappears; without this the tab would be added
    // again and the tanks read anew, dropping typed entries.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The caller's function decides when there is one; otherwise the shop's ramo_loja does.
    const bool posto = m_services.fuelStation ? m_services.fuelStation()
                                              : m_services.modulo.ramo_loja == 4;
    if (posto) {
        m_tabs->addTab(m_postoPage, QStringLiteral("Posto"));
        m_postoShown = true;
        readTanks();
    }
    m_tabs->setCurrentIndex(0);
}

// Keeps grid row r and m_tanks entry r in step, which tankEntries relies on. If the read fails
// both end up empty: the tab stays, no entries are collected and the note can still be saved.
void Tfrmimporta_nfe2::readTanks()
{
    m_posto->setRowCount(0);
    try {
        m_tanks = FuelTanks(m_services.modulo.Conexao_Posto).read();
    } catch (const kd::Error &e) {
        m_tanks.clear();
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Não foi possível ler os tanques: ") + e.text());
        return;
    }
    m_posto->setRowCount(int(m_tanks.size()));
    for (int r = 0; r < m_tanks.size(); ++r) {
        const FuelTank &t = m_tanks.at(r);
        m_posto->setItem(r, 0, importa2::readOnly(QString::number(t.ref)));
        // Rounded for display only: 4999.6 shows as 5000 while m_tanks keeps the exact figure.
        m_posto->setItem(r, 1, importa2::readOnly(QString::number(qRound64(t.capacidade))));
        m_posto->setItem(r, 2, importa2::readOnly(QString::number(qRound64(t.qtAtual))));
        m_posto->setItem(r, 3, new QTableWidgetItem());
    }
}

// Turns the typed column into one entry per tank, and succeeds with an empty list when the tab is
// not shown. With tanks 1 and 2, a blank and 500 give {1, 0} and {2, 500}. On false the list may
// be partly filled and must not be used.
bool Tfrmimporta_nfe2::tankEntries(QList<TankEntry> *entries)
{
    entries->clear();
    if (!m_postoShown)
        return true;
    for (int r = 0; r < m_tanks.size(); ++r) {
        const QTableWidgetItem *cell = m_posto->item(r, 3);
        const QString typed = cell ? cell->text().trimmed() : QString();
        double amount = 0;
        if (!typed.isEmpty()) {
            const auto v = text::parseFloat(typed);
            // Text that is no number and negative amounts are both refused; zero is accepted. The
            // tab is brought forward first, so the user sees the tank that the warning names.
            if (!v || *v < 0) {
                m_tabs->setCurrentWidget(m_postoPage);
                dialogs::warning(QStringLiteral("Atenção"),
                                 QStringLiteral("Entrada inválida no tanque %1: %2")
                                     .arg(m_tanks.at(r).ref)
                                     .arg(typed));
                return false;
            }
            amount = *v;
        }
        entries->append({m_tanks.at(r).ref, amount});
    }
    return true;
}

// Runs after the note is stored, so a kd::Error is logged and shown here instead of being passed
// on: gravar must still finish as a success. The text is built from the error and the entries,
// which tells the user what was meant to be booked.
void Tfrmimporta_nfe2::fillTanks(const QList<TankEntry> &entries)
{
    try {
        FuelTanks(m_services.modulo.Conexao_Posto).addEntries(entries);
    } catch (const kd::Error &e) {
        const QString text = FuelTanks::failureText(e.text(), entries);
        try {
            if (m_services.textLog)
                m_services.textLog(text);
            else
                frame::TextLog().Logtxt(text);
        } catch (const kd::Error &) {
            // The text log itself failed: the message below still tells the user.
        }
        dialogs::FechaAguarde();
        dialogs::error(QStringLiteral("Atenção"), text);
    }
}

// Puts the screen back to having no note. Emptying eid is what lets the next import start, and
// dropping the item rows also drops their hidden check boxes, so the next note begins with every
// row ticked.
void Tfrmimporta_nfe2::clearScreen()
{
    m_doc = ImportDocument();
    m_filling = true;
    for (QLineEdit *e : std::as_const(m_edits))
        e->clear();
    m_items->setRowCount(0);
    m_payables->setRowCount(0);
    m_parcelas->setValue(0);
    m_conta->clear();
    m_filling = false;
}

QString Tfrmimporta_nfe2::programFolder() const
{
    QString folder = m_services.programFolder.isEmpty() ? os::sDiretorioAplicacao()
                                                        : m_services.programFolder;
    // Callers append a path that begins with a slash. "C:/app//" becomes "C:/app"; a lone "/"
    // becomes empty, and appending then still gives a path from the root.
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

void Tfrmimporta_nfe2::importarDoPc()
{
    // The same test as in importFile, made early so that the user is not asked for a file that
    // would then be ignored.
    if (!edit(QStringLiteral("eid"))->text().isEmpty())
        return;
    const QString start = programFolder() + QStringLiteral("/Docs/xml_entradas");
    const QString path = dialogs::openFile(QStringLiteral("Selecione a NFE"), start,
                                           QStringLiteral("*.XML"));
    if (!path.isEmpty())
        importFile(path);
}

// Reads the file into m_doc and shows it. Whichever way the read fails, the waiting window is
// closed and the screen cleared, so nothing half read remains and another file can be chosen.
void Tfrmimporta_nfe2::importFile(const QString &path)
{
    if (!edit(QStringLiteral("eid"))->text().isEmpty() || m_running)
        return;
    m_tabs->setCurrentIndex(0);
    // Refuses a second import while this one is reading. The success path and each catch below
    // reset it; a new way out that forgot to would block later imports.
    m_running = true;
    ImportOptions options;
    // Taken before the read starts, so ticking the box once a note is shown does not change that
    // note.
    options.useSupplierCode = m_useSupplierCode->isChecked();
    frame::Tfrmmodulo &modulo = m_services.modulo;
    ImportReader reader(modulo.Conexao,
                        [&modulo](const QString &c) { return modulo.codifica(c); });
    reader.setSupplierLog([&modulo](const QString &code, const QString &name) {
        modulo.log(modulo.codigo_usuario, QStringLiteral("C000009"),
                   QStringLiteral("Fornecedor cadastrado pela importação da NF-e: ") + name,
                   QStringLiteral("INCLUSAO"), code);
    });
    // An answer other than Yes counts as no, and No is also the preselected button.
    reader.setAsk([](const QString &question) {
        return dialogs::question(QStringLiteral("Atenção"), question,
                                 dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
               == dialogs::Button::Yes;
    });
    try {
        // m_doc is assigned only when read returns; if it throws, the partial result never reaches
        // the screen.
        m_doc = reader.read(path, options, [](int done, int count, const QString &) {
            dialogs::Aguarde(QStringLiteral("Aguarde"),
                             QStringLiteral("Importando Itens %1/%2").arg(done).arg(count));
            return true;
        });
    } catch (const ImportCancelled &) {
        // The user said no to a question about the note.
        m_running = false;
        dialogs::FechaAguarde();
        clearScreen();
        return;
    } catch (const ImportRefused &r) {
        m_running = false;
        dialogs::FechaAguarde();
        importa2::showRefused(r);
        clearScreen();
        return;
    } catch (const kd::Error &e) {
        m_running = false;
        dialogs::FechaAguarde();
        dialogs::error(QStringLiteral("Erro"), e.text());
        clearScreen();
        return;
    }
    m_running = false;
    dialogs::FechaAguarde();
    showDocument();
}

// Fills the fields from m_doc in two passes: first the kHeader entries that name a note column,
// then the values held outside the header row. The grids come last and set m_filling for
// themselves.
void Tfrmimporta_nfe2::showDocument()
{
    m_filling = true;
    const purchasing::ColumnRow &h = m_doc.note.header;
    for (const importa2::HeaderEdit &e : importa2::kHeader) {
        if (*e.column == 0)
            continue;
        // A value held as a double gets two decimals; other types are shown as their plain text,
        // so a note number held as text gains no decimals.
        const QVariant v = h.value(QString::fromLatin1(e.column));
        edit(QString::fromLatin1(e.name))
            ->setText(v.typeId() == QMetaType::Double ? importa2::number2(v.toDouble())
                                                      : v.toString());
    }
    edit(QStringLiteral("eid"))->setText(m_doc.key);
    edit(QStringLiteral("edata_emissao"))->setText(importa2::dateText(m_doc.emission));
    edit(QStringLiteral("edata_saida"))->setText(importa2::dateText(m_doc.exit));
    edit(QStringLiteral("eemitente"))->setText(m_doc.issuer);
    edit(QStringLiteral("ecnpj_emitente"))->setText(m_doc.issuerCnpj);
    edit(QStringLiteral("edestinatario"))->setText(m_doc.recipient);
    edit(QStringLiteral("ecnpj_destinatario"))->setText(m_doc.recipientCnpj);
    edit(QStringLiteral("etipo_nota"))->setText(m_doc.tipoNota);
    // The loop above has already put OPERACAO in this field; this later line wins, so the field
    // ends up showing tipoVenda.
    edit(QStringLiteral("etipo_venda"))->setText(m_doc.tipoVenda);
    edit(QStringLiteral("OBS5"))->setText(h.text(QStringLiteral("OBS5")));
    edit(QStringLiteral("OBS6"))->setText(h.text(QStringLiteral("OBS6")));
    // A text that is no number gives 0, and the spin box holds the result within 0 to 100.
    m_parcelas->setValue(h.text(QStringLiteral("OBS8")).toInt());
    m_conta->setText(m_doc.note.payables.isEmpty() ? QString() : QStringLiteral("FORNECEDORES"));
    m_filling = false;
    showItems();
    showPayables();
}

void Tfrmimporta_nfe2::showItems()
{
    m_filling = true;
    // Rows that already exist keep their cells, so a repaint, for example after a general margin,
    // does not lose the state of the hidden check boxes.
    m_items->setRowCount(int(m_doc.note.items.size()));
    for (int r = 0; r < m_items->rowCount(); ++r)
        showItem(r);
    m_filling = false;
}

// Repaints one row from the document. Replacing the cells would fire itemChanged, hence the guard;
// its former value is put back instead of false, because showItems calls this with the guard
// already up and needs it to stay up for the rows that follow.
void Tfrmimporta_nfe2::showItem(int row)
{
    const bool was = m_filling;
    m_filling = true;
    const purchasing::PurchaseItem &item = m_doc.note.items.at(row);
    for (int c = 0; c < int(std::size(importa2::kColumns)); ++c) {
        const importa2::ItemColumn &g = importa2::kColumns[c];
        const QString column = QString::fromLatin1(g.column);
        QString shown;
        // The unit price is not stored but worked out as TOTAL / QTDE: a total of 120 for 12 units
        // shows 10 with two decimals. A quantity of zero shows zero instead of dividing.
        if (column.isEmpty()) {
            const double qtde = item.number(QStringLiteral("QTDE"));
            shown = importa2::number2(qtde != 0 ? item.number(QStringLiteral("TOTAL")) / qtde
                                                : 0.0);
        } else if (g.decimals == 3) {
            // Only a decimals value of exactly 3 selects the quantity format; 0 to 2 all end in
            // the two-decimal one below.
            shown = importa2::quantity(item.number(column));
        } else if (g.decimals >= 0) {
            shown = importa2::number2(item.number(column));
        } else {
            shown = item.text(column);
        }
        m_items->setItem(row, c,
                         g.editable ? new QTableWidgetItem(shown) : importa2::readOnly(shown));
    }
    // Created only when the row has none, so that repainting an edited row does not tick it again.
    if (m_items->item(row, importa2::kCheckColumn) == nullptr) {
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(Qt::Checked);
        m_items->setItem(row, importa2::kCheckColumn, check);
    }
    m_filling = was;
}

// Applies one typed cell to the document and then repaints the row. Unknown headers, read-only
// columns and rows out of range are ignored. Typing 12 under "FR" finds column 6, FRACAO, and
// calls editFraction with 12.
void Tfrmimporta_nfe2::editCell(int row, const QString &header, const QString &typed)
{
    if (row < 0 || row >= m_doc.note.items.size())
        return;
    const int c = importa2::columnOf(header);
    if (c < 0 || !importa2::kColumns[c].editable)
        return;
    purchasing::PurchaseItem &item = m_doc.note.items[row];
    const QString column = QString::fromLatin1(importa2::kColumns[c].column);
    // Text columns take what was typed, trimmed, even when it is empty. The numeric ones go
    // through the rule functions and never through a bare set, so a new editable numeric column
    // needs its own branch below or its typing has no effect.
    if (importa2::kColumns[c].decimals < 0) {
        item.set(column, typed.trimmed());
    } else if (const auto v = text::parseFloat(typed)) {
        if (column == QLatin1String("FRACAO"))
            editFraction(item, *v);
        else if (column == QLatin1String("PMARGEM"))
            editMargin(item, *v);
        else if (column == QLatin1String("PRECOVENDA"))
            editPrice(item, *v);
    }
    // A text that is no number leaves the row as it was.
    showItem(row);
}

// The look-up hands its result back through shared fields of the data module, which are read as
// soon as open returns.
void Tfrmimporta_nfe2::chooseProduct(int row)
{
    if (row < 0 || row >= m_doc.note.items.size() || !m_services.forms)
        return;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // Cleared first because an earlier look-up may have left values behind; a code that is still
    // empty afterwards means nothing was chosen, and the item keeps its product.
    modulo.loc_retorno1.clear();
    modulo.loc_valor5.reset();
    m_services.forms->open(QStringLiteral("Tfrmxloc_produto"), this);
    if (modulo.loc_retorno1.isEmpty())
        return;
    purchasing::PurchaseItem &item = m_doc.note.items[row];
    item.set(QStringLiteral("CODPRODUTO"), modulo.loc_retorno1);
    item.set(QStringLiteral("PRODUTO"), modulo.loc_retorno2);
    item.set(QStringLiteral("CODBARRA"), modulo.loc_retorno3);
    item.set(QStringLiteral("UN_FRACAO"), modulo.loc_retorno4);
    // The price as a number; a look-up that hands only the text is read from it.
    editPrice(item, modulo.loc_valor5 ? *modulo.loc_valor5
                                      : text::parseFloat(modulo.loc_retorno5).value_or(0.0));
    showItem(row);
}

// Grid row r shows payable r, and editPayable depends on that order. Code and document number are
// read-only; due date and value can be typed.
void Tfrmimporta_nfe2::showPayables()
{
    const bool was = m_filling;
    m_filling = true;
    m_payables->setRowCount(int(m_doc.note.payables.size()));
    int r = 0;
    for (const payables::Payable &p : std::as_const(m_doc.note.payables)) {
        m_payables->setItem(r, 0, importa2::readOnly(p.code));
        m_payables->setItem(r, 1, importa2::readOnly(p.document));
        m_payables->setItem(r, 2, new QTableWidgetItem(importa2::dateText(p.due)));
        m_payables->setItem(r, 3, new QTableWidgetItem(importa2::number2(p.value)));
        ++r;
    }
    m_filling = was;
}

// Writes a typed due date or value into the payable and repaints the grid, which also puts the
// stored figure back in place of a text that was not accepted.
void Tfrmimporta_nfe2::editPayable(int row, int column, const QString &typed)
{
    if (row < 0 || row >= m_doc.note.payables.size())
        return;
    payables::Payable &p = m_doc.note.payables[row];
    if (column == 2) {
        // A due date that does not read, or none, is refused here: the payable keeps its own.
        try {
            const QDate due = ui::readTypedDate(typed, QStringLiteral("Data de Pagamento"));
            // A blank date is turned into the same error as an unreadable one, so a single handler
            // deals with both.
            if (!due.isValid())
                throw text::DateError(QStringLiteral("Data de Pagamento"), typed);
            p.due = due;
        } catch (const text::DateError &error) {
            // The repaint comes before the cursor is set, so the cell made current is the fresh
            // one showing the date that was kept.
            showPayables();
            m_payables->setCurrentCell(row, column);
            dialogs::warning(QStringLiteral("Atenção"), error.text());
            return;
        }
    } else if (column == 3) {
        if (const auto v = text::parseFloat(typed))
            p.value = text::Arredondar(2, *v);
    }
    showPayables();
}

// The account, history and instalment fields reach the document only through this call, so it has
// to run before anything that takes OBS5, OBS6 or OBS8 from the header. gerarManualmente and
// gravar both begin with it.
void Tfrmimporta_nfe2::collectHeader()
{
    purchasing::ColumnRow &h = m_doc.note.header;
    h.set(QStringLiteral("OBS5"), edit(QStringLiteral("OBS5"))->text());
    h.set(QStringLiteral("OBS6"), edit(QStringLiteral("OBS6"))->text());
    h.set(QStringLiteral("OBS8"), QString::number(m_parcelas->value()));
}

// The billing fields are collected first, so that generateFromEmission works on a header holding
// what the user typed. The grid is repainted only if it succeeds.
void Tfrmimporta_nfe2::gerarManualmente()
{
    if (m_doc.empty())
        return;
    collectHeader();
    try {
        generateFromEmission(m_doc, m_parcelas->value());
    } catch (const ImportRefused &r) {
        importa2::showRefused(r);
        return;
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    showPayables();
}

// Empties the payables alone; the account, history and instalment count stay for a new run of
// gerarManualmente.
void Tfrmimporta_nfe2::limpar()
{
    m_doc.note.payables.clear();
    showPayables();
}

// Applies the margin to the document and then repaints all the rows from it. Leaving the dialog
// without accepting changes nothing.
void Tfrmimporta_nfe2::margemGeral()
{
    TFMargemLucro dialog(this);
    const int result = m_services.runDialog ? m_services.runDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    applyGeneralMargin(m_doc, dialog.margin());
    showItems();
}

// Everything that can still stop the save, the tank entries and the question about the model, is
// settled before the writer runs. On a refusal or an error m_doc and the screen are left as they
// are, so the user can correct the note and save again.
bool Tfrmimporta_nfe2::gravar()
{
    if (m_doc.empty())
        return false;
    collectHeader();
    QList<TankEntry> entries;
    // Checked before the note is written: a bad amount found afterwards would leave a stored note
    // without its fuel entries.
    if (!tankEntries(&entries))
        return false;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    bool createModel = false;
    // A Yes is only remembered here and handed to save; any other answer ends the save with
    // nothing written.
    if (ImportWriter::model55Missing(modulo.Conexao)) {
        if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                             ImportWriter::model55Question(),
                             dialogs::Button::Yes | dialogs::Button::No)
            != dialogs::Button::Yes)
            return false;
        createModel = true;
    }
    dialogs::Aguarde(QStringLiteral("Aguarde"),
                     QStringLiteral("Faturando nota, efetuando lançamentos...."));
    GridImportWriter writer(modulo.Conexao,
                            [&modulo](const QString &c) { return modulo.codifica(c); });
    // The rows whose hidden check box is ticked, in grid order.
    ImportDocument ticked = m_doc;
    // The filter works on a copy, because m_doc must keep all its rows in step with the grid in
    // case the save fails. With three rows and the second unticked, the writer gets the first and
    // the third.
    ticked.note.items.clear();
    for (int r = 0; r < m_doc.note.items.size(); ++r) {
        const QTableWidgetItem *check = m_items->item(r, importa2::kCheckColumn);
        // A row without a check cell counts as ticked, so an item is left out only when it was
        // explicitly unticked.
        if (check == nullptr || check->checkState() == Qt::Checked)
            ticked.note.items.append(m_doc.note.items.at(r));
    }
    try {
        writer.save(ticked, createModel);
    } catch (const ImportRefused &r) {
        dialogs::FechaAguarde();
        if (r.text().startsWith(QLatin1String("Atenção!")))
            QApplication::beep();
        if (r.text().startsWith(QLatin1String("Número da Conta"))) {
            m_tabs->setCurrentIndex(1);
            edit(QStringLiteral("OBS5"))->setFocus();
        }
        importa2::showRefused(r);
        return false;
    } catch (const kd::Error &e) {
        dialogs::FechaAguarde();
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    // The note is stored; the pump database follows it and never undoes it.
    if (m_postoShown)
        fillTanks(entries);
    dialogs::FechaAguarde();
    dialogs::ExibirDialogo(QStringLiteral("Importação Realizada com Sucesso!"), QString(),
                           dialogs::tdtInfo);
    // Clearing also empties eid, so the same dialog object accepts a new import if it is shown
    // again.
    clearScreen();
    accept();
    return true;
}

} // namespace kd::nfeimport
