/*
 * Runs the service order window over a working set that stays in memory until it is saved. Widgets
 * are built once and tied to columns through the maps m_texts, m_moneys, m_memos and m_lists.
 * Typing flows from a widget into the set, and showRow paints the set back into the widgets.
 * Saving checks the boxes, collects what was typed but not yet left, and then either writes the
 * open order or hands a closed one to the closing window. m_osFinalizada records that the window
 * may end without its cancel question.
 */
#include "serviceorders/order/tfrmos.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/codefield.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "receivables/instalmentplan.h"
#include "registers/lookups/tfrmloc_fornecedor.h"
#include "registers/lookups/tfrmloc_funci.h"
#include "registers/lookups/tfrmloc_setor.h"
#include "registers/lookups/tfrmxloc_cliente.h"
#include "serviceorders/order/osformparts.h"
#include "serviceorders/order/oswriter.h"
#include "serviceorders/order/serviceorderreads.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

namespace kd::serviceorders {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// Two decimals in every case, so a zero amount shows as zero and not as a blank box.
QString money(double value)
{
    return text::formatFloat(QStringLiteral("#,##0.00"), value);
}

// The order has to match the header labels in buildServicos and the cell list in showServices.
// SvColumns comes last and so equals the number of columns, 5.
enum ServiceColumn { SvCodigo, SvServico, SvComplemento, SvValor, SvTecnico, SvColumns };

} // namespace

// Hands the object behind the pointer to the other constructor first and takes ownership
// afterwards. Moving the unique_ptr does not move the set itself, so the reference in m_set stays
// valid. The pointer must not be null.
Tfrmos::Tfrmos(OsFormServices services, std::unique_ptr<OsWorkingSet> set, QWidget *owner)
    : Tfrmos(std::move(services), *set, owner)
{
    m_ownedSet = std::move(set);
}

// Borrows the set, so the caller must keep it alive as long as the window and will see every edit
// made here. This constructor builds the widgets and the lists of brands and services; the order's
// own values appear only when prepare() runs.
Tfrmos::Tfrmos(OsFormServices services, OsWorkingSet &set, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_set(set)
{
    setObjectName(QStringLiteral("Tfrmos"));
    setWindowTitle(QStringLiteral("O.S. | Ordem de Serviço"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QWidget(this);
    buildHeader(header);
    layout->addWidget(header);
    // The order of the tabs must match the page constants Laudo, Servicos, Produtos, Deslocamento
    // and Terceiros, because shortcuts and button rules compare them with the current tab index.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildLaudo(), QStringLiteral("F2 | Laudo"));
    m_pages->addTab(buildServicos(), QStringLiteral("F3 | Serviços"));
    m_pages->addTab(buildProdutos(), QStringLiteral("F4 | Produtos"));
    m_pages->addTab(buildDeslocamento(), QStringLiteral("F5 | Deslocamento"));
    m_pages->addTab(buildTerceiros(), QStringLiteral("F6 | Terceiros"));
    // Connected after the tabs are added: adding the first tab already emits currentChanged, and
    // updateButtons needs the service and product buttons, which are built with the later pages.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { updateButtons(); });
    layout->addWidget(m_pages, 1);

    auto *footer = new QHBoxLayout;
    m_bgravar = new QPushButton(QStringLiteral("F10 | Gravar"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    connect(m_bgravar, &QPushButton::clicked, this, &Tfrmos::gravar);
    m_bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    m_bcancelar->setObjectName(QStringLiteral("bcancelar"));
    m_bcancelar->setAutoDefault(false);
    // A click on it does not leave the field being typed: an empty code would open its
    // look-up before the cancel question.
    m_bcancelar->setFocusPolicy(Qt::NoFocus);
    connect(m_bcancelar, &QPushButton::clicked, this, &Tfrmos::cancelar);
    footer->addWidget(m_bgravar);
    footer->addWidget(m_bcancelar);
    footer->addStretch(1);
    footer->addWidget(new QLabel(QStringLiteral("Valor dos Serviços + Produtos:"), this));
    footer->addWidget(
        moneyEdit(this, QStringLiteral("esubtotal"), QStringLiteral("SUBTOTAL"), QString(), true));
    layout->addLayout(footer);

    const struct
    {
        Qt::Key key;
        int page;
    } pageKeys[] = {{Qt::Key_F2, Laudo},
                    {Qt::Key_F3, Servicos},
                    {Qt::Key_F4, Produtos},
                    {Qt::Key_F5, Deslocamento},
                    {Qt::Key_F6, Terceiros}};
    for (const auto &k : pageKeys) {
        auto *shortcut = new QShortcut(QKeySequence(k.key), this);
        const int page = k.page;
        connect(shortcut, &QShortcut::activated, this,
                [this, page] { m_pages->setCurrentIndex(page); });
    }
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            &Tfrmos::gravar);
    // The shortcut works on any page, so it asks the button whether adding is allowed. That keeps
    // F9 under the same rule as the click: a customer is set and the products page is showing.
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this, [this] {
        if (m_bincluir_produto->isEnabled())
            incluirProduto();
    });
    // One key serves two grids, so the current page decides which row goes. With no row selected
    // currentRow() is -1, which both delete methods ignore.
    connect(new QShortcut(QKeySequence(Qt::Key_F11), this), &QShortcut::activated, this, [this] {
        if (m_pages->currentIndex() == Servicos && m_bexcluir_servico->isEnabled())
            excluirServico(m_gridservico->currentRow());
        else if (m_pages->currentIndex() == Produtos && m_bexcluir_produto->isEnabled())
            excluirProduto(m_gridproduto->currentRow());
    });
    ui::installFocusColors(this);
    // Has to follow the building of all pages, since findChildren only sees edits that already
    // exist. An edit created later would not get the Enter handling of eventFilter.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->installEventFilter(this);
    // Fits a 1366x768 screen with the task bar.
    resize(1000, 660);
}

Tfrmos::~Tfrmos() = default;

// Ties a line edit to a text column: leaving the box stores its text in the set, and the m_texts
// entry lets showRow paint it. A length of 0 or less keeps Qt's default limit. Each column can
// have one box only, because a second insert under the same column replaces the first.
QLineEdit *Tfrmos::textEdit(QWidget *parent, const QString &name, const QString &column,
                            int length)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (length > 0)
        edit->setMaxLength(length);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, column] {
        // Clears the flag collect() looks at, so text already delivered is not sent a second time
        // at the save.
        edit->setModified(false);
        m_set.setValue(column, edit->text());
    });
    m_texts.insert(column, edit);
    return edit;
}

