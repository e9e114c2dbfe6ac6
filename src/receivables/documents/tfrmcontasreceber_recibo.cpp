/*
 * Lays out the receipt for an agreement's payment and prints it from a small dialog. The
 * constructor takes the payment and reads the preset model, the extra paper feed and the printer
 * device from C000001. imprimir then gathers the issuer's data from the module, passes it with the
 * payment to agreementRollReceipt and writes the finished document to the device. The form
 * registry creates the dialog by name and takes the payment from the form that owns it.
 */
#include "receivables/documents/tfrmcontasreceber_recibo.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/extenso.h"
#include "platform/text/numberformat.h"
#include "platform/textprint/controlcodes.h"
#include "platform/textprint/printjob.h"
#include "platform/ui/formregistry.h"
#include "receivables/tfrmconvenio_pgto.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::receivables::documents {

namespace {

QString receiptMoney(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), value);
}

} // namespace

// Builds the document from its arguments alone, without touching printer, database or clock, so
// equal input gives an equal receipt. The body is laid out for 48 columns and the first line for
// 40; a change to one column has to be balanced by another in the same line.
textprint::TextDocument agreementRollReceipt(const ReceiptIssuer &issuer,
                                             const AgreementReceiptData &payment, int feedLines,
                                             const QDate &today)
{
    using namespace textprint;
    const QByteArrayView normal = escp::kNormalBold;
    const QByteArrayView condensed = escp::kCondensedPlain;
    const QByteArrayView none;
    TextDocument d;
    d.line(normal, centred(issuer.fantasia, 40));
    d.line(condensed, centred(issuer.endereco, 48));
    d.line(condensed, centred(issuer.cidade + QStringLiteral(" - CEP ") + issuer.cep, 48));
    d.line(condensed, centred(QStringLiteral("Telefone: ") + issuer.telefone, 48));
    d.line(none, dashes(48));
    d.line(none, QStringLiteral("   R E C I B O     D E    P A G A M E N T O"));
    d.line(none, dashes(48));
    // The label takes 10 columns, so cutting the name at 38 keeps the line within 48.
    d.line(none, QStringLiteral("Convenio: ") + payment.agreementName.left(38));
    d.line(none, QStringLiteral("CPF....: ") + payment.agreementCnpj);
    d.line(none, dashes(48));
    // A single call carries three printed rows, separated by carriage returns. The amount in words
    // comes from payment.total, the same value shown as PAGAMENTO below, so the two have to change
    // together.
    d.line(none, QStringLiteral("Recebemos do cliente acima informado, a importância")
                     + QLatin1Char('\r') + QStringLiteral("de (") + text::extenso(payment.total)
                     + QStringLiteral(")") + QLatin1Char('\r')
                     + QStringLiteral("referente ao recebimento da(s) prestacao(oes) abaixo "
                                      "relacionada(s):"));
    d.line(none, dashes(48));
    d.line(none, QStringLiteral("Vencimento  Cupom      Documento      Valor - R$"));
    d.line(none, dashes(48));
    // The columns add up to 48: 10 for the date, 12 for the fixed zeros with their blanks, 10 for
    // the account, 4 blanks and 12 for the amount.
    for (const SettledReceipt &r : payment.receipts)
        d.line(none, r.data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  000000    ")
                         + leftAligned(r.codconta, 10) + QStringLiteral("    ")
                         + rightAligned(receiptMoney(r.pago), 12));
    d.line(none, dashes(48));
    // TOTAL shows payment.liquido, while payment.total belongs to PAGAMENTO; the field names do
    // not match the labels. Each row is 38 columns of label plus 10 of value, which makes 48.
    const std::pair<const char *, double> totals[] = {{"TOTAL:", payment.liquido},
                                                      {"DESCONTO:", payment.desconto},
                                                      {"ACRESCIMO:", payment.juros},
                                                      {"PAGAMENTO:", payment.total}};
    for (const auto &[label, value] : totals)
        d.line(none, rightAligned(QString::fromLatin1(label), 38)
                         + rightAligned(receiptMoney(value), 10));
    d.line(none, dashes(48));
    d.line(none, leftAligned(QStringLiteral("Para maior clareza firmamos o presente."), 48));
    d.bare();
    // The locale is fixed so that weekday and month come out in Portuguese whatever the system
    // language, as in "quinta-feira, 1 de janeiro de 2026". The quotes around "de" keep its d from
    // being read as the day.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    d.line(none, issuer.cidade + QStringLiteral(", ")
                     + brazil.toString(today, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy"))
                     + QLatin1Char('.'));
    d.bare();
    d.bare();
    d.bare();
    d.line(none, dashes(48));
    d.line(none, QStringLiteral("          Assinatura do Funcionario"));
    // A negative setting counts as zero, and three lines are fed in any case: 5 gives 8 blank
    // lines, -2 gives 3.
    for (int i = 0; i < qMax(0, feedLines) + 3; ++i)
        d.line(condensed, QString());
    d.rawLine(QByteArrayView("\x1B\x6D"));
    return d;
}

