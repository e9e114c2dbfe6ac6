#include "registers/partners/cliente.h"

#include "frame/datamodule.h"
#include "frame/shareddatasets.h"
#include "platform/db/connection.h"
#include "platform/ui/databinding.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"
#include "platform/ui/codefield.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/maskededit.h"
#include "registers/partners/cliente_inicio.h"
#include "registers/partners/clientecadastro.h"
#include "registers/lookups/tfrmxloc_cliente.h"

#include <QCamera>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QBuffer>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace kd::partners {

namespace {

const QString kMoney = QStringLiteral("###,###,##0.00");
const QString kEmptyDate = QStringLiteral("  /  /    ");

const QStringList kStates = {
    QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"),
    QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
    QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"),
    QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PE"),
    QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
    QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"),
    QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO")};

const QStringList kSituacoes = {QStringLiteral("CADASTRO APROVADO"),
                                QStringLiteral("CADASTRO EM OBSERVAÇÃO"),
                                QStringLiteral("CADASTRO BLOQUEADO"), QStringLiteral("INATIVO"),
                                QStringLiteral("SPC")};

const QStringList kOrgaos = {
    QStringLiteral("SSP"),    QStringLiteral("PMMG"),  QStringLiteral("PCMG"),
    QStringLiteral("CNT"),    QStringLiteral("DIC"),   QStringLiteral("CTPS"),
    QStringLiteral("FGTS"),   QStringLiteral("IFP"),   QStringLiteral("IPF"),
    QStringLiteral("IML"),    QStringLiteral("MTE"),   QStringLiteral("MMA"),
    QStringLiteral("MAE"),    QStringLiteral("MEX"),   QStringLiteral("POF"),
    QStringLiteral("POM"),    QStringLiteral("SES"),   QStringLiteral("SSP"),
    QStringLiteral("SJS"),    QStringLiteral("SJTS"),  QStringLiteral("COREN"),
    QStringLiteral("CRA"),    QStringLiteral("CRAS"),  QStringLiteral("CRB"),
    QStringLiteral("CRC"),    QStringLiteral("CRE"),   QStringLiteral("CREA"),
    QStringLiteral("CRECI"),  QStringLiteral("CREFIT"), QStringLiteral("CRF"),
    QStringLiteral("CRM"),    QStringLiteral("CRN"),   QStringLiteral("CRO"),
    QStringLiteral("CRP"),    QStringLiteral("CRPRE"), QStringLiteral("CRQ"),
    QStringLiteral("CRRC"),   QStringLiteral("CRMV"),  QStringLiteral("DPF"),
    QStringLiteral("EST"),    QStringLiteral("ICLA"),  QStringLiteral("OAB"),
    QStringLiteral("OMB"),    QStringLiteral("IFP"),   QStringLiteral("OUT")};

const QStringList kParentescos = {
    QStringLiteral("AMIGO(A)"),  QStringLiteral("AVO"),       QStringLiteral("COLEGA TRABALHO"),
    QStringLiteral("CONJUGE"),   QStringLiteral("CUNHADO(A)"), QStringLiteral("FILHO(A)"),
    QStringLiteral("IRMA(O)"),   QStringLiteral("MAE"),       QStringLiteral("NETO(A)"),
    QStringLiteral("PAI"),       QStringLiteral("SOBRINHO(A)"), QStringLiteral("SOGRO(A)"),
    QStringLiteral("TIO(A)"),    QStringLiteral("VIZINHO(A)")};

QColor situacaoColor(int index)
{
    switch (index) {
    case 0:
        return QColor(0xC6, 0xFF, 0xC6);
    case 1:
        return QColor(0x87, 0xCE, 0xEB);
    case 2:
        return QColor(0xFF, 0xAA, 0xAA);
    case 3:
        return QColor(0xCD, 0x9B, 0xFF);
    case 4:
        return QColor(0xFF, 0xD2, 0xD2);
    default:
        return {};
    }
}

QString money(double value)
{
    return text::formatFloat(kMoney, value);
}

QString moneyFormatter(const QVariant &value, const QString &mask)
{
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? text::formatFloat(mask, number) : value.toString();
}

// Lets at most `limit` characters be typed; what the program writes may be longer (a
// postcode typed as 8 digits is stored with its dash).
class TypedLimit : public QObject
{
public:
    TypedLimit(QLineEdit *edit, int limit)
        : QObject(edit)
        , m_limit(limit)
    {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *edit = static_cast<QLineEdit *>(watched);
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (typed.isEmpty() || !typed.at(0).isPrint() || edit->hasSelectedText())
            return false;
        return edit->text().size() >= m_limit;
    }

private:
    int m_limit;
};

void makeLowerCase(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString lower = text.toLower();
        if (lower != text) {
            const int at = edit->cursorPosition();
            edit->setText(lower);
            edit->setCursorPosition(at);
        }
    });
}

db::Dataset *sharedDataset(frame::Tfrmmodulo &modulo, const QString &name)
{
    return modulo.datasets().dataset(name);
}

QString nameOf(db::Connection &connection, const QString &sql, const QString &code)
{
    if (code.isEmpty())
        return {};
    try {
        return db::scalar(connection, sql, {code}).toString();
    } catch (const db::Error &) {
        return {};
    }
}

} // namespace

Tfrmcliente::Tfrmcliente(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                         ui::FormRegistry *forms, QWidget *owner)
    : ui::RegisterWindow(services, *modulo.qrcliente, QStringLiteral("Clientes"), owner)
    , m_modulo(modulo)
    , m_forms(forms)
{
    m_cadastro = std::make_unique<ClienteCadastro>(
        modulo.Conexao, [this](const QString &counter) {
            return RegisterWindow::services().takeCode(counter);
        });
    setObjectName(QStringLiteral("frmcliente"));
    setWindowTitle(QStringLiteral("CLIENTES | Ficha de Cadastro"));
    dataset().setFormatter(moneyFormatter);
    dataset().setDisplayFormat(QStringLiteral("LIMITE"), kMoney);
    dataset().setDisplayFormat(QStringLiteral("RENDA"), kMoney);
    buildWindow();

    resize(1000, 700);
}

Tfrmcliente::~Tfrmcliente()
{
    if (m_camera)
        m_camera->stop();
    // Nothing the children say while they go may reach this half-destroyed window.
    for (QObject *child : findChildren<QObject *>())
        child->blockSignals(true);
    // The grids go before the datasets they show.
    for (ui::DataGrid *grid : {m_gvendas, m_gprodutos, m_greceber, m_grecebidas,
                               m_gautorizados, m_gservicos})
        delete grid;
}

QString Tfrmcliente::codigoAtual() const
{
    // A row being included has no position yet, but has its code.
    if (!dataset().isEditing() && (!dataset().isOpen() || dataset().recNo() <= 0))
        return {};
    return dataset().field(QStringLiteral("CODIGO")).asString();
}

QLineEdit *Tfrmcliente::addEdit(QWidget *parent, const QString &caption, const QString &field,
                                int maxLength, QChar textCase)
{
    auto *form = static_cast<QFormLayout *>(parent->layout());
    QLineEdit *edit = nullptr;
    const QString upper = field.toUpper();
    if (upper == QLatin1String("CEP") || upper.endsWith(QLatin1String("_CEP"))) {
        edit = new ui::MaskedEdit(ui::MaskKind::Cep, parent);
        ui::makeDigitsOnly(edit);
        new TypedLimit(edit, 8);
    } else if (upper == QLatin1String("TELEFONE1") || upper == QLatin1String("TELEFONE2")) {
        edit = new ui::MaskedEdit(ui::MaskKind::Phone, parent);
        new TypedLimit(edit, 14);
    } else if (upper == QLatin1String("CELULAR")) {
        edit = new ui::MaskedEdit(ui::MaskKind::Mobile, parent);
        new TypedLimit(edit, 14);
    } else if (upper == QLatin1String("CODREGIAO") || upper == QLatin1String("CODVENDEDOR")
               || upper == QLatin1String("CODCONVENIO")) {
        edit = new ui::CodeField(parent);
    } else {
        edit = new QLineEdit(parent);
    }
    edit->setObjectName(QStringLiteral("e") + field.toLower());
    if (maxLength > 0 && !qobject_cast<ui::MaskedEdit *>(edit))
        edit->setMaxLength(maxLength);
    if (textCase == QLatin1Char('U'))
        ui::makeUpperCase(edit);
    else if (textCase == QLatin1Char('L'))
        makeLowerCase(edit);
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("l") + field.toLower());
    form->addRow(label, edit);
    m_labels.insert(upper, label);
    m_fields.insert(upper, edit);
    ui::bindLineEdit(edit, dataset(), field);
    return edit;
}

QComboBox *Tfrmcliente::addCombo(QWidget *parent, const QString &caption, const QString &field,
                                 const QStringList &items, bool editable)
{
    auto *form = static_cast<QFormLayout *>(parent->layout());
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("e") + field.toLower());
    combo->setEditable(editable);
    combo->addItems(items);
    if (editable)
        ui::makeUpperCase(combo->lineEdit());
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("l") + field.toLower());
    form->addRow(label, combo);
    m_labels.insert(field.toUpper(), label);
    m_fields.insert(field.toUpper(), combo);
    ui::bindComboBoxText(combo, dataset(), field);
    return combo;
}

void Tfrmcliente::watchLeave(QWidget *field)
{
    field->installEventFilter(this);
}

