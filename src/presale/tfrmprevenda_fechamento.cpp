#include "presale/tfrmprevenda_fechamento.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/textprint/printjob.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "presale/presaletradebills.h"
#include "receivables/documents/tfrmduplicata_impressao.h"
#include "receivables/instalmentplan.h"
#include "receivables/tfrmprevenda_contasreceber.h"
#include "sales/closing/salewriter.h"
#include "sales/closing/tradebills.h"
#include "treasury/cash/cashformparts.h"
#include "treasury/cash/currentregister.h"
#include "treasury/cash/tfrmvenda_troco.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <optional>

namespace kd::presale {

namespace {

const char *const kPayments[] = {"rdinheiro",  "rchequeav",  "rchequeap", "rcartaocred",
                                 "rcartaodeb", "rcrediario", "rconvenio", "rfinanceira"};

const int kCash = 0;    // rdinheiro: the change comes out of it
const int kFinance = 7; // rfinanceira

QString limitQuestion(double available)
{
    return QStringLiteral("Este cliente possue um limite disponível de:\r ---> R$ ")
           + text::formatFloat(QStringLiteral("###,###,##0.00"), available)
           + QStringLiteral("  <--- \rÉ necessário autorização para prosseguir! \r"
                            "Deseja continuar?");
}

} // namespace

struct Tfrmprevenda_fechamento::Config
{
    bool limiteCliente = false;
    bool cadastroCheque = false;
    QString portaImpressora;
    QString tipoDuplicata;
    QString imprimeDuplicata;
};

Tfrmprevenda_fechamento::Tfrmprevenda_fechamento(sales::ClosingServices services,
                                                 PreSaleContext context, QWidget *owner)
    : QDialog(owner)
    , PreSaleClosingBoxes(this, {std::begin(kPayments), std::end(kPayments)}, true)
    , m_services(std::move(services))
    , m_context(std::move(context))
    , m_config(std::make_unique<Config>())
{
    setObjectName(QStringLiteral("frmprevenda_fechamento"));
    setWindowTitle(QStringLiteral("PRÉ-VENDA | Fechamento"));

    auto *form = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString &caption, QWidget *field, QWidget *extra = nullptr) {
        form->addWidget(new QLabel(caption, this), row, 0);
        if (extra) {
            form->addWidget(field, row, 1);
            form->addWidget(extra, row, 2);
        } else {
            form->addWidget(field, row, 1, 1, 2);
        }
        ++row;
    };
    const QStringList captions = {
        QStringLiteral("Dinheiro/Outros:"),  QStringLiteral("Cheque à Vista:"),
        QStringLiteral("Cheque à Prazo:"),   QStringLiteral("Cartão de Crédito:"),
        QStringLiteral("Cartão de Débito:"), QStringLiteral("Crediário:"),
        QStringLiteral("Convênio:"),         QStringLiteral("Financeira:")};
    const Edits boxes = makeEdits(captions);
    addRow(QStringLiteral("Subtotal:"), cash::makeAmountView(this, QStringLiteral("rsubtotal")));
    addRow(QStringLiteral("Desconto:"), boxes.rdesconto1, boxes.rdesconto2);
    addRow(QStringLiteral("Acréscimo:"), boxes.racrescimo1, boxes.racrescimo2);
    addRow(QStringLiteral("Total:"), cash::makeAmountView(this, QStringLiteral("rtotal")));
    for (int i = 0; i < boxes.payments.size(); ++i)
        addRow(captions.at(i), boxes.payments.at(i));
    addRow(QStringLiteral("SOMATÓRIO:"), cash::makeAmountView(this, QStringLiteral("rsoma")));
    addRow(QStringLiteral("DIFERENÇA:"), cash::makeAmountView(this, QStringLiteral("rdiferenca")));

    m_bconfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    m_bconfirmar->setObjectName(QStringLiteral("bconfirmar"));
    cash::moveOnEnter(boxes.payments.last(), m_bconfirmar);
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    for (QPushButton *button : {m_bconfirmar, bcancelar})
        button->setAutoDefault(false);
    connect(m_bconfirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmprevenda_fechamento::reject);
    auto *cancela = new QAction(QStringLiteral("Cancela Cupom"), this);
    cancela->setObjectName(QStringLiteral("CancelaCupom1"));
    cancela->setShortcut(Qt::Key_F5); // no action
    addAction(cancela);

