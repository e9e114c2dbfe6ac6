/*
 * Edits one auto repair order in a dialog whose fields all work on a single OsWorkingSet. Each
 * field writes its own column as it is left or changed, and showRow copies the set back to the
 * screen; m_showing keeps that refill from being taken for user input. Saving collects the pending
 * edits, then either writes the order as still open or hands over to the closing window.
 * m_osFinalizada records that the window may go: reject() asks first while it is false, and
 * finish() turns it into the dialog's result. The vehicle list, the grids and the buttons depend
 * on the customer and are refreshed when that changes.
 */
#include "serviceorders/auto/tfrmos_auto.h"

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
#include "receivables/instalmentplan.h"
#include "registers/lookups/tfrmloc_funci.h"
#include "registers/lookups/tfrmxloc_cliente.h"
#include "serviceorders/auto/tfrmos_fechamento_auto.h"
#include "serviceorders/order/osformparts.h"
#include "serviceorders/printing/tfrmos_impressao.h"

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
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kd::serviceorders {

namespace {

const QString kAutoAtencao = QStringLiteral("Atenção");

// Columns of the services grid. The header labels and the cells array in showServices follow this
// order, and AsColumns has to stay last because it is used as the column count.
enum AutoServiceColumn { AsCodigo, AsServico, AsComplemento, AsValor, AsTecnico, AsColumns };

// Formats with two decimals unless the caller passes a mask; the service value column passes one
// with three.
QString autoMoney(double value, const char *mask = "#,##0.00")
{
    return text::formatFloat(QString::fromLatin1(mask), value);
}

} // namespace

// Takes over the working set, which must not be null since it is used at once, and builds the
// widgets without filling them. Reading the database and showing the order wait for prepare(),
// which the first show event runs.
TfrmOS_Auto::TfrmOS_Auto(OsAutoServices services, std::unique_ptr<OsWorkingSet> set,
                         QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_set(std::move(set))
{
    m_set->setKind(OsKind::AutoRepair);
    setObjectName(QStringLiteral("frmOS_Auto"));
    setWindowTitle(QStringLiteral("O.S. AUTO | Ordem de Serviço"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QWidget(this);
    buildHeader(header);
    layout->addWidget(header);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildLaudo(), QStringLiteral("F2 | Laudo"));
    m_pages->addTab(buildServicos(), QStringLiteral("F3 | Serviços"));
    m_pages->addTab(buildProdutos(), QStringLiteral("F4 | Produtos"));
    // Connected after the tabs are added: adding the first tab already emits currentChanged, and
    // updateButtons reads buttons such as m_bgravar that do not exist at that point.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { updateButtons(); });
    layout->addWidget(m_pages, 1);

    auto *footer = new QHBoxLayout;
    m_bgravar = new QPushButton(QStringLiteral("F10 | Gravar"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    connect(m_bgravar, &QPushButton::clicked, this, &TfrmOS_Auto::gravar);
    m_bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    m_bcancelar->setObjectName(QStringLiteral("bcancelar"));
    m_bcancelar->setAutoDefault(false);
    // A click on it does not leave the field being typed: an empty code would open its
    // look-up before the cancel question.
    m_bcancelar->setFocusPolicy(Qt::NoFocus);
    connect(m_bcancelar, &QPushButton::clicked, this, &TfrmOS_Auto::cancelar);
    footer->addWidget(m_bgravar);
    footer->addWidget(m_bcancelar);
    footer->addStretch(1);
    footer->addWidget(new QLabel(QStringLiteral("Valor dos Serviços + Produtos:"), this));
    footer->addWidget(amountView(this, QStringLiteral("esubtotal"), QStringLiteral("SUBTOTAL")));
    layout->addLayout(footer);

    // The shortcuts belong to the dialog, not to the buttons, so they fire whichever field has the
    // focus and even when a button is hidden or disabled. Each action therefore tests the button's
    // state itself.
    const std::pair<Qt::Key, int> pageKeys[] = {
        {Qt::Key_F2, Laudo}, {Qt::Key_F3, Servicos}, {Qt::Key_F4, Produtos}};
    for (const auto &[key, page] : pageKeys) {
        const int p = page;
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
                [this, p] { m_pages->setCurrentIndex(p); });
    }
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            &TfrmOS_Auto::gravar);
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this, [this] {
        if (m_bincluir_produto->isEnabled())
            incluirProduto();
    });
    // One key serves two pages. updateButtons ties each delete button to its own page, so at most
    // one of them is enabled and F11 deletes from the grid in view.
    connect(new QShortcut(QKeySequence(Qt::Key_F11), this), &QShortcut::activated, this, [this] {
        if (m_bexcluir_servico->isEnabled())
            excluirServico(m_gridservico->currentRow());
        else if (m_bexcluir_produto->isEnabled())
            excluirProduto(m_gridproduto->currentRow());
    });
    ui::installFocusColors(this);
    // Runs after all pages are built, because it reaches just the line edits that exist by now. A
    // field created later needs its own installEventFilter to get the Enter handling.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->installEventFilter(this);
    // Fits a 1366x768 screen with the task bar.
    resize(1000, 660);
}

TfrmOS_Auto::~TfrmOS_Auto() = default;

// Builds a line edit bound to one column of the order. The widget is kept in m_texts under the
// column name, which is how showRow fills it and collect finds it. A length of zero or less leaves
// the edit's default limit.
QLineEdit *TfrmOS_Auto::textEdit(QWidget *parent, const QString &name, const QString &column,
                                 int length)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (length > 0)
        edit->setMaxLength(length);
    // editingFinished does not fire on setText, so showRow can refill the field without writing
    // back and no m_showing test is needed. Clearing the modified flag tells collect that this
    // text is already in the set.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, column] {
        edit->setModified(false);
        m_set->setValue(column, edit->text());
    });
    m_texts.insert(column, edit);
    return edit;
}

// Like textEdit, for a register code of at most six characters. The caller adds the finder and,
// where there is one, the look-up window.
ui::CodeField *TfrmOS_Auto::codeEdit(QWidget *parent, const QString &name, const QString &column)
{
    auto *edit = new ui::CodeField(parent);
    edit->setObjectName(name);
    edit->setMaxLength(6);
    edit->setMaximumWidth(80);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, column] {
        edit->setModified(false);
        m_set->setValue(column, edit->text());
    });
    m_texts.insert(column, edit);
    return edit;
}