// Ties a line edit to a money column and enters it in m_moneys, which showTotals paints. A
// read-only box gets no number rule and no handler, so it only shows what the set answers, and its
// caption may be empty. An editable box needs a caption, as its number rule is built with it.
QLineEdit *Tfrmos::moneyEdit(QWidget *parent, const QString &name, const QString &column,
                             const QString &caption, bool readOnly)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    edit->setReadOnly(readOnly);
    edit->setMaximumWidth(130);
    if (!readOnly) {
        // A discount or an expense is never below nothing.
        ui::makeNumberBox(edit, caption, text::NumberRule::amount());
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, column] {
            edit->setModified(false);
            try {
                m_set.setValue(column, ui::boxMoney(edit).toDouble());
            } catch (const kd::Error &e) {
                // The amount stays as it was.
                edit->setText(money(m_set.money(column)));
                // By now the box holds the old amount again, so no refused text stands in it while
                // the dialog is open. Afterwards the focus returns with everything selected, and
                // the next key typed replaces the amount.
                dialogs::warning(QStringLiteral("Atenção"), e.text());
                edit->setFocus();
                edit->selectAll();
                return;
            }
            // Other amounts may depend on this one, so all money boxes are read from the set
            // again.
            showTotals();
        });
    }
    m_moneys.insert(column, edit);
    return edit;
}

// The caption serves twice, as the row's label and as the caption given to the number box. name
// and column are read as Latin-1, so they must be plain literals without accents.
void Tfrmos::moneyRow(QFormLayout *form, QWidget *page, const QString &caption, const char *name,
                      const char *column, bool readOnly)
{
    form->addRow(caption,
                 moneyEdit(page, QLatin1String(name), QLatin1String(column), caption, readOnly));
}

// Makes a code box of at most six characters that stores its text on leaving, as textEdit does.
// Checking the code and opening a search window are not set here: each caller adds them with
// setFinder and setLookUp.
ui::CodeField *Tfrmos::codeEdit(QWidget *parent, const QString &name, const QString &column)
{
    auto *edit = new ui::CodeField(parent);
    edit->setObjectName(name);
    edit->setMaxLength(6);
    edit->setMaximumWidth(80);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, column] {
        edit->setModified(false);
        m_set.setValue(column, edit->text());
    });
    m_texts.insert(column, edit);
    return edit;
}

QPlainTextEdit *Tfrmos::memo(QWidget *parent, const QString &name, const QString &column)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setTabChangesFocus(true);
    // Stores at each change, so collect() has no need to visit the memos. It also runs when
    // showRow sets the text, and then only writes back what came from the set.
    connect(edit, &QPlainTextEdit::textChanged, this,
            [this, edit, column] { m_set.setValue(column, edit->toPlainText()); });
    m_memos.insert(column, edit);
    return edit;
}