    connect(boxes.rdesconto1, &QLineEdit::editingFinished, this,
            [this] { leaveDiscountPercent(); });
    connect(boxes.rdesconto2, &QLineEdit::editingFinished, this, [this] { leaveDiscountValue(); });
    connect(boxes.racrescimo1, &QLineEdit::editingFinished, this,
            [this] { leaveIncreasePercent(); });
    connect(boxes.racrescimo2, &QLineEdit::editingFinished, this,
            [this] { leaveIncreaseValue(); });
    for (QLineEdit *payment : boxes.payments) {
        if (payment->objectName() == QLatin1String("rconvenio"))
            connect(payment, &QLineEdit::editingFinished, this, [this] { leaveAgreement(); });
        else
            connect(payment, &QLineEdit::editingFinished, this, [this] { leavePayment(); });
    }
    ui::installFocusColors(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_bconfirmar);
    buttons->addWidget(bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    frame::Tfrmmodulo &modulo = m_services.modulo;
    QSqlQuery config = db::exec(
        modulo.Conexao,
        QStringLiteral("select VENDA_LIMITE_CLIENTE, VENDA_CADASTRO_CHEQUE, "
                       "VENDA_PORTA_IMPRESSORA, TIPO_DUPLICATA, IMPRIME_DUPLICATA from c000001"));
    if (config.next()) {
        m_config->limiteCliente = config.value(0).toInt() == 1;
        m_config->cadastroCheque = config.value(1).toInt() == 1;
        m_config->portaImpressora = config.value(2).toString();
        m_config->tipoDuplicata = config.value(3).toString().trimmed().toUpper();
        m_config->imprimeDuplicata = config.value(4).toString().trimmed();
    }

    const PreSaleHeader &h = m_context.header;
    setValue("rsubtotal", h.subtotal);
    setValue("rdesconto2", h.desconto);
    setValue("racrescimo2", h.acrescimo);
    setValue("rtotal", h.total);
    const double planned[] = {h.dinheiro,  h.chequeav,  h.chequeap, h.cartaocred,
                              h.cartaodeb, h.crediario, h.convenio, 0.0};
    for (int i = 0; i < 8; ++i)
        setValue(kPayments[i], planned[i]);
    recomputeSums();

    // codigo_venda_prevenda: the instalment documents carry it.
    m_code = modulo.codifica(QStringLiteral("000048"));
    modulo.codigo_venda_prevenda = m_code;
    boxes.rdesconto1->setFocus();
}

Tfrmprevenda_fechamento::~Tfrmprevenda_fechamento()
{
    giveCodeBack();
}

void Tfrmprevenda_fechamento::leaveDiscountValue()
{
    if (!leaveValue("rdesconto1", "rdesconto2"))
        return;
    // A single payment kind follows the new total (the finance company does not count).
    sales::ClosingAmounts a = amounts();
    const int single = a.singlePayment(kFinance);
    if (single >= 0) {
        a.setPayment(single, a.total());
        showAmounts(a);
    }
}

void Tfrmprevenda_fechamento::leaveAgreement()
{
    leavePayment();
    if (value("rconvenio") <= 0.0)
        return;
    openInstalments();
    const PreSaleCustomer customer = readCustomer(m_services.modulo.Conexao,
                                                  m_context.header.codcliente);
    if (customer.codconvenio.isEmpty()) {
        dialogs::error(QStringLiteral("Atenção!"),
                       QStringLiteral("Este cliente não pertence a nenhum convênio!"));
        edit("rconvenio")->setFocus();
        return;
    }
    if (!db::scalar(m_services.modulo.Conexao,
                    QStringLiteral("select count(*) from c000071 where CODIGO = ?"),
                    {customer.codconvenio})
             .toInt()) {
        dialogs::error(QStringLiteral("Atenção!"), QStringLiteral("Convênio não encontrado!"));
        edit("rconvenio")->setFocus();
        return;
    }
    recomputeSums();
}

bool Tfrmprevenda_fechamento::openInstalments()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    const bool agreement = value("rconvenio") > 0.0;
    const double amount = agreement ? value("rconvenio") : value("rcrediario");
    const QDate day = cash::CurrentRegister(modulo).businessDate();
    receivables::Tfrmprevenda_contasreceber window(
        modulo, receivables::PlanInput{m_code, day, amount},
        agreement ? QStringLiteral("CONVENIO") : QStringLiteral("CARTEIRA"), this);
    if (!m_context.header.obs.trimmed().isEmpty()) {
        const std::optional<double> n = text::parseFloat(m_context.header.obs.trimmed());
        if (n && *n >= 1 && *n <= 100)
            window.findChild<QSpinBox *>(QStringLiteral("rqtde"))->setValue(int(*n));
    }
    window.exec();
    m_plan = receivables::PlanStore(modulo.econexao2, modulo.numero_terminal).load();
    return window.confirmed();
}

