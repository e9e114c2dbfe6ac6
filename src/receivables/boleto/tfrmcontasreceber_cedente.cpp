/*
 * Lets the user choose the billing account for the selected receivables and adjust the instruction
 * lines before the slips are made. m_codigo holds the last account accepted: loadAccounts sets the
 * first one, leaveCedente replaces it on a choice, and showAccount loads the account's details by
 * it. gravar reads the account again and decides by its kind, either running boletosNormais here
 * or only raising m_continua and closing.
 */
#include "receivables/boleto/tfrmcontasreceber_cedente.h"

#include "frame/datamodule.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/os/paths.h"
#include "receivables/boleto/billingaccount.h"
#include "receivables/boleto/cedentechoice.h"
#include "receivables/boleto/normalrun.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kd::receivables::boleto {

Tfrmcontasreceber_cedente::Tfrmcontasreceber_cedente(frame::Tfrmmodulo &modulo,
                                                     QStringList selecionados, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_selecionados(std::move(selecionados))
{
    setObjectName(QStringLiteral("frmcontasreceber_cedente"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Gerar Boleto"));
    // With CustomizeWindowHint only the decorations named are drawn, so the title bar has no close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *grid = new QGridLayout(this);
    m_cedente = new QComboBox;
    m_cedente->setObjectName(QStringLiteral("cbcedente"));
    m_cedente->setEditable(true);
    grid->addWidget(new QLabel(QStringLiteral("Cedente:")), 0, 0);
    grid->addWidget(m_cedente, 0, 1);
    auto label = [grid](int row, const QString &caption, const QString &name) {
        grid->addWidget(new QLabel(caption), row, 0);
        auto *l = new QLabel;
        l->setObjectName(name);
        grid->addWidget(l, row, 1);
        return l;
    };
    m_banco = label(1, QStringLiteral("Banco:"), QStringLiteral("lbanco"));
    m_agencia = label(2, QStringLiteral("Agência:"), QStringLiteral("lagencia"));
    m_conta = label(3, QStringLiteral("Conta:"), QStringLiteral("lconta"));
    for (int i = 0; i < 3; ++i) {
        m_instrucoes[i] = new QLineEdit;
        m_instrucoes[i]->setObjectName(QStringLiteral("einstrucoes%1").arg(i + 1));
        // The limit also cuts longer lines that showAccount puts in from the account.
        m_instrucoes[i]->setMaxLength(80);
        if (i == 0)
            grid->addWidget(new QLabel(QStringLiteral("Instruções:")), 4, 0);
        grid->addWidget(m_instrucoes[i], 4 + i, 1);
    }
    auto *gravarButton = new QPushButton(QStringLiteral("Gravar"));
    gravarButton->setObjectName(QStringLiteral("bgravar"));
    auto *cancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    cancelar->setObjectName(QStringLiteral("bcancelar"));
    grid->addWidget(gravarButton, 7, 0);
    grid->addWidget(cancelar, 7, 1);
    connect(gravarButton, &QPushButton::clicked, this, &Tfrmcontasreceber_cedente::gravar);
    connect(cancelar, &QPushButton::clicked, this, [this] {
        m_continua = false;
        reject();
    });
    // activated comes only from the user's choice, not from setCurrentIndex, which is why
    // loadAccounts sets m_codigo and shows the account itself.
    connect(m_cedente, &QComboBox::activated, this, [this] { leaveCedente(); });
    loadAccounts();
    // Comes after loadAccounts so that the texts of the first account count in the size.
    setFixedSize(sizeHint());
}

void Tfrmcontasreceber_cedente::loadAccounts()
{
    fillCedenteChoice(m_cedente, m_modulo.Conexao);
    if (m_cedente->count() > 0) {
        m_cedente->setCurrentIndex(0);
        m_codigo = chosenCedente(m_cedente);
        showAccount();
    }
}

// A bank numbered 123 and named Banco shows as "123 - Banco", and without a number as the name
// alone. The instruction boxes are overwritten, edits included; an account that does not load
// changes nothing on screen.
void Tfrmcontasreceber_cedente::showAccount()
{
    const auto conta = loadBillingAccount(m_modulo.Conexao, m_codigo);
    if (!conta)
        return;
    // The bank's number first: two accounts of one name differ by it.
    m_banco->setText(conta->codigoBanco.isEmpty()
                         ? conta->banco
                         : conta->codigoBanco + QStringLiteral(" - ") + conta->banco);
    m_agencia->setText(conta->agencia);
    m_conta->setText(conta->codconta);
    for (int i = 0; i < 3; ++i)
        m_instrucoes[i]->setText(conta->instrucoes[i]);
}

// Only a name that resolves to an account replaces m_codigo. An empty box counts as left without a
// change, while an unknown name is reported and gets the focus back.
bool Tfrmcontasreceber_cedente::leaveCedente()
{
    const QString nome = m_cedente->currentText().trimmed();
    if (nome.isEmpty())
        return true;
    const QString codigo = chosenCedente(m_cedente);
    if (codigo.isEmpty()) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                         QStringLiteral("Cedente/Conta não localizado!"));
        m_cedente->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Must be set before showAccount, which loads by it.
    m_codigo = codigo;
    showAccount();
    return true;
}

// i runs from 0 to 2 and is not checked. The text is that of the box, with the user's changes.
QString Tfrmcontasreceber_cedente::instrucao(int i) const
{
    return m_instrucoes[i]->text();
}

void Tfrmcontasreceber_cedente::gravar()
{
    const auto conta = loadBillingAccount(m_modulo.Conexao, m_codigo);
    // Stays false when the account does not load or its kind is not a number, and both cases end
    // in the warning. Kind "1" prints here, and any other number, such as "3", goes to the else
    // branch.
    bool ok = false;
    const int kind = conta ? conta->tipo.toInt(&ok) : 0;
    if (!ok) {
        // An empty kind cannot be read; it is a configuration fault, told as such.
        dialogs::warning(QStringLiteral("Atenção!"),
                         QStringLiteral("O layout para emissão de boletos bancários esta "
                                        "incorreto.\r\n\r\nEntre em contato com Suporte "
                                        "Técnico!"));
        return;
    }
    if (kind == 1) {
        NormalRunOptions o;
        o.programFolder = os::sDiretorioAplicacao();
        o.modeloImpressao = QStringLiteral("rel\\Boleto de Cobrança.fr3");
        o.arquivoImpressao = arquivoImpressao;
        // The lines come from the boxes, not from the account just loaded, so changes made in the
        // dialog reach the slips without being stored in the account.
        for (int i = 0; i < 3; ++i)
            o.instrucoes[i] = m_instrucoes[i]->text();
        try {
            boletosNormais(m_modulo.Conexao, m_codigo, m_selecionados, o);
        } catch (const kd::Error &e) {
            // The dialog stays open after a failed run, so it can be tried again or cancelled.
            dialogs::error(QStringLiteral("Erro"), e.text());
            return;
        }
    } else {
        // Nothing is printed for these kinds. Both branches end in accept, so the flag is what
        // tells them apart afterwards.
        m_continua = true;
    }
    accept();
}

} // namespace kd::receivables::boleto
