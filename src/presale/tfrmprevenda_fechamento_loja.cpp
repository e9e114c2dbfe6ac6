#include "presale/tfrmprevenda_fechamento_loja.h"

#include "frame/datamodule.h"
#include "invoicing/printing/printlines.h"
#include "invoicing/tables/invoicenumbering.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/textprint/printjob.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "presale/tfrmprevenda_impressao_loja.h"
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
#include <QSqlRecord>
#include <QVBoxLayout>

namespace kd::presale {

namespace {

const char *const kShopPayments[] = {"rdinheiro",   "rchequeav",  "rchequeap",
                                     "rcartaocred", "rcartaodeb", "rcrediario"};

const int kShopCash = 0; // rdinheiro: the change comes out of it

} // namespace

struct Tfrmprevenda_fechamento_loja::Config
{
    bool limiteCliente = false;
    bool cadastroCheque = false;
    QString portaImpressora;
    int viasNota = 1;
    invoicing::printing::PageSettings pages;
};

Tfrmprevenda_fechamento_loja::Tfrmprevenda_fechamento_loja(sales::ClosingServices services,
                                                           PreSaleContext context, QWidget *owner)
    : QDialog(owner)
    , PreSaleClosingBoxes(this, {std::begin(kShopPayments), std::end(kShopPayments)}, false)
    , m_services(std::move(services))
    , m_context(std::move(context))
    , m_config(std::make_unique<Config>())
{
    setObjectName(QStringLiteral("frmprevenda_fechamento_loja"));
    setWindowTitle(QStringLiteral("PRÉ-VENDA LOJA| Fechamento"));
    auto *form = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString &caption, QWidget *field, QWidget *extra = nullptr) {
        form->addWidget(new QLabel(caption, this), row, 0);
        form->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra)
            form->addWidget(extra, row, 2);
        ++row;
    };
    const QStringList captions = {
        QStringLiteral("Dinheiro/Outros:"),  QStringLiteral("Cheque à Vista:"),
        QStringLiteral("Cheque à Prazo:"),   QStringLiteral("Cartão de Crédito:"),
        QStringLiteral("Cartão de Débito:"), QStringLiteral("Crediário:")};
    const Edits boxes = makeEdits(captions);
    addRow(QStringLiteral("Subtotal:"), cash::makeAmountView(this, QStringLiteral("rsubtotal")));
    addRow(QStringLiteral("Desconto:"), boxes.rdesconto1, boxes.rdesconto2);
    addRow(QStringLiteral("Acréscimo:"), boxes.racrescimo1, boxes.racrescimo2);
    addRow(QStringLiteral("Total:"), cash::makeAmountView(this, QStringLiteral("rtotal")));
    for (int i = 0; i < boxes.payments.size(); ++i)
        addRow(captions.at(i), boxes.payments.at(i));
    addRow(QStringLiteral("SOMATÓRIO:"), cash::makeAmountView(this, QStringLiteral("rsoma")));
    addRow(QStringLiteral("DIFERENÇA:"), cash::makeAmountView(this, QStringLiteral("rdiferenca")));

    m_bconfirmar = new QPushButton(QStringLiteral("F5 | Confirmar"), this);
    m_bconfirmar->setObjectName(QStringLiteral("bconfirmar"));
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    for (QPushButton *button : {m_bconfirmar, bcancelar})
        button->setAutoDefault(false);
    connect(m_bconfirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmprevenda_fechamento_loja::reject);
    auto *gravar = new QAction(QStringLiteral("Gravar"), this);
    gravar->setShortcut(Qt::Key_F5);
    connect(gravar, &QAction::triggered, this, [this] { confirmar(); });
    addAction(gravar);

    connect(boxes.rdesconto1, &QLineEdit::editingFinished, this,
            [this] { leaveDiscountPercent(); });
    connect(boxes.rdesconto2, &QLineEdit::editingFinished, this, [this] { leaveDiscountValue(); });
    connect(boxes.racrescimo1, &QLineEdit::editingFinished, this,
            [this] { leaveIncreasePercent(); });
    connect(boxes.racrescimo2, &QLineEdit::editingFinished, this,
            [this] { leaveIncreaseValue(); });
    for (QLineEdit *payment : boxes.payments)
        connect(payment, &QLineEdit::editingFinished, this, [this] { leavePayment(); });
    cash::moveOnEnter(boxes.payments.last(), m_bconfirmar);
    ui::installFocusColors(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_bconfirmar);
    buttons->addWidget(bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    db::Connection &db = m_services.modulo.Conexao;
    QSqlQuery config = db::exec(db,
                                QStringLiteral("select VENDA_LIMITE_CLIENTE, "
                                               "VENDA_CADASTRO_CHEQUE, VENDA_PORTA_IMPRESSORA, "
                                               "VENDA_QTDE_VIAS_NOTA from c000001"));
    if (config.next()) {
        m_config->limiteCliente = config.value(0).toInt() == 1;
        m_config->cadastroCheque = config.value(1).toInt() == 1;
        m_config->portaImpressora = config.value(2).toString();
        m_config->viasNota = config.value(3).toInt();
    }
    m_config->pages = invoicing::printing::PageSettings::fromConfiguration(db);

    const PreSaleHeader &h = m_context.header;
    setValue("rsubtotal", h.subtotal);
    setValue("rdesconto2", h.desconto);
    // The front end's increase is not carried over.
    setValue("racrescimo2", 0.0);
    setValue("rtotal", h.total);
    const double planned[] = {h.dinheiro,   h.chequeav,  h.chequeap,
                              h.cartaocred, h.cartaodeb, h.crediario};
    for (int i = 0; i < 6; ++i)
        setValue(kShopPayments[i], planned[i]);
    recomputeSums();
    boxes.rdesconto1->setFocus();
}