void Tfrmprevenda_fechamento::giveCodeBack()
{
    if (m_code.isEmpty() || m_codeUsed)
        return;
    try {
        m_services.modulo.devolveCodigo(QStringLiteral("000048"), m_code);
    } catch (const kd::Error &) {
        // A code not given back is simply not used.
    }
    m_codeUsed = true;
}

void Tfrmprevenda_fechamento::reject()
{
    giveCodeBack();
    QDialog::reject();
}

Tfrmprevenda_fechamento::Outcome Tfrmprevenda_fechamento::confirmar()
{
    if (!m_bconfirmar->isEnabled() || m_outcome != Outcome::Editing)
        return m_outcome;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // A refused box names itself and saves nothing.
    if (!m_boxes.check())
        return Outcome::Editing;
    leavePayment();
    // 1.
    for (QString *v :
         {&modulo.lanc_codigo, &modulo.lanc_codbanco, &modulo.lanc_bordero, &modulo.lanc_proposta,
          &modulo.lanc_data_pgto, &modulo.lanc_nome, &modulo.numero_cupom})
        v->clear();
    if (!checkCustomer() || !checkPayments() || !runSubWindows())
        return Outcome::Editing;
    // 5. From here on the window closes, written or not.
    m_bconfirmar->setEnabled(false);
    m_outcome = write();
    if (m_outcome == Outcome::Written) {
        modulo.total_venda = value("rtotal");
        modulo.numero_nf = modulo.numero_cupom;
        if (m_config->imprimeDuplicata == QLatin1String("1") && value("rcrediario") != 0.0
            && dialogs::question(QStringLiteral("Aviso"),
                                 QStringLiteral("Deseja imprimir as duplicatas?"))
                   == dialogs::Button::Yes)
            printTradeBills();
        accept();
    } else {
        giveCodeBack();
        QDialog::reject();
    }
    return m_outcome;
}

bool Tfrmprevenda_fechamento::checkCustomer()
{
    // 2.
    const bool planned = value("rcrediario") > 0.0 || value("rconvenio") > 0.0;
    if (!planned || !m_config->limiteCliente)
        return true;
    const PreSaleCustomer &c = m_context.customer;
    auto stop = [this] {
        edit("rcrediario")->setFocus();
        return false;
    };
    if (c.situacao == 3) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Cliente com crédito bloqueado! Não será possível "
                                      "prosseguir com o fechamento!"));
        return stop();
    }
    if (c.situacao == 5) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Cliente no SPC! Não será possível prosseguir com o "
                                      "fechamento!"));
        return stop();
    }
    if (c.situacao == 2) {
        const QString text = QStringLiteral("Cliente está com cadastro em observação: \r")
                             + c.obs[0] + u'\r' + c.obs[1] + u'\r' + c.obs[2] + u'\r' + c.obs[3]
                             + QStringLiteral("\r\rDeseja prosseguir com a venda?");
        if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Crédito em Observação"), text,
                             dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
            != dialogs::Button::Yes)
            return stop();
    }
    if (c.limite != 0.0 && text::Money(value("rcrediario")) > text::Money(m_context.saldoLimite)) {
        if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                             limitQuestion(m_context.saldoLimite),
                             dialogs::Button::Yes | dialogs::Button::No)
            != dialogs::Button::Yes)
            return stop();
        if (!m_services.autentica || !m_services.autentica(QStringLiteral("Liberar venda"), 4)) {
            dialogs::error(QStringLiteral("Aviso"),
                           QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
            return stop();
        }
    }
    return true;
}

bool Tfrmprevenda_fechamento::checkPayments()
{
    // A negative payment would be written as money leaving the drawer.
    for (const char *name : kPayments) {
        if (value(name) < 0.0) {
            dialogs::warning(QStringLiteral("Atenção"), mismatchText());
            edit(name)->setFocus();
            return false;
        }
    }
    // Both on terms would need two plans; the instalment window makes one.
    if (value("rcrediario") > 0.0 && value("rconvenio") > 0.0) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Não é possível efetuar pagamento de convênio em conjunto "
                                      "com crediário! Favor verificar"));
        edit("rconvenio")->setFocus();
        return false;
    }
    // 3. The change comes only out of the cash handed over.
    sales::ClosingAmounts amounts = this->amounts();
    if (!amounts.settledWithChangeFrom(kCash)) {
        dialogs::warning(QStringLiteral("Atenção"), mismatchText());
        edit("rdinheiro")->setFocus();
        return false;
    }
    if (!amounts.owed().isZero()) {
        cash::Tfrmvenda_troco::mostrar(this, amounts.change().toDouble());
        amounts.giveChangeFrom(kCash);
        showAmounts(amounts);
    }
    return true;
}

