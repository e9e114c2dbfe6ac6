/*
 * Asks for the salesman and the customer, or the supplier outside sale mode, then opens the sale
 * form with its header filled in. Leaving a code field, or pressing Enter in it, reaches its exit
 * method through eventFilter, which looks the code up or falls back to a picker. m_vendorCode and
 * m_partnerCode hold the codes already found, and comparing the field texts with them decides
 * whether a lookup is due. bgravarClick needs a partner code, runs the credit checks in sale mode
 * and hands over to openSale, which runs the sale and then accepts the dialog.
 */
#include "sales/counter/tfrmvenda_inicio.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "sales/counter/reporterrors.h"
#include "sales/counter/tfrmloc_funci_venda.h"
#include "sales/counter/tfrmvenda.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kd::sales {

namespace {

// kWalkIn is the partner code that gets no address or phone line; in sale mode it also swaps the
// pick-up list for a free-text name.
const QString kStartTitle = QStringLiteral("Atenção!");
const QString kWalkIn = QStringLiteral("999999");

QLineEdit *startField(QWidget *owner, const char *name, bool readOnly = false)
{
    auto *edit = new QLineEdit(owner);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    // Display fields take no focus, so Tab and focusNextChild step over them from one input to the
    // next.
    if (readOnly)
        edit->setFocusPolicy(Qt::NoFocus);
    else
        ui::installFocusColor(edit);
    return edit;
}

} // namespace