// Builds a multi-line field bound to one column and kept in m_memos. It writes at every change, so
// collect has nothing to do for it. Tab moves to the next field instead of entering a tab
// character.
QPlainTextEdit *TfrmOS_Auto::memo(QWidget *parent, const QString &name, const QString &column)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setTabChangesFocus(true);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, column] {
        // textChanged also fires when showRow sets the text, hence the guard.
        if (!m_showing)
            m_set->setValue(column, edit->toPlainText());
    });
    m_memos.insert(column, edit);
    return edit;
}

// Builds a read-only amount. The column name is the key showTotals passes to the working set's
// money(), so a new total needs just a view with the right key.
QLineEdit *TfrmOS_Auto::amountView(QWidget *parent, const QString &name, const QString &column)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    edit->setReadOnly(true);
    edit->setMaximumWidth(130);
    m_amounts.insert(column, edit);
    return edit;
}

// Shared by the code fields' finders: true when the register has the code.
bool TfrmOS_Auto::codeFound(OsRegister which, const QString &code)
{
    return codeFoundOrSaid(m_services.modulo.Conexao, which, code);
}

// Lays out the part above the tabs: attendant, customer, vehicle, kind of service, fuel and the
// reported defect. The code fields store the typed code first and then look it up, so the handlers
// that follow find it in the set when they refresh the names.
void TfrmOS_Auto::buildHeader(QWidget *parent)
{
    auto *grid = new QGridLayout(parent);
    grid->setContentsMargins(0, 0, 0, 0);

    grid->addWidget(new QLabel(QStringLiteral("Atend.:"), parent), 0, 0);
    ui::CodeField *atendente = codeEdit(parent, QStringLiteral("eatendent"),
                                        QStringLiteral("CODATENDENTE"));
    atendente->setFinder([this](const QString &code) {
        m_set->setValue(QStringLiteral("CODATENDENTE"), code);
        return codeFound(OsRegister::Employee, code);
    });
    atendente->setLookUp([this] {
        // The look-up hands its result back through this shared dataset: the employee is read from
        // the row it stands on after the window closes.
        db::Dataset &funcionarios = m_services.modulo.dataset(QStringLiteral("qrfunci"));
        lookups::Tfrmloc_funci look(m_services.modulo, this);
        look.exec();
        if (funcionarios.isOpen() && !funcionarios.isEmpty())
            m_set->setValue(QStringLiteral("CODATENDENTE"),
                            funcionarios.field(QStringLiteral("CODIGO")).asString());
        m_set->refreshLookups(m_services.modulo.Conexao);
        showRow();
    });
    connect(atendente, &ui::CodeField::found, this, [this] {
        m_set->refreshLookups(m_services.modulo.Conexao);
        showRow();
    });
    grid->addWidget(atendente, 0, 1);
    m_latendente = new QLabel(parent);
    m_latendente->setObjectName(QStringLiteral("latendente"));
    grid->addWidget(m_latendente, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Solicitante:"), parent), 0, 3);
    grid->addWidget(
        textEdit(parent, QStringLiteral("DBEdit10"), QStringLiteral("SOLICITANTE"), 30), 0, 4);

    grid->addWidget(new QLabel(QStringLiteral("Cliente:"), parent), 1, 0);
    ui::CodeField *cliente = codeEdit(parent, QStringLiteral("ecliente"),
                                      QStringLiteral("CODCLIENTE"));
    cliente->setFinder([this](const QString &code) {
        m_set->setValue(QStringLiteral("CODCLIENTE"), code);
        return codeFound(OsRegister::Customer, code);
    });
    // Everything that depends on the customer, run both for a typed code that was found and for
    // one picked in the look-up. The code must be in the set before the call, because the names,
    // the vehicle list and the buttons are all derived from it.
    auto chosen = [this] {
        // An empty requester is filled with "O MESMO"; a name already given is kept.
        if (m_set->text(QStringLiteral("SOLICITANTE")).isEmpty())
            m_set->setValue(QStringLiteral("SOLICITANTE"), QStringLiteral("O MESMO"));
        m_set->refreshLookups(m_services.modulo.Conexao);
        carregarVeiculos();
        showRow();
        updateButtons();
    };
    cliente->setLookUp([this, chosen] {
        frame::Tfrmmodulo &modulo = m_services.modulo;
        // Cleared beforehand so that a value left by an earlier look-up is not taken for this
        // one's answer. Still empty afterwards means nothing was picked, and the order stays
        // unchanged.
        modulo.loc_retorno1.clear();
        lookups::Tfrmxloc_cliente look(modulo, this);
        look.exec();
        if (modulo.loc_retorno1.isEmpty())
            return;
        m_set->setValue(QStringLiteral("CODCLIENTE"), modulo.loc_retorno1);
        chosen();
    });
    connect(cliente, &ui::CodeField::found, this, chosen);
    grid->addWidget(cliente, 1, 1);
    m_lcliente = new QLabel(parent);
    m_lcliente->setObjectName(QStringLiteral("lcliente"));
    grid->addWidget(m_lcliente, 1, 2, 1, 3);

    // The customer's vehicle.
    grid->addWidget(new QLabel(QStringLiteral("Veículo:"), parent), 2, 0);
    m_veiculo = new QComboBox(parent);
    m_veiculo->setObjectName(QStringLiteral("comboveiculo"));
    m_veiculo->setEditable(true);
    // Typed text must not become a list entry: the entries are the customer's registered vehicles,
    // rebuilt by carregarVeiculos.
    m_veiculo->setInsertPolicy(QComboBox::NoInsert);
    // The typed letters choose, in the case typed: no completion behind the user's back.
    m_veiculo->setCompleter(nullptr);
    m_veiculo->setMinimumWidth(260);
    m_veiculo->lineEdit()->setMaxLength(30);
    m_veiculo->installEventFilter(this);
    // Typing and picking end in the same place; escolherVeiculo tells a list entry from free text.
    connect(m_veiculo->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { escolherVeiculo(m_veiculo->currentText()); });
    connect(m_veiculo, &QComboBox::activated, this,
            [this] { escolherVeiculo(m_veiculo->currentText()); });
    auto *novo = new QToolButton(parent);
    novo->setObjectName(QStringLiteral("bincluir_veiculo"));
    novo->setText(QStringLiteral("+"));
    novo->setToolTip(QStringLiteral("Incluir novo veículo"));
    connect(novo, &QToolButton::clicked, this, &TfrmOS_Auto::incluirVeiculo);
    auto *vehicle = new QHBoxLayout;
    vehicle->addWidget(m_veiculo, 1);
    vehicle->addWidget(novo);
    grid->addLayout(vehicle, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ano/Mod:"), parent), 2, 3);
    grid->addWidget(textEdit(parent, QStringLiteral("emodelo"), QStringLiteral("MODELO"), 30), 2,
                    4);
    grid->addWidget(new QLabel(QStringLiteral("Placa:"), parent), 3, 0);
    grid->addWidget(textEdit(parent, QStringLiteral("eplaca"), QStringLiteral("SERIAL"), 30), 3, 1,
                    1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Chassi:"), parent), 3, 3);
    grid->addWidget(textEdit(parent, QStringLiteral("echassi"), QStringLiteral("CHASSI"), 40), 3,
                    4);
    grid->addWidget(new QLabel(QStringLiteral("Atendimento:"), parent), 4, 0);
    auto *atendimento = new QComboBox(parent);
    atendimento->setObjectName(QStringLiteral("comboatendimento"));
    atendimento->addItems({QStringLiteral("AVULSO"), QStringLiteral("GARANTIA"),
                           QStringLiteral("CONTRATO"), QStringLiteral("REINCID.")});
    // Guarded because showRow selects the stored entry too, and a stored text missing from the
    // list would otherwise be overwritten with an empty one.
    connect(atendimento, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!m_showing)
            m_set->setValue(QStringLiteral("ATENDIMENTO"), t);
    });
    m_lists.insert(QStringLiteral("ATENDIMENTO"), atendimento);
    grid->addWidget(atendimento, 4, 1, 1, 2);

    auto *fuel = new QGroupBox(QStringLiteral("Combustível"), parent);
    fuel->setObjectName(QStringLiteral("gcombustivel"));
    auto *fuelLayout = new QGridLayout(fuel);
    auto *kinds = new QComboBox(fuel);
    kinds->setObjectName(QStringLiteral("combocombustivel"));
    kinds->addItems({QStringLiteral("ALCOOL"), QStringLiteral("ALCOOL/GASOLINA"),
                     QStringLiteral("GASOLINA"), QStringLiteral("GAS NATURAL"),
                     QStringLiteral("DIESEL")});
    // Adding items to an empty list selects the first one. The selection is dropped before the
    // signal is connected, so no fuel is written until the user chooses.
    kinds->setCurrentIndex(-1);
    connect(kinds, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!m_showing)
            m_set->setValue(QStringLiteral("COMBUSTIVEL"), t);
    });
    m_lists.insert(QStringLiteral("COMBUSTIVEL"), kinds);
    fuelLayout->addWidget(kinds, 0, 0);
    fuelLayout->addWidget(new QLabel(QStringLiteral("Nível:"), fuel), 0, 1);
    m_nivel = new QSlider(Qt::Vertical, fuel);
    m_nivel->setObjectName(QStringLiteral("slider_nivel"));
    m_nivel->setRange(0, 100);
    m_nivel->setSingleStep(25);
    m_nivel->setPageStep(25);
    m_nivel->setTickInterval(25);
    m_nivel->setTickPosition(QSlider::TicksRight);
    m_nivel->setMaximumHeight(70);
    // Only the five marks: a value between them goes to the nearest.
    connect(m_nivel, &QSlider::valueChanged, this, [this](int v) {
        // Integer division rounds to the nearest 25: 12 gives 24 / 25 = 0 and so 0, 13 gives 25 /
        // 25 = 1 and so 25, and 88 gives 100 / 25 = 4 and so 100. Setting the value fires this
        // handler again, but a mark maps to itself (25 gives 37 / 25 = 1), so it stops there.
        const int step = (v + 12) / 25 * 25;
        if (step != v)
            m_nivel->setValue(step);
    });
    fuelLayout->addWidget(m_nivel, 0, 2, 2, 1);
    grid->addWidget(fuel, 4, 3, 2, 2);

    grid->addWidget(new QLabel(QStringLiteral("Defeito/Motivo apresentado"), parent), 5, 0, 1, 2);
    QPlainTextEdit *defeito = memo(parent, QStringLiteral("EDEFEITO"), QStringLiteral("DEFEITO"));
    defeito->setMaximumHeight(50);
    grid->addWidget(defeito, 6, 0, 1, 5);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
}