Tfrmprevenda_fechamento_loja::~Tfrmprevenda_fechamento_loja()
{
    giveCodeBack();
}

void Tfrmprevenda_fechamento_loja::giveCodeBack()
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

void Tfrmprevenda_fechamento_loja::reject()
{
    giveCodeBack();
    QDialog::reject();
}

bool Tfrmprevenda_fechamento_loja::checkCustomer()
{
    if (value("rcrediario") <= 0.0 || !m_config->limiteCliente)
        return true;
    const PreSaleCustomer &c = m_context.customer;
    auto stop = [this] {
        edit("rcrediario")->setFocus();
        return false;
    };
    // SPC (5) is not refused here.
    if (c.situacao == 3) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Cliente com crédito bloqueado! Não será possível "
                                      "prosseguir com o fechamento!"));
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
        const QString text
            = QStringLiteral("Este cliente possue um limite disponível de:\r ---> R$ ")
              + text::formatFloat(QStringLiteral("###,###,##0.00"), m_context.saldoLimite)
              + QStringLiteral("  <--- \rÉ necessário autorização para prosseguir! \r"
                               "Deseja continuar?");
        if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), text,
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

bool Tfrmprevenda_fechamento_loja::checkPayments()
{
    for (const char *name : kShopPayments) {
        if (value(name) < 0.0) {
            dialogs::warning(QStringLiteral("Atenção"), Tfrmprevenda_fechamento::mismatchText());
            edit(name)->setFocus();
            return false;
        }
    }
    // The change comes only out of the cash handed over.
    sales::ClosingAmounts amounts = this->amounts();
    if (!amounts.settledWithChangeFrom(kShopCash)) {
        dialogs::warning(QStringLiteral("Atenção"), Tfrmprevenda_fechamento::mismatchText());
        edit("rdinheiro")->setFocus();
        return false;
    }
    if (!amounts.owed().isZero()) {
        cash::Tfrmvenda_troco::mostrar(this, amounts.change().toDouble());
        amounts.giveChangeFrom(kShopCash);
        showAmounts(amounts);
    }
    return true;
}