Tfrmvenda_inicio::Tfrmvenda_inicio(CounterServices services, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmvenda_inicio"));
    setWindowTitle(QStringLiteral("Pedido de Venda"));
    m_qrfunci = std::make_unique<db::Dataset>(m_services.modulo.Conexao);
    m_qrfunci->setObjectName(QStringLiteral("qrfunci"));

    m_evendedor = startField(this, "evendedor");
    m_enomevendedor = startField(this, "enomevendedor", true);
    m_ecliente = startField(this, "ecliente");
    m_enomecliente = startField(this, "enomecliente", true);
    m_eendereco = startField(this, "eendereco", true);
    m_etelefone = startField(this, "etelefone", true);
    m_combobox1 = new QComboBox(this);
    m_combobox1->setObjectName(QStringLiteral("combobox1"));
    m_eretirado = startField(this, "eretirado");
    m_eretirado->hide();
    // The "..." buttons take no focus, so the click itself does not pull it out of the code field
    // and set off that field's exit lookup.
    auto *bvendedor = new QToolButton(this);
    bvendedor->setObjectName(QStringLiteral("bvendedor"));
    bvendedor->setText(QStringLiteral("..."));
    bvendedor->setFocusPolicy(Qt::NoFocus);
    auto *bcliente = new QToolButton(this);
    bcliente->setObjectName(QStringLiteral("bcliente"));
    bcliente->setText(QStringLiteral("..."));
    bcliente->setFocusPolicy(Qt::NoFocus);
    connect(bvendedor, &QToolButton::clicked, this,
            [this] { reportErrors([this] { evendedorButtonClick(); }); });
    connect(bcliente, &QToolButton::clicked, this,
            [this] { reportErrors([this] { eclienteButtonClick(); }); });

    m_lcliente = new QLabel(QStringLiteral("Cliente:"), this);
    m_lcliente->setObjectName(QStringLiteral("lcliente"));
    m_lretirado = new QLabel(QStringLiteral("Retirado por:"), this);
    m_lretirado->setObjectName(QStringLiteral("lretirado"));
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Vendedor:"), this), 0, 0);
    grid->addWidget(m_evendedor, 0, 1);
    grid->addWidget(bvendedor, 0, 2);
    grid->addWidget(m_enomevendedor, 0, 3);
    grid->addWidget(m_lcliente, 1, 0);
    grid->addWidget(m_ecliente, 1, 1);
    grid->addWidget(bcliente, 1, 2);
    grid->addWidget(m_enomecliente, 1, 3);
    grid->addWidget(m_eendereco, 2, 1, 1, 3);
    grid->addWidget(m_etelefone, 3, 1, 1, 3);
    grid->addWidget(m_lretirado, 4, 0);
    grid->addWidget(m_combobox1, 4, 1, 1, 3);
    grid->addWidget(m_eretirado, 5, 1, 1, 3);
    grid->setColumnStretch(3, 1);

    m_bgravar = new QPushButton(QStringLiteral("OK"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    // With auto-default off on both buttons, Enter elsewhere in the dialog does not press one of
    // them; the event filter gives Enter its meaning in the input fields.
    m_bgravar->setAutoDefault(false);
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    bcancelar->setAutoDefault(false);
    connect(m_bgravar, &QPushButton::clicked, this,
            [this] { reportErrors([this] { bgravarClick(); }); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_bgravar);
    buttons->addWidget(bcancelar);

    // Builds an action that is added to the dialog itself, so its key works whichever field has
    // the focus. Such a key does not move the focus, so a code may still be waiting for its lookup
    // when the action runs.
    const auto menu = [this](const char *name, const QString &caption, Qt::Key key,
                             std::function<void()> run) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, std::move(run));
        addAction(action);
    };
    menu("Confirmar1", QStringLiteral("Confirmar"), Qt::Key_F2,
         [this] { reportErrors([this] { bgravarClick(); }); });
    menu("Convenio1", QStringLiteral("Convenio"), Qt::Key_F3,
         [this] { reportErrors([this] { Convenio1Click(); }); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // These four inputs are the widgets eventFilter acts on; a new input needs adding here to get
    // the Enter handling. The casts give the initializer list a single element type.
    for (QWidget *w : {static_cast<QWidget *>(m_evendedor), static_cast<QWidget *>(m_ecliente),
                       static_cast<QWidget *>(m_combobox1), static_cast<QWidget *>(m_eretirado)})
        w->installEventFilter(this);
    resize(640, 280);
}

// Defined here, where db::Dataset is a complete type, because destroying m_qrfunci has to delete
// one.
Tfrmvenda_inicio::~Tfrmvenda_inicio() = default;

// An empty mode counts as a sale; any value other than "venda" turns the partner into a supplier.
// The mode is read afresh on each call, so the shared data module must keep it unchanged while the
// dialog is open.
bool Tfrmvenda_inicio::isSaleMode() const
{
    const QString mode = m_services.modulo.natoperacao;
    return mode.isEmpty() || mode == QLatin1String("venda");
}

void Tfrmvenda_inicio::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const bool sale = isSaleMode();
    m_lcliente->setText(sale ? QStringLiteral("Cliente:") : QStringLiteral("Fornecedor:"));
    m_lretirado->setVisible(sale);
    // The list and the free-text field are two ways to give the same pick-up name, so the list
    // stays hidden while the text field is showing.
    m_combobox1->setVisible(sale && !m_eretirado->isVisible());
    if (!sale)
        m_eretirado->hide();
    m_evendedor->setFocus();
}

// Turns the typed salesman code into its six-digit form and looks it up. An empty field is
// accepted and drops the salesman, since a sale may start without one; the all-zero code goes
// straight to the picker, and so does an unknown code after a warning.
void Tfrmvenda_inicio::EVENDEDORExit()
{
    const QString typed = m_evendedor->text().trimmed();
    if (typed.isEmpty()) {
        m_vendorCode.clear();
        m_enomevendedor->clear();
        return;
    }
    const QString code = frame::zerarcodigo(typed, 6);
    m_evendedor->setText(code);
    if (code == QLatin1String("000000")) {
        evendedorButtonClick();
        return;
    }
    // This is the same filter as the picker's query, so typing a code cannot select a salesman
    // whom the list would not offer.
    QSqlQuery q = db::exec(m_services.modulo.Conexao,
                           QStringLiteral("select codigo, nome from c000008 where codigo = ? and "
                                          "f_vendedor = 1 and situacao = 1"),
                           {code});
    if (q.next()) {
        // The code is stored before the focus moves: the field already shows the same text, so the
        // focus-out that follows finds them equal and starts no second lookup.
        m_vendorCode = code;
        m_enomevendedor->setText(q.value(1).toString());
        m_ecliente->setFocus();
        return;
    }
    dialogs::warning(kStartTitle, QStringLiteral("Vendedor não encontrado!"));
    evendedorButtonClick();
}

void Tfrmvenda_inicio::evendedorButtonClick()
{
    m_qrfunci->close();
    m_qrfunci->setSql(QStringLiteral(
        "select * from c000008 where f_vendedor = 1 and situacao = 1 order by nome"));
    m_qrfunci->open();
    // The picker works on this open dataset, and after a choice the code and name are read from
    // its current record, so it must stay open and unmoved until then.
    Tfrmloc_funci_venda picker(*m_qrfunci, this);
    picker.exec();
    // Esc leaves the salesman field as it was.
    if (picker.chosen()) {
        m_vendorCode = m_qrfunci->field(QStringLiteral("CODIGO")).value().toString();
        m_evendedor->setText(m_vendorCode);
        m_enomevendedor->setText(m_qrfunci->field(QStringLiteral("NOME")).value().toString());
    } else {
        m_vendorCode.clear();
        m_evendedor->clear();
        m_enomevendedor->clear();
    }
    m_evendedor->setFocus();
}

// Forgets the partner but leaves the typed code in its field. The empty m_partnerCode is what
// bgravarClick takes to mean that no partner was given.
void Tfrmvenda_inicio::clearPartner()
{
    m_partnerCode.clear();
    m_partnerName.clear();
    m_partnerDocument.clear();
    m_enomecliente->clear();
    m_eendereco->clear();
    m_etelefone->clear();
}

void Tfrmvenda_inicio::ECLIENTEExit()
{
    const QString typed = m_ecliente->text().trimmed();
    if (typed.isEmpty()) {
        clearPartner();
        return;
    }
    const QString code = frame::zerarcodigo(typed, 6);
    m_ecliente->setText(code);
    if (code == QLatin1String("000000")) {
        eclienteButtonClick();
        return;
    }
    loadPartner(code);
}

// Loads a customer or a supplier by code, fills the display fields and moves the focus to the next
// thing to enter. The old partner is cleared first, so a failed lookup cannot leave its name or
// document behind for the sale header.
void Tfrmvenda_inicio::loadPartner(const QString &code)
{
    const bool sale = isSaleMode();
    clearPartner();
    if (sale)
        m_combobox1->clear();
    // Both queries must return their columns in the same order, because the code below reads them
    // by position: 1 is the name, 5 the mobile number and 6 the CPF or CNPJ.
    QSqlQuery q = db::exec(
        m_services.modulo.Conexao,
        sale ? QStringLiteral("select codigo, nome, endereco, bairro, telefone1, celular, cpf "
                              "from c000007 where codigo = ?")
             : QStringLiteral("select codigo, nome, endereco, bairro, telefone1, celular1, cnpj "
                              "from c000009 where codigo = ?"),
        {code});
    if (!q.next()) {
        dialogs::warning(kStartTitle, sale ? QStringLiteral("Cliente não encontrado!")
                                           : QStringLiteral("Fornecedor não encontrado!"));
        m_ecliente->clear();
        // The picker calls loadPartner again with the code chosen there; if nothing is chosen, the
        // partner stays empty.
        eclienteButtonClick();
        return;
    }
    // The field text and m_partnerCode are made equal before any setFocus below, otherwise the
    // focus-out would look the same code up again. The text is set here too because a code from
    // the picker was never typed.
    m_ecliente->setText(code);
    m_partnerCode = code;
    m_partnerName = q.value(1).toString();
    m_partnerDocument = q.value(6).toString();
    m_enomecliente->setText(m_partnerName);
    if (code == kWalkIn) {
        if (sale) {
            m_combobox1->hide();
            m_eretirado->show();
            m_eretirado->setFocus();
        } else {
            m_bgravar->setFocus();
        }
        return;
    }
    m_eendereco->setText(QStringLiteral("Endereços: ") + q.value(2).toString() + QLatin1Char(' ')
                         + q.value(3).toString());
    m_etelefone->setText(QStringLiteral("Fones: ") + q.value(4).toString() + QStringLiteral(" / ")
                         + q.value(5).toString() + QStringLiteral("  CPF/CNPJ: ")
                         + m_partnerDocument);
    // A supplier has no pick-up person, so entry ends here and OK is next.
    if (!sale) {
        m_bgravar->setFocus();
        return;
    }
    m_eretirado->hide();
    QSqlQuery persons = db::exec(m_services.modulo.Conexao,
                                 QStringLiteral("select nome, parentesco from c000070 "
                                                "where codcliente = ?"),
                                 {code});
    QStringList entries;
    while (persons.next())
        entries << persons.value(0).toString() + QStringLiteral(" - ")
                       + persons.value(1).toString();
    // With nobody on file the list is left empty, and openSale relies on that zero count to take
    // the text field instead.
    if (entries.isEmpty()) {
        m_combobox1->show();
        m_bgravar->setFocus();
        return;
    }
    // "O MESMO", the customer in person, comes first and is preselected: a customer with two
    // people on file gets three entries.
    m_combobox1->addItem(QStringLiteral("O MESMO"));
    m_combobox1->addItems(entries);
    m_combobox1->setCurrentIndex(0);
    m_combobox1->show();
    m_combobox1->setFocus();
}

void Tfrmvenda_inicio::eclienteButtonClick()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    const QString form = isSaleMode() ? QStringLiteral("Tfrmxloc_cliente")
                                      : QStringLiteral("Tfrmxloc_fornecedor");
    // The lookup form returns its code through this shared field. Clearing it first keeps a code
    // left by an earlier lookup from being taken as the choice when the form is not registered or
    // is closed without one.
    modulo.loc_retorno1.clear();
    if (m_services.forms && m_services.forms->contains(form))
        m_services.forms->open(form, this);
    const QString chosen = modulo.loc_retorno1.trimmed();
    if (chosen.isEmpty()) {
        m_ecliente->setFocus();
        return;
    }
    loadPartner(chosen);
}

// Returns true once the sale form has run and false when the start was refused. On a refusal,
// stop() enables OK again and puts the cursor back in the partner field for another try.
bool Tfrmvenda_inicio::bgravarClick()
{
    m_bgravar->setEnabled(false);
    const auto stop = [this] {
        m_bgravar->setEnabled(true);
        m_ecliente->setFocus();
        return false;
    };
    // A code typed but not yet left is looked up first.
    if (!m_ecliente->text().trimmed().isEmpty()
        && frame::zerarcodigo(m_ecliente->text().trimmed(), 6) != m_partnerCode)
        ECLIENTEExit();
    if (m_partnerCode.isEmpty()) {
        dialogs::warning(kStartTitle, isSaleMode()
                                          ? QStringLiteral("Favor informar o cliente!")
                                          : QStringLiteral("Favor informar o Fornecedor!"));
        return stop();
    }
    // A supplier operation skips the credit checks and passes a null credit on to the header.
    if (!isSaleMode()) {
        openSale(nullptr);
        return true;
    }
    SaleStartChecks checks(m_services.modulo, m_services.autentica, m_services.today());
    const CustomerCredit credit = checks.read(m_partnerCode);
    if (!checks.allowed(credit))
        return stop();
    openSale(&credit);
    return true;
}

void Tfrmvenda_inicio::openSale(const CustomerCredit *credit)
{
    // The form keeps a reference to m_services, which is fine because it is local to this call and
    // goes before the dialog does.
    Tfrmvenda sale(m_services, this);
    SaleHeader &header = sale.session().header;
    header.clienteCodigo = m_partnerCode;
    header.clienteNome = m_partnerName;
    header.clienteCpf = m_partnerDocument;
    // The typed code counts only when a name was found for it; without a name the sale gets an
    // empty salesman code.
    header.vendedorCodigo = m_enomevendedor->text().isEmpty() ? QString() : m_evendedor->text();
    header.vendedorNome = m_enomevendedor->text();
    // The pick-up name comes from the text field when that is showing or when the list has no
    // entries, and otherwise from the selected entry. Outside sale mode it is not set.
    if (isSaleMode())
        header.retirado = m_eretirado->isVisible() || m_combobox1->count() == 0
                              ? m_eretirado->text()
                              : m_combobox1->currentText();
    // The header has to be complete before this call and before the form runs, since the form
    // shows what its session holds.
    openSaleHeader(m_services.modulo, header, credit);
    // m_saleRunner, when set, takes the place of the modal exec(). Either way the dialog is
    // accepted afterwards, however the sale ended.
    if (m_saleRunner)
        m_saleRunner(sale);
    else
        sale.exec();
    accept();
}

void Tfrmvenda_inicio::Convenio1Click()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    if (m_services.acesso
        // An empty user: the session's.
        && m_services.acesso(QString(), QStringLiteral("03.01")) == QLatin1String("NAO")) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                         QStringLiteral("Acesso não permitido!"));
        return;
    }
    // The terminal's lines go with their reservations.
    SaleWorkTable(modulo.Conexao, modulo.numero_terminal.trimmed()).openSale();
}

// Looks a code up on focus-out only if it differs from the one already found: with 000012 loaded
// and still in the field, passing through does nothing. Focus-out events are passed on, while a
// handled Enter is swallowed so that the dialog does not act on it as well.
bool Tfrmvenda_inicio::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_evendedor && m_evendedor->text().trimmed() != m_vendorCode)
            reportErrors([this] { EVENDEDORExit(); });
        else if (watched == m_ecliente
                 && frame::zerarcodigo(m_ecliente->text().trimmed(), 6) != m_partnerCode)
            reportErrors([this] { ECLIENTEExit(); });
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter runs the lookup directly, without comparing codes first, and leaves it to
            // loadPartner to choose where the focus goes.
            if (watched == m_ecliente) {
                reportErrors([this] { ECLIENTEExit(); });
                return true;
            }
            if (watched == m_combobox1 || watched == m_eretirado) {
                m_bgravar->setFocus();
                return true;
            }
            // This is reached from the salesman field; moving the focus sends the focus-out that
            // runs EVENDEDORExit when the text has changed.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::sales