void Tfrmcliente::buildWindow()
{
    auto *layout = new QVBoxLayout(pficha());
    layout->setContentsMargins(0, 0, 0, 0);

    // Header: code, name, kind and the situation caption.
    m_pcabecalho = new QWidget(pficha());
    m_pcabecalho->setObjectName(QStringLiteral("pcabecalho"));
    auto *header = new QHBoxLayout(m_pcabecalho);
    header->addWidget(new QLabel(QStringLiteral("Código:"), m_pcabecalho));
    m_ecodigo = new QLineEdit(m_pcabecalho);
    m_ecodigo->setObjectName(QStringLiteral("ecodigo"));
    m_ecodigo->setReadOnly(true);
    m_ecodigo->setFocusPolicy(Qt::NoFocus);
    m_ecodigo->setMaximumWidth(80);
    ui::bindLineEdit(m_ecodigo, dataset(), QStringLiteral("CODIGO"));
    header->addWidget(m_ecodigo);
    header->addWidget(new QLabel(QStringLiteral("Pessoa:"), m_pcabecalho));
    m_etipo = new QComboBox(m_pcabecalho);
    m_etipo->setObjectName(QStringLiteral("etipo"));
    m_etipo->addItems({QStringLiteral("FISICA"), QStringLiteral("JURIDICA")});
    header->addWidget(m_etipo);
    header->addWidget(new QLabel(QStringLiteral("Nome:"), m_pcabecalho));
    m_enome = new QLineEdit(m_pcabecalho);
    m_enome->setObjectName(QStringLiteral("enome"));
    m_enome->setMaxLength(80);
    ui::makeUpperCase(m_enome);
    ui::bindLineEdit(m_enome, dataset(), QStringLiteral("NOME"));
    header->addWidget(m_enome, 1);
    // The situation caption stays readable while the header is locked.
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(m_pcabecalho, 1);
    m_lsituacao = new QLabel(pficha());
    m_lsituacao->setObjectName(QStringLiteral("lsituacao"));
    QFont bold = m_lsituacao->font();
    bold.setBold(true);
    m_lsituacao->setFont(bold);
    headerRow->addWidget(m_lsituacao);
    layout->addLayout(headerRow);
    connect(m_etipo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_loading && isEditing()) {
            aplicarLayout(index == 1);
            if (m_bcnae)
                m_bcnae->setEnabled(index == 1);
        }
    });
    watchLeave(m_enome);

    auto *body = new QHBoxLayout;
    m_lista_paginas = new QListWidget(pficha());
    m_lista_paginas->setObjectName(QStringLiteral("lista_paginas"));
    m_lista_paginas->addItems({QStringLiteral("1 - Informações Cadastrais"),
                               QStringLiteral("2 - Mov. Financeiro"),
                               QStringLiteral("3 - Adicionais"),
                               QStringLiteral("4 - Infor. de Compra"),
                               QStringLiteral("5 - Serviços Periódicos"),
                               QStringLiteral("6 - Histórico"), QStringLiteral("7 - Foto"),
                               QStringLiteral("12 - Ótica"), QStringLiteral("8 - Infor. Pessoais"),
                               QStringLiteral("9 - Infor. Municipais"),
                               QStringLiteral("10 - Referências"),
                               QStringLiteral("11 - Responsáveis")});
    m_lista_paginas->setMaximumWidth(190);
    m_lista_paginas->setFocusPolicy(Qt::NoFocus);
    body->addWidget(m_lista_paginas);
    connect(m_lista_paginas, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_lista_paginas->row(item);
        if (row < 8)
            mostrarPagina(row);
        else
            mostrarPagina(0, row - 8);
    });

    m_paginas = new QTabWidget(pficha());
    m_paginas->setObjectName(QStringLiteral("paginas"));
    m_paginas->addTab(buildCadastro(), QStringLiteral("    F10 | Informações Cadastrais   "));
    m_paginas->addTab(buildFinanceiro(), QStringLiteral("   F11 | Mov. Financeiro"));
    m_paginas->addTab(buildAutorizados(), QStringLiteral("F9 | Adicionais"));
    m_paginas->addTab(buildCompra(), QStringLiteral("Informações para Compra"));
    m_paginas->addTab(buildServicos(), QStringLiteral("F4 | Serv. Períodicos"));
    m_paginas->addTab(buildHistorico(), QStringLiteral(" F5 | Histórico"));
    m_paginas->addTab(buildFoto(), QStringLiteral("Foto"));
    m_paginas->addTab(buildOtica(), QStringLiteral("Ótica"));
    body->addWidget(m_paginas, 1);
    layout->addLayout(body, 1);
    connect(m_paginas, &QTabWidget::currentChanged, this, [this] { recarregarPagina(); });

    // Page keys of the browsing menu.
    const struct
    {
        const char *name;
        const char *caption;
        Qt::Key key;
        int page;
    } pageKeys[] = {
        {"FichadeCadastro1", "Ficha de Cadastro", Qt::Key_F10, 0},
        {"Movimento1", "Movimento", Qt::Key_F11, 1},
        {"InformaesAdicionais1", "Informações Adicionais", Qt::Key_F9, 2},
        {"ServicosPeriodicos1", "Servicos Periodicos", Qt::Key_F4, 4},
        {"Histrico1", "Histórico", Qt::Key_F5, 5},
    };
    for (const auto &pageKey : pageKeys) {
        auto *action = new QAction(QString::fromUtf8(pageKey.caption), this);
        action->setObjectName(QString::fromLatin1(pageKey.name));
        action->setShortcut(pageKey.key);
        action->setShortcutContext(Qt::WindowShortcut);
        const int page = pageKey.page;
        connect(action, &QAction::triggered, this, [this, page] { mostrarPagina(page); });
        browseMenu()->addAction(action);
        QWidget::addAction(action);
    }

    // "Menu": shortcuts to the registers the customer points at.
    auto *menuButton = new QPushButton(QStringLiteral("Menu"), this);
    menuButton->setObjectName(QStringLiteral("bmenu"));
    menuButton->setAutoDefault(false);
    menuButton->setFocusPolicy(Qt::NoFocus);
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("popmenu"));
    QAction *title = menu->addAction(QStringLiteral("CLIENTES"));
    title->setEnabled(false);
    QMenu *atalhos = menu->addMenu(QStringLiteral("Atalhos"));
    connect(atalhos->addAction(QStringLiteral("Regiões")), &QAction::triggered, this, [this] {
        abrir(QStringLiteral("Tfrmregiao"));
        if (db::Dataset *regioes = sharedDataset(m_modulo, QStringLiteral("qrregiao"))) {
            try {
                regioes->refresh();
            } catch (const db::Error &) {
            }
        }
    });
    connect(atalhos->addAction(QStringLiteral("Vendedor")), &QAction::triggered, this,
            [this] { abrir(QStringLiteral("Tfrmfuncionario")); });
    connect(atalhos->addAction(QStringLiteral("Convênio")), &QAction::triggered, this,
            [this] { abrir(QStringLiteral("Tfrmconvenio")); });
    menuButton->setMenu(menu);
    layout->addWidget(menuButton, 0, Qt::AlignLeft);

    setEnterTarget(m_etipo, m_enome);
    for (QFormLayout *form : pficha()->findChildren<QFormLayout *>())
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
}