// Builds the "Laudo" page: what was found, by whom and when, the situation, and the conclusion box
// that showRow displays for a closed order.
QWidget *TfrmOS_Auto::buildLaudo()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Data:"), page), 0, 0);
    auto *data = new ui::DateBox(QStringLiteral("Data:"), page);
    data->setObjectName(QStringLiteral("edetectado_data"));
    data->setMaximumWidth(120);
    connect(data, &QLineEdit::editingFinished, this, [this, data] {
        // A date that does not read keeps the one held; the save refuses it by its caption.
        try {
            // An empty date is stored as a null value, which clears the column; a valid one is
            // stored as the start of that day.
            const QDate day = data->date();
            m_set->setValue(QStringLiteral("DETECTADO_DATA"),
                            day.isValid() ? QVariant(day.startOfDay()) : QVariant());
        } catch (const text::DateError &) {
        }
    });
    m_texts.insert(QStringLiteral("DETECTADO_DATA"), data);
    grid->addWidget(data, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hora:"), page), 0, 2);
    grid->addWidget(
        textEdit(page, QStringLiteral("edetectado_hora"), QStringLiteral("DETECTADO_HORA"), 5), 0,
        3);
    grid->addWidget(new QLabel(QStringLiteral("Técnico:"), page), 1, 0);
    ui::CodeField *tecnico = codeEdit(page, QStringLiteral("etecnico"),
                                      QStringLiteral("DETECTADO_CODTECNICO"));
    tecnico->setFinder([this](const QString &code) {
        m_set->setValue(QStringLiteral("DETECTADO_CODTECNICO"), code);
        return codeFound(OsRegister::Technician, code);
    });
    connect(tecnico, &ui::CodeField::found, this, [this] {
        m_set->refreshLookups(m_services.modulo.Conexao);
        showRow();
    });
    grid->addWidget(tecnico, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Setor/Lab:"), page), 1, 2);
    ui::CodeField *setor = codeEdit(page, QStringLiteral("esetor"), QStringLiteral("CODSETOR"));
    setor->setFinder([this](const QString &code) {
        m_set->setValue(QStringLiteral("CODSETOR"), code);
        return codeFound(OsRegister::Sector, code);
    });
    grid->addWidget(setor, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Defeitos Detectados"), page), 2, 0, 1, 2);
    grid->addWidget(memo(page, QStringLiteral("EDETECTADO"), QStringLiteral("DETECTADO")), 3, 0, 1,
                    4);
    grid->addWidget(new QLabel(QStringLiteral("Situação:"), page), 4, 0);
    m_combosituacao = new QComboBox(page);
    m_combosituacao->setObjectName(QStringLiteral("combosituacao"));
    m_combosituacao->addItems(
        {OsWorkingSet::aguardando(), OsWorkingSet::executando(), OsWorkingSet::fechada()});
    // activated fires for the user's choice and not for setCurrentIndex, so showRow can select the
    // stored situation without the cash day being looked up again.
    connect(m_combosituacao, &QComboBox::activated, this,
            [this] { escolherSituacao(m_combosituacao->currentText()); });
    grid->addWidget(m_combosituacao, 4, 1, 1, 3);
    m_gconclusao = new QGroupBox(QStringLiteral("Conclusão"), page);
    m_gconclusao->setObjectName(QStringLiteral("gconclusao"));
    auto *conclusao = new QFormLayout(m_gconclusao);
    auto *conclusaoData = new QLineEdit(m_gconclusao);
    conclusaoData->setObjectName(QStringLiteral("econclusao_data"));
    // The conclusion date comes from escolherSituacao and is not typed. The field sits in m_texts
    // for showRow to fill, and collect passes over it because it is read-only.
    conclusaoData->setReadOnly(true);
    m_texts.insert(QStringLiteral("CONCLUSAO_DATA"), conclusaoData);
    conclusao->addRow(QStringLiteral("Data:"), conclusaoData);
    conclusao->addRow(QStringLiteral("Retirado por:"),
                      textEdit(m_gconclusao, QStringLiteral("eretirado_por"),
                               QStringLiteral("RETIRADO_POR"), 30));
    grid->addWidget(m_gconclusao, 5, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
    return page;
}

// Builds the services page: a grid edited in place, an entry field that adds a service by code,
// the delete button and the totals.
QWidget *TfrmOS_Auto::buildServicos()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    m_gridservico = new QTableWidget(0, AsColumns, page);
    m_gridservico->setObjectName(QStringLiteral("gridservico"));
    m_gridservico->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Serviço"),
                                              QStringLiteral("Complento do Serviço"),
                                              QStringLiteral("Valor"), QStringLiteral("Técnico")});
    m_gridservico->horizontalHeader()->setStretchLastSection(true);
    m_gridservico->setColumnWidth(AsServico, 280);
    m_gridservico->setColumnWidth(AsComplemento, 200);
    // cellChanged also fires for cells set by the program, which is why showServices blocks the
    // grid's signals while it fills them.
    connect(m_gridservico, &QTableWidget::cellChanged, this, &TfrmOS_Auto::onServiceEdited);
    layout->addWidget(m_gridservico, 1);
    auto *bar = new QHBoxLayout;
    auto *novo = new QLineEdit(page);
    novo->setObjectName(QStringLiteral("enovo_servico"));
    novo->setPlaceholderText(QStringLiteral("Código do serviço"));
    novo->setMaximumWidth(140);
    connect(novo, &QLineEdit::returnPressed, this, [this, novo] {
        // A blank entry does nothing. Otherwise the typed code stays in the field unless a service
        // was added, by code or through the look-up.
        if (novo->text().trimmed().isEmpty())
            return;
        // A code that is no service: after its message, the services look-up.
        if (incluirServico(novo->text()) || localizarServico())
            novo->clear();
    });
    bar->addWidget(novo);
    m_bexcluir_servico = new QPushButton(QStringLiteral("F11 | Excluir "), page);
    m_bexcluir_servico->setObjectName(QStringLiteral("bexcluir_servico"));
    connect(m_bexcluir_servico, &QPushButton::clicked, this,
            [this] { excluirServico(m_gridservico->currentRow()); });
    bar->addWidget(m_bexcluir_servico);
    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("Subtotal:"), page));
    bar->addWidget(
        amountView(page, QStringLiteral("eservico_subtotal"), QStringLiteral("SERVICO_SUBTOTAL")));
    bar->addWidget(new QLabel(QStringLiteral("Total:"), page));
    bar->addWidget(
        amountView(page, QStringLiteral("eservico_total"), QStringLiteral("SERVICO_TOTAL")));
    layout->addLayout(bar);
    return page;
}

