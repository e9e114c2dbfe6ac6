/*
 * Builds the dialog that generates a tax file for one company and period, and drives a SintegraRun
 * from it. The constructor lays out the fields and record boxes, then creates the run with
 * callbacks that write the log, move the gauge, enable buttons and open registers. btgerarClick
 * gathers the fields into SintegraRunOptions and hands them to the run. Because the log callback
 * processes pending events, keys and clicks can arrive in mid-run, so several handlers ask
 * m_run->running() first. The validator path is read at the first show and stored again on
 * closing.
 */
#include "fiscalfiles/sintegra/tfrmsintegra_gerar.h"

#include "fiscalfiles/sintegra/sintegravalidator.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/ui/formregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <exception>

namespace kd::fiscalfiles::sintegra {

namespace {

// Holds the one installer shared by all dialogs of the process. Being a function-local static, it
// is constructed at the first call, so it can be set at any point of program start. It is empty
// until setRecordBuilders fills it.
std::function<void(SintegraRun &)> &recordBuilders()
{
    static std::function<void(SintegraRun &)> install;
    return install;
}

} // namespace

// Must be called before a dialog is constructed: the constructor applies the installer once to its
// own run, so a later call reaches only dialogs made afterwards. A second call replaces the first
// installer.
void Tfrmsintegra_gerar::setRecordBuilders(std::function<void(SintegraRun &)> install)
{
    recordBuilders() = std::move(install);
}

Tfrmsintegra_gerar::Tfrmsintegra_gerar(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                                       std::function<bool(const QString &)> acesso,
                                       QWidget *parent)
    : QDialog(parent)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_acesso(std::move(acesso))
{
    setObjectName(QStringLiteral("frmsintegra_gerar"));
    setWindowTitle(QStringLiteral("SINTEGRA | Geração do Arquivo Magnético"));
    auto *main = new QVBoxLayout(this);

    // Top panel: company, period and codes.
    auto *top = new QGridLayout;
    COMBO_EMPRESA = new QComboBox(this);
    COMBO_EMPRESA->setObjectName(QStringLiteral("COMBO_EMPRESA"));
    lcnpj = new QLabel(this);
    lcnpj->setObjectName(QStringLiteral("lcnpj"));
    lie = new QLabel(this);
    lie->setObjectName(QStringLiteral("lie"));
    top->addWidget(new QLabel(QStringLiteral("Empresa:"), this), 0, 0);
    top->addWidget(COMBO_EMPRESA, 0, 1, 1, 3);
    top->addWidget(lcnpj, 1, 1);
    top->addWidget(lie, 1, 3);
    DateEdit1 = new QDateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new QDateEdit(this);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    // The period starts as the whole previous month. On 31 March, addMonths(-1) gives the last day
    // of February; the first day is then set to 1 February, and the last is one month later less
    // one day, the end of February, leap year or not.
    const QDate monthStart = QDate::currentDate().addMonths(-1);
    for (QDateEdit *e : {DateEdit1, DateEdit2}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
    }
    DateEdit1->setDate(QDate(monthStart.year(), monthStart.month(), 1));
    DateEdit2->setDate(DateEdit1->date().addMonths(1).addDays(-1));
    top->addWidget(new QLabel(QStringLiteral("Período:"), this), 2, 0);
    top->addWidget(DateEdit1, 2, 1);
    top->addWidget(new QLabel(QStringLiteral("até"), this), 2, 2);
    top->addWidget(DateEdit2, 2, 3);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(
        {QStringLiteral("1- Interestaduais somente operações sujeitas ao regime de Substituição "
                        "Tributária"),
         QStringLiteral("2- Interestaduais operações com ou sem Substituição Tributária "),
         QStringLiteral("3- Totalidade das operações do informante")});
    ComboBox2->setCurrentIndex(2);
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->addItems(
        {QStringLiteral("1- Normal"),
         QStringLiteral("2- Retificação total de arquivo: substituição total de informações "
                        "prestadas pelo contribuinte referentes a este período"),
         QStringLiteral("3- Retificação aditiva de arquivo: acréscimo de informação não "
                        "incluída em arquivos já apresentados"),
         QStringLiteral("4- Desfazimento: arquivo de informação referente a "
                        "operações/prestações não efetivadas . Neste caso, o arquivo deverá "
                        "conter, além dos registros tipo 10 e tipo 90, apenas os registros "
                        "Referentes as operações/prestações não efetivadas")});
    ComboBox3->setCurrentIndex(0);
    // The long choices open whole in the list; the boxes themselves fit a 1366-pixel screen.
    for (QComboBox *combo : {ComboBox2, ComboBox3}) {
        // Takes the width from the minimum contents length set below instead of the longest entry,
        // which would otherwise stretch the window.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(60);
    }
    top->addWidget(new QLabel(QStringLiteral("Natureza das Operações"), this), 3, 0);
    top->addWidget(ComboBox2, 3, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Finalidade do Arquivo"), this), 4, 0);
    top->addWidget(ComboBox3, 4, 1, 1, 3);
    main->addLayout(top);

    // The record boxes in the groups of the file; 10, 11, 50, 70 and 90 always go.
    struct Group
    {
        const char *caption;
        std::initializer_list<const char *> records;
    };
    // The captions hold accented letters and are read with fromUtf8, while the record codes are
    // plain Latin-1. The codes become the keys of m_boxes and, through btgerarClick, the entries
    // of options.ticked, so a change of spelling here reaches the run.
    const Group groups[] = {{"Cabeçalho", {"10", "11"}},
                            {"Notas Fiscais Entrada/Saída", {"50", "54"}},
                            {"ECF", {"60M", "60A", "60D", "60I", "60R"}},
                            {"CTRC", {"70"}},
                            {"Inventário", {"74"}},
                            {"Produtos", {"75"}},
                            {"Resumo", {"90"}}};
    auto *boxes = new QWidget(this);
    boxes->setObjectName(QStringLiteral("ScrollBox1"));
    auto *boxLayout = new QGridLayout(boxes);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    int column = 0;
    for (const Group &g : groups) {
        auto *group = new QGroupBox(QString::fromUtf8(g.caption), boxes);
        auto *groupLayout = new QVBoxLayout(group);
        for (const char *r : g.records) {
            const QString record = QString::fromLatin1(r);
            auto *box = new QCheckBox(QStringLiteral("Registro ") + record, group);
            box->setObjectName(QStringLiteral("bregistro") + record);
            box->setChecked(record != QLatin1String("74"));
            // These boxes are ticked and disabled, so the user cannot leave them out. btgerarClick
            // looks at isChecked alone, which is why a disabled box still goes into the run.
            const bool fixed = record == QLatin1String("10") || record == QLatin1String("11")
                               || record == QLatin1String("50") || record == QLatin1String("70")
                               || record == QLatin1String("90");
            box->setEnabled(!fixed);
            m_boxes.insert(record, box);
            groupLayout->addWidget(box);
        }
        // The inventory group is recognised by its first record, so "74" has to stay first in its
        // list for the product kinds to appear under it.
        if (QLatin1String(g.records.begin()[0]) == QLatin1String("74")) {
            // The kinds of product the inventory takes, under its box.
            const std::pair<const char *, const char *> kinds[] = {
                {"bproduto_venda", "Produtos de Venda"},
                {"bproduto_consumo", "Consumo"},
                {"bproduto_insumo", "Insumo"},
                {"bproduto_materia", "Matéria-Prima"}};
            for (const auto &[name, caption] : kinds) {
                auto *box = new QCheckBox(QString::fromUtf8(caption), group);
                box->setObjectName(QString::fromLatin1(name));
                box->setContentsMargins(16, 0, 0, 0);
                m_productBoxes << box;
                groupLayout->addWidget(box);
            }
        }
        groupLayout->addStretch(1);
        // One row of groups, in the order of the file's records.
        boxLayout->addWidget(group, 0, column++);
    }
    // Has to follow the loop, since it ticks boxes the loop creates. setDate does not emit
    // editingFinished, so the opening period needs this direct call. Opened in January, the period
    // begins on 1 December and the inventory starts ticked; opened in March, it stays unticked.
    tickInventoryFor(DateEdit1->date());
    // A first day typed in December or January ticks the inventory as the opening does.
    connect(DateEdit1, &QDateEdit::editingFinished, this,
            [this] { tickInventoryFor(DateEdit1->date()); });
    main->addWidget(boxes);

    // Pages.
    m_pages = new QTabWidget(this);
    auto *generation = new QWidget(m_pages);
    auto *genLayout = new QVBoxLayout(generation);
    RichEdit1 = new QTextEdit(generation);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    FlatGauge1 = new QProgressBar(generation);
    FlatGauge1->setObjectName(QStringLiteral("FlatGauge1"));
    FlatGauge1->setVisible(false);
    genLayout->addWidget(RichEdit1);
    genLayout->addWidget(FlatGauge1);
    m_pages->addTab(generation, QStringLiteral("Geração do Arquivo"));
    auto *config = new QWidget(m_pages);
    auto *configLayout = new QGridLayout(config);
    edit1 = new QLineEdit(defaultOutputPath(), config);
    edit1->setObjectName(QStringLiteral("edit1"));
    // Only a starting text: showEvent replaces it with the path readValidatorPath returns.
    ed_validador = new QLineEdit(
        QStringLiteral(
            "C:\\Arquivos de programas\\Validador Sintegra 2006\\ValidadorSintegra2006.exe"),
        config);
    ed_validador->setObjectName(QStringLiteral("ed_validador"));
    configLayout->addWidget(new QLabel(QStringLiteral("Caminho do Arquivo TXT:"), config), 0, 0);
    configLayout->addWidget(edit1, 0, 1);
    configLayout->addWidget(new QLabel(QStringLiteral("Validador Sintegra:"), config), 1, 0);
    configLayout->addWidget(ed_validador, 1, 1);
    configLayout->setRowStretch(2, 1);
    m_pages->addTab(config, QStringLiteral("Configuração"));
    main->addWidget(m_pages, 1);

    auto *buttons = new QHBoxLayout;
    btgerar = new QPushButton(QStringLiteral("F2 | Gerar"), this);
    btgerar->setObjectName(QStringLiteral("btgerar"));
    babrir = new QPushButton(QStringLiteral("F3 | Abrir"), this);
    babrir->setObjectName(QStringLiteral("babrir"));
    bvalidar = new QPushButton(QStringLiteral("F5 | Validar"), this);
    bvalidar->setObjectName(QStringLiteral("bvalidar"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    bsair->setObjectName(QStringLiteral("bsair"));
    for (QPushButton *b : {btgerar, babrir, bvalidar, bsair}) {
        // Otherwise Enter in one of the fields would press a button of the dialog, as QDialog does
        // with auto-default buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *hint = new QLabel(QStringLiteral("Pressione Esc para Cancelar..."), this);
    hint->setObjectName(QStringLiteral("lcancelar"));
    // The hint goes in at position 0 and the stretch at 1, which keeps the hint at the left and
    // pushes the buttons to the right.
    buttons->insertWidget(0, hint);
    buttons->insertStretch(1, 1);
    main->addLayout(buttons);
    connect(btgerar, &QPushButton::clicked, this, [this] { btgerarClick(); });
    connect(babrir, &QPushButton::clicked, this, [this] { babrirClick(); });
    connect(bvalidar, &QPushButton::clicked, this, [this] { bvalidarClick(); });
    connect(bsair, &QPushButton::clicked, this, [this] {
        if (!m_run->running())
            reject();
    });

    SintegraRun::Services services;
    services.log = [this](const QString &text, const QColor &colour) { addLog(text, colour); };
    services.clearLog = [this] { RichEdit1->clear(); };
    services.processEvents = [] { QCoreApplication::processEvents(); };
    services.gauge = [this](int value, int maximum, bool visible) {
        // A maximum of 0 would turn the bar into a busy indicator, and QProgressBar ignores a
        // value beyond its maximum. With value 5 and maximum 0, the bar gets maximum 1 and value
        // 1, and so shows full.
        FlatGauge1->setMaximum(std::max(maximum, 1));
        FlatGauge1->setValue(std::min(value, FlatGauge1->maximum()));
        FlatGauge1->setVisible(visible);
    };
    // The F2 and F3 keys follow these two buttons, as keyPressEvent asks isEnabled. bvalidar and
    // bsair are left alone; bsair checks the run itself.
    services.enableButtons = [this](bool enabled) {
        btgerar->setEnabled(enabled);
        babrir->setEnabled(enabled);
    };
    services.acesso = m_acesso;
    services.openCompanyRegister = [this] {
        if (m_forms)
            m_forms->open(QStringLiteral("Tfrmempresa"), this);
    };
    services.openRegister = [this](const QString &className, const QString &code) {
        openRegister(className, code);
    };
    // Created after the widgets its callbacks use and before anything can call done or a button
    // handler, which use m_run without a null check.
    m_run = std::make_unique<SintegraRun>(m_modulo.Conexao, m_library, services);
    if (recordBuilders())
        recordBuilders()(*m_run);

    // The company code travels as item data and is what companyChosen and btgerarClick read. The
    // list is filled before the signal is connected, since the first item added changes the
    // current index; companyChosen then runs once, by the direct call below.
    for (const auto &[code, name] : sintegraCompanies(m_modulo.Conexao))
        COMBO_EMPRESA->addItem(name, code);
    connect(COMBO_EMPRESA, &QComboBox::currentIndexChanged, this, [this] { companyChosen(); });
    companyChosen();
}

Tfrmsintegra_gerar::~Tfrmsintegra_gerar() = default;

QString Tfrmsintegra_gerar::defaultOutputPath()
{
    return os::varentisPath(QStringLiteral("C:\\Varentis\\sintegra.txt"));
}

// Clears both labels first, so that with no company in the list the old numbers do not remain.
void Tfrmsintegra_gerar::companyChosen()
{
    const QString code = COMBO_EMPRESA->currentData().toString();
    lcnpj->clear();
    lie->clear();
    if (code.isEmpty())
        return;
    // Moves the cursor of the data module's own dataset, so other users of qrFilial see the chosen
    // company too.
    if (m_modulo.qrFilial && m_modulo.qrFilial->isOpen())
        m_modulo.qrFilial->locate(QStringLiteral("CODIGO"), code);
    const SintegraCompany company = SintegraCompany::read(m_modulo.Conexao, code);
    lcnpj->setText(QStringLiteral("CNPJ: ") + company.CNPJ);
    lie->setText(QStringLiteral("IE: ") + company.IE);
}

void Tfrmsintegra_gerar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once; reading again would overwrite a path typed since.
    // m_loaded also tells done that the field holds the stored path and not the constructor's
    // text.
    if (m_loaded)
        return;
    m_loaded = true;
    ed_validador->setText(readValidatorPath(m_modulo.Conexao));
}

// Accepting, rejecting and closing the window all end here, so this one check keeps the dialog
// open while a run is using its widgets.
void Tfrmsintegra_gerar::done(int result)
{
    if (m_run->running())
        return;
    if (m_loaded) {
        // A failure to store the path is shown, but the dialog still closes.
        try {
            storeValidatorPath(m_modulo.Conexao, ed_validador->text());
        } catch (const std::exception &e) {
            dialogs::error(QStringLiteral("Sintegra"), QString::fromUtf8(e.what()));
        }
    }
    QDialog::done(result);
}

// Escape is handled here and not passed on, because QDialog would reject at once. During a run it
// asks for an abort and the window stays; a further Escape, once the run has ended, closes it.
void Tfrmsintegra_gerar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        if (btgerar->isEnabled())
            btgerarClick();
        return;
    case Qt::Key_F3:
        if (babrir->isEnabled())
            babrirClick();
        return;
    case Qt::Key_F5:
        bvalidarClick();
        return;
    case Qt::Key_Escape:
        if (m_run->running())
            m_run->requestAbort();
        else
            reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Writes through a cursor of its own, so the user's selection and position in the log are left as
// they are.
void Tfrmsintegra_gerar::addLog(const QString &text, const QColor &colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    format.setFontPointSize(8);
    QTextCursor cursor(RichEdit1->document());
    cursor.movePosition(QTextCursor::End);
    // The first entry uses the block an empty document already has; a new block there would leave
    // a blank line on top.
    if (!RichEdit1->document()->isEmpty())
        cursor.insertBlock();
    // A carriage return becomes a line break inside the same block, so a message of several lines
    // remains one entry.
    cursor.insertText(QString(text).replace(QChar(13), QChar::LineSeparator), format);
    // Paints the line at once and lets Escape through while the run occupies the thread. It also
    // lets in other input, so code called from a run must expect handlers to be re-entered.
    QCoreApplication::processEvents();
}

// Passes the code through two shared fields of the data module. They are set before the form opens
// and reset after it returns, so that the next form opened does not start on this record.
void Tfrmsintegra_gerar::openRegister(const QString &className, const QString &code)
{
    m_modulo.loc_sql = code;
    m_modulo.abrir_no_registro = true;
    if (m_forms)
        m_forms->open(className, this);
    m_modulo.abrir_no_registro = false;
    m_modulo.loc_sql.clear();
}

void Tfrmsintegra_gerar::btgerarClick()
{
    if (m_run->running())
        return;
    const QString code = COMBO_EMPRESA->currentData().toString();
    if (code.isEmpty())
        return;
    // Leaving DateEdit1 emits editingFinished. When F2 is pressed while a date is being typed, the
    // inventory boxes are thus ticked before they are read below. The focus also rests on a button
    // that enableButtons does not disable.
    bvalidar->setFocus();
    SintegraRunOptions options;
    try {
        // Read afresh instead of kept from companyChosen, so changes made to the company since it
        // was chosen are included.
        options.company = SintegraCompany::read(m_modulo.Conexao, code);
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Sintegra"), QString::fromUtf8(e.what()));
        return;
    }
    options.first = DateEdit1->date();
    options.last = DateEdit2->date();
    // Both choices are passed as zero-based positions, not as the digit in the text: "3-
    // Totalidade das operações do informante" gives 2, and "1- Normal" gives 0.
    options.natureza = ComboBox2->currentIndex();
    options.finalidade = ComboBox3->currentIndex();
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        if (it.value()->isChecked())
            options.ticked.insert(it.key());
    }
    options.outputPath = edit1->text();
    options.terminal = m_modulo.numero_terminal;
    m_run->btgerarClick(options);
    bvalidar->setFocus();
}

// Starts the validator with the output file as its argument, whereas bvalidarClick starts it with
// none. The callback lets Executa_Validador put another path in the field, which done then stores.
void Tfrmsintegra_gerar::babrirClick()
{
    Executa_Validador(ed_validador->text(), [this](const QString &p) { ed_validador->setText(p); },
                      {edit1->text()});
}

void Tfrmsintegra_gerar::bvalidarClick()
{
    Executa_Validador(ed_validador->text(),
                      [this](const QString &p) { ed_validador->setText(p); });
}

// The inventory goes with the files of December and January: "Registro 74" and the kinds of
// product under it are ticked when the period begins in one of those months; nothing unticks
// them.
void Tfrmsintegra_gerar::tickInventoryFor(const QDate &firstDay)
{
    if (firstDay.month() != 12 && firstDay.month() != 1)
        return;
    // value() gives a null pointer for an unknown key, so this relies on the constructor having
    // made the "74" box.
    m_boxes.value(QStringLiteral("74"))->setChecked(true);
    for (QCheckBox *box : std::as_const(m_productBoxes))
        box->setChecked(true);
}

} // namespace kd::fiscalfiles::sintegra