QWidget *Tfrmcliente::buildCadastro()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgcadastro"));
    auto *layout = new QVBoxLayout(page);

    m_pdados = new QWidget(page);
    m_pdados->setObjectName(QStringLiteral("pdados"));
    auto *columns = new QHBoxLayout(m_pdados);
    columns->setContentsMargins(0, 0, 0, 0);
    auto *left = new QWidget(m_pdados);
    left->setLayout(new QFormLayout);
    auto *right = new QWidget(m_pdados);
    right->setLayout(new QFormLayout);
    columns->addWidget(left, 1);
    columns->addWidget(right, 1);

    addEdit(left, QStringLiteral("Apelido:"), QStringLiteral("APELIDO"), 50, QLatin1Char('U'));
    addEdit(left, QStringLiteral("Endereço:"), QStringLiteral("ENDERECO"), 80, QLatin1Char('U'));
    addEdit(left, QStringLiteral("Número:"), QStringLiteral("NUMERO"), 5, QLatin1Char('U'));
    addEdit(left, QStringLiteral("Bairro:"), QStringLiteral("BAIRRO"), 60, QLatin1Char('U'));
    addEdit(left, QStringLiteral("Complemento:"), QStringLiteral("COMPLEMENTO"), 80,
            QLatin1Char('U'));
    QLineEdit *cidade = addEdit(left, QStringLiteral("Cidade:"), QStringLiteral("CIDADE"), 40);
    cidade->setReadOnly(true);
    watchLeave(cidade);
    auto *bcidade = new QPushButton(QStringLiteral("..."), left);
    bcidade->setObjectName(QStringLiteral("bcidade"));
    bcidade->setAutoDefault(false);
    static_cast<QFormLayout *>(left->layout())->addRow(QString(), bcidade);
    connect(bcidade, &QPushButton::clicked, this, &Tfrmcliente::pesquisarCidade);
    QStringList ufs = kStates;
    ufs << QStringLiteral("EX");
    m_euf = addCombo(left, QStringLiteral("UF:"), QStringLiteral("UF"), ufs);
    m_euf->setCurrentIndex(-1);
    watchLeave(m_euf);
    addEdit(left, QStringLiteral("CEP:"), QStringLiteral("CEP"), 10);
    m_ecodregiao = static_cast<ui::CodeField *>(
        addEdit(left, QStringLiteral("Região:"), QStringLiteral("CODREGIAO"), 6));
    m_lregiao = new QLabel(left);
    m_lregiao->setObjectName(QStringLiteral("lnome_regiao"));
    static_cast<QFormLayout *>(left->layout())->addRow(QString(), m_lregiao);
    if (db::Dataset *regioes = sharedDataset(m_modulo, QStringLiteral("qrregiao")))
        m_ecodregiao->setDataset(regioes, QStringLiteral("CODIGO"));
    m_ecodregiao->setLookUp([this] { pesquisarRegiao(); });
    connect(m_ecodregiao, &ui::CodeField::found, this, [this] {
        carregarNomes();
        mostrarPagina(3);
        if (m_ecodvendedor)
            m_ecodvendedor->setFocus(Qt::OtherFocusReason);
    });
    addEdit(left, QStringLiteral("E-mail:"), QStringLiteral("EMAIL"), 50, QLatin1Char('L'));
    addEdit(left, QStringLiteral("E-mail (2):"), QStringLiteral("EMAIL2"), 200,
            QLatin1Char('L'));

    m_lusuario = new QLabel(right);
    m_lusuario->setObjectName(QStringLiteral("lusuario"));
    static_cast<QFormLayout *>(right->layout())->addRow(QStringLiteral("Usuário:"), m_lusuario);
    QLineEdit *cadastro = addEdit(right, QStringLiteral("Data:"), QStringLiteral("DATA_CADASTRO"),
                                  10);
    watchLeave(cadastro);
    m_enascimento = new QLineEdit(right);
    m_enascimento->setObjectName(QStringLiteral("enascimento"));
    m_enascimento->setMaxLength(10);
    auto *lnascimento = new QLabel(QStringLiteral("Nascimento:"), right);
    lnascimento->setObjectName(QStringLiteral("lnascimento"));
    static_cast<QFormLayout *>(right->layout())->addRow(lnascimento, m_enascimento);
    m_labels.insert(QStringLiteral("NASCIMENTO"), lnascimento);
    watchLeave(m_enascimento);
    addEdit(right, QStringLiteral("Residencial"), QStringLiteral("TELEFONE1"), 20);
    addEdit(right, QStringLiteral("Comercial:"), QStringLiteral("TELEFONE2"), 20);
    addEdit(right, QStringLiteral("Celular:"), QStringLiteral("CELULAR"), 20);
    addEdit(right, QStringLiteral("RG:"), QStringLiteral("RG"), 25, QLatin1Char('U'));
    QComboBox *orgao = addCombo(right, QStringLiteral("Org"), QStringLiteral("RG_ORGAO"), kOrgaos);
    orgao->setCurrentIndex(-1);
    watchLeave(orgao);
    QStringList rgStates = kStates;
    rgStates << QStringLiteral("FN");
    QComboBox *rgEstado = addCombo(right, QStringLiteral("UF:"), QStringLiteral("RG_ESTADO"),
                                   rgStates);
    rgEstado->setCurrentIndex(-1);
    watchLeave(rgEstado);
    QLineEdit *emissao = addEdit(right, QStringLiteral("Emiss:"), QStringLiteral("RG_EMISSAO"),
                                 10);
    watchLeave(emissao);
    m_ecpf = addEdit(right, QStringLiteral("CPF"), QStringLiteral("CPF"), 18);
    ui::makeDigitsOnly(m_ecpf);
    watchLeave(m_ecpf);

    // Credit group: changed only after a supervisor unlocks it.
    m_gcredito = new QGroupBox(QStringLiteral("          Informações Cadastrais"), m_pdados);
    m_gcredito->setObjectName(QStringLiteral("gcredito"));
    auto *credit = new QFormLayout(m_gcredito);
    m_bcad = new QPushButton(QStringLiteral("*"), m_gcredito);
    m_bcad->setObjectName(QStringLiteral("bcad"));
    m_bcad->setToolTip(QStringLiteral("Liberar para edição"));
    m_bcad->setAutoDefault(false);
    m_bcad->setMaximumWidth(28);
    credit->addRow(m_bcad);
    connect(m_bcad, &QPushButton::clicked, this, &Tfrmcliente::liberarCredito);
    QLineEdit *limite = addEdit(m_gcredito, QStringLiteral("Limite:"), QStringLiteral("LIMITE"), 0);
    setEnterTarget(limite, m_enascimento);
    m_esituacao = new QComboBox(m_gcredito);
    m_esituacao->setObjectName(QStringLiteral("esituacao"));
    m_esituacao->addItems(kSituacoes);
    m_esituacao->setAutoFillBackground(true);
    credit->addRow(QStringLiteral("Situação:"), m_esituacao);
    QLineEdit *ultima = addEdit(m_gcredito, QStringLiteral("Última Compra:"),
                                QStringLiteral("DATA_ULTIMACOMPRA"), 10);
    ultima->setReadOnly(true);
    m_gcredito->setMaximumWidth(300);
    columns->addWidget(m_gcredito);
    layout->addWidget(m_pdados);

    // Lower pages.
    m_paginas2 = new QTabWidget(page);
    m_paginas2->setObjectName(QStringLiteral("paginas2"));
    auto *pessoais = new QWidget;
    pessoais->setObjectName(QStringLiteral("pgpessoais"));
    pessoais->setLayout(new QFormLayout);
    addEdit(pessoais, QStringLiteral("Profissão:"), QStringLiteral("PROFISSAO"), 30,
            QLatin1Char('U'));
    addEdit(pessoais, QStringLiteral("Empresa:"), QStringLiteral("EMPRESA"), 40, QLatin1Char('U'));
    addEdit(pessoais, QStringLiteral("Renda:"), QStringLiteral("RENDA"), 0);
    QLineEdit *filiacao = addEdit(pessoais, QStringLiteral("Filiação:"),
                                  QStringLiteral("FILIACAO"), 80, QLatin1Char('U'));
    QComboBox *civil = addCombo(pessoais, QStringLiteral("Estado Civil:"),
                                QStringLiteral("ESTADOCIVIL"),
                                {QStringLiteral("CASADO(A)"), QStringLiteral("SOLTEIRO(A)"),
                                 QStringLiteral("VIUVO(A)"), QStringLiteral("AMASIADO(A)"),
                                 QStringLiteral("DESQUITADO(A)")},
                                false);
    QLineEdit *conjuge = addEdit(pessoais, QStringLiteral("Cônjuge:"), QStringLiteral("CONJUGE"),
                                 60, QLatin1Char('U'));
    setEnterTarget(civil, conjuge);
    addCombo(pessoais, QStringLiteral("Sexo:"), QStringLiteral("SEXO"),
             {QStringLiteral("M"), QStringLiteral("F")}, false);
    auto *moradia = new QCheckBox(QStringLiteral("Casa Própria"), pessoais);
    moradia->setObjectName(QStringLiteral("emoradia"));
    ui::bindCheckBox(moradia, dataset(), QStringLiteral("MORADIA"));
    static_cast<QFormLayout *>(pessoais->layout())->addRow(moradia);
    m_gconvenio = new QGroupBox(QStringLiteral("Convênio"), pessoais);
    m_gconvenio->setObjectName(QStringLiteral("gconvenio"));
    m_gconvenio->setLayout(new QFormLayout);
    m_ecodconvenio = static_cast<ui::CodeField *>(
        addEdit(m_gconvenio, QStringLiteral("Código:"), QStringLiteral("CODCONVENIO"), 6));
    m_lconvenio = new QLabel(m_gconvenio);
    m_lconvenio->setObjectName(QStringLiteral("lnome_convenio"));
    static_cast<QFormLayout *>(m_gconvenio->layout())->addRow(QString(), m_lconvenio);
    m_ecodconvenio->setFinder([this](const QString &code) {
        return !nameOf(m_modulo.Conexao,
                       QStringLiteral("select nome from c000071 where codigo = ?"), code)
                    .isEmpty();
    });
    m_ecodconvenio->setLookUp([this] { pesquisarConvenio(); });
    connect(m_ecodconvenio, &ui::CodeField::found, this, [this] { carregarNomes(); });
    static_cast<QFormLayout *>(pessoais->layout())->addRow(m_gconvenio);
    setEnterTarget(filiacao, m_ecodconvenio);
    m_paginas2->addTab(pessoais, QStringLiteral("  Informações Pessoais"));

    auto *municipais = new QWidget;
    municipais->setObjectName(QStringLiteral("pgmunicipais"));
    municipais->setLayout(new QFormLayout);
    QLineEdit *ibge = addEdit(municipais, QStringLiteral("Cód.IBGE.:"), QStringLiteral("IBGE"), 5);
    ui::makeDigitsOnly(ibge);
    watchLeave(ibge);
    QLineEdit *municipio = addEdit(municipais, QStringLiteral("Cód.Município.:"),
                                   QStringLiteral("COD_MUNICIPIO_IBGE"), 10);
    ui::makeDigitsOnly(municipio);
    watchLeave(municipio);
    QLineEdit *cnae = addEdit(municipais, QStringLiteral("CNAE:"), QStringLiteral("CNAE"), 10);
    watchLeave(cnae);
    m_bcnae = new QPushButton(QStringLiteral("..."), municipais);
    m_bcnae->setObjectName(QStringLiteral("bcnae"));
    m_bcnae->setAutoDefault(false);
    static_cast<QFormLayout *>(municipais->layout())->addRow(QString(), m_bcnae);
    connect(m_bcnae, &QPushButton::clicked, this, &Tfrmcliente::pesquisarCnae);
    m_paginas2->addTab(municipais, QStringLiteral("Informações Municipais"));

    auto *referencias = new QWidget;
    referencias->setObjectName(QStringLiteral("pgreferencias"));
    referencias->setLayout(new QFormLayout);
    addEdit(referencias, QStringLiteral("Referências:"), QStringLiteral("REF1"), 50,
            QLatin1Char('U'));
    QLineEdit *ref2 = addEdit(referencias, QString(), QStringLiteral("REF2"), 50,
                              QLatin1Char('U'));
    setEnterTarget(ref2, municipio);
    setEnterTarget(cnae, nullptr);
    for (int i = 1; i <= 4; ++i) {
        QLineEdit *obs = addEdit(referencias, i == 1 ? QStringLiteral("Observações:") : QString(),
                                 QStringLiteral("OBS%1").arg(i), 80, QLatin1Char('U'));
        if (i == 1)
            setEnterTarget(cnae, obs);
        if (i == 4)
            setEnterTarget(obs, button(QStringLiteral("bgravar")));
    }
    m_paginas2->addTab(referencias, QStringLiteral("Referências"));

    auto *responsaveis = new QTabWidget;
    responsaveis->setObjectName(QStringLiteral("pgresponsaveis"));
    QStringList respStates = kStates;
    respStates << QStringLiteral("FN") << QStringLiteral("EX");
    QLineEdit *firstCpf = nullptr;
    for (int n = 1; n <= 2; ++n) {
        auto *tab = new QWidget;
        tab->setLayout(new QFormLayout);
        const QString p = QStringLiteral("RESP%1_").arg(n);
        QLineEdit *nome = addEdit(tab, QStringLiteral("Nome:"), p + QStringLiteral("NOME"), 80,
                                  QLatin1Char('U'));
        if (firstCpf)
            setEnterTarget(firstCpf, nome);
        addEdit(tab, QStringLiteral("Endereço:"), p + QStringLiteral("ENDERECO"), 80,
                QLatin1Char('U'));
        addEdit(tab, QStringLiteral("Bairro:"), p + QStringLiteral("BAIRRO"), 40, QLatin1Char('U'));
        addEdit(tab, QStringLiteral("Cidade:"), p + QStringLiteral("CIDADE"), 40, QLatin1Char('U'));
        addCombo(tab, QStringLiteral("UF:"), p + QStringLiteral("UF"), respStates)
            ->setCurrentIndex(-1);
        addEdit(tab, QStringLiteral("CEP:"), p + QStringLiteral("CEP"), 15);
        addEdit(tab, QStringLiteral("Estado Civil:"), p + QStringLiteral("ESTADO_CIVIL"), 30,
                QLatin1Char('U'));
        addEdit(tab, QStringLiteral("Profissão:"), p + QStringLiteral("PROFISSAO"), 50,
                QLatin1Char('U'));
        addEdit(tab, QStringLiteral("RG:"), p + QStringLiteral("RG"), 25, QLatin1Char('U'));
        QLineEdit *cpf = addEdit(tab, QStringLiteral("CPF:"), p + QStringLiteral("CPF"), 25,
                                 QLatin1Char('U'));
        if (n == 1)
            firstCpf = cpf;
        else
            setEnterTarget(cpf, button(QStringLiteral("bgravar")));
        responsaveis->addTab(tab, QString::number(n));
    }
    m_paginas2->addTab(responsaveis, QStringLiteral("Responsáveis"));
    layout->addWidget(m_paginas2, 1);
    return page;
}

