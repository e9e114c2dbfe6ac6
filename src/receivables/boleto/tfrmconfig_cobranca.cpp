/*
 * Edits the billing accounts kept in c000064, on top of the generic register window. The
 * constructor binds each box to a column of the module's shared dataset and spreads the boxes over
 * a heading and five tabs. The account's kind rules the form: its radios write TIPO and decide
 * which tabs are visible, and moving to another record sets the radios from the column again. Bank
 * account numbers come from a second shared dataset, which openDataset() has to open before they
 * can be searched. The remaining methods give the register its rules for new records, saving,
 * deleting and the user log.
 */
#include "receivables/boleto/tfrmconfig_cobranca.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/text.h"
#include "platform/ui/codefield.h"
#include "platform/ui/databinding.h"
#include "receivables/boleto/billingaccount.h"
#include "registers/lookups/tfrmloc_contacorrente.h"
#include "validators/cnpjreading.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

namespace kd::receivables::boleto {

namespace {

// The combo box is bound to TIPO_BOLETO by its text, so entries can be reordered or added, but
// renaming one parts it from the accounts already saved with the old name.
const char *const kLayoutsBoleto[] = {
    "Padrao",
    "PadraoHTML",
    "PadraoReciboPersonalizadoHTML",
    "Invertido",
    "CarnetReciboLateralDireita",
    "CarnetReciboLateralEsquerda",
    "PadraoReciboPersonalizado",
    "InvertidoReciboPersonalizado",
    "CarnetReciboLateralDireitaPersonalizado",
    "CarnetReciboLateralEsquerdaPersonalizado",
    "PadraoEnderecadoVerso",
    "InvertidoEnderecadoVerso",
    "PadraoEnderecadoVersoReciboPersonalizado",
    "InvertidoEnderecadoVersoReciboPersonalizado",
    "PadraoVersoPersonalizado",
    "InvertidoVersoPersonalizado",
    "PadraoVersoPersonalizadoReciboPersonalizado",
    "InvertidoVersoPersonalizadoReciboPersonalizado",
    "CarnetReciboTopo",
    "CarnetReciboTopoPersonalizado",
};

const char *const kLayoutsRemessa[] = {"CBR641",      "CBR643",      "CNAB400",     "DebitoCC",
                                       "DebitoCC400", "DebitoSIACC", "FEBRABAN240", "Interchange"};

// Box caption, line column, column column.
const char *const kPosicoes[][3] = {
    {"VENCIMENTO", "LIN_VENCIMENTO", "COL_VENCIMENTO"},
    {"DATA DOCTO.", "LIN_DATADOC", "COL_DATADOC"},
    {"NUMERO DOCTO.", "LIN_NUMERO", "COL_NUMERO"},
    {"ESPÉC. DOCTO.", "LIN_ESPDOC", "COL_ESPDOC"},
    {"ACEITE", "LIN_ACEITE", "COL_ACEITE"},
    {"ESPÉCIE", "LIN_ESP", "COL_ESP"},
    {"QUANTIDADE", "LIN_QTDE", "COL_QTDE"},
    {"VALOR:", "LIN_VALOR", "COL_VALOR"},
    {"VALOR DOCTO.", "LIN_VALORDOC", "COL_VALORDOC"},
    {"DESCONTO", "LIN_DESCONTO", "COL_DESCONTO"},
    {"OUTRAS DEDU.", "LIN_OUTRAS", "COL_OUTRAS"},
    {"MORA/MULTA", "LIN_MORA", "COL_MORA"},
    {"OUTROS ACRÉ.", "LIN_OUTROS", "COL_OUTROS"},
    {"VALOR COBR.", "LIN_COBRADO", "COL_COBRADO"},
    {"SACADO", "LIN_CEDENTE", "COL_CEDENTE"},
    {"ENDER. SACADO", "LIN_CEDENTEENDER", "COL_CEDENTEENDER"},
};

// Three radios side by side, named prefix1 to prefix3.
QHBoxLayout *radios(QRadioButton *(&out)[3], const QString &prefix,
                    const std::array<QString, 3> &captions)
{
    // Neither the layout nor the radios have a parent until the caller adds the row to a form.
    // Radios exclude each other within one parent widget, so each set has to end up in a parent of
    // its own: the kinds sit on the form itself, the statement kinds on their tab page.
    auto *row = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        out[i] = new QRadioButton(captions[i]);
        out[i]->setObjectName(prefix + QString::number(i + 1));
        row->addWidget(out[i]);
    }
    return row;
}

// Blank counts as valid, so a column may stay empty. Otherwise the text has to fit an int: " 12 "
// passes, while "1,5" and "3000000000" fail.
bool isIntegerText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

Tfrmconfig_cobranca::Tfrmconfig_cobranca(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                                         QWidget *owner)
    : ui::RegisterWindow(services, modulo.dataset(QStringLiteral("qrconfig_cobrebem")),
                         QStringLiteral("Boleto Bancário"), owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("frmconfig_cobranca"));
    setWindowTitle(QStringLiteral("CONFIGURAÇÕES | Boleto Bancário"));
    auto *outer = new QVBoxLayout(pficha());
    auto *top = new QGridLayout;
    outer->addLayout(top);
    // Makes a box that is already bound to its column. The object name is more than a label:
    // pickLogo() finds its box by it. A length of 0 or less would set no limit.
    auto edit = [this](const QString &name, const QString &field, int maxLength) {
        auto *e = new QLineEdit;
        e->setObjectName(name);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        ui::bindLineEdit(e, dataset(), field);
        return e;
    };
    auto addRow = [](QGridLayout *grid, int row, const QString &caption, QWidget *w) {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(w, row, 1);
    };
    // The heading's fields two a line.
    auto addTop = [top](int index, const QString &caption, QWidget *w) {
        top->addWidget(new QLabel(caption), index / 2, (index % 2) * 2);
        top->addWidget(w, index / 2, (index % 2) * 2 + 1);
    };
    auto *codigo = edit(QStringLiteral("ecodigo"), QStringLiteral("CODIGO"), 6);
    codigo->setReadOnly(true);
    addTop(0, QStringLiteral("Código:"), codigo);
    m_descricao = edit(QStringLiteral("edescricao"), QStringLiteral("DESCRICAO"), 40);
    addTop(1, QStringLiteral("Cedente:"), m_descricao);
    m_conta = edit(QStringLiteral("econta"), QStringLiteral("CODCONTA"), 15);
    m_buscaConta = new QPushButton(QStringLiteral("..."));
    m_buscaConta->setObjectName(QStringLiteral("bconta"));
    // In a dialog, Enter may press an auto-default button; without this the key could open the
    // look-up from an unrelated box.
    m_buscaConta->setAutoDefault(false);
    connect(m_buscaConta, &QPushButton::clicked, this, [this] { lookUpAccount(); });
    auto *account = new QHBoxLayout;
    account->setContentsMargins(0, 0, 0, 0);
    account->addWidget(m_conta);
    account->addWidget(m_buscaConta);
    auto *accountBox = new QWidget;
    accountBox->setLayout(account);
    accountBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_buscaConta->setMaximumWidth(40);
    addTop(2, QStringLiteral("Conta:"), accountBox);
    m_contaDig = edit(QStringLiteral("econtadig"), QStringLiteral("CODCONTADIG"), 20);
    addTop(3, QStringLiteral("Dígito:"), m_contaDig);
    addTop(4, QStringLiteral("Dígito Agência:"),
           edit(QStringLiteral("eagenciadig"), QStringLiteral("AGENCIADIG"), 20));
    m_codigoCedente = edit(QStringLiteral("ecodigo_cedente"), QStringLiteral("CODIGO_CEDENTE"),
                           20);
    addTop(5, QStringLiteral("Código Cedente:"), m_codigoCedente);
    m_cnpj = edit(QStringLiteral("ecnpj"), QStringLiteral("CNPJ"), 18);
    addTop(6, QStringLiteral("CNPJ:"), m_cnpj);
    addTop(7, QStringLiteral("Convênio:"),
           edit(QStringLiteral("econvenio"), QStringLiteral("CONVENIO"), 20));
    auto *kinds = radios(m_kinds, QStringLiteral("rtipo"),
                         {QStringLiteral("Normal"), QStringLiteral("Formulário Pré-impresso"),
                          QStringLiteral("Layout Bancário")});
    for (int i = 0; i < 3; ++i) {
        // The signal also comes from the radio that loses its tick, which is ignored, and from
        // ticks set by code. The tabs follow in every case, but TIPO is written only while the
        // record is being edited, as "1", "2" or "3" from left to right.
        connect(m_kinds[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            showKind(i + 1);
            if (dataset().isEditing())
                dataset().field(QStringLiteral("TIPO")).setAsString(QString::number(i + 1));
        });
    }
    outer->addLayout(kinds);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("pgpaginas"));
    outer->addWidget(m_pages);
    // Tabs get their index from the order of these calls, and showKind() shows and hides them by
    // index. A page put in between would shift the numbers used there.
    auto page = [this](const QString &caption) {
        auto *w = new QWidget;
        m_pages->addTab(w, caption);
        return new QGridLayout(w);
    };
    auto integer = [this, &edit](const QString &name, const QString &field,
                                 const QString &caption) {
        // Going through here also enters the box in the list that validate() checks; a
        // whole-number column bound with edit() alone would be saved unchecked. The caption is the
        // one named in the error message.
        QLineEdit *e = edit(name, field, 10);
        m_integers.append({e, caption});
        return e;
    };

    QGridLayout *boleto = page(QStringLiteral("Boleto"));
    {
        auto *logo = new QHBoxLayout;
        logo->setContentsMargins(0, 0, 0, 0);
        logo->addWidget(edit(QStringLiteral("elogo"), QStringLiteral("ARQUIVO_LOGOMARCA"), 100));
        auto *pick = new QPushButton(QStringLiteral("..."));
        pick->setObjectName(QStringLiteral("blogo"));
        pick->setAutoDefault(false);
        connect(pick, &QPushButton::clicked, this, [this] { pickLogo(); });
        logo->addWidget(pick);
        auto *logoBox = new QWidget;
        logoBox->setLayout(logo);
        logoBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        pick->setMaximumWidth(40);
        addRow(boleto, 0, QStringLiteral("Logomarca:"), logoBox);
    }
    auto *layout = new QComboBox;
    layout->setObjectName(QStringLiteral("ctipo_boleto"));
    for (const char *n : kLayoutsBoleto)
        layout->addItem(QString::fromLatin1(n));
    ui::bindComboBoxText(layout, dataset(), QStringLiteral("TIPO_BOLETO"));
    addRow(boleto, 1, QStringLiteral("Layout:"), layout);
    addRow(boleto, 2, QStringLiteral("Nosso Número Início:"),
           integer(QStringLiteral("enn_inicio"), QStringLiteral("NOSSONUMERO_INICIO"),
                   QStringLiteral("Nosso Número Início")));
    addRow(boleto, 3, QStringLiteral("Nosso Número Fim:"),
           integer(QStringLiteral("enn_fim"), QStringLiteral("NOSSONUMERO_FIM"),
                   QStringLiteral("Nosso Número Fim")));
    addRow(boleto, 4, QStringLiteral("Próximo Nosso Número:"),
           integer(QStringLiteral("enn_proximo"), QStringLiteral("NOSSONUMERO_PROXIMO"),
                   QStringLiteral("Próximo Nosso Número")));
    addRow(boleto, 5, QStringLiteral("Margem Superior:"),
           integer(QStringLiteral("emargem"), QStringLiteral("MARGEM_SUPERIOR"),
                   QStringLiteral("Margem Superior")));
    QLineEdit *variacao = edit(QStringLiteral("evariacao"), QStringLiteral("VARIACAO_MODALIDADE"),
                               10);
    addRow(boleto, 6, QStringLiteral("Var. Carteira/Modalidade:"), variacao);
    // Enter on the last box of this page goes to the button "bgravar" instead of the next box.
    setEnterTarget(variacao, button(QStringLiteral("bgravar")));

    QGridLayout *remessa = page(QStringLiteral("Remessa/Retorno"));
    // The remittance's settings and the return file's, each folder shown while its box is
    // ticked; both layouts offer the same names (free text accepted).
    auto fileSettings = [&](int first, const QString &caption, const QString &prefix,
                            const QString &suffix) {
        auto *usa = new QCheckBox(caption);
        usa->setObjectName(QStringLiteral("c") + suffix);
        // The prefix forms column names and the suffix object names: "REMESSA" gives
        // REMESSA_UTILIZA, REMESSA_LOCAL and REMESSA_LAYOUT, and "remessa" gives "cremessa",
        // "eremessa_local" and "cremessa_layout".
        ui::bindCheckBox(usa, dataset(), prefix + QStringLiteral("_UTILIZA"));
        remessa->addWidget(usa, first, 0, 1, 3);
        auto *label = new QLabel(QStringLiteral("Pasta:"));
        QLineEdit *folder = edit(QStringLiteral("e") + suffix + QStringLiteral("_local"),
                                 prefix + QStringLiteral("_LOCAL"), 100);
        auto *pick = new QPushButton(QStringLiteral("..."));
        pick->setObjectName(QStringLiteral("b") + suffix + QStringLiteral("_local"));
        pick->setAutoDefault(false);
        pick->setMaximumWidth(40);
        // Captured by value, because the button can be clicked long after the constructor and its
        // local names are gone.
        connect(pick, &QPushButton::clicked, this, [this, folder, prefix] {
            const QString chosen = dialogs::chooseFolder(QStringLiteral("Pasta"), folder->text());
            // An empty answer means that no folder was chosen. The folder can be looked at while
            // browsing, but it is stored only while the record is being edited.
            if (chosen.isEmpty() || !dataset().isEditing())
                return;
            dataset().field(prefix + QStringLiteral("_LOCAL")).setAsString(chosen);
            folder->setText(chosen);
        });
        remessa->addWidget(label, first + 1, 0);
        remessa->addWidget(folder, first + 1, 1);
        remessa->addWidget(pick, first + 1, 2);
        const auto show = [label, folder, pick](bool on) {
            label->setVisible(on);
            folder->setVisible(on);
            pick->setVisible(on);
        };
        connect(usa, &QCheckBox::toggled, this, show);
        // The toggled signal comes only with a change, so the state at construction has to be
        // applied once by hand.
        show(usa->isChecked());
        auto *layoutFile = new QComboBox;
        layoutFile->setObjectName(QStringLiteral("c") + suffix + QStringLiteral("_layout"));
        layoutFile->setEditable(true);
        for (const char *n : kLayoutsRemessa)
            layoutFile->addItem(QString::fromLatin1(n));
        ui::bindComboBoxText(layoutFile, dataset(), prefix + QStringLiteral("_LAYOUT"));
        remessa->addWidget(new QLabel(QStringLiteral("Layout:")), first + 2, 0);
        remessa->addWidget(layoutFile, first + 2, 1, 1, 2);
    };
    fileSettings(0, QStringLiteral("Utiliza Remessa"), QStringLiteral("REMESSA"),
                 QStringLiteral("remessa"));
    remessa->addWidget(new QLabel(QStringLiteral("Sequência:")), 3, 0);
    remessa->addWidget(integer(QStringLiteral("eremessa_sequencia"),
                               QStringLiteral("REMESSA_SEQUENCIA"), QStringLiteral("Sequência")),
                       3, 1, 1, 2);
    fileSettings(4, QStringLiteral("Utiliza Retorno"), QStringLiteral("RETORNO"),
                 QStringLiteral("retorno"));
    remessa->setRowStretch(7, 1);

    QGridLayout *instrucoes = page(QStringLiteral("Instruções"));
    // The column names end in 1 to 3 while the grid lines start at 0; only the first line carries
    // the caption, so the three read as one text.
    for (int i = 1; i <= 3; ++i) {
        QLineEdit *line = edit(QStringLiteral("einstrucoes%1").arg(i),
                               QStringLiteral("INSTRUCOES_%1").arg(i), 80);
        addRow(instrucoes, i - 1, i == 1 ? QStringLiteral("Instruções:") : QString(), line);
        if (i == 3)
            setEnterTarget(line, button(QStringLiteral("bgravar")));
    }

    QGridLayout *demonstrativo = page(QStringLiteral("Demonstrativo"));
    auto *statementKinds = radios(m_statementKinds, QStringLiteral("rdemonstrativo"),
                                  {QStringLiteral("Resumo Venda"),
                                   QStringLiteral("Igual Instruções"),
                                   QStringLiteral("Personalizado")});
    for (int i = 0; i < 3; ++i) {
        // Stored as a number from 1 to 3, unlike TIPO, which is written as text. Outside editing a
        // tick changes nothing in the record.
        connect(m_statementKinds[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && dataset().isEditing())
                dataset().field(QStringLiteral("DEMONSTRATIVO_TIPO")).setAsInt(i + 1);
        });
    }
    demonstrativo->addLayout(statementKinds, 0, 0, 1, 2);
    for (int i = 1; i <= 8; ++i) {
        QLineEdit *line = edit(QStringLiteral("edemonstrativo%1").arg(i),
                               QStringLiteral("DEMONSTRATIVO_%1").arg(i), 80);
        addRow(demonstrativo, i, i == 1 ? QStringLiteral("Demonstrativo:") : QString(), line);
        if (i == 8)
            setEnterTarget(line, button(QStringLiteral("bgravar")));
    }

    QGridLayout *posicoes = page(QStringLiteral("Configuração das Posições"));
    // Two boxes a line, so that the form fits a 768-line screen.
    int box = 0;
    for (const auto &p : kPosicoes) {
        const QString caption = QString::fromUtf8(p[0]);
        const int r = box / 2;
        const int c0 = (box % 2) * 3;
        posicoes->addWidget(new QLabel(caption), r, c0);
        for (int c = 1; c <= 2; ++c)
            posicoes->addWidget(integer(QStringLiteral("e") + QString::fromLatin1(p[c]).toLower(),
                                        QString::fromLatin1(p[c]), caption),
                                r, c0 + c);
        ++box;
    }
    int row = (box + 1) / 2;
    posicoes->addWidget(new QLabel(QStringLiteral("INSTRUÇÕES")), row, 0);
    // The three instruction lines share one column position, so it stands alone in the grid column
    // used for column positions; each line's own LIN_INST box follows below it.
    posicoes->addWidget(integer(QStringLiteral("ecol_instrucoes"),
                                QStringLiteral("COL_INSTRUCOES"), QStringLiteral("INSTRUÇÕES")),
                        row++, 2);
    for (int i = 1; i <= 3; ++i) {
        posicoes->addWidget(new QLabel(QStringLiteral("LIN.%1").arg(i)), row, 0);
        posicoes->addWidget(integer(QStringLiteral("elin_inst%1").arg(i),
                                    QStringLiteral("LIN_INST%1").arg(i),
                                    QStringLiteral("LIN.%1").arg(i)),
                            row++, 1);
    }
    posicoes->addWidget(new QLabel(QStringLiteral("ENTRE-LINHAS")), row, 0);
    posicoes->addWidget(integer(QStringLiteral("eentre_linhas"), QStringLiteral("ENTRE_LINHAS"),
                                QStringLiteral("ENTRE-LINHAS")),
                        row++, 1);
    posicoes->addWidget(new QLabel(QStringLiteral("ACERTO:")), row, 0);
    posicoes->addWidget(integer(QStringLiteral("eacerto"), QStringLiteral("ACERTO_ENTRE_LINHAS"),
                                QStringLiteral("ACERTO:")),
                        row++, 1);
    m_cnpj->installEventFilter(this);
    m_conta->installEventFilter(this);
    m_contaDig->installEventFilter(this);
    // Kept as a replaceable step. The window is modal, so lookUpAccount() continues once it is
    // closed and reads the row on which "qrcontacorrente" then stands; whatever is put here
    // instead has to leave that dataset on the chosen row.
    m_accountLookUp = [this] {
        lookups::Tfrmloc_contacorrente look(m_modulo, this);
        look.exec();
    };
}