bool Tfrmprevenda_fechamento_loja::runSubWindows()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    if ((value("rchequeav") != 0.0 || value("rchequeap") != 0.0) && m_config->cadastroCheque
        && m_services.forms && m_services.forms->contains(QStringLiteral("Tfrmcheque_avulso"))) {
        modulo.cheque_codcliente = m_context.customer.codigo;
        modulo.cheque_coddocumento = m_code;
        m_services.forms->open(QStringLiteral("Tfrmcheque_avulso"), this);
    }
    m_plan.clear();
    if (value("rcrediario") == 0.0)
        return true;
    const QDate day = cash::CurrentRegister(modulo).businessDate();
    receivables::Tfrmprevenda_contasreceber window(
        modulo, receivables::PlanInput{m_code, day, value("rcrediario")},
        QStringLiteral("CARTEIRA"), this);
    window.exec();
    m_plan = receivables::PlanStore(modulo.econexao2, modulo.numero_terminal).load();
    return window.confirmed();
}

bool Tfrmprevenda_fechamento_loja::askInvoices()
{
    m_invoices.clear();
    db::Connection &db = m_services.modulo.Conexao;
    const ShopBranch branch = ShopBranch::read(db);
    if (!branch.ecf)
        return true;
    // Settings whose lines never reach the page jump are refused before anything is written.
    const QString fault = pageSettingsFault(m_config->pages);
    if (!fault.isEmpty()) {
        dialogs::error(QStringLiteral("Erro"), fault);
        return false;
    }
    bool exchange = false;
    for (const PreSaleItem &item : m_context.items)
        exchange = exchange || item.qtde < 0;
    Tfrmprevenda_impressao_loja prompt(exchange, m_config->viasNota, this);
    if (m_promptRunner)
        m_promptRunner(prompt);
    else
        prompt.exec();
    m_model = prompt.model();

    const cash::CurrentRegister current(m_services.modulo);
    ShopSaleValues sale;
    sale.data = QDateTime(current.businessDate(), m_services.clock());
    sale.codcliente = m_context.customer.found ? m_context.customer.codigo
                                               : m_context.header.codcliente;
    sale.subtotal = value("rsubtotal");
    sale.total = value("rtotal");
    sale.desconto = value("rdesconto2");
    sale.hora = m_services.clock().toString(QStringLiteral("HH:mm:ss"));
    m_invoices = shopInvoices(m_model, m_context.items, sale, branch.regime);
    // The exit's proposal follows the entry's.
    qint64 proposal = branch.notafiscal.toLongLong();
    for (ShopInvoice &nf : m_invoices) {
        nf.proposed = QStringLiteral("%1").arg(proposal++, 6, 10, QLatin1Char('0'));
        Tfrmprevenda_nf_loja dialog(nf.proposed, this);
        if (m_numberRunner)
            m_numberRunner(dialog);
        else
            dialog.exec();
        nf.typed = dialog.numero().isEmpty() ? nf.proposed : dialog.numero();
        if (nf.typed != nf.proposed && !numberHeld(db, nf.typed).isEmpty()) {
            dialogs::error(QStringLiteral("Erro"), invoicing::NumberTaken(nf.typed).text());
            m_invoices.clear();
            return false;
        }
    }
    return true;
}

Tfrmprevenda_fechamento_loja::Outcome Tfrmprevenda_fechamento_loja::confirmar()
{
    if (m_outcome != Outcome::Editing)
        return m_outcome;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // A refused box names itself and saves nothing.
    if (!m_boxes.check())
        return Outcome::Editing;
    leavePayment();
    if (!checkCustomer() || !checkPayments())
        return Outcome::Editing;
    if (m_code.isEmpty() || m_codeUsed) {
        m_code = modulo.codifica(QStringLiteral("000048"));
        m_codeUsed = false;
        modulo.codigo_venda_prevenda = m_code;
    }
    if (!runSubWindows() || !askInvoices()) {
        giveCodeBack();
        return Outcome::Editing;
    }
    m_outcome = write();
    if (m_outcome != Outcome::Written) {
        giveCodeBack();
        QDialog::reject();
        return m_outcome;
    }
    printInvoices();
    const bool printed = !m_invoices.isEmpty();
    if (printed) {
        modulo.numero_nf = m_invoices.last().numero;
        modulo.total_venda
            = m_invoices.last().header.value(QStringLiteral("TOTAL_NOTA")).toDouble();
    } else {
        modulo.total_venda = value("rcrediario");
    }
    if ((printed || value("rcrediario") != 0.0)
        && dialogs::question(QStringLiteral("Aviso"),
                             QStringLiteral("Deseja imprimir as duplicatas?"))
               == dialogs::Button::Yes)
        printTradeBills();
    accept();
    return m_outcome;
}

