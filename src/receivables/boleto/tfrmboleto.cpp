/*
 * Lets the user type a single slip and print it. The constructor builds the boxes from a table and
 * files them in a hash by object name, which is how the other methods reach them. Choosing a
 * billing account stores its code and fills the bank's labels and the first instructions; choosing
 * a payer fills the payer line and the address. Printing works from the stored code, not from the
 * text of the account box, so an account has to be accepted before a slip can go out. The
 * account's kind then decides between the boleto component and the pre-printed form.
 */
#include "receivables/boleto/tfrmboleto.h"

#include "frame/datamodule.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/os/paths.h"
#include "platform/text/numberformat.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/numberboxes.h"
#include "receivables/boleto/billingaccount.h"
#include "receivables/boleto/cedentechoice.h"
#include "receivables/boleto/normalrun.h"
#include "receivables/boleto/preprinted.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kd::receivables::boleto {

namespace {

// Object name, caption, column of the grid.
const QStringList kValores{QStringLiteral("evalordoc"), QStringLiteral("edesconto"),
                           QStringLiteral("eoutras"),   QStringLiteral("emora"),
                           QStringLiteral("eoutros"),   QStringLiteral("ecobrado")};

// The order here is the order of the boxes on the form. Names matter as much as captions: printing
// looks boxes up by them, and the instruction lines are addressed as "einst" plus a number from 1
// to 6. The "eendereco" entry must stay, because building it also creates the payer box that the
// constructor connects afterwards.
const char *const kCampos[][2] = {
    {"evencimento", "VENCIMENTO"},
    {"edatadoc", "DATA DO DOCUMENTO"},
    {"enumero", "NÚMERO DO DOCUMENTO"},
    {"eespdoc", "ESP.DOCUM."},
    {"eaceite", "ACEITE"},
    {"eespecie", "ESPÉCIE"},
    {"equantidade", "QUANTIDADE"},
    {"evalor", "VALOR"},
    {"evalordoc", "(=) VALOR DO DOCUMENTO"},
    {"edesconto", "(-) DESCONTO / ABATIMENTO"},
    {"eoutras", "(-) OUTRAS DEDUÇÕES"},
    {"emora", "(+) MORA / MULTA"},
    {"eoutros", "(+) OUTROS ACRÉSCIMOS"},
    {"ecobrado", "(=) VALOR COBRADO"},
    {"einst1", "INSTRUÇÕES"},
    {"einst2", ""},
    {"einst3", ""},
    {"einst4", ""},
    {"einst5", ""},
    {"einst6", ""},
    {"eendereco", ""},
};

} // namespace

Tfrmboleto::Tfrmboleto(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("frmboleto"));
    setWindowTitle(QStringLiteral("BOLETO BANCÁRIO | Impressão"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    m_banco = new QLabel;
    m_banco->setObjectName(QStringLiteral("lbanco"));
    grid->addWidget(new QLabel(QStringLiteral("BANCO")), row, 0);
    grid->addWidget(m_banco, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("00000.00000 00000.000000 00000.000000 0 000")),
                    row++, 1);
    m_cedente = new QComboBox;
    m_cedente->setObjectName(QStringLiteral("cbcedente"));
    m_cedente->setEditable(true);
    fillCedenteChoice(m_cedente, m_modulo.Conexao);
    // Starts with nothing chosen, so that the first account of the list is not taken for the
    // user's choice.
    m_cedente->setCurrentIndex(-1);
    grid->addWidget(new QLabel(QStringLiteral("CEDENTE")), row, 0);
    grid->addWidget(m_cedente, row++, 1);
    m_agenciaCedente = new QLabel;
    m_agenciaCedente->setObjectName(QStringLiteral("lagencia_cedente"));
    grid->addWidget(new QLabel(QStringLiteral("AGÊNCIA / CÓDIGO CEDENTE")), row, 0);
    grid->addWidget(m_agenciaCedente, row++, 1);
    row = 0;
    for (const auto &c : kCampos) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(c[0]));
        m_fields.insert(e->objectName(), e);
        m_captions.insert(e->objectName(), QString::fromUtf8(c[1]));
        // The slip's amounts; "VALOR" and "QUANTIDADE" are printed as typed.
        if (kValores.contains(e->objectName()))
            ui::makeNumberBox(e, QString::fromUtf8(c[1]), text::NumberRule::amount());
        if (e->objectName() == QLatin1String("eendereco")) {
            // Added to the grid just ahead of its address box, so the payer comes before the
            // address when Enter moves the focus on.
            m_sacado = new QComboBox;
            m_sacado->setObjectName(QStringLiteral("cbsacado"));
            m_sacado->setEditable(true);
            m_pagadores = listarPagadores(m_modulo.Conexao);
            for (const Pagador &p : std::as_const(m_pagadores))
                m_sacado->addItem(p.nome);
            m_sacado->setCurrentIndex(-1);
            grid->addWidget(new QLabel(QStringLiteral("SACADO")), 3, 2);
            grid->addWidget(m_sacado, 3, 3);
        }
        // Two boxes a line, so that the slip fits a 768-line screen.
        const int half = (row % 2) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(c[1])), row / 2 + 4, half);
        grid->addWidget(e, row / 2 + 4, half + 1);
        ++row;
    }
    row = row / 2 + 5;
    auto *bimprimir = new QPushButton(QStringLiteral("F2 | Imprimir"));
    bimprimir->setObjectName(QStringLiteral("bimprimir"));
    bimprimir->setShortcut(Qt::Key_F2);
    auto *blimpar = new QPushButton(QStringLiteral("F4 | Limpar Dados"));
    blimpar->setObjectName(QStringLiteral("blimpar"));
    blimpar->setShortcut(Qt::Key_F4);
    auto *bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    bsair->setObjectName(QStringLiteral("bsair"));
    grid->addWidget(bimprimir, row, 0);
    grid->addWidget(blimpar, row, 1);
    grid->addWidget(bsair, row + 1, 1);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmboleto::imprimir);
    connect(blimpar, &QPushButton::clicked, this, &Tfrmboleto::limpar);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so
    // emptying a box by code does not raise the "não localizado" messages.
    connect(m_cedente, &QComboBox::activated, this, [this] { leaveCedente(); });
    connect(m_sacado, &QComboBox::activated, this, [this] { leaveSacado(); });
    m_imprimir = bimprimir;
    ui::installFocusColors(this);
    // Runs after all the boxes exist, since a box created later would not get the Enter handling.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))
            w->installEventFilter(this);
    // The window may also be built by a caller that keeps it; the registry's factory turns
    // deletion on close back on after construction.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