// Builds the parts page. Lines are added and removed as a whole and the cells cannot be edited, so
// a change goes through the working set.
QWidget *TfrmOS_Auto::buildProdutos()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    // The six columns are matched by position with the cells array and the loop in showProducts;
    // change them together.
    m_gridproduto = new QTableWidget(0, 6, page);
    m_gridproduto->setObjectName(QStringLiteral("gridproduto"));
    m_gridproduto->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Produto"),
                                              QStringLiteral("Serial"), QStringLiteral("Unitário"),
                                              QStringLiteral("Qtde"), QStringLiteral("Total")});
    m_gridproduto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gridproduto->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_gridproduto->setColumnWidth(1, 300);
    // Insert and a double click add a part, as "F9 | Incluir" does.
    m_gridproduto->installEventFilter(this);
    connect(m_gridproduto, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_bincluir_produto->isEnabled())
            incluirProduto();
    });
    layout->addWidget(m_gridproduto, 1);
    auto *bar = new QHBoxLayout;
    m_bincluir_produto = new QPushButton(QStringLiteral("F9 | Incluir"), page);
    m_bincluir_produto->setObjectName(QStringLiteral("bincluir_produto"));
    // Keeps Enter in the dialog from pressing this button as its default.
    m_bincluir_produto->setAutoDefault(false);
    connect(m_bincluir_produto, &QPushButton::clicked, this, &TfrmOS_Auto::incluirProduto);
    m_bexcluir_produto = new QPushButton(QStringLiteral("F11 | Excluir"), page);
    m_bexcluir_produto->setObjectName(QStringLiteral("bexcluir_produto"));
    m_bexcluir_produto->setAutoDefault(false);
    connect(m_bexcluir_produto, &QPushButton::clicked, this,
            [this] { excluirProduto(m_gridproduto->currentRow()); });
    bar->addWidget(m_bincluir_produto);
    bar->addWidget(m_bexcluir_produto);
    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("Subtotal:"), page));
    bar->addWidget(
        amountView(page, QStringLiteral("eproduto_subtotal"), QStringLiteral("PRODUTO_SUBTOTAL")));
    bar->addWidget(new QLabel(QStringLiteral("Total:"), page));
    bar->addWidget(
        amountView(page, QStringLiteral("eproduto_total"), QStringLiteral("PRODUTO_TOTAL")));
    layout->addLayout(bar);
    return page;
}