// Builds the fields above the tabs. A code field here has up to three parts: the finder stores a
// typed code and says whether it exists, the look-up opens a search window and takes the row
// chosen there, and the found signal reads the names that go with the code and repaints.
void Tfrmos::buildHeader(QWidget *parent)
{
    auto *grid = new QGridLayout(parent);
    grid->setContentsMargins(0, 0, 0, 0);
    frame::Tfrmmodulo &modulo = m_services.modulo;

    grid->addWidget(new QLabel(QStringLiteral("Atend.:"), parent), 0, 0);
    m_eatendent = codeEdit(parent, QStringLiteral("eatendent"), QStringLiteral("CODATENDENTE"));
    // Searches the shared qrfunci dataset, not the database, so that dataset must hold the active
    // employees at this moment. prepare() opens them, and chooseTechnician puts them back after
    // narrowing the dataset. The code is stored before the search, so a code that is not found
    // stands in the set as well.
    m_eatendent->setFinder([this](const QString &code) {
        m_set.setValue(QStringLiteral("CODATENDENTE"), code);
        return ui::Locregistro(m_services.modulo.dataset(QStringLiteral("qrfunci")), code,
                               QStringLiteral("CODIGO"));
    });
    m_eatendent->setLookUp([this] {
        db::Dataset &funcionarios = m_services.modulo.dataset(QStringLiteral("qrfunci"));
        lookups::Tfrmloc_funci look(m_services.modulo, this);
        look.exec();
        // The choice is read from the row the shared dataset stands on once the window has closed.
        // An empty dataset leaves the code as it was.
        if (!funcionarios.isEmpty())
            m_set.setValue(QStringLiteral("CODATENDENTE"),
                           funcionarios.field(QStringLiteral("CODIGO")).asString());
        showRow();
    });
    connect(m_eatendent, &ui::CodeField::found, this, [this] {
        m_set.refreshLookups(m_services.modulo.Conexao);
        showRow();
    });
    grid->addWidget(m_eatendent, 0, 1);
    m_latendente = new QLabel(parent);
    m_latendente->setObjectName(QStringLiteral("latendente"));
    grid->addWidget(m_latendente, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Tipo:"), parent), 0, 3);
    auto *tipo = new QComboBox(parent);
    tipo->setObjectName(QStringLiteral("COMBOTIPO"));
    tipo->addItems({QStringLiteral("INTERNA"), QStringLiteral("EXTERNA")});
    // Connected after addItems, because filling an empty combo selects its first entry and emits
    // the signal. Connected earlier, building the window would write that entry over the order's
    // own value. The brand and service-type combos follow the same order.
    connect(tipo, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_set.setValue(QStringLiteral("TIPO"), text); });
    m_lists.insert(QStringLiteral("TIPO"), tipo);
    grid->addWidget(tipo, 0, 4);

    grid->addWidget(new QLabel(QStringLiteral("Cliente:"), parent), 1, 0);
    m_ecliente = codeEdit(parent, QStringLiteral("ecliente"), QStringLiteral("CODCLIENTE"));
    // Unlike the attendant's finder, this one asks the database through codeFound and needs no
    // dataset to be open.
    m_ecliente->setFinder([this](const QString &code) {
        m_set.setValue(QStringLiteral("CODCLIENTE"), code);
        return codeFound(OsRegister::Customer, code);
    });
    m_ecliente->setLookUp([this] { chooseCustomer(); });
    connect(m_ecliente, &ui::CodeField::found, this, [this] { customerChosen(); });
    grid->addWidget(m_ecliente, 1, 1);
    m_lcliente = new QLabel(parent);
    m_lcliente->setObjectName(QStringLiteral("lcliente"));
    grid->addWidget(m_lcliente, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Solicitante:"), parent), 1, 3);
    grid->addWidget(
        textEdit(parent, QStringLiteral("DBEdit10"), QStringLiteral("SOLICITANTE"), 30), 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("Marca:"), parent), 2, 0);
    auto *marca = new QComboBox(parent);
    marca->setObjectName(QStringLiteral("combomarca"));
    marca->setEditable(true);
    try {
        marca->addItems(ServiceOrderReads(modulo.Conexao).brands());
    } catch (const db::Error &error) {
        // The brand is still typed; the user learns why none is offered.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    connect(marca, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_set.setValue(QStringLiteral("MARCA"), text); });
    m_lists.insert(QStringLiteral("MARCA"), marca);
    grid->addWidget(marca, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Modelo:"), parent), 2, 3);
    grid->addWidget(textEdit(parent, QStringLiteral("emodelo"), QStringLiteral("MODELO"), 30), 2,
                    4);
    grid->addWidget(new QLabel(QStringLiteral("Nº Série / Placa:"), parent), 3, 0);
    QLineEdit *serial = textEdit(parent, QStringLiteral("eserial"), QStringLiteral("SERIAL"), 30);
    grid->addWidget(serial, 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Atendimento:"), parent), 3, 3);
    auto *atendimento = new QComboBox(parent);
    atendimento->setObjectName(QStringLiteral("comboatendimento"));
    atendimento->addItems({QStringLiteral("AVULSO"), QStringLiteral("GARANTIA"),
                           QStringLiteral("CONTRATO"), QStringLiteral("REINCID.")});
    connect(atendimento, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_set.setValue(QStringLiteral("ATENDIMENTO"), text); });
    m_lists.insert(QStringLiteral("ATENDIMENTO"), atendimento);
    grid->addWidget(atendimento, 3, 4);

    // These two boxes are not in m_texts, so showRow never repaints them. They start at N and 0,
    // and prepare() fills them when the equipment has a periodic maintenance.
    m_bperiodico = new QLineEdit(QStringLiteral("N"), parent);
    m_bperiodico->setObjectName(QStringLiteral("bperiodico"));
    m_bperiodico->setMaxLength(1);
    m_bperiodico->setMaximumWidth(30);
    m_bdias = new QLineEdit(QStringLiteral("0"), parent);
    m_bdias->setObjectName(QStringLiteral("bdias"));
    m_bdias->setMaximumWidth(50);
    grid->addWidget(new QLabel(QStringLiteral("Manutenção periódica:"), parent), 4, 0);
    grid->addWidget(m_bperiodico, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Dias:"), parent), 4, 3);
    grid->addWidget(m_bdias, 4, 4);
    ui::makeNumberBox(m_bdias, QStringLiteral("Dias:"), text::NumberRule::quantity(-1));
    // The period is whole days; a text that is none is refused and the box put back to 0.
    connect(m_bdias, &QLineEdit::editingFinished, this, [this] {
        QString refusal;
        try {
            const double days = ui::boxNumber(m_bdias);
            // The cast drops any fraction, so a difference shows that there was one: 30 equals 30
            // and passes, while 30.5 becomes 30, differs and is refused.
            if (days != double(int(days)))
                refusal = QStringLiteral("O valor de \"Dias:\" deve ser um número inteiro de "
                                         "dias!");
        } catch (const kd::Error &e) {
            refusal = e.text();
        }
        if (refusal.isEmpty())
            return;
        // The box is put back before the warning opens, so the refused text is already gone when
        // the focus returns to it.
        m_bdias->setText(QStringLiteral("0"));
        dialogs::warning(QStringLiteral("Atenção"), refusal);
        m_bdias->setFocus();
    });
    // Leaving the serial tests for a periodic maintenance of this equipment.
    connect(serial, &QLineEdit::editingFinished, this, [this] {
        if (periodicDays())
            m_bperiodico->setText(QStringLiteral("S"));
    });

    grid->addWidget(new QLabel(QStringLiteral("Defeito/Motivo apresentado"), parent), 5, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Observações"), parent), 5, 3, 1, 2);
    QPlainTextEdit *defeito = memo(parent, QStringLiteral("mdefeito"), QStringLiteral("DEFEITO"));
    QPlainTextEdit *obs = memo(parent, QStringLiteral("mobs"), QStringLiteral("OBS"));
    defeito->setMaximumHeight(50);
    obs->setMaximumHeight(50);
    grid->addWidget(defeito, 6, 0, 1, 3);
    grid->addWidget(obs, 6, 3, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
}

// Builds the first page: detection, situation and conclusion. The situation combo is kept out of
// m_lists, because choosing an entry there does more than store a text; it goes through
// escolherSituacao.
QWidget *Tfrmos::buildLaudo()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Data:"), page), 0, 0);
    auto *data = new ui::DateBox(QStringLiteral("Data:"), page);
    data->setObjectName(QStringLiteral("edetectado_data"));
    data->setMaximumWidth(120);
    // Not made with textEdit because the column takes a date, which keepDate reads from the box.
    // The m_texts entry still lets showRow paint it and collect() deliver it. The modified flag is
    // not cleared here, so collect() may store the same date again.
    connect(data, &QLineEdit::editingFinished, this,
            [this, data] { keepDate(QStringLiteral("DETECTADO_DATA"), data); });
    m_texts.insert(QStringLiteral("DETECTADO_DATA"), data);
    grid->addWidget(data, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hora:"), page), 0, 2);
    grid->addWidget(
        textEdit(page, QStringLiteral("edetectado_hora"), QStringLiteral("DETECTADO_HORA"), 5), 0,
        3);
    grid->addWidget(new QLabel(QStringLiteral("Técnico:"), page), 1, 0);
    ui::CodeField *tecnico = codeEdit(page, QStringLiteral("etecnico"),
                                      QStringLiteral("DETECTADO_CODTECNICO"));
    // Accepts only active technicians, a narrower rule than the attendant's, where any active
    // employee will do.
    tecnico->setFinder([this](const QString &code) {
        m_set.setValue(QStringLiteral("DETECTADO_CODTECNICO"), code);
        return codeFound(OsRegister::Technician, code);
    });
    tecnico->setLookUp([this] {
        const QString code = chooseTechnician(QString());
        // An empty answer means there was no technician to take, and the code already held is
        // kept.
        if (!code.isEmpty())
            m_set.setValue(QStringLiteral("DETECTADO_CODTECNICO"), code);
        showRow();
    });
    grid->addWidget(tecnico, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Setor/Lab:"), page), 1, 2);
    ui::CodeField *setor = codeEdit(page, QStringLiteral("esetor"), QStringLiteral("CODSETOR"));
    setor->setFinder([this](const QString &code) {
        m_set.setValue(QStringLiteral("CODSETOR"), code);
        return codeFound(OsRegister::Sector, code);
    });
    setor->setLookUp([this] {
        frame::Tfrmmodulo &modulo = m_services.modulo;
        db::Dataset &setores = modulo.dataset(QStringLiteral("qrsetor"));
        // Opened again at each look-up, so the window starts from the sectors as they now stand in
        // the database.
        ServiceOrderReads::openSectors(setores);
        lookups::Tfrmloc_setor look(modulo, this);
        look.exec();
        if (!setores.isEmpty())
            m_set.setValue(QStringLiteral("CODSETOR"),
                           setores.field(QStringLiteral("CODIGO")).asString());
        showRow();
    });
    grid->addWidget(setor, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Defeitos Detectados"), page), 2, 0, 1, 2);
    // The memos give way to "Conclusão" when a closed order shows it, never the reverse.
    QPlainTextEdit *detectado = memo(page, QStringLiteral("mdetectado"),
                                     QStringLiteral("DETECTADO"));
    detectado->setMinimumHeight(40);
    grid->addWidget(detectado, 3, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Situação:"), page), 4, 0);
    m_combosituacao = new QComboBox(page);
    m_combosituacao->setObjectName(QStringLiteral("combosituacao"));
    m_combosituacao->addItems(
        {OsWorkingSet::aguardando(), OsWorkingSet::executando(), OsWorkingSet::fechada()});
    // activated comes only from the user's own choice. The setCurrentIndex calls in showRow and
    // escolherSituacao do not emit it, so painting an order never counts as choosing its
    // situation.
    connect(m_combosituacao, &QComboBox::activated, this,
            [this] { escolherSituacao(m_combosituacao->currentText()); });
    grid->addWidget(m_combosituacao, 4, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Intervenções"), page), 5, 0, 1, 2);
    QPlainTextEdit *intervencoes = memo(page, QStringLiteral("mintervencoes"),
                                        QStringLiteral("INTERVENCOES"));
    intervencoes->setMinimumHeight(40);
    grid->addWidget(intervencoes, 6, 0, 1, 4);
    m_gconclusao = new QGroupBox(QStringLiteral("Conclusão"), page);
    m_gconclusao->setObjectName(QStringLiteral("gconclusao"));
    auto *conclusao = new QFormLayout(m_gconclusao);
    // Read-only and outside m_texts: the conclusion date is never typed. escolherSituacao takes it
    // from the general cash register, and showRow paints the one held by the set.
    m_econclusao_data = new QLineEdit(m_gconclusao);
    m_econclusao_data->setObjectName(QStringLiteral("econclusao_data"));
    m_econclusao_data->setReadOnly(true);
    conclusao->addRow(QStringLiteral("Data:"), m_econclusao_data);
    auto *entregue = new ui::DateBox(QStringLiteral("Entregue em:"), m_gconclusao);
    entregue->setObjectName(QStringLiteral("econclusao_entregue"));
    connect(entregue, &QLineEdit::editingFinished, this,
            [this, entregue] { keepDate(QStringLiteral("CONCLUSAO_ENTREGUE"), entregue); });
    m_texts.insert(QStringLiteral("CONCLUSAO_ENTREGUE"), entregue);
    conclusao->addRow(QStringLiteral("Entregue em:"), entregue);
    conclusao->addRow(QStringLiteral("Retirado por:"),
                      textEdit(m_gconclusao, QStringLiteral("eretirado_por"),
                               QStringLiteral("RETIRADO_POR"), 30));
    grid->addWidget(m_gconclusao, 7, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    return page;
}

// Derives object names and columns from one word: "servico" gives the box eservico_subtotal on
// column SERVICO_SUBTOTAL, and likewise for _desconto and _total. Only the discount can be typed.
// Changing kind therefore changes the columns read and written.
void Tfrmos::addTotals(QHBoxLayout *bar, QWidget *page, const QString &kind)
{
    const QString column = kind.toUpper();
    bar->addWidget(new QLabel(QStringLiteral("Subtotal:"), page));
    bar->addWidget(moneyEdit(page, QStringLiteral("e%1_subtotal").arg(kind),
                             column + QStringLiteral("_SUBTOTAL"), QString(), true));
    bar->addWidget(new QLabel(QStringLiteral("Desconto:"), page));
    bar->addWidget(moneyEdit(page, QStringLiteral("e%1_desconto").arg(kind),
                             column + QStringLiteral("_DESCONTO"), QStringLiteral("Desconto:")));
    bar->addWidget(new QLabel(QStringLiteral("Total:"), page));
    bar->addWidget(moneyEdit(page, QStringLiteral("e%1_total").arg(kind),
                             column + QStringLiteral("_TOTAL"), QString(), true));
}

bool Tfrmos::codeFound(OsRegister which, const QString &code)
{
    return codeFoundOrSaid(m_services.modulo.Conexao, which, code);
}

// Reads customer, brand, model and serial from the set, not from the boxes, so text still being
// typed does not count. All four have to match the registered equipment.
std::optional<int> Tfrmos::periodicDays() const
{
    return ServiceOrderReads(m_services.modulo.Conexao)
        .periodicDays(m_set.customer(), m_set.text(QStringLiteral("MARCA")),
                      m_set.text(QStringLiteral("MODELO")), m_set.text(QStringLiteral("SERIAL")));
}

// Builds the services page. A service comes in by code or by description, and both ways end in
// incluirServico. Complement, value and technician are then edited in the grid, from where
// onServiceEdited carries them to the set.
QWidget *Tfrmos::buildServicos()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    m_gridservico = new QTableWidget(0, SvColumns, page);
    m_gridservico->setObjectName(QStringLiteral("gridservico"));
    m_gridservico->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Serviço"),
                                              QStringLiteral("Complemento"),
                                              QStringLiteral("Valor"), QStringLiteral("Técnico")});
    m_gridservico->horizontalHeader()->setStretchLastSection(true);
    m_gridservico->setColumnWidth(SvServico, 280);
    m_gridservico->setColumnWidth(SvComplemento, 200);
    // cellChanged also fires when the program fills a cell, not only when the user edits one.
    // showServices raises m_showing for that reason.
    connect(m_gridservico, &QTableWidget::cellChanged, this, &Tfrmos::onServiceEdited);
    layout->addWidget(m_gridservico, 1);
    auto *bar = new QHBoxLayout;
    auto *novo = new QLineEdit(page);
    novo->setObjectName(QStringLiteral("enovo_servico"));
    novo->setPlaceholderText(QStringLiteral("Código do serviço"));
    novo->setMaximumWidth(140);
    connect(novo, &QLineEdit::returnPressed, this, [this, novo] {
        if (novo->text().trimmed().isEmpty())
            return;
        // A code that is no service: after its message, the services look-up.
        if (incluirServico(novo->text())) {
            novo->clear();
            return;
        }
        const QString code = lookedUpServiceCode(this, m_services.modulo, m_services.forms);
        if (!code.isEmpty() && incluirServico(code))
            novo->clear();
    });
    bar->addWidget(novo);
    // The service chosen by its description, from the services by name.
    auto *byName = new QComboBox(page);
    byName->setObjectName(QStringLiteral("comboservico"));
    byName->setEditable(true);
    byName->setMinimumWidth(240);
    try {
        byName->addItems(ServiceOrderReads(m_services.modulo.Conexao).serviceNames());
    } catch (const db::Error &error) {
        // Chosen by code only; the user learns why no name is offered.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // Filling the combo selected its first entry; -1 empties it, so that Enter cannot add a
    // service nobody chose.
    byName->setCurrentIndex(-1);
    connect(byName->lineEdit(), &QLineEdit::returnPressed, this, [this, byName] {
        if (!byName->currentText().trimmed().isEmpty()
            && incluirServicoPorNome(byName->currentText()))
            byName->setCurrentIndex(-1);
    });
    bar->addWidget(byName);
    m_bexcluir_servico = new QPushButton(QStringLiteral("F11 | Excluir "), page);
    m_bexcluir_servico->setObjectName(QStringLiteral("bexcluir_servico"));
    connect(m_bexcluir_servico, &QPushButton::clicked, this,
            [this] { excluirServico(m_gridservico->currentRow()); });
    bar->addWidget(m_bexcluir_servico);
    auto *tecnico = new QPushButton(QStringLiteral("Localizar Técnico"), page);
    tecnico->setObjectName(QStringLiteral("blocalizar_tecnico"));
    tecnico->setAutoDefault(false);
    connect(tecnico, &QPushButton::clicked, this,
            [this] { localizarTecnico(m_gridservico->currentRow()); });
    bar->addWidget(tecnico);
    // A double click on the technician cell opens the look-up too; the others edit.
    connect(m_gridservico, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == SvTecnico)
            localizarTecnico(row);
    });
    bar->addStretch(1);
    addTotals(bar, page, QStringLiteral("servico"));
    layout->addLayout(bar);
    return page;
}

// Builds the products page. The grid cannot be edited: a line is changed by removing it and adding
// another. The 11 columns must keep the order of the cell list in showProducts.
QWidget *Tfrmos::buildProdutos()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    m_gridproduto = new QTableWidget(0, 11, page);
    m_gridproduto->setObjectName(QStringLiteral("gridproduto"));
    m_gridproduto->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Serial"),
         QStringLiteral("ALIQ"), QStringLiteral("Unidade"), QStringLiteral("Unitário"),
         QStringLiteral("Qtde"), QStringLiteral("Total"), QStringLiteral("Desconto"),
         QStringLiteral("Acréscimo"), QStringLiteral("CST")});
    m_gridproduto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gridproduto->setColumnWidth(1, 250);
    layout->addWidget(m_gridproduto, 1);
    auto *bar = new QHBoxLayout;
    m_bincluir_produto = new QPushButton(QStringLiteral("F9 | Incluir"), page);
    m_bincluir_produto->setObjectName(QStringLiteral("bincluir_produto"));
    connect(m_bincluir_produto, &QPushButton::clicked, this, &Tfrmos::incluirProduto);
    m_bexcluir_produto = new QPushButton(QStringLiteral("F11 | Excluir"), page);
    m_bexcluir_produto->setObjectName(QStringLiteral("bexcluir_produto"));
    connect(m_bexcluir_produto, &QPushButton::clicked, this,
            [this] { excluirProduto(m_gridproduto->currentRow()); });
    m_restoque = new QCheckBox(QStringLiteral("Baixar Estoque"), page);
    m_restoque->setObjectName(QStringLiteral("restoque"));
    bar->addWidget(m_bincluir_produto);
    bar->addWidget(m_bexcluir_produto);
    bar->addWidget(m_restoque);
    bar->addStretch(1);
    addTotals(bar, page, QStringLiteral("produto"));
    layout->addLayout(bar);
    return page;
}

QWidget *Tfrmos::buildDeslocamento()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    ui::CodeField *veiculo = codeEdit(page, QStringLiteral("eveiculo"),
                                      QStringLiteral("CODVEICULO"));
    veiculo->setFinder([this](const QString &code) {
        m_set.setValue(QStringLiteral("CODVEICULO"), code);
        return codeFound(OsRegister::Vehicle, code);
    });
    veiculo->setLookUp([this] {
        // The vehicle window is reached by name through the registry. With no registry nothing is
        // opened, and the dataset may never have been opened either, which is why isOpen() is
        // tested before its row is read.
        if (m_services.forms)
            m_services.forms->open(QStringLiteral("Tfrmloc_veiculo"), this);
        db::Dataset &veiculos = m_services.modulo.dataset(QStringLiteral("qrveiculo"));
        if (veiculos.isOpen() && !veiculos.isEmpty())
            m_set.setValue(QStringLiteral("CODVEICULO"),
                           veiculos.field(QStringLiteral("CODIGO")).asString());
        showRow();
    });
    form->addRow(QStringLiteral("Veículo:"), veiculo);
    // Whole-number variant of textEdit. A blank box stores a null and not 0, so a reading that was
    // not taken stays different from a reading of zero: "12" is stored as 12, and "" as null.
    auto intEdit = [this, page](const QString &name, const QString &column) {
        auto *edit = new QLineEdit(page);
        edit->setObjectName(name);
        edit->setMaximumWidth(100);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, column] {
            m_set.setValue(column, edit->text().trimmed().isEmpty()
                                       ? QVariant()
                                       : QVariant(edit->text().toInt()));
        });
        m_texts.insert(column, edit);
        return edit;
    };
    form->addRow(QStringLiteral("KM Inicial:"),
                 intEdit(QStringLiteral("ekm_inicial"), QStringLiteral("KM_INICIAL")));
    form->addRow(QStringLiteral("KM Final:"),
                 intEdit(QStringLiteral("ekm_final"), QStringLiteral("KM_FINAL")));
    moneyRow(form, page, QStringLiteral("Combustível - R$:"), "edesloc_combustivel",
             "DESLOC_COMBUSTIVEL");
    moneyRow(form, page, QStringLiteral("Refeições - R$:"), "edesloc_refeicao", "DESLOC_REFEICAO");
    moneyRow(form, page, QStringLiteral("Hospedagem - R$:"), "edesloc_hospedagem",
             "DESLOC_HOSPEDAGEM");
    moneyRow(form, page, QStringLiteral("Total - R$:"), "edesloc_total", "DESLOC_TOTAL", true);
    return page;
}

