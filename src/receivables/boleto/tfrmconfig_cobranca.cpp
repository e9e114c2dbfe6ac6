#include "receivables/boleto/tfrmconfig_cobranca.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/text.h"
#include "platform/ui/databinding.h"
#include "receivables/boleto/billingaccount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kd::receivables::boleto {

namespace {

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
    addTop(2, QStringLiteral("Conta:"),
           edit(QStringLiteral("econta"), QStringLiteral("CODCONTA"), 15));
    addTop(3, QStringLiteral("Dígito:"),
           edit(QStringLiteral("econtadig"), QStringLiteral("CODCONTADIG"), 20));
    addTop(4, QStringLiteral("Dígito Agência:"),
           edit(QStringLiteral("eagenciadig"), QStringLiteral("AGENCIADIG"), 20));
    addTop(5, QStringLiteral("Código Cedente:"),
           edit(QStringLiteral("ecodigo_cedente"), QStringLiteral("CODIGO_CEDENTE"), 20));
    m_cnpj = edit(QStringLiteral("ecnpj"), QStringLiteral("CNPJ"), 18);
    addTop(6, QStringLiteral("CNPJ:"), m_cnpj);
    addTop(7, QStringLiteral("Convênio:"),
           edit(QStringLiteral("econvenio"), QStringLiteral("CONVENIO"), 20));
    auto *kinds = new QHBoxLayout;
    const QString kindCaptions[3] = {QStringLiteral("Normal"),
                                     QStringLiteral("Formulário Pré-impresso"),
                                     QStringLiteral("Layout Bancário")};
    for (int i = 0; i < 3; ++i) {
        m_kinds[i] = new QRadioButton(kindCaptions[i]);
        m_kinds[i]->setObjectName(QStringLiteral("rtipo%1").arg(i + 1));
        kinds->addWidget(m_kinds[i]);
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
    auto page = [this](const QString &caption) {
        auto *w = new QWidget;
        m_pages->addTab(w, caption);
        return new QGridLayout(w);
    };
    auto integer = [this, &edit](const QString &name, const QString &field,
                                 const QString &caption) {
        QLineEdit *e = edit(name, field, 10);
        m_integers.append({e, caption});
        return e;
    };

    QGridLayout *boleto = page(QStringLiteral("Boleto"));
    addRow(boleto, 0, QStringLiteral("Logomarca:"),
           edit(QStringLiteral("elogo"), QStringLiteral("ARQUIVO_LOGOMARCA"), 100));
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
    addRow(boleto, 6, QStringLiteral("Var. Carteira/Modalidade:"),
           edit(QStringLiteral("evariacao"), QStringLiteral("VARIACAO_MODALIDADE"), 10));

    QGridLayout *remessa = page(QStringLiteral("Remessa/Retorno"));
    auto *usa = new QCheckBox(QStringLiteral("Utiliza Remessa"));
    usa->setObjectName(QStringLiteral("cremessa"));
    ui::bindCheckBox(usa, dataset(), QStringLiteral("REMESSA_UTILIZA"));
    remessa->addWidget(usa, 0, 0, 1, 2);
    addRow(remessa, 1, QStringLiteral("Pasta:"),
           edit(QStringLiteral("eremessa_local"), QStringLiteral("REMESSA_LOCAL"), 100));
    auto *layoutRemessa = new QComboBox;
    layoutRemessa->setObjectName(QStringLiteral("cremessa_layout"));
    layoutRemessa->setEditable(true);
    for (const char *n : kLayoutsRemessa)
        layoutRemessa->addItem(QString::fromLatin1(n));
    ui::bindComboBoxText(layoutRemessa, dataset(), QStringLiteral("REMESSA_LAYOUT"));
    addRow(remessa, 2, QStringLiteral("Layout:"), layoutRemessa);
    addRow(remessa, 3, QStringLiteral("Sequência:"),
           integer(QStringLiteral("eremessa_sequencia"), QStringLiteral("REMESSA_SEQUENCIA"),
                   QStringLiteral("Sequência")));

    QGridLayout *instrucoes = page(QStringLiteral("Instruções"));
    for (int i = 1; i <= 3; ++i)
        addRow(instrucoes, i - 1, i == 1 ? QStringLiteral("Instruções:") : QString(),
               edit(QStringLiteral("einstrucoes%1").arg(i), QStringLiteral("INSTRUCOES_%1").arg(i),
                    80));

    QGridLayout *demonstrativo = page(QStringLiteral("Demonstrativo"));
    for (int i = 1; i <= 8; ++i)
        addRow(demonstrativo, i - 1, i == 1 ? QStringLiteral("Demonstrativo:") : QString(),
               edit(QStringLiteral("edemonstrativo%1").arg(i),
                    QStringLiteral("DEMONSTRATIVO_%1").arg(i), 80));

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
}

void Tfrmconfig_cobranca::openDataset()
{
    db::Dataset &d = dataset();
    d.close();
    d.setSql(QStringLiteral("select * from c000064 order by codigo"));
    d.open();
    d.first();
}

void Tfrmconfig_cobranca::newRecord()
{
    dataset().field(QStringLiteral("TIPO")).setAsString(QStringLiteral("3"));
    m_kinds[2]->setChecked(true);
}

void Tfrmconfig_cobranca::currentRecordChanged()
{
    const QString tipo = dataset().field(QStringLiteral("TIPO")).asString().trimmed();
    const int kind = tipo.toInt();
    if (kind >= 1 && kind <= 3) {
        const QSignalBlocker block(m_kinds[kind - 1]);
        m_kinds[kind - 1]->setChecked(true);
        showKind(kind);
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
    if (watched == m_cnpj && event->type() == QEvent::FocusOut)
        leaveCnpj();
    return ui::RegisterWindow::eventFilter(watched, event);
}

bool Tfrmconfig_cobranca::leaveCnpj()
{
    const QString typed = m_cnpj->text().trimmed();
    if (!dataset().isEditing() || typed.isEmpty())
        return true;
    const QString digits = text::somenteNumero(typed);
    if (text::TestaCnpj(digits)) {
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
    dataset().field(QStringLiteral("CNPJ")).setAsString(digits);
    m_cnpj->setText(digits);
    m_cnpj->setFocus(Qt::OtherFocusReason);
    return false;
}

bool Tfrmconfig_cobranca::validate()
{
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
    return m_descricao;
}

} // namespace kd::receivables::boleto