// Both datasets belong to the module and may still be open from earlier use, so each is closed
// before its SQL is set. The bank accounts are opened too because enterOnAccount() searches them
// and lookUpAccount() copies from them.
void Tfrmconfig_cobranca::openDataset()
{
    db::Dataset &accounts = m_modulo.dataset(QStringLiteral("qrcontacorrente"));
    accounts.close();
    accounts.setSql(QStringLiteral("select * from c000041 order by conta"));
    accounts.open();
    db::Dataset &d = dataset();
    d.close();
    d.setSql(QStringLiteral("select * from c000064 order by codigo"));
    d.open();
    d.first();
}

// Runs the look-up, then copies account number and digit from the current row. Nothing is copied
// while the record is only being browsed, or when the accounts are closed or empty.
void Tfrmconfig_cobranca::lookUpAccount()
{
    if (m_accountLookUp)
        m_accountLookUp();
    db::Dataset &accounts = m_modulo.dataset(QStringLiteral("qrcontacorrente"));
    if (!dataset().isEditing() || !accounts.isOpen() || accounts.isEmpty())
        return;
    const QString conta = accounts.field(QStringLiteral("CONTA")).asString();
    const QString digito = accounts.field(QStringLiteral("CONTADIG")).asString();
    dataset().field(QStringLiteral("CODCONTA")).setAsString(conta);
    dataset().field(QStringLiteral("CODCONTADIG")).setAsString(digito);
    // The boxes are set along with the columns, so that the window and the record agree at once;
    // the focus then skips the digit, which is already filled.
    m_conta->setText(conta);
    m_contaDig->setText(digito);
    m_codigoCedente->setFocus(Qt::OtherFocusReason);
}