// Builds the outsourcing page. The firm's contact is copied into the order whenever a code is
// confirmed or a firm is looked up, and it can then be changed by hand for this order alone.
QWidget *Tfrmos::buildTerceiros()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    ui::CodeField *empresa = codeEdit(page, QStringLiteral("eterceiro"),
                                      QStringLiteral("CODTERCEIRO"));
    empresa->setFinder([this](const QString &code) {
        m_set.setValue(QStringLiteral("CODTERCEIRO"), code);
        // By code, the firms that take technical work.
        const std::optional<QString> contact
            = ServiceOrderReads(m_services.modulo.Conexao).outsourcedContact(code);
        // Tests whether the firm was found, not whether it has a contact: a firm with a blank
        // contact passes and empties the contact box.
        if (!contact) {
            dialogs::warning(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
            return false;
        }
        m_set.setValue(QStringLiteral("TERCEIRO_CONTATO"), *contact);
        showRow();
        return true;
    });
    empresa->setLookUp([this] {
        frame::Tfrmmodulo &modulo = m_services.modulo;
        db::Dataset &fornecedores = modulo.dataset(QStringLiteral("qrfornecedor"));
        ServiceOrderReads::openFirms(fornecedores);
        lookups::TfrmLoc_fornecedor look(modulo, this);
        look.setWindowTitle(QStringLiteral("Localizar Empresa (Tercerizada)"));
        look.exec();
        // Code and contact come from the same row, so the order never pairs one firm with the
        // contact of another.
        if (!fornecedores.isEmpty()) {
            m_set.setValue(QStringLiteral("CODTERCEIRO"),
                           fornecedores.field(QStringLiteral("CODIGO")).asString());
            m_set.setValue(QStringLiteral("TERCEIRO_CONTATO"),
                           fornecedores.field(QStringLiteral("CONTATO1")).asString());
        }
        showRow();
    });
    form->addRow(QStringLiteral("Empresa:"), empresa);
    form->addRow(QStringLiteral("Contato:"), textEdit(page, QStringLiteral("eterceiro_contato"),
                                                      QStringLiteral("TERCEIRO_CONTATO"), 30));
    moneyRow(form, page, QStringLiteral("Valor - R$:"), "eterceiro_valor", "TERCEIRO_VALOR");
    moneyRow(form, page, QStringLiteral("Comissão - R$:"), "eterceiro_comissao",
             "TERCEIRO_COMISSAO");
    moneyRow(form, page, QStringLiteral("Líquido - R$:"), "eterceiro_total", "TERCEIRO_TOTAL",
             true);
    form->addRow(QStringLiteral("Observações:"),
                 memo(page, QStringLiteral("mterceiro_obs"), QStringLiteral("TERCEIRO_OBS")));
    return page;
}