// Readies the window when it is shown: checks the terminal number, clears the terminal's
// instalment plan, then loads and shows the order. Returns false when there is no terminal number,
// in which case the window is about to close.
bool TfrmOS_Auto::prepare()
{
    m_osFinalizada = false;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    if (modulo.numero_terminal.trimmed().isEmpty()) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro"),
                         QStringLiteral("Não foi configurado o número do terminal! Esta venda "
                                        "será finalizada!"));
        // Set so that the queued reject() goes straight through instead of asking the cancel
        // question. The call is queued because this runs inside the show event, and the dialog
        // should finish showing before it closes.
        m_osFinalizada = true;
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
    // The plan store is kept per terminal and imprimir loads it again, so rows left from earlier
    // work must not reach this order. A database error is shown and the form still opens with what
    // it has.
    try {
        // This form's work rows are on the main connection.
        receivables::PlanStore(modulo.Conexao, modulo.numero_terminal).clear();
        m_set->refreshLookups(modulo.Conexao);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // Loaded before showRow, and updateButtons comes last since it depends on both the page and
    // the customer.
    carregarVeiculos();
    showRow();
    m_pages->setCurrentIndex(Laudo);
    updateButtons();
    // Set at the end, so later show events do not clear the plan or reload the form in the middle
    // of an edit.
    m_prepared = true;
    return true;
}

// Turns the form into a view of a stored order. There is no separate flag: the hidden save button
// is the state that gravar and updateButtons test, and the caption "Fechar" is the one cancelar
// compares. Changing either changes the behaviour.
void TfrmOS_Auto::showAsClosed()
{
    m_bgravar->hide();
    m_bcancelar->setText(QStringLiteral("Fechar"));
    updateButtons();
}

// A show event can come more than once, for instance after the window was hidden; m_prepared
// limits the loading to the first successful one.
void TfrmOS_Auto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_prepared)
        prepare();
}