// Serves Enter in both the account and the digit box, but always searches for the text of the
// account box. Blank text leads to the look-up button, a known number moves on and leaves the
// boxes as typed, and an unknown one opens the look-up.
void Tfrmconfig_cobranca::enterOnAccount()
{
    const QString typed = m_conta->text().trimmed();
    if (typed.isEmpty()) {
        m_buscaConta->setFocus(Qt::OtherFocusReason);
        return;
    }
    db::Dataset &accounts = m_modulo.dataset(QStringLiteral("qrcontacorrente"));
    if (ui::Locregistro(accounts, typed, QStringLiteral("CONTA")))
        m_codigoCedente->setFocus(Qt::OtherFocusReason);
    else
        lookUpAccount();
}

void Tfrmconfig_cobranca::pickLogo()
{
    if (!dataset().isEditing())
        return;
    // Starts in the "img" folder beside the program, though a picture from any other folder can be
    // taken; the path is stored as the dialog returns it.
    const QString chosen = dialogs::openFile(
        QStringLiteral("Logomarca"),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("img")),
        QStringLiteral("Imagens (*.bmp *.jpg *.jpeg *.png *.gif);;Todos os arquivos (*)"));
    if (chosen.isEmpty())
        return;
    dataset().field(QStringLiteral("ARQUIVO_LOGOMARCA")).setAsString(chosen);
    // Found by name because the constructor keeps no member for this box.
    if (auto *e = findChild<QLineEdit *>(QStringLiteral("elogo")))
        e->setText(chosen);
}