// Brings the built window to life: checks the terminal, clears the terminal's instalment plan,
// reads names and maintenance, paints the set and places the focus. It returns false only when
// there is no terminal number. A database error is reported and the window still opens, though the
// steps after the failed one inside the try are skipped.
bool Tfrmos::prepare()
{
    m_osFinalizada = false;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // The instalment plan is kept per terminal, so without a terminal number there would be no
    // telling whose plan to clear.
    if (modulo.numero_terminal.trimmed().isEmpty()) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro"), noTerminalText());
        // Raised so that the queued reject() closes at once and does not ask the cancel question.
        m_osFinalizada = true;
        // Queued because this may run inside showEvent; the dialog is closed only after the
        // showing has finished.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
    try {
        // Rows left in this terminal's plan must not carry over into the order now being opened.
        // The second connection is used when it is open, otherwise the main one.
        receivables::PlanStore(modulo.econexao2.isOpen() ? modulo.econexao2 : modulo.Conexao,
                               modulo.numero_terminal)
            .clear();
        openActiveEmployees();
        m_set.refreshLookups(modulo.Conexao);
        // Periodic maintenance of this equipment.
        if (const std::optional<int> days = periodicDays()) {
            m_bperiodico->setText(QStringLiteral("S"));
            m_bdias->setText(QString::number(*days));
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // A new order starts ticked. A saved one is ticked unless its COR is NAO, and since saveOpen
    // writes NAO, an order saved open from here comes back unticked. The box can be changed on a
    // new order only.
    m_restoque->setChecked(m_set.isNew()
                           || m_set.text(QStringLiteral("COR")) != QLatin1String("NAO"));
    m_restoque->setEnabled(m_set.isNew());
    showRow();
    // The first page must be current before the focus is placed, since the detection date that
    // receives it on a saved order lies on that page. A new order starts at the attendant instead.
    m_pages->setCurrentIndex(Laudo);
    (m_set.isNew() ? static_cast<QWidget *>(m_eatendent)
                   : m_texts.value(QStringLiteral("DETECTADO_DATA")))
        ->setFocus(Qt::OtherFocusReason);
    m_prepared = true;
    return true;
}

void Tfrmos::openActiveEmployees()
{
    ServiceOrderReads::openActiveEmployees(m_services.modulo.dataset(QStringLiteral("qrfunci")));
}

void Tfrmos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can receive several show events. The flag keeps later ones from clearing the plan
    // again and moving the user back to the first page, and it also respects a prepare() that was
    // called before showing.
    if (!m_prepared)
        prepare();
}

// Paints the whole set into the widgets, names and totals included. A text box whose content
// differs from the set is overwritten, so text not yet delivered to the set is lost. Call
// refreshLookups first when a code has changed, as the names shown come from there.
void Tfrmos::showRow()
{
    m_showing = true;
    for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it) {
        const QVariant value = m_set.value(it.key());
        QString shown = value.toString();
        // Dates are given the shop's date form, since a plain toString() would show Qt's own.
        if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
            shown = text::formatDate(value.toDate());
        // Equal text is left alone, because setText would move the cursor and clear the modified
        // flag.
        if (it.value()->text() != shown)
            it.value()->setText(shown);
    }
    for (auto it = m_memos.constBegin(); it != m_memos.constEnd(); ++it) {
        const QString shown = m_set.text(it.key());
        if (it.value()->toPlainText() != shown)
            it.value()->setPlainText(shown);
    }
    for (auto it = m_lists.constBegin(); it != m_lists.constEnd(); ++it) {
        const QString shown = m_set.text(it.key());
        // An empty value leaves the combo as it stands. A value missing from the list can be shown
        // only by an editable combo, such as a brand typed by hand; the fixed lists keep their
        // current entry.
        if (!shown.isEmpty() && it.value()->currentText() != shown) {
            const int index = it.value()->findText(shown);
            if (index >= 0)
                it.value()->setCurrentIndex(index);
            else if (it.value()->isEditable())
                it.value()->setEditText(shown);
        }
    }
    const QString situacao = m_set.text(QStringLiteral("SITUACAO"));
    const int index = m_combosituacao->findText(situacao);
    if (index >= 0)
        m_combosituacao->setCurrentIndex(index);
    // The conclusion fields show only while the situation is the closed one.
    m_gconclusao->setVisible(situacao == OsWorkingSet::fechada());
    m_econclusao_data->setText(
        text::formatDate(m_set.value(QStringLiteral("CONCLUSAO_DATA")).toDate()));
    m_lcliente->setText(m_set.lookup(QStringLiteral("cliente")));
    m_latendente->setText(m_set.lookup(QStringLiteral("atendente")));
    // Lowered before the grids are painted, as showServices raises and lowers the same flag
    // itself.
    m_showing = false;
    showServices();
    showProducts();
    showTotals();
    updateButtons();
}

