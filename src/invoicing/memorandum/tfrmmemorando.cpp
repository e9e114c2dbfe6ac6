/*
 * Edits one export memorandum: the window is built in code, filled from a stored row or with
 * defaults for a new one, checked, and written through MemorandumStore. Enter in a code box runs
 * that box's check, which fills the boxes and labels beside it and, for the two invoices, keeps
 * the result in m_export or m_sender; the grids are drawn from those two. Gravar repeats the
 * invoice checks where the boxes no longer agree with the kept results, then passes columns() and
 * m_sender to the store. m_vopcao is 1 for a new memorandum and 2 for a change.
 */
#include "invoicing/memorandum/tfrmmemorando.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::invoicing::memorandum {

bool MemorandumServices::lookUp(const QString &className, QWidget *owner) const
{
    // Without a registry this is false before anything is opened, and the callers then leave their
    // boxes as they were.
    return forms && forms->open(className, owner);
}

namespace {

const QString kTitle = QStringLiteral("Memorando!");

// Must give the same form as the store's own filling, because Gravar compares the result with
// numbers the store returned: "123" in a box has to equal "000123" in m_export.
QString zeroFilled6(const QString &text)
{
    return text::texto_justifica(text.trimmed(), 6, QStringLiteral("E"), u'0');
}

const QStringList &countries()
{
    static const QStringList list = {QStringLiteral("ALEMANHA"),
                                     QStringLiteral("ARGENTINA"),
                                     QStringLiteral("AUSTRÁLIA "),
                                     QStringLiteral("BRASIL"),
                                     QStringLiteral("CANADÁ "),
                                     QStringLiteral("CHILE "),
                                     QStringLiteral("CHINA"),
                                     QStringLiteral("EGITO"),
                                     QStringLiteral("ESPANHA"),
                                     QStringLiteral("ESTADOS UNIDOS"),
                                     QStringLiteral("FRANÇA"),
                                     QStringLiteral("GRÉCIA"),
                                     QStringLiteral("ÍNDIA"),
                                     QStringLiteral("ITÁLIA"),
                                     QStringLiteral("JAPÃO MÉXICO"),
                                     QStringLiteral("PARAGUAI"),
                                     QStringLiteral("PORTUGAL"),
                                     QStringLiteral("REINO UNIDO"),
                                     QStringLiteral("RÚSSIA "),
                                     QStringLiteral("HOLANDA"),
                                     QStringLiteral("DINAMARCA"),
                                     QStringLiteral("BÉLGICA"),
                                     QStringLiteral("SUÉCIA"),
                                     QStringLiteral("ÁUSTRIA"),
                                     QStringLiteral("SUIÇA"),
                                     QStringLiteral("FINLÂNDIA"),
                                     QStringLiteral("NORUEGA"),
                                     QStringLiteral("CUBA"),
                                     QStringLiteral("VENEZUELA"),
                                     QStringLiteral("ÁFRICA DO SUL"),
                                     QStringLiteral("URUGUAI "),
                                     QStringLiteral("IRLANDA"),
                                     QStringLiteral("TURQUIA"),
                                     QStringLiteral("PERU"),
                                     QStringLiteral("COLÔMBIA "),
                                     QStringLiteral("EQUADOR"),
                                     QStringLiteral("CORÉIA DO SUL     ")};
    return list;
}

// The branch the workstation works in (the data module's current branch); empty: any.
QString workingBranch(frame::Tfrmmodulo &modulo)
{
    db::Dataset *filial = modulo.qrFilial;
    // The tests run left to right: the pointer before isOpen, and both before the field is read.
    // If one fails the branch is empty, and exportInvoice then searches without a branch
    // condition.
    return filial && filial->isOpen() && !filial->isEmpty()
               ? filial->field(QStringLiteral("CODIGO")).asString()
               : QString();
}

// The list is a help, not a limit: any text may be typed, and NoInsert keeps typed text from being
// added to the choices.
QComboBox *valueList(QWidget *owner, const char *name, const QStringList &items)
{
    auto *combo = new QComboBox(owner);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    combo->addItems(items);
    // Adding items to an empty combo box selects the first one, so the selection is cleared
    // afterwards; otherwise a new memorandum would start with a state or country nobody chose.
    combo->setCurrentIndex(-1);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

// A blank box stores no date. Read after the window's check: an impossible one never gets here.
QVariant dateOrNull(const ui::DateBox *box)
{
    const QDate date = box->date();
    return date.isValid() ? QVariant(date.startOfDay()) : QVariant();
}

// A null column converts to an invalid QDate, and that is what the box is given for a date that
// was never stored.
void setDate(ui::DateBox *box, const QVariant &value)
{
    box->setDate(value.toDate());
}

// The mask sets the decimals: two by default, for totals and the sender's quantity. showExport
// passes a mask with three for item quantities and one with four for unit prices.
QString money(double value, const char *mask = "###,###,##0.00")
{
    return text::formatFloat(QString::fromLatin1(mask), value);
}

} // namespace

// m_store takes its connection from m_services, so m_services has to be declared before it in the
// class: members are initialised in declaration order, whatever the order written here. `row` is
// read only when vopcao is 2, and fill then replaces the proposed code in m_codigo with the row's
// own.
Tfrmmemorando::Tfrmmemorando(MemorandumServices services, int vopcao, const QString &proposed,
                             const QVariantMap &row, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_store(m_services.modulo.Conexao)
    , m_vopcao(vopcao)
    , m_codigo(proposed)
{
    setObjectName(QStringLiteral("Tfrmmemorando"));
    setWindowTitle(QStringLiteral("MEMORANDO DE EXPORTAÇÃO | Nota Fiscal"));
    // Creates every widget, so it has to run before fill or the defaults below touch them.
    build();
    if (m_vopcao == 2) {
        fill(row);
        m_ememorando->setFocus();
    } else {
        m_ememorando->setText(proposed);
        m_edata->setDate(m_services.date());
        m_lsituacao->setText(QStringLiteral("1"));
        m_enotafiscal->setFocus();
    }
}

Tfrmmemorando::~Tfrmmemorando() = default;

// Widgets are created with the dialog as parent and move to their page when that page's layout
// takes them in. Gravar relies on this to find the page a date box sits on. The object names are
// the handles by which other code can find a widget.
void Tfrmmemorando::build()
{
    auto *box = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto line = [this](const char *name, int max) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(max);
        // Sends the box's key presses through the dialog's eventFilter, where Enter runs the
        // checks. Boxes made without this line or the one in the date helper, such as the combo
        // boxes, do not take part.
        e->installEventFilter(this);
        // Text fields are upper case.
        connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            // setText puts the cursor at the end, so its place is saved and restored. Typing b
            // between A and C gives "AbC" with the cursor at 2; it becomes "ABC" with the cursor
            // still at 2. setText does not emit textEdited, so the handler does not call itself.
            if (t != t.toUpper()) {
                const int at = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(at);
            }
        });
        return e;
    };
    auto date = [this](const char *name, const char *caption) {
        // The captions hold accented letters and are read as UTF-8; the object names are plain
        // ASCII, for which Latin-1 is enough.
        auto *d = new ui::DateBox(QString::fromUtf8(caption), this);
        d->setObjectName(QString::fromLatin1(name));
        d->installEventFilter(this);
        return d;
    };
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(60);
        return l;
    };
    m_ememorando = line("ememorando", 6);
    m_edata = date("edata", "DATA DE EMISSÃO");
    m_lsituacao = label("lsituacao");
    head->addWidget(new QLabel(QStringLiteral("MEMORANDO"), this));
    head->addWidget(m_ememorando);
    head->addWidget(new QLabel(QStringLiteral("DATA DE EMISSÃO"), this));
    head->addWidget(m_edata);
    head->addWidget(new QLabel(QStringLiteral("SITUAÇÃO"), this));
    head->addWidget(m_lsituacao);
    head->addStretch();
    box->addLayout(head);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *dados = new QWidget(m_tabs);
    auto *grid = new QGridLayout(dados);
    // r is the current grid row. The last widget placed in a row advances it, so a widget added
    // after that one lands in the next row.
    int r = 0;
    m_enotafiscal = line("enotafiscal", 6);
    m_lmodelo = label("lmodelo");
    m_lserie = label("lserie");
    m_ldata_nf = label("ldata_nf");
    grid->addWidget(new QLabel(QStringLiteral("NOTA FISCAL DE SAÍDA"), dados), r, 0);
    grid->addWidget(m_enotafiscal, r, 1);
    grid->addWidget(m_lmodelo, r, 2);
    grid->addWidget(m_lserie, r, 3);
    grid->addWidget(m_ldata_nf, r++, 4);
    m_ecodfornecedor = line("ecodfornecedor", 6);
    auto *bfornecedor = new QPushButton(QStringLiteral("..."), dados);
    bfornecedor->setObjectName(QStringLiteral("bfornecedor"));
    m_lfornecedor = label("lfornecedor");
    m_enf_entrada = line("enf_entrada", 6);
    grid->addWidget(
        new QLabel(QStringLiteral("REMETENTE COM FINS DE EXPORTAÇÃO / NOTA FISCAL"), dados), r++,
        0, 1, 5);
    grid->addWidget(m_ecodfornecedor, r, 0);
    grid->addWidget(bfornecedor, r, 1);
    grid->addWidget(m_lfornecedor, r, 2, 1, 2);
    grid->addWidget(m_enf_entrada, r++, 4);
    m_edespacho = line("edespacho", 20);
    m_edespacho_data = date("edespacho_data", "DESPACHO DE EXPORTAÇÃO");
    m_eregistro = line("eregistro", 20);
    m_eregistro_data = date("eregistro_data", "REGISTRO DE EXPORTAÇÃO");
    m_eembarque = line("eembarque", 20);
    m_eembarque_data = date("eembarque_data", "CONHECIMENTO DE EMBARQUE");
    // Three rows of the same shape: caption, number and date. The pointers are copied into the
    // tuples, so all six widgets must exist before the loop.
    for (auto [caption, edit, when] :
         {std::tuple{"DESPACHO DE EXPORTAÇÃO", m_edespacho, m_edespacho_data},
          std::tuple{"REGISTRO DE EXPORTAÇÃO", m_eregistro, m_eregistro_data},
          std::tuple{"CONHECIMENTO DE EMBARQUE", m_eembarque, m_eembarque_data}}) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), dados), r, 0);
        grid->addWidget(edit, r, 1, 1, 2);
        grid->addWidget(when, r++, 3);
    }
    m_cbestado = valueList(dados, "cbestado",
                           {QStringLiteral("BAHIA"), QStringLiteral("ESPIRITO SANTO"),
                            QStringLiteral("RIO DE JANEIRO"), QStringLiteral("SÃO PAULO")});
    m_cbpais_destino = valueList(dados, "cbpais_destino", countries());
    grid->addWidget(new QLabel(QStringLiteral("ESTADO PRODUTOR/FABRICANTE"), dados), r, 0);
    grid->addWidget(m_cbestado, r++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("PAÍS DE DESTINO DA MERCADORIA"), dados), r, 0);
    grid->addWidget(m_cbpais_destino, r++, 1, 1, 2);
    m_etransportador = line("etransportador", 6);
    auto *btransportador = new QPushButton(QStringLiteral("..."), dados);
    btransportador->setObjectName(QStringLiteral("btransportador"));
    m_ltransportador = label("ltransportador");
    grid->addWidget(new QLabel(QStringLiteral("TRANSPORTADOR"), dados), r, 0);
    grid->addWidget(m_etransportador, r, 1);
    grid->addWidget(btransportador, r, 2);
    grid->addWidget(m_ltransportador, r++, 3, 1, 2);
    m_cbpais_transportador = valueList(dados, "cbpais_transportador", countries());
    grid->addWidget(new QLabel(QStringLiteral("PAÍS DA TRANSPORTADORA"), dados), r, 0);
    grid->addWidget(m_cbpais_transportador, r++, 1, 1, 2);
    // Ten rows, 0 to 9, are filled by now, so this gives the spare height to the empty row 10 and
    // keeps the fields together at the top.
    grid->setRowStretch(r, 1);
    // This page must stay the first tab, since eventFilter returns to index 0 when the transport
    // data is done.
    m_tabs->addTab(dados, QStringLiteral("Dados da Exportação"));

    m_gridprodutos = new QTableWidget(0, 5, m_tabs);
    m_gridprodutos->setObjectName(QStringLiteral("gridprodutos"));
    m_gridprodutos->setHorizontalHeaderLabels(
        {QStringLiteral("QUANTIDADE"), QStringLiteral("UNIDADE"), QStringLiteral("PRODUTO"),
         QStringLiteral("UNITARIO"), QStringLiteral("TOTAL")});
    // Both grids only display: showExport and showSender redraw them from m_export and m_sender,
    // and nothing is read back from their cells.
    m_gridprodutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gridprodutos->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_tabs->addTab(m_gridprodutos, QStringLiteral("Produtos Exportados"));
    m_griddocumentos = new QTableWidget(0, 6, m_tabs);
    m_griddocumentos->setObjectName(QStringLiteral("griddocumentos"));
    m_griddocumentos->setHorizontalHeaderLabels(
        {QStringLiteral("N.FISCAL"), QStringLiteral("FORNECEDOR"), QStringLiteral("MODELO"),
         QStringLiteral("QUANTIDADE"), QStringLiteral("UNIDADE"), QStringLiteral("DATA")});
    m_griddocumentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griddocumentos->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_tabs->addTab(m_griddocumentos, QStringLiteral("Documentos Fiscais"));
    auto *transporte = new QWidget(m_tabs);
    auto *form = new QFormLayout(transporte);
    m_econhecimento = line("econhecimento", 6);
    m_econhecimento_modelo = line("econhecimento_modelo", 10);
    m_econhecimento_serie = line("econhecimento_serie", 10);
    m_econhecimento_data = date("econhecimento_data", "DATA DO CONHECIMENTO");
    form->addRow(QStringLiteral("NÚMERO DO CONHECIMENTO"), m_econhecimento);
    form->addRow(QStringLiteral("MODELO DO CONHECIMENTO"), m_econhecimento_modelo);
    form->addRow(QStringLiteral("SÉRIE DO CONHECIMENTO"), m_econhecimento_serie);
    form->addRow(QStringLiteral("DATA DO CONHECIMENTO"), m_econhecimento_data);
    m_tabs->addTab(transporte, QStringLiteral("Conhecimento de Transporte"));
    box->addWidget(m_tabs, 1);

    auto *buttons = new QHBoxLayout;
    m_bgravar = new QPushButton(QStringLiteral("F2 | Gravar"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    auto *bcancelar = new QPushButton(QStringLiteral("F4 | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    auto *bsair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    bsair->setObjectName(QStringLiteral("bsair"));
    buttons->addStretch();
    buttons->addWidget(m_bgravar);
    buttons->addWidget(bcancelar);
    buttons->addWidget(bsair);
    box->addLayout(buttons);
    // Push buttons in a dialog are auto-default, so Enter could press one of them. With that off,
    // Enter in a combo box, which has no event filter here, does not save or open a look-up.
    for (QPushButton *b : {m_bgravar, bcancelar, bsair, bfornecedor, btransportador})
        b->setAutoDefault(false);
    connect(m_bgravar, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(bfornecedor, &QPushButton::clicked, this, [this] { chooseFornecedor(); });
    connect(btransportador, &QPushButton::clicked, this, [this] { chooseTransportador(); });
    setStyleSheet(QStringLiteral("QLineEdit:focus, QComboBox:focus "
                                 "{ background-color: #FFFFE0; }"));
    resize(820, 560);
}

// Shows the row as it was saved, then reads the two invoices again for the grids. Text set here
// does not pass through the upper-case handler, which reacts only to typing.
void Tfrmmemorando::fill(const QVariantMap &row)
{
    auto s = [&row](const char *c) { return row.value(QString::fromLatin1(c)).toString(); };
    // Set first, because the MEMORANDO fallback on the next line and the sender look-up near the
    // end both use it.
    m_codigo = s("CODIGO");
    m_ememorando->setText(s("MEMORANDO").isEmpty() ? m_codigo : s("MEMORANDO"));
    setDate(m_edata, row.value(QStringLiteral("DATA")));
    m_lsituacao->setText(s("SITUACAO"));
    m_enotafiscal->setText(s("NOTAFISCAL"));
    m_lmodelo->setText(s("NOTAFISCAL_MODELO"));
    m_lserie->setText(s("NOTAFISCAL_SERIE"));
    m_ldata_nf->setText(row.value(QStringLiteral("NOTAFISCAL_DATA"))
                            .toDate()
                            .toString(QStringLiteral("dd/MM/yyyy")));
    m_ecodfornecedor->setText(s("CODFORNECEDOR"));
    // The memorandum stores only the supplier's code, so the name is read from the register as it
    // stands now.
    m_lfornecedor->setText(db::scalar(m_services.modulo.Conexao,
                                      QStringLiteral("select NOME from C000007 where CODIGO = ?"),
                                      {s("CODFORNECEDOR")})
                               .toString());
    m_edespacho->setText(s("DESPACHO"));
    setDate(m_edespacho_data, row.value(QStringLiteral("DESPACHO_DATA")));
    m_eregistro->setText(s("REGISTRO"));
    setDate(m_eregistro_data, row.value(QStringLiteral("REGISTRO_DATA")));
    m_eembarque->setText(s("CONHECIMENTO_EMBARQUE"));
    setDate(m_eembarque_data, row.value(QStringLiteral("CONHECIMENTO_EMBARQUE_DATA")));
    m_cbestado->setCurrentText(s("ESTADO_FABRICANTE"));
    m_cbpais_destino->setCurrentText(s("PAIS_DESTINO"));
    m_econhecimento->setText(s("CONHECIMENTO"));
    m_econhecimento_modelo->setText(s("CONHECIMENTO_MODELO"));
    m_econhecimento_serie->setText(s("CONHECIMENTO_SERIE"));
    setDate(m_econhecimento_data, row.value(QStringLiteral("CONHECIMENTO_DATA")));
    m_etransportador->setText(s("TRANSPORTADOR_CODIGO"));
    m_ltransportador->setText(s("TRANSPORTADOR_NOME"));
    m_cbpais_transportador->setCurrentText(s("TRANSPORTADOR_PAIS"));
    // The export invoice's items, without the checks of a typed number.
    m_export = m_store.exportInvoice(s("NOTAFISCAL"), workingBranch(m_services.modulo));
    showExport();
    const std::optional<SenderInvoice> stored = m_store.memorandumSender(m_codigo);
    if (stored)
        m_enf_entrada->setText(zeroFilled6(stored->numero));
    // The stored row has neither supplier code nor name, so the entry invoice is fetched again by
    // number and supplier. Its quantity is the present sum of its items, which can differ from the
    // stored one and is what the next save writes. If the entry invoice no longer exists, m_sender
    // is empty and Gravar checks the number again.
    m_sender = m_enf_entrada->text().isEmpty()
                   ? std::nullopt
                   : m_store.senderInvoice(m_enf_entrada->text(), m_ecodfornecedor->text());
    showSender();
}

QString Tfrmmemorando::number() const
{
    // For a new memorandum the box holds only a proposal until Gravar puts the number returned by
    // the store into it. For a change the row's code counts, whatever the box shows.
    return m_vopcao == 1 ? m_ememorando->text() : m_codigo;
}

void Tfrmmemorando::showExport()
{
    // Dropping all rows first lets the same call serve a first display, a changed invoice and an
    // empty m_export, which leaves a blank grid.
    m_gridprodutos->setRowCount(0);
    if (!m_export)
        return;
    for (const ExportedProduct &p : m_export->items) {
        const int r = m_gridprodutos->rowCount();
        m_gridprodutos->insertRow(r);
        // The cells follow the header order set in build. The table takes ownership of each item
        // given to setItem.
        const QStringList cells = {money(p.qtde, "###,###,##0.000"), p.unidade, p.produto,
                                   money(p.unitario, "###,###,##0.0000"), money(p.total)};
        for (int c = 0; c < cells.size(); ++c)
            m_gridprodutos->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void Tfrmmemorando::showSender()
{
    // One sender invoice per memorandum: the grid shows the one kept.
    m_griddocumentos->setRowCount(0);
    if (!m_sender)
        return;
    m_griddocumentos->insertRow(0);
    // Six cells for the six headers; the unit stays blank because SenderInvoice carries none.
    const QStringList cells = {
        m_sender->numero, m_sender->codfornecedor + QLatin1Char(' ') + m_sender->fornecedor,
        m_sender->modelo, money(m_sender->quantidade),
        QString(),        m_sender->data.toString(QStringLiteral("dd/MM/yyyy"))};
    for (int c = 0; c < cells.size(); ++c)
        m_griddocumentos->setItem(0, c, new QTableWidgetItem(cells[c]));
}

// Checks the exit invoice and returns true only when m_export has been replaced by the one just
// found. Each refusal shows its reason and puts the focus back in the box; Gravar stops on false.
bool Tfrmmemorando::notaSaidaLeft()
{
    if (m_enotafiscal->text().trimmed().isEmpty()) {
        dialogs::warning(kTitle, QStringLiteral("Nota Fiscal Não Informada, Verifique!"));
        m_enotafiscal->setFocus();
        return false;
    }
    // The filled number goes back into the box, so that what is shown, searched for and saved is
    // the same text.
    m_enotafiscal->setText(zeroFilled6(m_enotafiscal->text()));
    std::optional<ExportInvoice> found = m_store.exportInvoice(m_enotafiscal->text(),
                                                               workingBranch(m_services.modulo));
    if (!found) {
        dialogs::warning(kTitle,
                         QStringLiteral("Nota Fiscal de Saída Não Encontrada, Verifique!"));
        m_enotafiscal->clear();
        m_enotafiscal->setFocus();
        return false;
    }
    if (m_vopcao == 1 && m_store.hasMemorandum(m_enotafiscal->text())
        && dialogs::question(
               QStringLiteral("Atenção"),
               QStringLiteral("Já Existe Memorando para essa Nota Fiscal, Continua?"))
               != dialogs::Button::Yes) {
        m_enotafiscal->clear();
        m_enotafiscal->setFocus();
        return false;
    }
    // Assigned only after all checks have passed. A refused number leaves the earlier invoice in
    // m_export, and Gravar notices that its number no longer matches the box.
    m_export = std::move(found);
    // These labels are more than display: columns() reads model, series and date back from them
    // when saving.
    m_lmodelo->setText(m_export->modelo);
    m_lserie->setText(m_export->serie);
    m_ldata_nf->setText(m_export->data.toString(QStringLiteral("dd/MM/yyyy")));
    showExport();
    m_ecodfornecedor->setFocus();
    return true;
}

void Tfrmmemorando::chooseFornecedor()
{
    // The look-up window answers through these fields of the data module, which are shared with
    // other look-ups. They are cleared first so that closing the window without a choice cannot
    // pass off an older answer as a new one; an empty loc_retorno1 means nothing was chosen.
    frame::Tfrmmodulo &m = m_services.modulo;
    m.loc_sql.clear();
    m.loc_retorno1.clear();
    m.loc_retorno2.clear();
    if (m_services.lookUp(QStringLiteral("Tfrmxloc_cliente"), this) && !m.loc_retorno1.isEmpty()) {
        m_ecodfornecedor->setText(m.loc_retorno1);
        m_lfornecedor->setText(m.loc_retorno2);
        m_enf_entrada->setFocus();
    }
}

// The supplier is optional: a blank box passes and the focus stays where it is. A known code gets
// its name shown and moves on to the entry invoice.
bool Tfrmmemorando::fornecedorLeft()
{
    if (m_ecodfornecedor->text().trimmed().isEmpty())
        return true;
    m_ecodfornecedor->setText(zeroFilled6(m_ecodfornecedor->text()));
    const QVariant nome = db::scalar(m_services.modulo.Conexao,
                                     QStringLiteral("select NOME from C000007 where CODIGO = ?"),
                                     {m_ecodfornecedor->text()});
    // No such customer, or one with a null name, leads straight to the look-up. The result is
    // false even if a customer is then picked, since the typed code itself was not accepted.
    if (!nome.isValid() || nome.isNull()) {
        chooseFornecedor();
        return false;
    }
    m_lfornecedor->setText(nome.toString());
    m_enf_entrada->setFocus();
    return true;
}

// An entry invoice is valid only together with the supplier in the other box, so that box should
// be filled first. As with the exit invoice, m_sender changes only on success.
bool Tfrmmemorando::notaEntradaLeft()
{
    if (m_enf_entrada->text().trimmed().isEmpty()) {
        dialogs::warning(kTitle,
                         QStringLiteral("Nota Fiscal de Entrada Não Informada, Verifique!"));
        return false;
    }
    m_enf_entrada->setText(zeroFilled6(m_enf_entrada->text()));
    std::optional<SenderInvoice> found = m_store.senderInvoice(m_enf_entrada->text(),
                                                               m_ecodfornecedor->text());
    if (!found) {
        dialogs::warning(kTitle, QStringLiteral("Nota Fiscal de Entrada Não Encontrada para esse "
                                                "Cliente, Verifique!"));
        // The number may be right and the supplier wrong, so the focus goes to the supplier rather
        // than back to this box.
        m_enf_entrada->clear();
        m_ecodfornecedor->setFocus();
        return false;
    }
    m_sender = std::move(found);
    showSender();
    m_edespacho->setFocus();
    return true;
}

void Tfrmmemorando::chooseTransportador()
{
    frame::Tfrmmodulo &m = m_services.modulo;
    m.loc_sql.clear();
    m.loc_retorno1.clear();
    m.loc_retorno2.clear();
    if (m_services.lookUp(QStringLiteral("Tfrmxloc_transportador"), this)
        && !m.loc_retorno1.isEmpty()) {
        m_etransportador->setText(m.loc_retorno1);
        m_ltransportador->setText(m.loc_retorno2);
        m_cbpais_transportador->setFocus();
    }
}

bool Tfrmmemorando::transportadorLeft()
{
    // A blank carrier opens the look-up and counts as accepted whether or not one is picked, so
    // the carrier can be left out.
    if (m_etransportador->text().trimmed().isEmpty()) {
        chooseTransportador();
        return true;
    }
    m_etransportador->setText(zeroFilled6(m_etransportador->text()));
    const QVariant nome = db::scalar(m_services.modulo.Conexao,
                                     QStringLiteral("select NOME from C000010 where CODIGO = ?"),
                                     {m_etransportador->text()});
    // Unlike an unknown supplier, an unknown carrier only brings a warning and keeps the typed
    // code for correction; emptying the box and pressing Enter opens the look-up.
    if (!nome.isValid() || nome.isNull()) {
        dialogs::warning(kTitle, QStringLiteral("Transportador Não Encontrado, Verifique!"));
        m_etransportador->setFocus();
        return false;
    }
    m_ltransportador->setText(nome.toString());
    m_cbpais_transportador->setFocus();
    return true;
}

// The keys must match the store's column list, which drops any other. CODIGO serves a change only,
// as a new memorandum gets its number in save, and the carrier's address is missing because the
// store copies it. Reading a date box can throw on an impossible date, so Gravar tests them all
// beforehand.
QVariantMap Tfrmmemorando::columns() const
{
    QVariantMap c;
    auto text = [](const QLineEdit *e) { return e->text().trimmed(); };
    c.insert(QStringLiteral("CODIGO"), m_codigo);
    c.insert(QStringLiteral("DATA"), dateOrNull(m_edata));
    c.insert(QStringLiteral("NOTAFISCAL"), text(m_enotafiscal));
    c.insert(QStringLiteral("NOTAFISCAL_MODELO"), m_lmodelo->text());
    c.insert(QStringLiteral("NOTAFISCAL_SERIE"), m_lserie->text());
    // The date is parsed back from its label, so this format must stay the same as the one used in
    // fill and notaSaidaLeft. An empty label gives an invalid date and is stored as null.
    const QDate nf = QDate::fromString(m_ldata_nf->text(), QStringLiteral("dd/MM/yyyy"));
    c.insert(QStringLiteral("NOTAFISCAL_DATA"),
             nf.isValid() ? QVariant(nf.startOfDay()) : QVariant());
    c.insert(QStringLiteral("CODFORNECEDOR"), text(m_ecodfornecedor));
    c.insert(QStringLiteral("DESPACHO"), text(m_edespacho));
    c.insert(QStringLiteral("DESPACHO_DATA"), dateOrNull(m_edespacho_data));
    c.insert(QStringLiteral("REGISTRO"), text(m_eregistro));
    c.insert(QStringLiteral("REGISTRO_DATA"), dateOrNull(m_eregistro_data));
    c.insert(QStringLiteral("CONHECIMENTO_EMBARQUE"), text(m_eembarque));
    c.insert(QStringLiteral("CONHECIMENTO_EMBARQUE_DATA"), dateOrNull(m_eembarque_data));
    // Combo boxes lack the upper-case handler of the text boxes, so their text is converted here.
    c.insert(QStringLiteral("ESTADO_FABRICANTE"), m_cbestado->currentText().toUpper());
    c.insert(QStringLiteral("PAIS_DESTINO"), m_cbpais_destino->currentText().toUpper());
    c.insert(QStringLiteral("CONHECIMENTO"), text(m_econhecimento));
    c.insert(QStringLiteral("CONHECIMENTO_MODELO"), text(m_econhecimento_modelo));
    c.insert(QStringLiteral("CONHECIMENTO_SERIE"), text(m_econhecimento_serie));
    c.insert(QStringLiteral("CONHECIMENTO_DATA"), dateOrNull(m_econhecimento_data));
    c.insert(QStringLiteral("TRANSPORTADOR_CODIGO"), text(m_etransportador));
    c.insert(QStringLiteral("TRANSPORTADOR_NOME"), m_ltransportador->text());
    c.insert(QStringLiteral("TRANSPORTADOR_PAIS"),
             m_cbpais_transportador->currentText().toUpper());
    c.insert(QStringLiteral("SITUACAO"), m_lsituacao->text());
    return c;
}

// Runs in a fixed order: dates, exit invoice, entry invoice, then the write. The first refusal
// ends it with false and the window stays open; only a finished save closes it.
bool Tfrmmemorando::Gravar()
{
    // Every date may be left blank; an impossible one is refused on its own page.
    for (ui::DateBox *box :
         {m_edata, m_edespacho_data, m_eregistro_data, m_eembarque_data, m_econhecimento_data}) {
        try {
            // Called only for the exception it throws on an impossible date; the value is not
            // needed.
            box->date();
        } catch (const text::DateError &error) {
            for (int page = 0; page < m_tabs->count(); ++page) {
                // The page is brought to the front before the box gets the focus, as a box on a
                // hidden page could not show it. The issue date sits above the tabs and belongs to
                // no page, so for it the current page stays.
                if (m_tabs->widget(page)->isAncestorOf(box))
                    m_tabs->setCurrentIndex(page);
            }
            dialogs::warning(kTitle, error.text());
            box->setFocus();
            return false;
        }
    }
    // Fields typed but not yet left are checked as leaving them would.
    if (!m_export || m_export->numero != zeroFilled6(m_enotafiscal->text())) {
        if (!notaSaidaLeft())
            return false;
    }
    // A blank entry invoice is allowed and skips the check. The supplier is compared too: the same
    // number under another supplier is another invoice, so changing only the supplier also forces
    // a new check.
    if (!m_enf_entrada->text().trimmed().isEmpty()
        && (!m_sender || m_sender->numero != zeroFilled6(m_enf_entrada->text())
            || m_sender->codfornecedor != zeroFilled6(m_ecodfornecedor->text()))) {
        if (!notaEntradaLeft())
            return false;
    }
    try {
        // m_codigo is assigned only if save returns; after an exception it keeps its old value and
        // the user can try again.
        m_codigo = m_store.save(columns(), m_sender, m_vopcao == 1);
    } catch (const std::exception &) {
        // Rolled back: nothing of the memorandum was written; the form stays open.
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Erro no processo de gravação do registro"));
        return false;
    }
    // Done before the window closes, so that number() gives its caller the final number, which can
    // differ from the one proposed when the window opened.
    m_ememorando->setText(m_codigo);
    accept();
    return true;
}

void Tfrmmemorando::Cancelar()
{
    reject();
}

void Tfrmmemorando::keyPressEvent(QKeyEvent *event)
{
    // Keys arrive here only if the focused widget did not use them. Escape goes to QDialog, which
    // rejects the dialog just as F4 and the buttons for leaving do.
    switch (event->key()) {
    case Qt::Key_F2:
    case Qt::Key_F3:
        Gravar();
        return;
    case Qt::Key_F4:
        Cancelar();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Makes Enter move through the form. The checks run only from here and from Gravar, not when Tab
// or the mouse leaves a box, which is why Gravar has to repeat them.
bool Tfrmmemorando::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            bool ok = true;
            // The four checked boxes place the focus themselves, depending on the outcome; a box
            // without a check passes it to the next widget.
            if (watched == m_enotafiscal)
                ok = notaSaidaLeft();
            else if (watched == m_ecodfornecedor)
                ok = fornecedorLeft();
            else if (watched == m_enf_entrada)
                ok = notaEntradaLeft();
            else if (watched == m_etransportador)
                ok = transportadorLeft();
            else if (watched == m_econhecimento_serie) {
                // Enter in the series box ends the transport page: it goes back to the first page
                // and to the save button, so a second key press there can save.
                m_tabs->setCurrentIndex(0);
                m_bgravar->setFocus();
            } else
                focusNextChild();
            Q_UNUSED(ok);
            // The key is consumed whether or not the check passed, so neither the box nor the
            // dialog acts on it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::invoicing::memorandum