// Reads the vehicles of the order's customer again and rebuilds the list, leaving the order itself
// untouched. The entry shows four columns, such as "GOL  |  2012  |  plate  |  SP", while its data
// holds the description alone, which is what escolherVeiculo matches.
void TfrmOS_Auto::carregarVeiculos()
{
    // Emptied first: after a failed read the list is empty rather than holding another customer's
    // vehicles.
    m_vehicles.clear();
    try {
        m_vehicles
            = ServiceOrderReads(m_services.modulo.Conexao).customerVehicles(m_set->customer());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // The earlier value is put back at the end instead of false, so a call made during another
    // refill does not lift the guard too soon.
    const bool was = m_showing;
    m_showing = true;
    // Clearing the list also clears the edit text, so the order's own description is put back
    // below, with no entry selected.
    const QString typed = m_set->text(QStringLiteral("MARCA"));
    m_veiculo->clear();
    for (const QVariantMap &v : std::as_const(m_vehicles))
        m_veiculo->addItem(
            v.value(QStringLiteral("VEICULO")).toString() + QStringLiteral("  |  ")
                + v.value(QStringLiteral("ANO")).toString() + QStringLiteral("  |  ")
                + v.value(QStringLiteral("PLACA")).toString() + QStringLiteral("  |  ")
                + v.value(QStringLiteral("UF")).toString(),
            v.value(QStringLiteral("VEICULO")));
    m_veiculo->setCurrentIndex(-1);
    m_veiculo->setEditText(typed);
    m_showing = was;
}

// Descriptions in the order of the last read; vehicles registered since then appear after
// carregarVeiculos.
QStringList TfrmOS_Auto::veiculos() const
{
    QStringList names;
    for (const QVariantMap &v : m_vehicles)
        names << v.value(QStringLiteral("VEICULO")).toString();
    return names;
}

// Applies the text of the vehicle field to the order. A registered vehicle that matches brings its
// year, plate, chassis and colour; any other text becomes a plain description. Empty text changes
// nothing, so clearing the field does not remove the vehicle.
void TfrmOS_Auto::escolherVeiculo(const QString &typed)
{
    if (m_showing)
        return;
    // A chosen entry shows the vehicle's columns; its description is the vehicle's own.
    QString text = typed;
    // This has to happen before carregarVeiculos below, which clears the list the entry is looked
    // up in.
    const int entry = m_veiculo->findText(typed);
    if (entry >= 0)
        text = m_veiculo->itemData(entry).toString();
    if (text.isEmpty())
        return;
    // Read again so that a vehicle registered or changed meanwhile is matched with its current
    // data.
    carregarVeiculos();
    for (const QVariantMap &v : std::as_const(m_vehicles)) {
        const QString name = v.value(QStringLiteral("VEICULO")).toString();
        // The start of the description is enough and the case counts: with GOL and UNO registered,
        // "GO" takes GOL, while "go" matches neither and is kept as typed.
        if (!name.startsWith(text, Qt::CaseSensitive))
            continue;
        // The column names differ between register and order: VEICULO goes to MARCA, ANO to MODELO
        // and PLACA to SERIAL. takeVehicle uses the same mapping, so keep the two in step.
        m_set->setValue(QStringLiteral("MARCA"), name);
        m_set->setValue(QStringLiteral("MODELO"), v.value(QStringLiteral("ANO")).toString());
        m_set->setValue(QStringLiteral("SERIAL"), v.value(QStringLiteral("PLACA")).toString());
        m_set->setValue(QStringLiteral("CHASSI"), v.value(QStringLiteral("CHASSI")).toString());
        m_set->setValue(QStringLiteral("COR"), v.value(QStringLiteral("COR")).toString());
        showRow();
        return;
    }
    // No vehicle of the customer: the description as typed, the rest as it was.
    m_set->setValue(QStringLiteral("MARCA"), text.left(30));
    showRow();
}

// Opens the vehicle register and then finds out what was added by comparing the customer's vehicle
// codes before and after. Without a form registry no window opens and the list is just reloaded.
void TfrmOS_Auto::incluirVeiculo()
{
    QStringList known;
    for (const QVariantMap &v : std::as_const(m_vehicles))
        known << v.value(QStringLiteral("CODIGO")).toString();
    if (m_services.forms) {
        // The register may delete itself on closing.
        const QPointer<QDialog> registerWindow = m_services.forms->create(
            QStringLiteral("Tfrmcliente_veiculo"), this);
        // The QPointer turns null if the window deletes itself while it runs, and deleting null
        // does nothing, so the window is destroyed once in either case.
        if (registerWindow) {
            m_services.runModal(*registerWindow);
            delete registerWindow.data();
        }
    }
    carregarVeiculos();
    // The car just registered for the order's customer is the order's at once.
    const QVariantMap *added = nullptr;
    for (const QVariantMap &v : std::as_const(m_vehicles)) {
        const QString code = v.value(QStringLiteral("CODIGO")).toString();
        // Of several new vehicles the highest code wins. Codes are compared as text, which matches
        // the numeric order when they have the same length: "000012" comes after "000011".
        if (!known.contains(code)
            && (!added || code > added->value(QStringLiteral("CODIGO")).toString()))
            added = &v;
    }
    // added points into m_vehicles, so the list must not be reloaded before takeVehicle has copied
    // the values.
    if (added)
        takeVehicle(*added);
}

// Copies a registered vehicle into the order and shows it, without the text matching of
// escolherVeiculo, so the exact vehicle handed in is the one taken.
void TfrmOS_Auto::takeVehicle(const QVariantMap &vehicle)
{
    m_set->setValue(QStringLiteral("MARCA"), vehicle.value(QStringLiteral("VEICULO")).toString());
    m_set->setValue(QStringLiteral("MODELO"), vehicle.value(QStringLiteral("ANO")).toString());
    m_set->setValue(QStringLiteral("SERIAL"), vehicle.value(QStringLiteral("PLACA")).toString());
    m_set->setValue(QStringLiteral("CHASSI"), vehicle.value(QStringLiteral("CHASSI")).toString());
    m_set->setValue(QStringLiteral("COR"), vehicle.value(QStringLiteral("COR")).toString());
    // showRow leaves the vehicle field alone while it has the focus, so the new description is set
    // here. With the modified flag cleared, collect does not treat it as typed text and search
    // again.
    const bool was = m_showing;
    m_showing = true;
    m_veiculo->lineEdit()->setModified(false);
    m_veiculo->setEditText(m_set->text(QStringLiteral("MARCA")));
    m_showing = was;
    showRow();
}

// Copies the whole order to the screen: fields, memos, lists, names, both grids and the totals.
// Call it after changing the set from code. It reads the names as last fetched, so a changed code
// needs refreshLookups first.
void TfrmOS_Auto::showRow()
{
    const bool was = m_showing;
    m_showing = true;
    for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it) {
        const QVariant value = m_set->value(it.key());
        // Date columns are shown as a date without the time; other values use their plain text.
        if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
            it.value()->setText(text::formatDate(value.toDate()));
        else
            it.value()->setText(value.toString());
        // Text put here comes from the set and is not a pending edit for collect.
        it.value()->setModified(false);
    }
    for (auto it = m_memos.constBegin(); it != m_memos.constEnd(); ++it) {
        const QString text = m_set->text(it.key());
        // Written only when different, because setPlainText moves the cursor to the start and
        // drops the undo history.
        if (it.value()->toPlainText() != text)
            it.value()->setPlainText(text);
    }
    // A stored text that is not in the list gives index -1, and the list shows no choice.
    for (auto it = m_lists.constBegin(); it != m_lists.constEnd(); ++it)
        it.value()->setCurrentIndex(it.value()->findText(m_set->text(it.key())));
    m_combosituacao->setCurrentIndex(
        m_combosituacao->findText(m_set->text(QStringLiteral("SITUACAO"))));
    m_gconclusao->setVisible(m_set->text(QStringLiteral("SITUACAO")) == OsWorkingSet::fechada());
    // While the user is in the vehicle field its text is left as it is being typed.
    if (!m_veiculo->hasFocus())
        m_veiculo->setEditText(m_set->text(QStringLiteral("MARCA")));
    // A stored level between two marks is moved by the slider's own handler: 30 shows as 25.
    m_nivel->setValue(m_set->value(QStringLiteral("COMBUSTIVEL_NIVEL")).toInt());
    m_lcliente->setText(m_set->lookup(QStringLiteral("cliente")));
    m_latendente->setText(m_set->lookup(QStringLiteral("atendente")));
    m_showing = was;
    showServices();
    showProducts();
    showTotals();
}

// Rebuilds the grid from the set, three columns staying editable: complement, value and
// technician.
void TfrmOS_Auto::showServices()
{
    // Without the blocker each cell set here would reach onServiceEdited, be written back and
    // queue another refill.
    const QSignalBlocker block(m_gridservico);
    const QList<OsService> &services = m_set->services();
    m_gridservico->setRowCount(int(services.size()));
    for (int r = 0; r < services.size(); ++r) {
        const OsService &s = services.at(r);
        const QString cells[] = {s.codservico, s.servico, s.complemento,
                                 autoMoney(s.valor, "###,###,##0.000"), s.codtecnico};
        for (int c = 0; c < AsColumns; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Code and description come from the service register and identify the line, so they
            // are locked.
            if (c == AsCodigo || c == AsServico)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_gridservico->setItem(r, c, item);
        }
    }
}