bool Tfrmboleto::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves to the next field, from the payer's address to "F2 | Imprimir".
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_fields.value(QStringLiteral("eendereco")))
                m_imprimir->setFocus();
            else
                focusNextChild();
            // The key is swallowed. Passed on, Enter would make the dialog press its default
            // button, and push buttons in a dialog are candidates for that by default.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Answers whether the box names an account. If it does not, the user is told and the focus goes
// back to the box.
bool Tfrmboleto::leaveCedente()
{
    const QString codigo = chosenCedente(m_cedente);
    if (codigo.isEmpty()) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                         QStringLiteral("Cedente/Conta não localizado!"));
        m_cedente->setFocus(Qt::OtherFocusReason);
        return false;
    }
    m_conta = codigo;
    // An account that cannot be loaded leaves the labels alone; imprimir() loads it again and
    // gives the warning then.
    if (const auto conta = loadBillingAccount(m_modulo.Conexao, m_conta)) {
        m_banco->setText(conta->banco + QStringLiteral("  ") + conta->codigoBanco);
        m_agenciaCedente->setText(conta->agencia + u'/' + conta->codigoCedente);
        // Only boxes 1 to 3 are overwritten with the account's instructions, including anything
        // typed there; boxes 4 to 6 keep the user's text.
        for (int k = 0; k < 3; ++k)
            field(QStringLiteral("einst%1").arg(k + 1))->setText(conta->instrucoes[k]);
    }
    return true;
}

// Looks the typed or chosen name up in the list read at construction, ignoring case and outer
// spaces. For payers of the same name the first in the list is taken.
bool Tfrmboleto::leaveSacado()
{
    const QString nome = m_sacado->currentText().trimmed();
    for (const Pagador &p : std::as_const(m_pagadores)) {
        if (p.nome.compare(nome, Qt::CaseInsensitive) == 0) {
            // From now on the box holds the payer's full line instead of the bare name; imprimir()
            // takes that line apart again.
            m_sacado->setEditText(p.linhaSacado());
            field(QStringLiteral("eendereco"))->setText(p.linhaEndereco());
            return true;
        }
    }
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                     QStringLiteral("Cliente/Sacado não localizado!"));
    m_sacado->setFocus(Qt::OtherFocusReason);
    return false;
}

// Empties the slip for the next one but keeps the chosen account and its labels, so several slips
// can be typed on one account.
void Tfrmboleto::limpar()
{
    for (QLineEdit *e : std::as_const(m_fields))
        e->clear();
    m_sacado->setCurrentIndex(-1);
    // Needed besides the index: when the index is already -1, setting it again changes nothing and
    // hand-typed text would stay.
    m_sacado->clearEditText();
}