QWidget *Tfrmcliente::buildFinanceiro()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgfinanceiro"));
    auto *layout = new QGridLayout(page);
    db::Connection &conexao = m_modulo.Conexao;

    m_qrvendas = std::make_unique<db::Dataset>(
        conexao, QStringLiteral("select codigo, data, total from c000048 where codcliente = "
                                ":cod order by data, codigo"));
    m_qrvendas->setObjectName(QStringLiteral("qrvendas"));
    m_qrprodutos = std::make_unique<db::Dataset>(conexao);
    m_qrprodutos->setObjectName(QStringLiteral("qrprodutos"));
    const QString receber = QStringLiteral(
        "select codigo, codcliente, codvenda, documento, situacao, data_vencimento, "
        "data_pagamento, valor_original, valor_pago, valor_atual from c000049 where "
        "codcliente = :cod and situacao = %1 order by data_vencimento, codigo");
    m_qrreceber = std::make_unique<db::Dataset>(conexao, receber.arg(1));
    m_qrreceber->setObjectName(QStringLiteral("qrreceber"));
    m_qrrecebidas = std::make_unique<db::Dataset>(conexao, receber.arg(2));
    m_qrrecebidas->setObjectName(QStringLiteral("qrrecebidas"));
    for (db::Dataset *ds : {m_qrvendas.get(), m_qrprodutos.get(), m_qrreceber.get(),
                            m_qrrecebidas.get()}) {
        ds->setFormatter(moneyFormatter);
        for (const char *field : {"TOTAL", "UNITARIO", "VALOR_ORIGINAL", "VALOR_PAGO",
                                  "VALOR_ATUAL", "JUROS", "RESTANTE"})
            ds->setDisplayFormat(QString::fromLatin1(field), kMoney);
    }
    for (const char *field : {"situacao2", "juros", "DIAS", "RESTANTE"})
        m_qrreceber->addCalculatedField(QString::fromLatin1(field));
    m_qrreceber->setOnCalcFields([this](db::Dataset &ds) {
        ClienteParcela parcela;
        parcela.situacao = ds.field(QStringLiteral("SITUACAO")).asInt();
        parcela.vencimento = ds.field(QStringLiteral("DATA_VENCIMENTO")).asDate();
        parcela.pagamento = ds.field(QStringLiteral("DATA_PAGAMENTO")).asDate();
        parcela.valorAtual = ds.field(QStringLiteral("VALOR_ATUAL")).asDouble();
        const ClienteParcelaFiguras f =
            calculaParcelaCliente(parcela, m_juros, QDate::currentDate());
        ds.field(QStringLiteral("situacao2")).setValue(f.situacao2);
        ds.field(QStringLiteral("DIAS")).setValue(f.dias);
        ds.field(QStringLiteral("RESTANTE")).setValue(f.restante);
        if (f.juros)
            ds.field(QStringLiteral("juros")).setValue(*f.juros);
    });

    auto *compras = new QGroupBox(QStringLiteral("HISTÓRICO DE COMPRAS"), page);
    auto *comprasLayout = new QVBoxLayout(compras);
    m_gvendas = new ui::DataGrid(compras);
    m_gvendas->setObjectName(QStringLiteral("gvendas"));
    m_gvendas->setDataset(*m_qrvendas, {{QStringLiteral("CODIGO"), 10, QStringLiteral("NÚMERO")},
                                        {QStringLiteral("DATA"), 10, QStringLiteral("DATA")},
                                        {QStringLiteral("TOTAL"), 12, QStringLiteral("TOTAL")}});
    comprasLayout->addWidget(m_gvendas);
    m_ltotal_compras = new QLabel(compras);
    m_ltotal_compras->setObjectName(QStringLiteral("ltotal_compras"));
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(QStringLiteral("TOTAL/COMPRAS:"), compras));
    totalRow->addWidget(m_ltotal_compras);
    comprasLayout->addLayout(totalRow);
    connect(m_gvendas, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { mostrarVenda(index.row()); });
    layout->addWidget(compras, 0, 0);

    m_gprodutoscomprados = new QGroupBox(QStringLiteral("PRODUTOS COMPRADOS [TODAS AS NOTAS]"),
                                         page);
    auto *produtosLayout = new QVBoxLayout(m_gprodutoscomprados);
    m_gprodutos = new ui::DataGrid(m_gprodutoscomprados);
    m_gprodutos->setObjectName(QStringLiteral("gprodutos"));
    produtosLayout->addWidget(m_gprodutos);
    layout->addWidget(m_gprodutoscomprados, 0, 1);

    auto *prestacoes = new QGroupBox(QStringLiteral("PRESTAÇÕES"), page);
    auto *prestacoesLayout = new QVBoxLayout(prestacoes);
    m_pprestacoes = new QTabWidget(prestacoes);
    m_pprestacoes->setObjectName(QStringLiteral("pprestacoes"));
    auto *aReceber = new QWidget;
    auto *aReceberLayout = new QVBoxLayout(aReceber);
    m_greceber = new ui::DataGrid(aReceber);
    m_greceber->setObjectName(QStringLiteral("greceber"));
    m_greceber->setDataset(*m_qrreceber,
                           {{QStringLiteral("situacao2"), 2, QStringLiteral("?")},
                            {QStringLiteral("DATA_VENCIMENTO"), 10, QStringLiteral("VENCTO.")},
                            {QStringLiteral("DOCUMENTO"), 10, QStringLiteral("DOCTO.")},
                            {QStringLiteral("VALOR_ORIGINAL"), 10, QStringLiteral("VALOR")},
                            {QStringLiteral("VALOR_PAGO"), 10, QStringLiteral("V.PAGO")},
                            {QStringLiteral("VALOR_ATUAL"), 10, QStringLiteral("LÍQUIDO")},
                            {QStringLiteral("juros"), 10, QStringLiteral("JUROS")},
                            {QStringLiteral("DIAS"), 5, QStringLiteral("DIAS")},
                            {QStringLiteral("RESTANTE"), 10, QStringLiteral("RESTANTE")}});
    aReceberLayout->addWidget(m_greceber);
    auto *totals = new QHBoxLayout;
    m_ltotal_original = new QLabel(aReceber);
    m_ltotal_original->setObjectName(QStringLiteral("ltotal_original"));
    m_ltotal_juros = new QLabel(aReceber);
    m_ltotal_juros->setObjectName(QStringLiteral("ltotal_juros"));
    m_ltotal_receber = new QLabel(aReceber);
    m_ltotal_receber->setObjectName(QStringLiteral("ltotal_receber"));
    totals->addWidget(new QLabel(QStringLiteral("TOTAL ORIGINAL:"), aReceber));
    totals->addWidget(m_ltotal_original);
    totals->addWidget(new QLabel(QStringLiteral("JUROS:"), aReceber));
    totals->addWidget(m_ltotal_juros);
    totals->addWidget(new QLabel(QStringLiteral("TOTAL:"), aReceber));
    totals->addWidget(m_ltotal_receber);
    aReceberLayout->addLayout(totals);
    m_pprestacoes->addTab(aReceber, QStringLiteral("A RECEBER"));
    auto *recebidas = new QWidget;
    auto *recebidasLayout = new QVBoxLayout(recebidas);
    m_grecebidas = new ui::DataGrid(recebidas);
    m_grecebidas->setObjectName(QStringLiteral("grecebidas"));
    m_grecebidas->setDataset(*m_qrrecebidas,
                             {{QStringLiteral("DATA_VENCIMENTO"), 10, QStringLiteral("VENCTO.")},
                              {QStringLiteral("DOCUMENTO"), 10, QStringLiteral("DOCTO.")},
                              {QStringLiteral("VALOR_ORIGINAL"), 10, QStringLiteral("VALOR")},
                              {QStringLiteral("VALOR_PAGO"), 10, QStringLiteral("V.PAGO")}});
    recebidasLayout->addWidget(m_grecebidas);
    m_ltotal_recebidas = new QLabel(recebidas);
    m_ltotal_recebidas->setObjectName(QStringLiteral("ltotal_recebidas"));
    auto *paidTotal = new QHBoxLayout;
    paidTotal->addWidget(new QLabel(QStringLiteral("TOTAL:"), recebidas));
    paidTotal->addWidget(m_ltotal_recebidas);
    recebidasLayout->addLayout(paidTotal);
    m_pprestacoes->addTab(recebidas, QStringLiteral("RECEBIDAS"));
    prestacoesLayout->addWidget(m_pprestacoes);
    prestacoesLayout->addWidget(new QLabel(QStringLiteral("DUPLO CLIQUE - Verificar pagamentos"),
                                           prestacoes));
    connect(m_greceber, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { mostrarPagamentos(false, index.row()); });
    connect(m_grecebidas, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { mostrarPagamentos(true, index.row()); });
    layout->addWidget(prestacoes, 1, 0, 1, 2);

    auto *mensal = new QGroupBox(QStringLiteral("Movimento de Mensal de compras (Últimos 12 Meses)"),
                                 page);
    auto *mensalLayout = new QVBoxLayout(mensal);
    m_gmensal = new QTableWidget(1, 12, mensal);
    m_gmensal->setObjectName(QStringLiteral("gmensal"));
    m_gmensal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gmensal->verticalHeader()->hide();
    m_gmensal->setMaximumHeight(70);
    mensalLayout->addWidget(m_gmensal);
    layout->addWidget(mensal, 2, 0, 1, 2);

    m_ppagamentos = new QGroupBox(page);
    m_ppagamentos->setObjectName(QStringLiteral("ppagamentos"));
    auto *pagamentosLayout = new QVBoxLayout(m_ppagamentos);
    auto *pagamentosTitle = new QHBoxLayout;
    pagamentosTitle->addWidget(new QLabel(QStringLiteral("PAGAMENTOS "), m_ppagamentos), 1);
    auto *fechar = new QPushButton(QStringLiteral("X"), m_ppagamentos);
    fechar->setObjectName(QStringLiteral("bfechar_pagamentos"));
    fechar->setAutoDefault(false);
    pagamentosTitle->addWidget(fechar);
    pagamentosLayout->addLayout(pagamentosTitle);
    m_lista_pagamentos = new QListWidget(m_ppagamentos);
    m_lista_pagamentos->setObjectName(QStringLiteral("lista_pagamentos"));
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    m_lista_pagamentos->setFont(fixed);
    pagamentosLayout->addWidget(m_lista_pagamentos);
    m_ppagamentos->hide();
    connect(fechar, &QPushButton::clicked, m_ppagamentos, &QWidget::hide);
    layout->addWidget(m_ppagamentos, 0, 2, 3, 1);
    return page;
}

QWidget *Tfrmcliente::buildAutorizados()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgautorizados"));
    auto *layout = new QVBoxLayout(page);
    m_pautorizados = new QGroupBox(
        QStringLiteral("|Pessoas autorizadas à comprar na ficha deste cliente |"), page);
    m_pautorizados->setObjectName(QStringLiteral("pautorizados"));
    auto *inner = new QVBoxLayout(m_pautorizados);
    m_qrautorizados = std::make_unique<db::Dataset>(
        m_modulo.Conexao, QStringLiteral("select codcliente, nome, parentesco, telefone from "
                                         "c000070 where codcliente = :cod order by nome"));
    m_qrautorizados->setObjectName(QStringLiteral("qrautorizados"));
    m_qrautorizados->setTable(QStringLiteral("c000070"));
    // The table has no key of its own: a buyer is found by the customer and the name.
    m_qrautorizados->setKeyFields({QStringLiteral("CODCLIENTE"), QStringLiteral("NOME")});
    m_qrautorizados->setBeforePost([this](db::Dataset &ds) {
        db::Field nome = ds.field(QStringLiteral("NOME"));
        if (nome.asString().trimmed().isEmpty())
            throw db::Abort();
        ds.field(QStringLiteral("CODCLIENTE")).setValue(codigoAtual());
        nome.setValue(nome.asString().toUpper().left(50));
        db::Field parentesco = ds.field(QStringLiteral("PARENTESCO"));
        // Two relationships are longer than the column: they are kept cut.
        parentesco.setValue(parentesco.asString().toUpper().left(10));
    });
    db::Connection &conexao = m_modulo.Conexao;
    const auto commit = [&conexao](db::Dataset &) {
        if (conexao.inTransaction())
            conexao.commit();
    };
    m_qrautorizados->setAfterPost(commit);
    m_qrautorizados->setAfterDelete(commit);
    m_gautorizados = new ui::DataGrid(m_pautorizados);
    m_gautorizados->setObjectName(QStringLiteral("gautorizados"));
    m_gautorizados->setDataset(*m_qrautorizados,
                               {{QStringLiteral("NOME"), 40, QStringLiteral("NOME")},
                                {QStringLiteral("PARENTESCO"), 16, QStringLiteral("PARENTESCO")},
                                {QStringLiteral("TELEFONE"), 16, QStringLiteral("TELEFONE")}});
    m_gautorizados->setEditable(true);
    m_gautorizados->setToolTip(kParentescos.join(QStringLiteral(", ")));
    inner->addWidget(m_gautorizados);
    auto *excluir = new QPushButton(QStringLiteral("Excluir Autorizados"), m_pautorizados);
    excluir->setObjectName(QStringLiteral("bexcluir_autorizados"));
    excluir->setAutoDefault(false);
    connect(excluir, &QPushButton::clicked, this, &Tfrmcliente::excluirAutorizado);
    inner->addWidget(excluir, 0, Qt::AlignLeft);
    layout->addWidget(m_pautorizados);
    return page;
}