// Repaints each money box from the set, except an editable one that has the focus, so that an
// amount being typed is not replaced under the cursor. Read-only boxes are repainted even with the
// focus, as nothing can be typed in them.
void Tfrmos::showTotals()
{
    for (auto it = m_moneys.constBegin(); it != m_moneys.constEnd(); ++it) {
        if (!it.value()->hasFocus() || it.value()->isReadOnly())
            it.value()->setText(money(m_set.money(it.key())));
    }
}

void Tfrmos::showServices()
{
    // Each setItem below emits cellChanged. Without the flag, onServiceEdited would take the
    // painting for typing and write every cell back to the set.
    m_showing = true;
    const QList<OsService> &services = m_set.services();
    m_gridservico->setRowCount(int(services.size()));
    for (int r = 0; r < services.size(); ++r) {
        const OsService &s = services.at(r);
        // The technician's name is shown when it is known, otherwise the code. The order of the
        // list follows ServiceColumn.
        const QStringList cells = {s.codservico, s.servico, s.complemento, money(s.valor),
                                   s.tecnico.isEmpty() ? s.codtecnico : s.tecnico};
        for (int c = 0; c < SvColumns; ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            // Code and description identify the service, so they are locked; a different service
            // means another row.
            if (c == SvCodigo || c == SvServico)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_gridservico->setItem(r, c, item);
        }
    }
    m_showing = false;
}

// Needs no m_showing guard, as nothing is connected to this grid's cell changes. Quantities show
// up to three decimals and drop trailing zeros, so 2 stays 2, while money keeps its two decimals.
void Tfrmos::showProducts()
{
    const QList<OsProductLine> &lines = m_set.products();
    m_gridproduto->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const OsProductLine &l = lines.at(r);
        const QStringList cells = {l.codproduto,
                                   l.produto,
                                   l.serial,
                                   money(l.aliquota),
                                   l.unidade,
                                   money(l.unitario),
                                   text::formatFloat(QStringLiteral("#,##0.###"), l.qtde),
                                   money(l.total),
                                   money(l.desconto),
                                   money(l.acrescimo),
                                   l.cst};
        for (int c = 0; c < cells.size(); ++c)
            m_gridproduto->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
}