void Tfrmconfig_cobranca::newRecord()
{
    // The column is set directly and not left to the radio: if the third radio is already ticked
    // from the record before, ticking it again sends no signal and TIPO would stay empty.
    dataset().field(QStringLiteral("TIPO")).setAsString(QStringLiteral("3"));
    m_kinds[2]->setChecked(true);
}

void Tfrmconfig_cobranca::currentRecordChanged()
{
    // The shared dataset is closed and reopened when the window opens again: no record then.
    if (!dataset().isOpen())
        return;
    const QString tipo = dataset().field(QStringLiteral("TIPO")).asString().trimmed();
    const int kind = tipo.toInt();
    if (kind >= 1 && kind <= 3) {
        // Showing a record must not write to it, so the radio's signal is held back; that also
        // silences the handler that switches the tabs, hence the direct call to showKind().
        const QSignalBlocker block(m_kinds[kind - 1]);
        m_kinds[kind - 1]->setChecked(true);
        showKind(kind);
    }
    // The value 2 ticks the second radio and clears the others; 0, which matches none of them,
    // clears all three.
    const int statement = dataset().field(QStringLiteral("DEMONSTRATIVO_TIPO")).asInt();
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker block(m_statementKinds[i]);
        // A radio group allows no "none ticked" once one was: take exclusivity off to clear.
        m_statementKinds[i]->setAutoExclusive(false);
        m_statementKinds[i]->setChecked(statement == i + 1);
        m_statementKinds[i]->setAutoExclusive(true);
    }
}