QWidget *Tfrmcliente::buildCompra()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgcompra"));
    auto *layout = new QVBoxLayout(page);
    m_gcompra = new QGroupBox(QStringLiteral("Informações para Compra"), page);
    m_gcompra->setObjectName(QStringLiteral("gcompra"));
    m_gcompra->setLayout(new QFormLayout);
    m_ecodvendedor = static_cast<ui::CodeField *>(
        addEdit(m_gcompra, QStringLiteral("Vendedor:"), QStringLiteral("CODVENDEDOR"), 6));
    m_lvendedor = new QLabel(m_gcompra);
    m_lvendedor->setObjectName(QStringLiteral("lnome_vendedor"));
    static_cast<QFormLayout *>(m_gcompra->layout())->addRow(QString(), m_lvendedor);
    if (db::Dataset *vendedores = sharedDataset(m_modulo, QStringLiteral("qrfunci")))
        m_ecodvendedor->setDataset(vendedores, QStringLiteral("CODIGO"));
    m_ecodvendedor->setLookUp([this] { pesquisarVendedor(); });
    QComboBox *condicao = addCombo(m_gcompra, QStringLiteral("Condição de Pgto Padrão:"),
                                   QStringLiteral("CONDPGTO"), {});
    try {
        QSqlQuery q = db::exec(m_modulo.Conexao, QStringLiteral("select condpgto from c000015"));
        while (q.next())
            condicao->addItem(q.value(0).toString().toUpper());
    } catch (const db::Error &) {
        // An unreadable list leaves free typing.
    }
    condicao->setCurrentIndex(-1);
    QLineEdit *previsao = addEdit(m_gcompra, QStringLiteral("Previsão de Pagamento:"),
                                  QStringLiteral("PREVISAO"), 10);
    watchLeave(previsao);
    setEnterTarget(previsao, condicao);
    connect(m_ecodvendedor, &ui::CodeField::found, this, [this, previsao] {
        carregarNomes();
        previsao->setFocus(Qt::OtherFocusReason);
    });
    layout->addWidget(m_gcompra);
    layout->addStretch();
    return page;
}

QWidget *Tfrmcliente::buildServicos()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgservicos"));
    auto *layout = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Serviços Realizados Periodicamente"), page);
    auto *inner = new QVBoxLayout(group);
    m_qrservicos = std::make_unique<db::Dataset>(
        m_modulo.Conexao,
        QStringLiteral("select sp.status, sp.codservico, s.servico, sp.marca, sp.modelo, "
                       "sp.serie, sp.ultima_manutencao, sp.periodo, sp.codtecnico from "
                       "servicos_periodicos sp left join c000011 s on s.codigo = sp.codservico "
                       "where sp.codcliente = :cod"));
    m_qrservicos->setObjectName(QStringLiteral("qrservicos_periodicos"));
    m_qrservicos->addCalculatedField(QStringLiteral("proxima_manutencao"));
    m_qrservicos->setOnCalcFields([](db::Dataset &ds) {
        const db::Field last = ds.field(QStringLiteral("ultima_manutencao"));
        if (!last.isNull())
            ds.field(QStringLiteral("proxima_manutencao"))
                .setValue(last.asDate().addDays(ds.field(QStringLiteral("periodo")).asInt()));
    });
    m_gservicos = new ui::DataGrid(group);
    m_gservicos->setObjectName(QStringLiteral("gservicos"));
    m_gservicos->setDataset(
        *m_qrservicos,
        {{QStringLiteral("STATUS"), 3, QStringLiteral("ST")},
         {QStringLiteral("CODSERVICO"), 6, QStringLiteral("CÓD")},
         {QStringLiteral("SERVICO"), 25, QStringLiteral("SERVIÇO")},
         {QStringLiteral("MARCA"), 12, QStringLiteral("MARCA")},
         {QStringLiteral("MODELO"), 12, QStringLiteral("MODELO")},
         {QStringLiteral("SERIE"), 12, QStringLiteral("SÉRIE")},
         {QStringLiteral("ULTIMA_MANUTENCAO"), 10, QStringLiteral("ÚLTIMA")},
         {QStringLiteral("proxima_manutencao"), 10, QStringLiteral("PROXIMA")},
         {QStringLiteral("CODTECNICO"), 8, QStringLiteral("TÉCNICO")}});
    inner->addWidget(m_gservicos);
    auto *imprimir = new QPushButton(QStringLiteral("Imprimir Serv. Periódicos"), group);
    imprimir->setObjectName(QStringLiteral("bimprimir_servicos"));
    imprimir->setAutoDefault(false);
    connect(imprimir, &QPushButton::clicked, this,
            [this] { abrir(QStringLiteral("Tfrmlista_servicos_periodicos")); });
    inner->addWidget(imprimir, 0, Qt::AlignLeft);
    layout->addWidget(group);
    return page;
}

QWidget *Tfrmcliente::buildHistorico()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pghistorico"));
    auto *layout = new QVBoxLayout(page);
    m_ehistorico = new QPlainTextEdit(page);
    m_ehistorico->setObjectName(QStringLiteral("ehistorico"));
    layout->addWidget(m_ehistorico);
    connect(m_ehistorico, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading && dataset().isEditing())
            dataset().field(QStringLiteral("HISTORICO")).setValue(m_ehistorico->toPlainText());
    });
    return page;
}

QWidget *Tfrmcliente::buildFoto()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgfoto"));
    auto *layout = new QHBoxLayout(page);
    auto *area = new QVBoxLayout;
    m_imagem = new QLabel(page);
    m_imagem->setObjectName(QStringLiteral("imagem"));
    m_imagem->setMinimumSize(320, 240);
    m_imagem->setAlignment(Qt::AlignCenter);
    m_imagem->setFrameShape(QFrame::Box);
    area->addWidget(m_imagem, 1);
    m_camera_area = new QVideoWidget(page);
    m_camera_area->setObjectName(QStringLiteral("camera_area"));
    m_camera_area->setMinimumSize(320, 240);
    m_camera_area->hide();
    area->addWidget(m_camera_area, 1);
    auto *buttons = new QHBoxLayout;
    m_bcamera = new QPushButton(QStringLiteral("Câmera"), page);
    m_bcamera->setObjectName(QStringLiteral("bcamera"));
    m_barquivo = new QPushButton(QStringLiteral("Arquivo"), page);
    m_barquivo->setObjectName(QStringLiteral("barquivo"));
    m_bremover = new QPushButton(QStringLiteral("Remover"), page);
    m_bremover->setObjectName(QStringLiteral("bremover"));
    for (QPushButton *b : {m_bcamera, m_barquivo, m_bremover}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    area->addLayout(buttons);
    layout->addLayout(area, 1);
    m_lista_fotos = new QListWidget(page);
    m_lista_fotos->setObjectName(QStringLiteral("lista_fotos"));
    m_lista_fotos->setMaximumWidth(120);
    layout->addWidget(m_lista_fotos);
    connect(m_lista_fotos, &QListWidget::currentRowChanged, this, &Tfrmcliente::mostrarFoto);
    connect(m_barquivo, &QPushButton::clicked, this, &Tfrmcliente::fotoDeArquivo);
    connect(m_bremover, &QPushButton::clicked, this, &Tfrmcliente::removerFoto);
    connect(m_bcamera, &QPushButton::clicked, this, &Tfrmcliente::botaoCamera);

    m_cameraPresent = !QMediaDevices::videoInputs().isEmpty();
    if (!m_cameraPresent) {
        m_bcamera->setText(QStringLiteral("Sem câmera"));
        m_bcamera->setToolTip(QStringLiteral("Nenhuma câmera encontrada neste computador."));
        m_bcamera->setEnabled(false);
    }
    return page;
}

QWidget *Tfrmcliente::buildOtica()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgotica"));
    auto *layout = new QVBoxLayout(page);
    auto *dioptria = new QGroupBox(QStringLiteral("Dioptria"), page);
    auto *grid = new QGridLayout(dioptria);
    const QStringList heads = {QStringLiteral("Esférico"), QStringLiteral("Cilíndrico"),
                               QStringLiteral("Eixo")};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(heads.at(c), dioptria), 0, c + 1);
    const QStringList eyes = {QStringLiteral("Olho Direito"), QStringLiteral("Olho Esquerdo")};
    const QStringList suffix = {QStringLiteral("ESF"), QStringLiteral("CIL"), QStringLiteral("EIX")};
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(new QLabel(eyes.at(r), dioptria), r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            const QString field = QStringLiteral("OTICA_O_%1_%2")
                                      .arg(r == 0 ? QLatin1Char('D') : QLatin1Char('E'))
                                      .arg(suffix.at(c));
            auto *edit = new QLineEdit(dioptria);
            edit->setObjectName(QStringLiteral("e") + field.toLower());
            ui::bindLineEdit(edit, dataset(), field);
            grid->addWidget(edit, r + 1, c + 1);
        }
    }
    layout->addWidget(dioptria);
    auto *other = new QWidget(page);
    other->setLayout(new QFormLayout);
    addEdit(other, QStringLiteral("Tipo de Lente"), QStringLiteral("OTICA_TIPO_LENTE"), 200);
    addEdit(other, QStringLiteral("Adição"), QStringLiteral("OTICA_ADICAO"), 0);
    addEdit(other, QStringLiteral("Altura"), QStringLiteral("OTICA_ALTURA"), 0);
    layout->addWidget(other);
    auto *dnp = new QGroupBox(QStringLiteral("DNP"), page);
    dnp->setLayout(new QFormLayout);
    addEdit(dnp, QStringLiteral("Olho Direito"), QStringLiteral("OTICA_DNP_D"), 0);
    addEdit(dnp, QStringLiteral("Olho Esquerdo"), QStringLiteral("OTICA_DNP_E"), 0);
    layout->addWidget(dnp);
    layout->addStretch();
    return page;
}

// --- showing -------------------------------------------------------------------------