// Products and removals need a customer and the matching page. The F9 and F11 shortcuts read the
// enabled state set here, so this must run after a change of customer or page; showRow and the tab
// signal see to it.
void Tfrmos::updateButtons()
{
    const bool customer = !m_set.customer().isEmpty();
    const int page = m_pages->currentIndex();
    m_bexcluir_servico->setEnabled(customer && page == Servicos);
    m_bincluir_produto->setEnabled(customer && page == Produtos);
    m_bexcluir_produto->setEnabled(customer && page == Produtos);
}

// Carries one edited cell into the set. The change is made on a copy of the service, which
// editServiceCell checks and completes, and the copy then replaces the row. Changes made by
// showServices itself are ignored through m_showing.
void Tfrmos::onServiceEdited(int row, int column)
{
    if (m_showing || row < 0 || row >= m_set.services().size())
        return;
    OsService service = m_set.services().at(row);
    const QString text = m_gridservico->item(row, column)->text();
    const ServiceCell cell = column == SvValor         ? ServiceCell::Valor
                             : column == SvComplemento ? ServiceCell::Complemento
                                                       : ServiceCell::Tecnico;
    // The choice above falls through to the technician for any other column, so the code and
    // description columns have to be turned away before cell is used.
    if (column != SvValor && column != SvComplemento && column != SvTecnico)
        return;
    // On a refusal the service is put back as editServiceCell left it, and the grid is repainted
    // at once so that the refused text disappears.
    if (!editServiceCell(m_services.modulo.Conexao, service, cell, text)) {
        m_set.setService(row, service);
        showServices();
        return;
    }
    m_set.setService(row, service);
    // Shown again in the next turn: the cell being edited is not replaced under the editor.
    QMetaObject::invokeMethod(
        this, [this] { showServices(); }, Qt::QueuedConnection);
    showTotals();
}

// Both ways of adding a service end here. It returns false when the code gives no service, and
// callers use that to keep the typed text or to open the look-up.
bool Tfrmos::incluirServico(const QString &code)
{
    const std::optional<OsService> service = serviceByCode(m_services.modulo.Conexao, code);
    if (!service)
        return false;
    m_set.addService(*service);
    showServices();
    showTotals();
    return true;
}

// Turns the description into a code and then goes on as if that code had been typed, so the
// service is read and added in one way only.
bool Tfrmos::incluirServicoPorNome(const QString &name)
{
    const std::optional<QString> code
        = ServiceOrderReads(m_services.modulo.Conexao).serviceCodeByName(name);
    if (!code) {
        dialogs::message(dialogs::Icon::Warning, kAtencao,
                         QStringLiteral("Serviço não encontrado!"));
        return false;
    }
    return incluirServico(*code);
}

// Answers the chosen technician's code, or an empty string when there is none to take. An empty
// caption keeps the window's own title. The shared employees dataset is narrowed for the length of
// the search.
QString Tfrmos::chooseTechnician(const QString &caption)
{
    // The technicians only while choosing, then every active employee again.
    frame::Tfrmmodulo &modulo = m_services.modulo;
    db::Dataset &funcionarios = modulo.dataset(QStringLiteral("qrfunci"));
    ServiceOrderReads::openTechnicians(funcionarios);
    lookups::Tfrmloc_funci look(modulo, this);
    if (!caption.isEmpty())
        look.setWindowTitle(caption);
    look.exec();
    // Read before the dataset is opened again, because reopening replaces the rows and loses the
    // one chosen. The reopening is needed too: the attendant's finder searches this same dataset.
    const QString code = funcionarios.isEmpty()
                             ? QString()
                             : funcionarios.field(QStringLiteral("CODIGO")).asString();
    openActiveEmployees();
    return code;
}

void Tfrmos::localizarTecnico(int row)
{
    if (row < 0 || row >= m_set.services().size())
        return;
    const QString code = chooseTechnician(QStringLiteral("Localizar Técnico"));
    if (code.isEmpty())
        return;
    OsService service = m_set.services().at(row);
    // The code goes through the same check as one typed in the cell. If it is refused, the row in
    // the set is left alone, and the repaint shows it as it was.
    if (editServiceCell(m_services.modulo.Conexao, service, ServiceCell::Tecnico, code))
        m_set.setService(row, service);
    showServices();
}

void Tfrmos::excluirServico(int row)
{
    // Tested before the question, so that with no row selected (-1) the user is not asked to
    // confirm anything.
    if (row < 0 || row >= m_set.services().size())
        return;
    if (dialogs::question(kAtencao, QStringLiteral("Confirma a Exclusão do Item?"))
        != dialogs::Button::Yes)
        return;
    m_set.removeService(row);
    showServices();
    showTotals();
}

// Lets the user choose a product in the pickers; a choice that gives no line changes nothing.
void Tfrmos::incluirProduto()
{
    if (const std::optional<OsProductLine> line = chooseProductLine(this, m_services.modulo, m_set,
                                                                    productPickers()))
        takeProduct(*line);
}

// Adds a product whose code and quantity are already known, with the pickers passed along for
// whatever must still be chosen. The answer tells whether a line was added.
bool Tfrmos::adicionarProduto(const QString &code, double quantity)
{
    const std::optional<OsProductLine> line = productLine(this, m_services.modulo.Conexao, m_set,
                                                          code, quantity, productPickers());
    if (line)
        takeProduct(*line);
    return line.has_value();
}

ProductPickers Tfrmos::productPickers() const
{
    // Filled by position, so this list must keep the order of the fields in ProductPickers.
    return ProductPickers{m_services.forms, m_services.pickProduct, m_services.pickSerial,
                          m_services.pickCell};
}

// Common end of both ways of adding a product: the line goes into the set, and the grid and totals
// follow. The stock is touched only when the order is written.
void Tfrmos::takeProduct(const OsProductLine &line)
{
    m_set.addProduct(line);
    showProducts();
    showTotals();
}

void Tfrmos::excluirProduto(int row)
{
    if (row < 0 || row >= m_set.products().size())
        return;
    if (dialogs::question(QStringLiteral("Aviso"),
                          QStringLiteral("Confirma a exclusão do registro?"))
        != dialogs::Button::Yes)
        return;
    // Takes the line out of the working set only; for a line already saved, the stock is put back
    // when the order is written.
    m_set.removeProduct(row);
    showProducts();
    showTotals();
}

void Tfrmos::chooseCustomer()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // Emptied before the window opens, so that the answer of an earlier search cannot be taken for
    // this one.
    modulo.loc_retorno1.clear();
    lookups::Tfrmxloc_cliente look(modulo, this);
    look.exec();
    // An empty answer is stored too, which clears the customer. showRow then disables the product
    // and delete buttons through updateButtons.
    m_set.setValue(QStringLiteral("CODCLIENTE"), modulo.loc_retorno1);
    if (!modulo.loc_retorno1.isEmpty())
        customerChosen();
    else
        showRow();
}