void Tfrmconfig_cobranca::showKind(int kind)
{
    // Pages: Boleto, Remessa/Retorno, Instruções, Demonstrativo, Posições.
    const bool preImpresso = kind == 2;
    m_pages->setTabVisible(0, !preImpresso);
    m_pages->setTabVisible(1, !preImpresso);
    m_pages->setTabVisible(3, !preImpresso);
    m_pages->setTabVisible(4, preImpresso);
}

bool Tfrmconfig_cobranca::eventFilter(QObject *watched, QEvent *event)
{
    // The event goes on to the base class afterwards, as the box still has to handle its own loss
    // of focus.
    if (watched == m_cnpj && event->type() == QEvent::FocusOut)
        leaveCnpj();
    if ((watched == m_conta || watched == m_contaDig) && event->type() == QEvent::KeyPress
        && dataset().isEditing()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            enterOnAccount();
            // Swallowed, so that the register window's own Enter handling does not move the focus
            // a second time.
            return true;
        }
    }
    return ui::RegisterWindow::eventFilter(watched, event);
}

// Checks the number when the box is left and answers false only for one that fails. A blank number
// passes, and so does any text while the record is not being edited.
bool Tfrmconfig_cobranca::leaveCnpj()
{
    const QString typed = m_cnpj->text().trimmed();
    if (!dataset().isEditing() || typed.isEmpty())
        return true;
    const QString digits = text::somenteNumero(typed);
    if (validators::TestaCnpj(digits)) {
        // Fourteen bare digits get the usual mask: 12345678000195 becomes 12.345.678/0001-95. Text
        // that already has a hyphen is kept as typed.
        if (!typed.contains(u'-') && digits.size() == 14) {
            const QString masked = digits.left(2) + u'.' + digits.mid(2, 3) + u'.'
                                   + digits.mid(5, 3) + u'/' + digits.mid(8, 4) + u'-'
                                   + digits.mid(12, 2);
            dataset().field(QStringLiteral("CNPJ")).setAsString(masked);
            m_cnpj->setText(masked);
        }
        return true;
    }
    dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                     QStringLiteral("CNPJ Inválido!"));
    // A refused number is cut down to its digits in both column and box, and the user is sent back
    // to it.
    dataset().field(QStringLiteral("CNPJ")).setAsString(digits);
    m_cnpj->setText(digits);
    m_cnpj->setFocus(Qt::OtherFocusReason);
    return false;
}