// Rebuilds the parts grid from the set. No signal blocker is needed, as nothing listens to this
// grid's cell changes.
void TfrmOS_Auto::showProducts()
{
    const QList<OsProductLine> &lines = m_set->products();
    m_gridproduto->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const OsProductLine &p = lines.at(r);
        const QString cells[] = {p.codproduto,
                                 p.produto,
                                 p.serial,
                                 autoMoney(p.unitario),
                                 text::formatFloat(QStringLiteral("0.###"), p.qtde),
                                 autoMoney(p.total)};
        for (int c = 0; c < 6; ++c)
            m_gridproduto->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

// The amounts come from the working set, so this has to follow each change to services or parts.
void TfrmOS_Auto::showTotals()
{
    for (auto it = m_amounts.constBegin(); it != m_amounts.constEnd(); ++it)
        it.value()->setText(autoMoney(m_set->money(it.key())));
}

// Takes one edited cell into the order. The line is copied, editServiceCell applies the text to
// the copy, and the copy replaces the line at the same row; the grid then shows what the set
// holds, not what was typed.
void TfrmOS_Auto::onServiceEdited(int row, int column)
{
    // Rows outside the list and the locked columns are ignored; this also makes the column choice
    // below complete, since its last case is the technician.
    if (row < 0 || row >= m_set->services().size()
        || (column != AsValor && column != AsComplemento && column != AsTecnico))
        return;
    OsService service = m_set->services().at(row);
    const ServiceCell cell = column == AsValor         ? ServiceCell::Valor
                             : column == AsComplemento ? ServiceCell::Complemento
                                                       : ServiceCell::Tecnico;
    editServiceCell(m_services.modulo.Conexao, service, cell,
                    m_gridservico->item(row, column)->text());
    m_set->setService(row, service);
    // Shown again in the next turn: the cell being edited is not replaced under the editor.
    QMetaObject::invokeMethod(
        this, [this] { showServices(); }, Qt::QueuedConnection);
    showTotals();
}

// Adds the service with this code to the order. Returns false, with the order unchanged, when no
// service is found, which lets the entry field go on to the look-up.
bool TfrmOS_Auto::incluirServico(const QString &code)
{
    const std::optional<OsService> service = serviceByCode(m_services.modulo.Conexao, code);
    if (!service)
        return false;
    m_set->addService(*service);
    showServices();
    showTotals();
    return true;
}

// Adds the service picked in the look-up. An empty code means none was picked; a picked one goes
// through incluirServico and is read like a typed one.
bool TfrmOS_Auto::localizarServico()
{
    const QString code = lookedUpServiceCode(this, m_services.modulo, m_services.forms);
    return !code.isEmpty() && incluirServico(code);
}

// Removes a service after a confirmation. The row is checked because currentRow() is -1 when no
// cell is current, and the button's state because the F11 shortcut does not go through the button.
void TfrmOS_Auto::excluirServico(int row)
{
    if (!m_bexcluir_servico->isEnabled() || row < 0 || row >= m_set->services().size())
        return;
    if (dialogs::question(kAutoAtencao, QStringLiteral("Confirma a Exclusão do Item?"))
        != dialogs::Button::Yes)
        return;
    m_set->removeService(row);
    showServices();
    showTotals();
}

// Adds a part chosen through the pickers. The guard is repeated here because the method is reached
// from the button, F9, Insert and a double click. No line back means the choice was given up, and
// the order stays as it was.
void TfrmOS_Auto::incluirProduto()
{
    if (!m_bincluir_produto->isEnabled())
        return;
    const ProductPickers pickers{m_services.forms, m_services.pickProduct, m_services.pickSerial,
                                 m_services.pickCell};
    const std::optional<OsProductLine> line = chooseProductLine(this, m_services.modulo, *m_set,
                                                                pickers);
    if (!line)
        return;
    m_set->addProduct(*line);
    showProducts();
    showTotals();
    // The last row becomes the current one, so the part just added is in view and is the one F11
    // would remove.
    m_gridproduto->setCurrentCell(m_gridproduto->rowCount() - 1, 0);
}

// Removes a part after a confirmation, with the same checks on button and row as excluirServico.
void TfrmOS_Auto::excluirProduto(int row)
{
    if (!m_bexcluir_produto->isEnabled() || row < 0 || row >= m_set->products().size())
        return;
    if (dialogs::question(QStringLiteral("Aviso"),
                          QStringLiteral("Confirma a exclusão do registro?"))
        != dialogs::Button::Yes)
        return;
    m_set->removeProduct(row);
    showProducts();
    showTotals();
}

// Sets the edit buttons from the current page, the customer and the view state. Call it whenever
// one of these changes; the shortcuts and the grid rely on the result.
void TfrmOS_Auto::updateButtons()
{
    // Services and parts change on their own page of an order with a customer only.
    const bool customer = !m_set->customer().trimmed().isEmpty();
    // isHidden() is true just for a button hidden on purpose, as showAsClosed does. isVisible()
    // would not do, since it is false for every button until the window itself is shown.
    const bool editable = customer && !m_bgravar->isHidden();
    m_bexcluir_servico->setEnabled(m_pages->currentIndex() == Servicos && customer);
    m_bincluir_produto->setEnabled(m_pages->currentIndex() == Produtos && editable);
    m_bexcluir_produto->setEnabled(m_pages->currentIndex() == Produtos && editable);
}

// Stores a situation, whether chosen by the user or set by closeOnConfirm, and for a closed one
// also the conclusion date. That date is the day of the open general cash register, not the
// computer's date.
void TfrmOS_Auto::escolherSituacao(const QString &situacao)
{
    // Brings the list in line when the call comes from code. setCurrentIndex does not emit
    // activated, so this does not call the method again.
    const int index = m_combosituacao->findText(situacao);
    if (index >= 0 && m_combosituacao->currentIndex() != index)
        m_combosituacao->setCurrentIndex(index);
    m_set->setValue(QStringLiteral("SITUACAO"), situacao);
    if (situacao != OsWorkingSet::fechada()) {
        m_gconclusao->hide();
        return;
    }
    const std::optional<QDateTime> day = openGeneralCashDay(m_services.modulo.Conexao);
    // With no cash day the situation stays as set but no date is written; closeOnConfirm tests the
    // date to notice this.
    if (!day)
        return;
    m_set->setValue(QStringLiteral("CONCLUSAO_DATA"), *day);
    showRow();
}

// Brings text still being typed into the set. F10 does not move the focus, so the current field
// may not have reported its end of editing; it is made to do so here. Memos and lists write as
// they change and need nothing.
void TfrmOS_Auto::collect()
{
    for (QLineEdit *edit : m_texts.values()) {
        if (edit->isModified() && !edit->isReadOnly())
            emit edit->editingFinished();
    }
    // The vehicle field is not in m_texts. Its text goes through escolherVeiculo so that a match
    // also brings the plate and the other data.
    if (m_veiculo->lineEdit()->isModified()) {
        m_veiculo->lineEdit()->setModified(false);
        escolherVeiculo(m_veiculo->currentText());
    }
}

// Saves the order, by button or F10. The dates are checked first, pending edits are collected, and
// then attendant and customer are required. An order already marked closed goes to the closing;
// otherwise the user is asked: Yes closes it, No saves it open, and Cancel returns to the form
// with nothing written.
void TfrmOS_Auto::gravar()
{
    // F10 still works with the button hidden, so this test is what keeps a viewed order from being
    // saved.
    if (m_bgravar->isHidden() || !ui::checkDateBoxes(this))
        return;
    collect();
    // The slider's level is the order's in every case.
    m_set->setValue(QStringLiteral("COMBUSTIVEL_NIVEL"), m_nivel->value());
    if (!hasAttendantAndCustomer(*m_set))
        return;
    if (m_set->text(QStringLiteral("SITUACAO")) == OsWorkingSet::fechada()) {
        routeToClosing();
        return;
    }
    const dialogs::Button answer = dialogs::question(kAutoAtencao, closingQuestion(),
                                                     dialogs::Button::Yes | dialogs::Button::No
                                                         | dialogs::Button::Cancel);
    if (answer == dialogs::Button::Yes)
        closeOnConfirm();
    else if (answer == dialogs::Button::No && saveOpen())
        finish();
}

// Marks the order closed and runs the closing, restoring the earlier situation and conclusion date
// if it does not go through. gravar calls it for an order not yet closed, so restoring the
// situation does not look up the cash day again.
void TfrmOS_Auto::closeOnConfirm()
{
    const QString situacao = m_set->text(QStringLiteral("SITUACAO"));
    const QVariant conclusao = m_set->value(QStringLiteral("CONCLUSAO_DATA"));
    escolherSituacao(OsWorkingSet::fechada());
    // The general cash register closed leaves no conclusion date: its message was shown.
    if (m_set->value(QStringLiteral("CONCLUSAO_DATA")).isNull()
        || m_set->value(QStringLiteral("CONCLUSAO_DATA")).toString().isEmpty()) {
        escolherSituacao(situacao);
        return;
    }
    routeToClosing();
    // routeToClosing returns nothing; the flag tells whether the order was finished there.
    if (!m_osFinalizada) {
        // Left without closing: the order is as open as it was.
        m_set->setValue(QStringLiteral("CONCLUSAO_DATA"), conclusao);
        escolherSituacao(situacao);
        showRow();
    }
}

// Writes the order without closing it and offers the print window. Returns false when the write
// was refused, and gravar then leaves the form open.
bool TfrmOS_Auto::saveOpen()
{
    // On a copy: a refused write leaves the form's order as it was. HORA and COR are not
    // touched here (COR is the vehicle's colour).
    OsWorkingSet saving = *m_set;
    if (!writeOpenOrder(m_services.modulo, saving))
        return false;
    *m_set = saving;
    m_osFinalizada = true;
    // After the commit; what the print window does never undoes the save.
    imprimir(false);
    return true;
}

// Checks whether the order may be closed and runs the closing window on top of this form. A
// missing conclusion date brings up the page where the situation is chosen; any answer other than
// Allowed ends here.
void TfrmOS_Auto::routeToClosing()
{
    const ClosingCheck check = checkClosing(this, m_services.modulo, *m_set,
                                            m_services.autenticaCaixa);
    if (check == ClosingCheck::NoConclusionDate)
        m_pages->setCurrentIndex(Laudo);
    if (check != ClosingCheck::Allowed)
        return;
    Tfrmos_fechamento_auto closing(*this);
    // The closing window works on this form and lives on the stack, so runModal must not return
    // before the user is done with it. The flag stays false when the closing was left.
    m_services.runModal(closing);
    if (m_osFinalizada)
        finish();
}

// Gathers the order and the terminal's instalment plan and shows the print window. All data is
// read before the window is built, so a database error is reported and no half-filled window
// appears.
void TfrmOS_Auto::imprimir(bool closedForm)
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    OsPrintData data;
    try {
        data = printDataOf(modulo, *m_set,
                           receivables::PlanStore(modulo.Conexao, modulo.numero_terminal).load(),
                           closedForm);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    Tfrmos_impressao window(OsPrintServices{modulo}, data, Tfrmos_impressao::Family::Auto, this);
    m_services.runModal(window);
}

// Leaves the form, by the button or through reject(). A viewed order offers a reprint and then
// closes whatever the answer; an order being edited closes after the user confirms.
void TfrmOS_Auto::cancelar()
{
    if (m_bcancelar->text() == QLatin1String("Fechar")) {
        if (dialogs::message(dialogs::Icon::Question, QStringLiteral("Aviso"), reprintText(),
                             dialogs::Button::Yes | dialogs::Button::No)
            == dialogs::Button::Yes)
            imprimir(true);
        // Must be set before finish(), which takes the dialog's result from it.
        m_osFinalizada = true;
        finish();
        return;
    }
    if (!confirmCancel())
        return;
    m_osFinalizada = true;
    finish();
}

// Ends the dialog through done(), which does not pass through the reject() override, so no further
// question is asked.
void TfrmOS_Auto::finish()
{
    done(m_osFinalizada ? QDialog::Accepted : QDialog::Rejected);
}

// Escape and the window's close button arrive here. Until the order is finished they lead to
// cancelar, and if the user declines there the dialog simply stays open.
void TfrmOS_Auto::reject()
{
    if (!m_osFinalizada) {
        cancelar();
        return;
    }
    QDialog::reject();
}

// Handles three cases ahead of the widgets: focus entering the vehicle field, Insert on the parts
// grid and Enter in a line edit. Other events go on to the base class.
bool TfrmOS_Auto::eventFilter(QObject *watched, QEvent *event)
{
    // Entering "Veículo:" lists the customer's vehicles again.
    if (watched == m_veiculo && event->type() == QEvent::FocusIn)
        carregarVeiculos();
    if (watched == m_gridproduto && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        if (m_bincluir_produto->isEnabled())
            incluirProduto();
        // The key is consumed even when no part can be added, so the grid does not act on it.
        return true;
    }
    // Enter moves to the next field.
    if (QLineEdit *edit = enteredField(watched, event)) {
        // The Enter key is swallowed here, so the edit cannot report its end of editing by itself;
        // it is done by hand, before the focus moves, so the value is in the set first. Swallowing
        // it also keeps Enter from pressing the dialog's default button.
        emit edit->editingFinished();
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::serviceorders