// Completes the order after a customer was typed or looked up. The requester becomes "O MESMO"
// only when blank, so a name already typed stays. The names are read again before painting,
// otherwise the label would still show the previous customer.
void Tfrmos::customerChosen()
{
    if (m_set.text(QStringLiteral("SOLICITANTE")).isEmpty())
        m_set.setValue(QStringLiteral("SOLICITANTE"), QStringLiteral("O MESMO"));
    m_set.refreshLookups(m_services.modulo.Conexao);
    showRow();
}

// Stores the situation and, for a closed one, gives the order its conclusion date. It selects the
// entry in the combo as well, so it also works when called with a text that was not picked there.
void Tfrmos::escolherSituacao(const QString &situacao)
{
    const int index = m_combosituacao->findText(situacao);
    if (index >= 0 && m_combosituacao->currentIndex() != index)
        m_combosituacao->setCurrentIndex(index);
    m_set.setValue(QStringLiteral("SITUACAO"), situacao);
    if (situacao != OsWorkingSet::fechada()) {
        m_gconclusao->hide();
        return;
    }
    const std::optional<QDateTime> day = openGeneralCashDay(m_services.modulo.Conexao);
    // With no open cash day the closed situation is kept, but no date is set here; checkClosing
    // decides at the save what that means.
    if (!day)
        return;
    // The conclusion takes the day of the general cash register, not the computer's clock, so the
    // two may differ when the register was opened on an earlier day.
    m_set.setValue(QStringLiteral("CONCLUSAO_DATA"), *day);
    m_econclusao_data->setText(text::formatDate(day->date()));
    m_gconclusao->show();
}

void Tfrmos::keepDate(const QString &column, const ui::DateBox *box)
{
    // A date that does not read keeps the one held; the save refuses it by its caption.
    try {
        const QDate day = box->date();
        // An emptied box stores a null and so removes the date; a valid one is stored as the start
        // of that day.
        m_set.setValue(column, day.isValid() ? QVariant(day.startOfDay()) : QVariant());
    } catch (const text::DateError &) {
    }
}

// Needed because F10 saves without moving the focus, so the box being typed in has not yet sent
// its text. Emitting editingFinished runs the same handler as leaving the box. Memos and combos
// store at each change and need no visit.
void Tfrmos::collect()
{
    // Only what was typed and not yet left: the rest already stands in the working set.
    for (QLineEdit *edit : m_texts.values() + m_moneys.values()) {
        if (edit->isModified() && !edit->isReadOnly())
            emit edit->editingFinished();
    }
}

// Saves in a fixed order: boxes checked, pending text collected, attendant and customer required,
// then the way chosen by the situation. A closed order goes to the closing window and is not
// written here; any other is written by saveOpen, and the window ends only if that succeeds.
void Tfrmos::gravar()
{
    // The F10 shortcut fires even when the button is hidden, so hiding the button has to block the
    // save here as well.
    if (m_bgravar->isHidden())
        return;
    // A box left holding what is no number never reached the order: refused here by its
    // caption.
    if (!ui::checkNumberBoxes(this) || !ui::checkDateBoxes(this))
        return;
    // Comes after the box checks, so that only readable numbers and dates are delivered, and
    // before the attendant and customer test, which reads the set.
    collect();
    if (!hasAttendantAndCustomer(m_set))
        return;
    if (m_set.text(QStringLiteral("SITUACAO")) == OsWorkingSet::fechada())
        routeToClosing();
    else if (saveOpen())
        finish();
}

bool Tfrmos::saveOpen()
{
    // Set on a copy: a refused write leaves the form's order as it was.
    OsWorkingSet saving = m_set;
    // The hour is stamped once, on a new order with none typed; saving the order again keeps the
    // first hour.
    if (saving.isNew() && saving.text(QStringLiteral("HORA")).isEmpty())
        saving.setValue(QStringLiteral("HORA"),
                        QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    saving.setValue(QStringLiteral("COR"), QStringLiteral("NAO"));
    if (!saveOpenOrder(m_services.modulo, saving))
        return false;
    // m_set is a reference, so this assignment also updates the set held by whoever opened the
    // window.
    m_set = saving;
    m_osFinalizada = true;
    // The print window follows the commit; what it does never undoes the save.
    if (m_services.forms && m_services.forms->contains(QStringLiteral("Tfrmos_impressao")))
        m_services.forms->open(QStringLiteral("Tfrmos_impressao"), this);
    return true;
}

// Asks checkClosing first and goes on only when it allows the closing. A missing conclusion date
// brings up the first page, where the situation is chosen. Any other refusal leaves the page as it
// is.
void Tfrmos::routeToClosing()
{
    const ClosingCheck check = checkClosing(this, m_services.modulo, m_set,
                                            m_services.autenticaCaixa);
    if (check == ClosingCheck::NoConclusionDate)
        m_pages->setCurrentIndex(Laudo);
    if (check != ClosingCheck::Allowed)
        return;
    if (m_services.forms)
        m_services.forms->open(QStringLiteral("Tfrmos_fechamento"), this);
    // Tested after the closing window returns: unless the flag was raised meanwhile, the order was
    // not finished and this window stays open for more changes.
    if (m_osFinalizada)
        finish();
}

void Tfrmos::cancelar()
{
    // The button's caption acts as the state: "Fechar" means there is nothing left to cancel, so
    // no question is asked and the print window is offered. Changing that text elsewhere would
    // bring the question back.
    if (m_bcancelar->text() == QLatin1String("Fechar")) {
        if (m_services.forms && m_services.forms->contains(QStringLiteral("Tfrmos_impressao")))
            m_services.forms->open(QStringLiteral("Tfrmos_impressao"), this);
        m_osFinalizada = true;
        finish();
        return;
    }
    if (!confirmCancel())
        return;
    // Raised before finish(), which derives the dialog's result from it.
    m_osFinalizada = true;
    finish();
}

// Callers in this class raise m_osFinalizada first, so a confirmed cancel ends as Accepted just
// like a save; the result alone does not tell the two apart.
void Tfrmos::finish()
{
    done(m_osFinalizada ? QDialog::Accepted : QDialog::Rejected);
}

void Tfrmos::reject()
{
    // Esc is "ESC | Cancelar", with its question.
    if (!m_osFinalizada) {
        cancelar();
        return;
    }
    // Reached only with the flag raised, as when prepare() found no terminal number; the dialog
    // then ends as Rejected.
    QDialog::reject();
}

bool Tfrmos::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves to the next field, as in every window of the shop.
    if (QLineEdit *edit = enteredField(watched, event)) {
        // Emitted before the focus moves, so the field's handlers have stored the text when the
        // next field is entered. Returning true stops the key there, and Enter does not go on to
        // press the dialog's default button.
        emit edit->editingFinished();
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// While the window is visible the base class calls reject(), so closing it from the title bar asks
// the same question as Esc. If the user declines, the window stays visible and the base class
// ignores the close.
void Tfrmos::closeEvent(QCloseEvent *event)
{
    // Nothing was written but by a save or a closing; the working set is the caller's to drop.
    QDialog::closeEvent(event);
}

} // namespace kd::serviceorders