bool Tfrmconfig_cobranca::validate()
{
    // Covers the boxes on hidden tabs as well, and stops at the first bad one so that the message
    // and the focus point to the same box.
    for (const auto &[e, caption] : std::as_const(m_integers)) {
        if (!isIntegerText(e->text())) {
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                             QStringLiteral("O campo \"") + caption
                                 + QStringLiteral("\" deve ser um número inteiro!"));
            e->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // A bank-layout account is checked as the slip run will read it.
    if (dataset().field(QStringLiteral("TIPO")).asString().trimmed() == QLatin1String("3")) {
        // An empty answer means that nothing is wrong; any other text is shown to the user as it
        // is and stops the save.
        const QString problema = problemaDoBoleto(
            m_modulo.Conexao, dataset().field(QStringLiteral("DESCRICAO")).asString(),
            dataset().field(QStringLiteral("CODCONTA")).asString());
        if (!problema.isEmpty()) {
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), problema);
            return false;
        }
    }
    return true;
}

// Refuses as long as any row of c000049 carries this code in codcedente, since deleting the
// account would leave those receivables pointing at nothing.
bool Tfrmconfig_cobranca::mayDelete()
{
    const QString code = dataset().field(QStringLiteral("CODIGO")).asString();
    const int named = db::scalar(
                          m_modulo.Conexao,
                          QStringLiteral("select count(*) from c000049 where codcedente = ?"),
                          {code})
                          .toInt();
    if (named == 0)
        return true;
    dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                     QStringLiteral("Este cedente está em contas a receber e não pode ser "
                                    "excluído!"));
    return false;
}

// Here the kind is the operation, not the account's kind: 1 adds, 2 changes, 3 deletes, and any
// other value gives an empty text. The name is read from the current record, so for a deletion the
// text has to be fetched while that record is still there.
QString Tfrmconfig_cobranca::userLogText(int kind) const
{
    const QString name = dataset().field(QStringLiteral("DESCRICAO")).asString();
    switch (kind) {
    case 1:
        return QStringLiteral("Incluiu Cedente - ") + name;
    case 2:
        return QStringLiteral("Alterou Cedente - ") + name;
    case 3:
        return QStringLiteral("Excluiu Cedente - ") + name;
    }
    return {};
}

QWidget *Tfrmconfig_cobranca::firstField() const
{
    // The name and not the code, because the code box is read-only.
    return m_descricao;
}

} // namespace kd::receivables::boleto