void Tfrmboleto::imprimir()
{
    // Today's date is written into the box itself, so the user sees it and both ways of printing
    // read it from there.
    if (field(QStringLiteral("edatadoc"))->text().trimmed().isEmpty())
        field(QStringLiteral("edatadoc"))
            ->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // Read afresh at each print, so changes made to the account since it was chosen take effect.
    const auto conta = m_conta.isEmpty() ? std::nullopt
                                         : loadBillingAccount(m_modulo.Conexao, m_conta);
    // Starting from false lets one test cover three cases: no account chosen, an account not
    // found, and a kind that is not a number.
    bool ok = false;
    const int kind = conta ? conta->tipo.toInt(&ok) : 0;
    if (!ok) {
        dialogs::warning(QStringLiteral("Atenção!"),
                         QStringLiteral("O layout para emissão de boletos bancários esta "
                                        "incorreto.\r\n\r\nEntre em contato com Suporte "
                                        "Técnico!"));
        return;
    }
    auto texto = [this](const char *name) { return field(QString::fromLatin1(name))->text(); };
    try {
        auto valor = [this, &texto](const char *name) {
            return ui::boxNumber(field(QString::fromLatin1(name)));
        };
        if (kind == 1) {
            ContaCorrente::Documento d;
            d.NumeroDocumento = texto("enumero");
            // Splits the payer line at its mark: "NOME       CPF/CNPJ: 123" gives "NOME" and
            // "123". Text without the mark becomes the name as a whole and leaves the number
            // empty. The mark has to match the one that linhaSacado() writes.
            d.NomeSacado = m_sacado->currentText().section(QStringLiteral("       CPF/CNPJ: "), 0,
                                                           0);
            d.CPFSacado = m_sacado->currentText().section(QStringLiteral("CPF/CNPJ: "), 1);
            d.EnderecoSacado = texto("eendereco");
            d.DataDocumento = texto("edatadoc");
            d.DataVencimento = texto("evencimento");
            d.ValorDocumento = ui::boxMoney(field(QStringLiteral("evalordoc")));
            QString linhas;
            QStringList demonstrativo;
            // Each line gets a break in front, blank ones too, so the joined text always holds six
            // breaks; the statement gets the same six lines as a list.
            for (int k = 1; k <= 6; ++k) {
                const QString linha = texto(QStringLiteral("einst%1").arg(k).toLatin1());
                linhas += QStringLiteral("<br>") + linha;
                demonstrativo << linha;
            }
            d.PadroesBoleto.Demonstrativo = textoDemonstrativo(demonstrativo);
            // Our component prints the cashier's lines: all six typed, not the first three.
            d.PadroesBoleto.InstrucoesCaixa = linhas;
            NormalRunOptions o;
            o.programFolder = os::sDiretorioAplicacao();
            o.modeloImpressao = QStringLiteral("rel\\Boleto de Cobrança.fr3");
            o.arquivoImpressao = arquivoImpressao;
            boletoAvulsoNormal(m_modulo.Conexao, m_conta, d, o);
            // Kind 1 ends here; any other number goes on to the pre-printed form.
            return;
        }
        BoletoPreImpresso b;
        b.vencimento = texto("evencimento");
        b.dataDocumento = texto("edatadoc");
        b.numero = texto("enumero");
        b.especieDoc = texto("eespdoc");
        b.aceite = texto("eaceite");
        b.especie = texto("eespecie");
        b.quantidade = texto("equantidade");
        b.valor = texto("evalor");
        b.valorDocumento = valorPreImpresso(valor("evalordoc"));
        b.desconto = valorPreImpresso(valor("edesconto"), true);
        b.outrasDeducoes = valorPreImpresso(valor("eoutras"), true);
        b.mora = valorPreImpresso(valor("emora"), true);
        b.outrosAcrescimos = valorPreImpresso(valor("eoutros"), true);
        b.valorCobrado = valorPreImpresso(valor("ecobrado"), true);
        b.sacado = m_sacado->currentText();
        b.enderecoSacado = texto("eendereco");
        // The array counts from 0 and the boxes from 1: entry 0 takes "einst1" and entry 5 takes
        // "einst6".
        for (int k = 0; k < 6; ++k)
            b.instrucoes[k] = texto(QStringLiteral("einst%1").arg(k + 1).toLatin1());
        // The account is certain to be there, because only reading its kind could have set ok to
        // true.
        imprimirPreImpressos(m_modulo.porta_impressora, *conta, {b}, false);
    } catch (const kd::Error &e) {
        // The window stays open with its boxes filled, so the user can correct the slip and print
        // again.
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
}

} // namespace kd::receivables::boleto