Tfrmprevenda_fechamento_loja::Outcome Tfrmprevenda_fechamento_loja::write()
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
    in.instalments = m_plan;
    sales::SaleDescriptor sale = shopDescriptor(in);

    sales::SaleWriter writer(modulo);
    if (m_stepHook)
        writer.setStepHook([this](sales::SaleWriter::Step s) { m_stepHook(int(s)); });
    const PreSaleHeader header = m_context.header;
    // Every run of the unit of work starts from the drafts (a lost race runs it again).
    const QList<ShopInvoice> drafts = m_invoices;
    QList<ShopInvoice> written;
    writer.setInsideUnitOfWork([&](db::Transaction &tx) {
        claimPreSale(modulo.Conexao, tx, header);
        written = drafts;
        ShopInvoiceWriter(modulo.Conexao, [&modulo](const QString &counter) {
            return modulo.codifica(counter);
        }).write(written, m_code, [this](int n) {
            if (m_stepHook)
                m_stepHook(100 + n);
        });
    });
    try {
        m_written = writer.write(sale);
    } catch (const PreSaleTaken &) {
        dialogs::error(QStringLiteral("Erro"), PreSaleTaken::message());
        return Outcome::Failed;
    } catch (const invoicing::NumberTaken &taken) {
        dialogs::error(QStringLiteral("Erro"), taken.text());
        return Outcome::Failed;
    } catch (const kd::Error &) {
        dialogs::error(QStringLiteral("Erro"), Tfrmprevenda_fechamento::failureText());
        return Outcome::Failed;
    }
    m_invoices = written;
    m_codeUsed = true;
    return Outcome::Written;
}

bool Tfrmprevenda_fechamento_loja::printInvoice(const ShopInvoice &nf)
{
    db::Connection &db = m_services.modulo.Conexao;
    try {
        QVariantMap customer;
        QSqlQuery q = db::exec(db, QStringLiteral("select * from c000007 where CODIGO = ?"),
                               {nf.header.value(QStringLiteral("CODCLIENTE"))});
        if (q.next()) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                customer.insert(r.fieldName(i).toUpper(), q.value(i));
        }
        const QString natureza
            = db::scalar(db,
                         db::Dialect(db).firstRows(
                             QStringLiteral("select NATUREZA from c000030 where CFOP = ?"), 1),
                         {nf.header.value(QStringLiteral("CFOP"))})
                  .toString();
        const ShopBranch branch = ShopBranch::read(db);
        sales::printText(
            m_config->portaImpressora,
            shopInvoiceDocument(nf, customer, natureza, m_config->pages, branch.regime),
            m_sinkFactory);
        return true;
    } catch (const textprint::PrintError &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.message());
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
    }
    return false;
}

void Tfrmprevenda_fechamento_loja::printInvoices()
{
    for (int n = 0; n < m_invoices.size(); ++n) {
        if (n > 0)
            dialogs::information(QStringLiteral("Aviso"), nextInvoiceText());
        // A failed print is offered again; the invoice stays as it was written.
        while (!printInvoice(m_invoices[n])) {
            Tfrmprevenda_impressao_loja again(false, m_config->viasNota, this);
            again.setModel(m_model);
            again.setReprint();
            if (m_promptRunner)
                m_promptRunner(again);
            else
                again.exec();
            if (again.result() != QDialog::Accepted)
                break;
        }
    }
}

void Tfrmprevenda_fechamento_loja::printTradeBills()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    try {
        const textprint::TextDocument bills = sales::dotMatrixTradeBills(
            {m_written, modulo.numero_nf, modulo.total_venda});
        if (bills.isEmpty())
            return;
        sales::printText(m_config->portaImpressora, bills, m_sinkFactory);
    } catch (const textprint::PrintError &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.message());
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
    }
}

} // namespace kd::presale