bool Tfrmprevenda_fechamento::runSubWindows()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    ui::FormRegistry *forms = m_services.forms;
    auto open = [&](const QString &name) {
        if (forms && forms->contains(name))
            forms->open(name, this);
    };
    // 4.1 Cheques are recorded (and committed) by their own window, before the sale.
    if ((value("rchequeav") != 0.0 || value("rchequeap") != 0.0) && m_config->cadastroCheque) {
        modulo.cheque_codcliente = m_context.customer.codigo;
        modulo.cheque_coddocumento = m_code;
        open(QStringLiteral("Tfrmcheque_avulso"));
    }
    // 4.2
    if (value("rfinanceira") != 0.0) {
        modulo.lanc_codbanco.clear();
        open(QStringLiteral("Tfrmvenda_financeira"));
        if (modulo.lanc_codbanco.isEmpty()) {
            dialogs::error(QStringLiteral("Erro"),
                           QStringLiteral("É necessário informar a Instituição Financeira para "
                                          "prosseguir com esta forma de pagamento!"));
            return false;
        }
    }
    // 4.3
    m_plan.clear();
    if (value("rcrediario") != 0.0 || value("rconvenio") != 0.0)
        return openInstalments();
    return true;
}

Tfrmprevenda_fechamento::Outcome Tfrmprevenda_fechamento::write()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    const cash::CurrentRegister current(modulo);
    PreSaleClosingInput in;
    in.header = m_context.header;
    in.items = m_context.items;
    in.customer = m_context.customer;
    in.saleCode = m_code;
    in.cashRegister = current.code();
    in.businessDate = current.businessDate();
    in.time = m_services.clock();
    in.payments = paymentSplit();
    in.finance.codbanco = modulo.lanc_codbanco;
    in.finance.nome = modulo.lanc_nome;
    in.finance.proposta = modulo.lanc_proposta;
    in.finance.bordero = modulo.lanc_bordero;
    in.finance.dataPgto = QDate::fromString(modulo.lanc_data_pgto, QStringLiteral("dd/MM/yyyy"));
    in.instalments = m_plan;

    sales::SaleWriter writer(modulo);
    if (m_stepHook)
        writer.setStepHook([this](sales::SaleWriter::Step s) { m_stepHook(int(s)); });
    const PreSaleHeader header = m_context.header;
    writer.setInsideUnitOfWork(
        [&modulo, header](db::Transaction &tx) { claimPreSale(modulo.Conexao, tx, header); });
    try {
        m_written = writer.write(preSaleDescriptor(in));
    } catch (const PreSaleTaken &) {
        dialogs::error(QStringLiteral("Erro"), PreSaleTaken::message());
        return Outcome::Failed;
    } catch (const kd::Error &) {
        dialogs::error(QStringLiteral("Erro"), failureText());
        return Outcome::Failed;
    }
    m_codeUsed = true;
    modulo.lanc_codigo = writer.financeCode();
    return Outcome::Written;
}

void Tfrmprevenda_fechamento::printTradeBills()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    try {
        if (m_config->tipoDuplicata == QLatin1String("LASER")) {
            receivables::documents::TfrmDuplicata_Impressao ask(
                modulo.numero_cupom.isEmpty() ? m_code : modulo.numero_cupom, value("rtotal"),
                this);
            if (ask.exec() != QDialog::Accepted)
                return;
            PreSaleBills bills;
            bills.rows = m_plan;
            bills.issuer = m_written.emitente;
            bills.customer = m_written.cliente;
            bills.cashDate = cash::CurrentRegister(modulo).businessDate();
            bills.faturaOrdem = ask.fatura_ordem();
            bills.faturaNumero = ask.fatura_numero();
            bills.faturaValor = ask.fatura_valor();
            report::RowSet rows = preSaleBillRows(bills);
            report::Report report;
            if (!prepareBills(report, rows,
                              m_programFolder.isEmpty() ? os::programPath(QString())
                                                        : m_programFolder)) {
                dialogs::error(QStringLiteral("Erro!"), report.errorString());
                return;
            }
            if (m_previewRunner)
                m_previewRunner(report);
            else
                report.showPreview(this);
            return;
        }
        // The text bills carry the pre-sale's date.
        salesdocs::SalePrintContext sale = m_written;
        sale.vendaData = m_context.dataTexto;
        sales::printText(m_config->portaImpressora,
                         sales::dotMatrixTradeBills({sale, modulo.numero_nf, modulo.total_venda}),
                         m_sinkFactory);
    } catch (const textprint::PrintError &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.message());
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
    }
}

} // namespace kd::presale