void Tfrmcliente::openDataset()
{
    try {
        QSqlQuery q = db::exec(m_modulo.Conexao,
                               QStringLiteral("select contasreceber_carencia, "
                                              "contasreceber_taxajuros, contasreceber_multa "
                                              "from c000001"));
        if (q.next()) {
            m_juros.carencia = q.value(0).toInt();
            m_juros.taxaJuros = q.value(1).toDouble();
            m_juros.multa = q.value(2).toDouble();
        }
    } catch (const db::Error &) {
        // Without the configuration row nothing is charged.
    }
    const struct
    {
        const char *name;
        const char *sql;
    } lists[] = {
        {"qrregiao", "select * from c000005 order by regiao"},
        {"qrfunci", "select * from c000008 where upper(funcao) = 'VENDEDOR' order by nome"},
        {"qrconvenio", "select * from c000071 order by nome"},
    };
    for (const auto &list : lists) {
        if (db::Dataset *ds = sharedDataset(m_modulo, QString::fromLatin1(list.name))) {
            try {
                ds->close();
                ds->setSql(QString::fromLatin1(list.sql));
                ds->open();
            } catch (const db::Error &) {
            }
        }
    }
    db::Dataset &clientes = dataset();
    clientes.close();
    clientes.setSql(QStringLiteral("select * from c000007 order by nome"));
    clientes.open();
    clientes.first();
    if (m_modulo.abrir_no_registro) {
        locateCode(m_modulo.loc_sql);
        m_modulo.abrir_no_registro = false;
    }
    currentRecordChanged();
}

void Tfrmcliente::currentRecordChanged()
{
    if (m_loading)
        return;
    m_loading = true;
    const bool hasRow = dataset().isOpen() && dataset().recNo() > 0;
    const QString nascimento = hasRow ? dataset().field(QStringLiteral("NASCIMENTO")).asString()
                                      : QString();
    m_enascimento->setText(nascimento);
    const int situacao = hasRow && !dataset().field(QStringLiteral("SITUACAO")).isNull()
                             ? dataset().field(QStringLiteral("SITUACAO")).asInt()
                             : 0;
    m_esituacao->setCurrentIndex(situacao >= 1 && situacao <= 5 ? situacao - 1 : -1);
    if (!isEditing()) {
        const int tipo = hasRow ? dataset().field(QStringLiteral("TIPO")).asInt() : 1;
        m_etipo->setCurrentIndex(tipo == 2 ? 1 : 0);
        aplicarLayout(tipo == 2);
        m_ehistorico->setPlainText(
            hasRow ? dataset().field(QStringLiteral("HISTORICO")).asString() : QString());
    }
    m_loading = false;
    mostrarSituacao();
    carregarNomes();
    if (!isEditing()) {
        recarregarPagina();
        carregarFotos();
        if (m_paginas2->currentIndex() == 0)
            mostrarFotoCampo();
    }
}

void Tfrmcliente::mostrarSituacao()
{
    const int index = m_esituacao->currentIndex();
    m_lsituacao->setText(index >= 0 ? kSituacoes.at(index) : QString());
    colorirSituacao();
}

void Tfrmcliente::colorirSituacao()
{
    QPalette palette = m_esituacao->palette();
    const QColor color = situacaoColor(m_esituacao->currentIndex());
    if (color.isValid()) {
        palette.setColor(QPalette::Button, color);
        palette.setColor(QPalette::Base, color);
        palette.setColor(QPalette::ButtonText, Qt::black);
    } else {
        palette = QPalette();
    }
    m_esituacao->setPalette(palette);
}

void Tfrmcliente::carregarNomes()
{
    db::Connection &c = m_modulo.Conexao;
    const bool hasRow = dataset().isOpen() && dataset().recNo() > 0;
    auto value = [this, hasRow](const char *field) {
        return hasRow ? dataset().field(QString::fromLatin1(field)).asString() : QString();
    };
    m_lregiao->setText(nameOf(c, QStringLiteral("select regiao from c000005 where codigo = ?"),
                              value("CODREGIAO")));
    m_lvendedor->setText(nameOf(c, QStringLiteral("select nome from c000008 where codigo = ?"),
                                value("CODVENDEDOR")));
    m_lconvenio->setText(nameOf(c, QStringLiteral("select nome from c000071 where codigo = ?"),
                                value("CODCONVENIO")));
    const QString user = value("CODUSUARIO");
    QString userName;
    if (!user.isEmpty()) {
        userName = nameOf(c, QStringLiteral("select uclogin from uctabusers where uclogin = ?"),
                          user);
        if (userName.isEmpty())
            userName = user;
    }
    m_lusuario->setText(userName);
}

void Tfrmcliente::aplicarLayout(bool juridica)
{
    const struct
    {
        const char *field;
        const char *person;
        const char *company;
    } captions[] = {
        {"APELIDO", "Apelido:", "Fantasia:"},     {"TELEFONE1", "Residencial", "Telefone 01:"},
        {"TELEFONE2", "Comercial:", "Telefone 02:"}, {"RG", "RG:", "IE:"},
        {"CPF", "CPF", "CNPJ:"},                  {"NASCIMENTO", "Nascimento:", "Fundação:"},
        {"PROFISSAO", "Profissão:", "Ramo:"},     {"EMPRESA", "Empresa:", "Titular:"},
    };
    for (const auto &caption : captions) {
        if (QLabel *label = m_labels.value(QString::fromLatin1(caption.field)))
            label->setText(QString::fromUtf8(juridica ? caption.company : caption.person));
    }
    for (const char *field : {"RG_ORGAO", "RG_ESTADO", "RG_EMISSAO"}) {
        const QString name = QString::fromLatin1(field);
        m_labels.value(name)->setVisible(!juridica);
        m_fields.value(name)->setVisible(!juridica);
    }
    for (const char *field : {"FILIACAO", "ESTADOCIVIL", "CONJUGE", "PREVISAO", "RENDA", "SEXO"}) {
        const QString name = QString::fromLatin1(field);
        m_labels.value(name)->setEnabled(!juridica);
        m_fields.value(name)->setEnabled(!juridica);
    }
    m_gconvenio->setEnabled(!juridica);
}

void Tfrmcliente::travarCredito()
{
    m_gcredito->setTitle(QStringLiteral("          Informações Cadastrais"));
    m_bcad->setVisible(true);
    for (QWidget *child : m_gcredito->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_bcad)
            child->setEnabled(false);
    }
    m_bcad->setEnabled(isEditing());
}