// The receipt date is fixed when the dialog is created and changes only through setToday, so a
// dialog left open past midnight keeps its first date.
Tfrmcontasreceber_recibo::Tfrmcontasreceber_recibo(frame::Tfrmmodulo &modulo,
                                                   AgreementReceiptData payment, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_payment(std::move(payment))
    , m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("Tfrmcontasreceber_recibo"));
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Contas a Receber | Recibo"), this);
    QFont big = heading->font();
    big.setBold(true);
    heading->setFont(big);
    layout->addWidget(heading);
    auto *form = new QFormLayout;
    m_modelo = new QComboBox(this);
    m_modelo->setObjectName(QStringLiteral("combo_modelo"));
    m_modelo->addItems({QStringLiteral("01 - Recibo - ECF"), QStringLiteral("02 - Bobina"),
                        QStringLiteral("03 - Papel A4 - Laser / Tinta")});
    m_vias = new QSpinBox(this);
    m_vias->setObjectName(QStringLiteral("evias"));
    m_vias->setRange(0, 100);
    m_vias->setValue(1);
    form->addRow(QStringLiteral("Modelo:"), m_modelo);
    form->addRow(QStringLiteral("Vias:"), m_vias);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *imprimirButton = new QPushButton(QStringLiteral("Imprimir"), this);
    imprimirButton->setObjectName(QStringLiteral("bgravar"));
    auto *fechar = new QPushButton(QStringLiteral("ESC | Fechar"), this);
    fechar->setObjectName(QStringLiteral("bfechar"));
    buttons->addWidget(imprimirButton);
    buttons->addWidget(fechar);
    layout->addLayout(buttons);
    auto *fecharAction = new QAction(QStringLiteral("Fechar"), this);
    fecharAction->setShortcut(Qt::Key_Escape);
    addAction(fecharAction);
    connect(imprimirButton, &QPushButton::clicked, this, [this] { imprimir(); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(fecharAction, &QAction::triggered, this, &QDialog::reject);
    // The activated signal comes only from a choice by the user, so presetting the model from the
    // database further down does not move the focus.
    connect(m_modelo, qOverload<int>(&QComboBox::activated), imprimirButton,
            [imprimirButton] { imprimirButton->setFocus(); });
    connect(m_vias, &QSpinBox::editingFinished, imprimirButton,
            [imprimirButton] { imprimirButton->setFocus(); });

    QSqlQuery q = db::exec(m_modulo.Conexao,
                           QStringLiteral("SELECT RECIBO_TIPONOTA, BOBINA_SUBIRPAPEL, "
                                          "VENDA_PORTA_IMPRESSORA FROM C000001"));
    // Without a row the first model stays selected, the feed stays 0 and the device stays empty. A
    // stored model outside 0 to 2 also selects the first entry.
    if (q.next()) {
        const int model = q.value(0).toInt();
        m_modelo->setCurrentIndex(model >= 0 && model < m_modelo->count() ? model : 0);
        m_feedLines = q.value(1).toInt();
        m_device = q.value(2).toString().trimmed();
    }
    // The trimmed device is tested, so a setting made only of blanks also falls back to the
    // module's printer.
    if (m_device.isEmpty())
        m_device = m_modulo.porta_impressora;
}

bool Tfrmcontasreceber_recibo::imprimir()
{
    // Here false comes with a closed dialog, whereas a printer error below returns false and
    // leaves it open; the return value alone does not tell the caller which one happened.
    if (m_modelo->currentIndex() != 1) {
        dialogs::warning(QStringLiteral("Atenção"), notBuiltText());
        accept();
        return false;
    }
    // One copy, whatever was typed.
    m_vias->setValue(1);
    // The initializers follow the field order of ReceiptIssuer. As its fields are all strings, a
    // swapped pair would still compile and print under the wrong heading.
    const ReceiptIssuer issuer{m_modulo.emitente_fantasia, m_modulo.emitente_endereco,
                               m_modulo.emitente_cidade, m_modulo.emitente_cep,
                               m_modulo.emitente_telefone};
    try {
        textprint::PrintJob job(m_device);
        job.open();
        job.write(agreementRollReceipt(issuer, m_payment, m_feedLines, m_today));
        job.close();
    } catch (const textprint::PrintError &e) {
        dialogs::error(QStringLiteral("Erro"), e.message());
        return false;
    }
    accept();
    return true;
}

// The stored function keeps a pointer to the module, which therefore has to outlive every use of
// the registration.
void registerReceiptForm(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo)
{
    frame::Tfrmmodulo *target = &modulo;
    forms.add(QStringLiteral("Tfrmcontasreceber_recibo"), [target](QWidget *owner) -> QDialog * {
        // The payment form that opens it holds the settlement it prints.
        auto *payment = qobject_cast<Tfrmconvenio_pgto *>(owner);
        // The settlement is read when the dialog is opened, not at registration. An owner of
        // another type, or none, gives a receipt with default data.
        return new Tfrmcontasreceber_recibo(
            *target, payment ? payment->receiptData() : AgreementReceiptData{}, owner);
    });
}

} // namespace kd::receivables::documents