void Tfrmcliente::liberarCredito()
{
    if (!isEditing())
        return;
    if (!RegisterWindow::services().authorise(QStringLiteral("Alterar Cadastro"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    for (QWidget *child : m_gcredito->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(true);
    m_bcad->setVisible(false);
    m_gcredito->setTitle(QStringLiteral("Informações Cadastrais"));
    m_esituacao->setFocus(Qt::OtherFocusReason);
}

void Tfrmcliente::modeChanged(Mode mode)
{
    const bool editing = mode == Mode::Edit;
    // The pages stay usable while browsing; only the record's own panels follow the mode.
    pficha()->setEnabled(true);
    m_pcabecalho->setEnabled(editing);
    m_pdados->setEnabled(editing);
    for (int i = 0; i < 3; ++i)
        m_paginas2->widget(i)->setEnabled(editing);
    m_paginas2->widget(3)->setEnabled(editing);
    m_pautorizados->setEnabled(editing);
    m_gcompra->setEnabled(editing);
    m_ehistorico->setReadOnly(!editing);
    for (QWidget *w : m_paginas->widget(7)->findChildren<QLineEdit *>())
        w->setEnabled(editing);
    if (!editing) {
        travarCredito();
        mostrarSituacao();
    }
}

QWidget *Tfrmcliente::firstField() const
{
    return m_etipo;
}

void Tfrmcliente::mostrarPagina(int upper, int lower)
{
    m_paginas->setCurrentIndex(upper);
    if (upper == 0 && lower >= 0)
        m_paginas2->setCurrentIndex(lower);
}

void Tfrmcliente::abrir(const QString &className)
{
    if (m_forms)
        m_forms->open(className, this);
}

// --- including, saving, cancelling, deleting -----------------------------------------

bool Tfrmcliente::mayStartInclusion()
{
    mostrarPagina(0, 0);
    m_inclusao_liberada = false;
    m_cpf_inicio.clear();
    m_pessoa_inicio = QStringLiteral("FÍSICA");
    QVariant pede;
    try {
        pede = db::scalar(m_modulo.Conexao,
                          QStringLiteral("select cliente_pede_cpf from c000001"));
    } catch (const db::Error &) {
    }
    if (pede.isNull() || pede.toString().trimmed() != QLatin1String("0")) {
        Tfrmcliente_inicio inicio(*m_cadastro, dataset(), this);
        inicio.exec();
        if (inicio.inclusaoLiberada()) {
            m_inclusao_liberada = true;
            m_pessoa_inicio = inicio.pessoa();
            m_cpf_inicio = inicio.cpf();
        }
    } else {
        m_inclusao_liberada = true;
    }
    return m_inclusao_liberada;
}

void Tfrmcliente::inclusionStarted()
{
    for (QWidget *child : m_gcredito->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(true);
    m_gcredito->setTitle(QStringLiteral("Informações Cadastrais"));
    m_bcad->setVisible(false);
    const bool juridica = m_pessoa_inicio != QStringLiteral("FÍSICA");
    m_loading = true;
    m_etipo->setCurrentIndex(juridica ? 1 : 0);
    m_ehistorico->clear();
    m_enascimento->clear();
    m_loading = false;
    aplicarLayout(juridica);
    m_bcnae->setEnabled(juridica);
    m_etipo->setFocus(Qt::OtherFocusReason);
}

void Tfrmcliente::newRecord()
{
    db::Dataset &ds = dataset();
    ds.field(QStringLiteral("CODUSUARIO")).setValue(m_modulo.codigo_usuario);
    ds.field(QStringLiteral("DATA_CADASTRO")).setValue(QDateTime(QDate::currentDate(), QTime()));
    ds.field(QStringLiteral("CPF")).setValue(m_cpf_inicio);
    ds.field(QStringLiteral("SITUACAO")).setValue(1);
    m_loading = true;
    m_esituacao->setCurrentIndex(0);
    m_loading = false;
    mostrarSituacao();
}

bool Tfrmcliente::validate()
{
    if (m_euf->currentText().isEmpty()) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Favor informar um Estado válido para este cliente!"));
        m_euf->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (m_enome->text().trimmed().isEmpty()) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Favor informar um nome válido para este cliente!"));
        m_enome->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The field the save button takes the focus from is checked as if it had been left;
    // every masked field already holds its stored form, so masking them all changes
    // only that one.
    for (ui::MaskedEdit *edit : pficha()->findChildren<ui::MaskedEdit *>())
        edit->applyMask();
    if (!sairCpf() || !sairUf() || !sairData(m_enascimento))
        return false;
    button(QStringLiteral("bgravar"))->setFocus(Qt::OtherFocusReason);
    mostrarPagina(0, 0);
    colorirSituacao();
    db::Dataset &ds = dataset();
    ds.field(QStringLiteral("TIPO")).setValue(m_etipo->currentIndex() + 1);
    ds.field(QStringLiteral("SITUACAO")).setValue(m_esituacao->currentIndex() + 1);
    const QString nascimento = m_enascimento->text();
    const QDate date = QDate::fromString(nascimento, QStringLiteral("dd/MM/yyyy"));
    ds.field(QStringLiteral("NASCIMENTO"))
        .setValue(nascimento.trimmed().isEmpty() || nascimento.trimmed() == QLatin1String("/  /")
                      ? kEmptyDate
                      : nascimento);
    // No birth date is stored as no date, never as a made-up one.
    if (date.isValid())
        ds.field(QStringLiteral("DT_NASC")).setValue(QDateTime(date, QTime()));
    else
        ds.field(QStringLiteral("DT_NASC")).clear();
    return true;
}

QString Tfrmcliente::userLogText(int kind) const
{
    const QString name = dataset().field(QStringLiteral("NOME")).asString();
    switch (kind) {
    case 1:
        return QStringLiteral("Incluiu Cliente - ") + name;
    case 2:
        return QStringLiteral("Alterou Cliente - ") + name;
    case 3:
        return QStringLiteral("Excluiu Cliente - ") + name;
    default:
        return {};
    }
}

QString Tfrmcliente::auditHistory() const
{
    return dataset().field(QStringLiteral("NOME")).asString();
}

void Tfrmcliente::afterSaved(bool inserted)
{
    // The phone-book row of a new customer follows the commit.
    if (!inserted || !m_inclusao_liberada)
        return;
    m_inclusao_liberada = false;
    const db::Dataset &ds = dataset();
    auto value = [&ds](const char *field) {
        return ds.field(QString::fromLatin1(field)).asString();
    };
    try {
        m_modulo.agenda(QStringLiteral("1"), QStringLiteral("CLIENTE"), QStringLiteral("1"),
                        QString(), QString(), value("EMAIL"), value("CELULAR"), QString(),
                        value("TELEFONE2"), value("TELEFONE1"), value("NOME"));
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmcliente::afterCancelled(bool wasInsert, const QString &code)
{
    // A new customer's pictures and authorised buyers go before its code is given back.
    if (!wasInsert || code.isEmpty())
        return;
    mostrarPagina(0, 0);
    try {
        m_cadastro->removerAnexos(code);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    m_inclusao_liberada = false;
}

QString Tfrmcliente::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir cliente");
}

bool Tfrmcliente::mayDelete()
{
    const QString code = codigoAtual();
    try {
        if (m_cadastro->temParcelas(code)) {
            dialogs::error(QStringLiteral("Erro"),
                           QStringLiteral("Este cliente possue movimento de parcelas (contas a "
                                          "receber/recebidas) em seu nome! Impossível excluir!"));
            return false;
        }
        if (m_cadastro->temVendas(code)) {
            dialogs::error(QStringLiteral("Erro"),
                           QStringLiteral("Este cliente possue movimento de vendas em seu nome! "
                                          "Impossível excluir!"));
            return false;
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    return true;
}

void Tfrmcliente::locate()
{
    m_modulo.loc_sql.clear();
    // Opened without its "F2 | Cadastrar": this is the register.
    lookups::Tfrmxloc_cliente search(m_modulo, this);
    search.exec();
    if (m_modulo.loc_retorno1.isEmpty())
        return;
    locateCode(m_modulo.loc_retorno1);
    mostrarSituacao();
    recarregarPagina();
}

void Tfrmcliente::reports()
{
    abrir(QStringLiteral("Tfrmlista_cliente2"));
}

// --- field rules ---------------------------------------------------------------------

bool Tfrmcliente::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && !m_leaving) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus taken by a message or a look-up is not the user leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && isEditing()) {
            m_leaving = true;
            if (watched == m_enome)
                sairNome();
            else if (watched == m_ecpf || watched == m_fields.value(QStringLiteral("IBGE"))
                     || watched == m_fields.value(QStringLiteral("COD_MUNICIPIO_IBGE")))
                sairCpf();
            else if (watched == m_euf || watched == m_fields.value(QStringLiteral("RG_ORGAO"))
                     || watched == m_fields.value(QStringLiteral("RG_ESTADO")))
                sairUf();
            else if (watched == m_fields.value(QStringLiteral("CIDADE"))) {
                if (static_cast<QLineEdit *>(watched)->text().isEmpty())
                    pesquisarCidade();
            } else if (watched == m_fields.value(QStringLiteral("CNAE"))) {
                if (static_cast<QLineEdit *>(watched)->text().isEmpty())
                    pesquisarCnae();
            } else if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
                sairData(edit);
            }
            m_leaving = false;
        }
    }
    if (event->type() == QEvent::FocusIn && isEditing()
        && dataset().state() == db::DatasetState::Insert) {
        // Entering these dates of a new customer sets its registration date to today.
        for (const char *field : {"DATA_CADASTRO", "RG_EMISSAO", "PREVISAO"}) {
            if (watched == m_fields.value(QString::fromLatin1(field))) {
                dataset().field(QStringLiteral("DATA_CADASTRO"))
                    .setValue(QDateTime(QDate::currentDate(), QTime()));
                break;
            }
        }
    }
    return RegisterWindow::eventFilter(watched, event);
}

bool Tfrmcliente::sairNome()
{
    if (!isEditing())
        return true;
    const QString nome = m_enome->text().trimmed();
    if (nome.isEmpty())
        return true;
    std::optional<ClienteHomonimo> other;
    try {
        other = m_cadastro->homonimo(nome, codigoAtual());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return true;
    }
    if (!other)
        return true;
    const QString question = QStringLiteral("Existe um cliente cadastrado com este nome!\r")
                             + other->codigo + QStringLiteral(" - ") + other->nome
                             + QStringLiteral("\rEndereço: ") + other->endereco
                             + QStringLiteral("!\rDeseja prosseguir?");
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), question,
                         dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        == dialogs::Button::Yes)
        return true;
    cancelar();
    return false;
}

bool Tfrmcliente::sairCpf()
{
    if (!isEditing())
        return true;
    const QString texto = m_ecpf->text();
    if (texto.isEmpty())
        return true;
    const bool juridica = m_etipo->currentIndex() == 1;
    const DocumentoCliente documento = conferirDocumento(texto, juridica);
    if (!documento.valido) {
        dialogs::message(dialogs::Icon::None, QString(),
                         juridica ? QStringLiteral("CNPJ Inválido!")
                                  : QStringLiteral("CPF Inválido!"));
        mostrarPagina(0);
        m_ecpf->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (documento.texto != texto)
        m_ecpf->setText(documento.texto);
    return true;
}

bool Tfrmcliente::sairUf()
{
    if (!isEditing() || text::ChecaEstado(m_euf->currentText()))
        return true;
    dialogs::message(dialogs::Icon::None, QString(),
                     QStringLiteral("Unidade de Federação Inválida..."));
    mostrarPagina(0);
    m_euf->setFocus(Qt::OtherFocusReason);
    return false;
}

bool Tfrmcliente::sairData(QLineEdit *edit)
{
    if (!isEditing() || !edit)
        return true;
    const bool isDate = edit == m_enascimento
                        || edit == m_fields.value(QStringLiteral("DATA_CADASTRO"))
                        || edit == m_fields.value(QStringLiteral("RG_EMISSAO"))
                        || edit == m_fields.value(QStringLiteral("PREVISAO"));
    if (!isDate)
        return true;
    const QString texto = edit->text().trimmed();
    if (texto.isEmpty() || texto == QLatin1String("/  /") || edit->text() == kEmptyDate)
        return true;
    if (QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")).isValid()
        || QDate::fromString(texto, QStringLiteral("d/M/yyyy")).isValid())
        return true;
    dialogs::message(dialogs::Icon::None, QString(), QStringLiteral("Data Inválida"));
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}

void Tfrmcliente::pesquisarCidade()
{
    if (!isEditing())
        return;
    m_modulo.loc_sql.clear();
    m_modulo.loc_retorno1.clear();
    abrir(QStringLiteral("Tfrmxloc_cidade"));
    if (m_modulo.loc_retorno1.isEmpty() && m_modulo.loc_retorno2.isEmpty())
        return;
    db::Dataset &ds = dataset();
    ds.field(QStringLiteral("COD_MUNICIPIO_IBGE")).setValue(m_modulo.loc_retorno6);
    ds.field(QStringLiteral("IBGE")).setValue(m_modulo.loc_retorno5);
    ds.field(QStringLiteral("CIDADE")).setValue(m_modulo.loc_retorno2);
    ds.field(QStringLiteral("UF")).setValue(m_modulo.loc_retorno3);
    if (QWidget *cep = m_fields.value(QStringLiteral("CEP")))
        cep->setFocus(Qt::OtherFocusReason);
}

void Tfrmcliente::pesquisarCnae()
{
    if (!isEditing())
        return;
    m_modulo.loc_sql.clear();
    m_modulo.loc_retorno1.clear();
    abrir(QStringLiteral("Tfrmxloc_cnae"));
    if (!m_modulo.loc_retorno1.isEmpty())
        dataset().field(QStringLiteral("CNAE")).setValue(m_modulo.loc_retorno2);
}

void Tfrmcliente::pesquisarRegiao()
{
    abrir(QStringLiteral("Tfrmloc_regiao"));
    db::Dataset *regioes = sharedDataset(m_modulo, QStringLiteral("qrregiao"));
    if (isEditing() && regioes && regioes->isOpen() && regioes->recNo() > 0 && m_forms
        && m_forms->contains(QStringLiteral("Tfrmloc_regiao"))) {
        dataset().field(QStringLiteral("CODREGIAO"))
            .setValue(regioes->field(QStringLiteral("CODIGO")).asString());
    }
    carregarNomes();
    if (QWidget *phone = m_fields.value(QStringLiteral("TELEFONE1")))
        phone->setFocus(Qt::OtherFocusReason);
}

void Tfrmcliente::pesquisarVendedor()
{
    abrir(QStringLiteral("Tfrmloc_funci"));
    db::Dataset *vendedores = sharedDataset(m_modulo, QStringLiteral("qrfunci"));
    if (isEditing() && vendedores && vendedores->isOpen() && vendedores->recNo() > 0 && m_forms
        && m_forms->contains(QStringLiteral("Tfrmloc_funci"))) {
        dataset().field(QStringLiteral("CODVENDEDOR"))
            .setValue(vendedores->field(QStringLiteral("CODIGO")).asString());
    }
    carregarNomes();
    if (QWidget *previsao = m_fields.value(QStringLiteral("PREVISAO")))
        previsao->setFocus(Qt::OtherFocusReason);
}

void Tfrmcliente::pesquisarConvenio()
{
    m_modulo.loc_retorno1.clear();
    abrir(QStringLiteral("Tfrmxloc_convenio"));
    if (isEditing() && !m_modulo.loc_retorno1.isEmpty())
        dataset().field(QStringLiteral("CODCONVENIO")).setValue(m_modulo.loc_retorno1);
    carregarNomes();
    QWidget *civil = m_fields.value(QStringLiteral("ESTADOCIVIL"));
    if (civil && civil->isEnabled())
        civil->setFocus(Qt::OtherFocusReason);
    else if (QWidget *ref = m_fields.value(QStringLiteral("REF1")))
        ref->setFocus(Qt::OtherFocusReason);
}

// --- pages -------------------------------------------------------------------------

void Tfrmcliente::recarregarPagina()
{
    switch (m_paginas->currentIndex()) {
    case 1:
        carregarFinanceiro();
        break;
    case 2:
        carregarAutorizados();
        break;
    case 4:
        carregarServicos();
        break;
    default:
        break;
    }
}

void Tfrmcliente::carregarFinanceiro()
{
    const QString code = codigoAtual();
    m_ppagamentos->hide();
    try {
        m_ltotal_compras->setText(money(code.isEmpty() ? 0 : m_cadastro->totalCompras(code)));
        for (db::Dataset *ds : {m_qrvendas.get(), m_qrreceber.get(), m_qrrecebidas.get()}) {
            ds->close();
            ds->setParam(QStringLiteral("cod"), code);
            ds->open();
        }
        m_qrprodutos->close();
        m_qrprodutos->setSql(QStringLiteral(
            "select m.codproduto, p.produto, m.unidade, m.qtde, m.unitario, m.total, m.serial "
            "from c000032 m left join c000025 p on p.codigo = m.codproduto "
            "where m.codcliente = :cod"));
        m_qrprodutos->setParam(QStringLiteral("cod"), code);
        m_qrprodutos->open();
        m_gprodutos->setDataset(*m_qrprodutos,
                                {{QStringLiteral("CODPRODUTO"), 8, QStringLiteral("CÓDIGO")},
                                 {QStringLiteral("PRODUTO"), 30, QStringLiteral("PRODUTO")},
                                 {QStringLiteral("UNIDADE"), 4, QStringLiteral("UN.")},
                                 {QStringLiteral("QTDE"), 6, QStringLiteral("QTDE")},
                                 {QStringLiteral("UNITARIO"), 10, QStringLiteral("PREÇO")},
                                 {QStringLiteral("TOTAL"), 10, QStringLiteral("TOTAL")},
                                 {QStringLiteral("SERIAL"), 12, QStringLiteral("SERIAL")}});
        m_gprodutoscomprados->setTitle(QStringLiteral("PRODUTOS COMPRADOS [TODAS AS NOTAS]"));
        const QList<QDate> months = ClienteCadastro::mesesCompras(QDate::currentDate());
        const QList<double> sums = code.isEmpty()
                                       ? QList<double>(12, 0.0)
                                       : m_cadastro->comprasMensais(code, QDate::currentDate());
        for (int i = 0; i < 12; ++i) {
            m_gmensal->setHorizontalHeaderItem(
                i, new QTableWidgetItem(months.at(i).toString(QStringLiteral("MM/yyyy"))));
            m_gmensal->setItem(0, i, new QTableWidgetItem(sums.at(i) != 0 ? money(sums.at(i))
                                                                          : QString()));
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    somarParcelas();
}

void Tfrmcliente::somarParcelas()
{
    double original = 0, juros = 0, total = 0, pago = 0;
    auto sum = [](const db::Dataset &ds, const char *field) {
        double result = 0;
        if (!ds.isOpen())
            return result;
        const int column = ds.fieldIndex(QString::fromLatin1(field));
        for (int row = 0; column >= 0 && row < ds.recordCount(); ++row)
            result += ds.rowValue(row, column).toDouble();
        return result;
    };
    original = sum(*m_qrreceber, "VALOR_ATUAL");
    juros = sum(*m_qrreceber, "juros");
    total = sum(*m_qrreceber, "RESTANTE");
    pago = sum(*m_qrrecebidas, "VALOR_PAGO");
    m_ltotal_original->setText(money(text::Arredondar(2, original)));
    m_ltotal_juros->setText(money(text::Arredondar(2, juros)));
    m_ltotal_receber->setText(money(text::Arredondar(2, total)));
    m_ltotal_recebidas->setText(money(text::Arredondar(2, pago)));
}

void Tfrmcliente::mostrarVenda(int row)
{
    if (!m_qrvendas->isOpen() || row < 0 || row >= m_qrvendas->recordCount())
        return;
    const QString client = codigoAtual();
    const QString sale = m_qrvendas->rowValue(row, m_qrvendas->fieldIndex(QStringLiteral("CODIGO")))
                             .toString();
    try {
        m_qrprodutos->close();
        m_qrprodutos->setSql(QStringLiteral(
            "select m.codproduto, p.produto, m.unidade, m.qtde, m.unitario, m.total, m.serial "
            "from c000032 m left join c000025 p on p.codigo = m.codproduto "
            "where m.codnota = :nota and m.codcliente = :cod"));
        m_qrprodutos->setParam(QStringLiteral("nota"), sale);
        m_qrprodutos->setParam(QStringLiteral("cod"), client);
        m_qrprodutos->open();
        m_gprodutoscomprados->setTitle(QStringLiteral("PRODUTOS COMPRADOS [NOTA: ") + sale
                                       + QStringLiteral("]"));
        m_qrreceber->close();
        m_qrreceber->setSql(QStringLiteral(
            "select codigo, codcliente, codvenda, documento, situacao, data_vencimento, "
            "data_pagamento, valor_original, valor_pago, valor_atual from c000049 where "
            "codvenda = :venda and codcliente = :cod and situacao = 1 "
            "order by data_vencimento, codigo"));
        m_qrreceber->setParam(QStringLiteral("venda"), sale);
        m_qrreceber->setParam(QStringLiteral("cod"), client);
        m_qrreceber->open();
        m_qrrecebidas->close();
        m_qrrecebidas->setParam(QStringLiteral("cod"), client);
        m_qrrecebidas->open();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // The next load of the page lists every open instalment again.
    m_qrreceber->setSql(QStringLiteral(
        "select codigo, codcliente, codvenda, documento, situacao, data_vencimento, "
        "data_pagamento, valor_original, valor_pago, valor_atual from c000049 where "
        "codcliente = :cod and situacao = 1 order by data_vencimento, codigo"));
    somarParcelas();
}

void Tfrmcliente::mostrarPagamentos(bool recebidas, int row)
{
    db::Dataset &ds = recebidas ? *m_qrrecebidas : *m_qrreceber;
    if (!ds.isOpen() || row < 0 || row >= ds.recordCount())
        return;
    if (!recebidas && ds.rowValue(row, ds.fieldIndex(QStringLiteral("VALOR_PAGO"))).toDouble() == 0)
        return;
    const QString conta = ds.rowValue(row, ds.fieldIndex(QStringLiteral("CODIGO"))).toString();
    const QString cliente = ds.rowValue(row, ds.fieldIndex(QStringLiteral("CODCLIENTE"))).toString();
    m_lista_pagamentos->clear();
    try {
        m_lista_pagamentos->addItems(m_cadastro->pagamentos(conta, cliente));
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    m_ppagamentos->show();
}

void Tfrmcliente::carregarAutorizados()
{
    try {
        m_qrautorizados->close();
        m_qrautorizados->setParam(QStringLiteral("cod"), codigoAtual());
        m_qrautorizados->open();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmcliente::excluirAutorizado()
{
    if (!m_qrautorizados->isOpen() || m_qrautorizados->isEmpty())
        return;
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("Tem certeza que deseja excluir este registro?"),
                         dialogs::Button::Yes | dialogs::Button::No)
        != dialogs::Button::Yes)
        return;
    try {
        if (m_qrautorizados->isEditing())
            m_qrautorizados->cancel();
        m_qrautorizados->remove();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmcliente::carregarServicos()
{
    try {
        m_qrservicos->close();
        m_qrservicos->setParam(QStringLiteral("cod"), codigoAtual());
        m_qrservicos->open();
    } catch (const db::Error &) {
        // Without the service tables the page shows no rows.
    }
}

// --- pictures ----------------------------------------------------------------------

void Tfrmcliente::carregarFotos()
{
    m_lista_fotos->blockSignals(true);
    m_lista_fotos->clear();
    const QString code = codigoAtual();
    if (!code.isEmpty()) {
        try {
            const QStringList fotos = m_cadastro->fotos(code);
            for (int i = 0; i < fotos.size(); ++i) {
                auto *item = new QListWidgetItem(QStringLiteral("Foto %1").arg(i + 1));
                item->setData(Qt::UserRole, fotos.at(i));
                m_lista_fotos->addItem(item);
            }
        } catch (const db::Error &) {
        }
    }
    m_lista_fotos->blockSignals(false);
}

void Tfrmcliente::mostrarFotoCampo()
{
    const QString path = codigoAtual().isEmpty()
                             ? QString()
                             : dataset().field(QStringLiteral("FOTO")).asString();
    if (path.isEmpty()) {
        m_imagem->clear();
        return;
    }
    QPixmap picture;
    if (!picture.load(path)) {
        m_imagem->clear();
        m_imagem->setText(QStringLiteral("Não foi possível abrir a foto: ") + path);
        return;
    }
    m_imagem->setPixmap(picture.scaled(m_imagem->size(), Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation));
}

void Tfrmcliente::mostrarFoto(int entry)
{
    QListWidgetItem *item = m_lista_fotos->item(entry);
    if (!item)
        return;
    QPixmap picture;
    try {
        picture.loadFromData(m_cadastro->foto(item->data(Qt::UserRole).toString()));
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    m_imagem->setPixmap(picture.scaled(m_imagem->size(), Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation));
}

void Tfrmcliente::fotoDeArquivo()
{
    QString path;
    if (m_chooser) {
        path = m_chooser();
    } else {
        path = QFileDialog::getOpenFileName(this, QString(), m_modulo.pasta_foto_cliente,
                                            QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp)"));
    }
    if (!path.isEmpty())
        adicionarFoto(path);
}

void Tfrmcliente::adicionarFoto(const QString &path)
{
    const QString code = codigoAtual();
    if (code.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Não foi possível abrir a foto: ")
                                                   + path);
        return;
    }
    const QByteArray bytes = file.readAll();
    if (!isEditing())
        alterar();
    if (dataset().isEditing())
        dataset().field(QStringLiteral("FOTO")).setValue(path.left(100));
    QPixmap picture;
    picture.loadFromData(bytes);
    m_imagem->setPixmap(picture.scaled(m_imagem->size(), Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation));
    try {
        m_cadastro->adicionarFoto(code, bytes);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    carregarFotos();
}

void Tfrmcliente::removerFoto()
{
    QListWidgetItem *item = m_lista_fotos->currentItem();
    if (!isEditing())
        alterar();
    if (item) {
        try {
            m_cadastro->removerFoto(item->data(Qt::UserRole).toString());
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    }
    carregarFotos();
    m_imagem->clear();
    if (dataset().isEditing())
        dataset().field(QStringLiteral("FOTO")).setValue(QString());
}

void Tfrmcliente::botaoCamera()
{
    if (!m_cameraPresent)
        return;
    if (!m_cameraOn) {
        m_barquivo->hide();
        m_bremover->hide();
        if (!m_camera) {
            m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
            m_captura = new QMediaCaptureSession(this);
            m_captura->setCamera(m_camera);
            m_captura->setVideoOutput(m_camera_area);
        }
        m_imagem->hide();
        m_camera_area->show();
        m_camera->start();
        m_cameraOn = true;
        return;
    }
    m_cameraOn = false;
    const QImage frame = m_camera_area->videoSink()->videoFrame().toImage();
    m_camera->stop();
    m_camera_area->hide();
    m_imagem->show();
    m_barquivo->show();
    m_bremover->show();
    if (frame.isNull()) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("Nenhuma imagem foi capturada pela câmera."));
        return;
    }
    m_imagem->setPixmap(QPixmap::fromImage(frame).scaled(m_imagem->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
    const QString code = codigoAtual();
    if (code.isEmpty())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "JPG");
    try {
        m_cadastro->adicionarFoto(code, bytes);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    carregarFotos();
}

} // namespace kd::partners
