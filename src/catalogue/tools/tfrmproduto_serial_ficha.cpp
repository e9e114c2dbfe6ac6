/*
 * Collects the serials of one purchase for a single product and hands them to SerialCard to be
 * saved together. The event filter gives Enter its meaning in each box: look up the supplier, add
 * the serial to the list, or move on. Until gravar() runs, the serials live only in the list
 * widget. gravar() reads the boxes, stops at the first problem with the dialog still open and
 * everything typed in place, and accepts the dialog only once the save has gone through.
 */
#include "catalogue/tools/tfrmproduto_serial_ficha.h"

#include "catalogue/tools/serialcard.h"
#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/numberboxes.h"
#include "registers/lookups/tfrmloc_fornecedor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::catalogue {

namespace {

QLineEdit *cardField(QWidget *owner, const char *name)
{
    auto *edit = new QLineEdit(owner);
    edit->setObjectName(QString::fromLatin1(name));
    ui::installFocusColor(edit);
    return edit;
}

} // namespace

TfrmProduto_serial_ficha::TfrmProduto_serial_ficha(frame::Tfrmmodulo &modulo,
                                                   const QString &product, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_product(product)
{
    setObjectName(QStringLiteral("TfrmProduto_serial_ficha"));
    setWindowTitle(QStringLiteral("Inclusão de Serial"));
    m_edata = new ui::DateBox(QStringLiteral("Data:"), this);
    m_edata->setObjectName(QStringLiteral("edata"));
    ui::installFocusColor(m_edata);
    m_enota = cardField(this, "enota");
    m_efornecedor = cardField(this, "efornecedor");
    m_lfornecedor = new QLabel(this);
    m_lfornecedor->setObjectName(QStringLiteral("lfornecedor"));
    m_epreco = cardField(this, "epreco");
    m_eserial = cardField(this, "eserial");
    // The limit comes from SerialCard, so the box cannot take a serial longer than the class that
    // saves it allows for.
    m_eserial->setMaxLength(SerialCard::kSerialLength);
    m_lserial = new QListWidget(this);
    m_lserial->setObjectName(QStringLiteral("lserial"));
    auto *gravar = new QPushButton(QStringLiteral("Gravar"), this);
    gravar->setObjectName(QStringLiteral("bgravar"));
    // QDialog presses an auto-default button on Enter. With that off for both buttons, Enter
    // cannot save or cancel the card by accident.
    gravar->setAutoDefault(false);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("bcancelar"));
    cancelar->setAutoDefault(false);
    connect(gravar, &QPushButton::clicked, this, &TfrmProduto_serial_ficha::gravar);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *supplier = new QHBoxLayout;
    supplier->addWidget(m_efornecedor);
    supplier->addWidget(m_lfornecedor, 1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Data:"), m_edata);
    form->addRow(QStringLiteral("Nota Fiscal:"), m_enota);
    form->addRow(QStringLiteral("Fornecedor:"), supplier);
    form->addRow(QStringLiteral("Preço de Custo:"), m_epreco);
    ui::makeNumberBox(m_epreco, QStringLiteral("Preço de Custo"));
    form->addRow(QStringLiteral("Serial:"), m_eserial);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(gravar);
    bar->addWidget(cancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_lserial, 1);
    layout->addLayout(bar);
    // The cast gives the braced list one element type; DateBox is a different pointer type and the
    // loop would not compile without it. A box left out of this list loses its Enter handling.
    for (QLineEdit *e :
         {static_cast<QLineEdit *>(m_edata), m_enota, m_efornecedor, m_epreco, m_eserial})
        e->installEventFilter(this);
    resize(520, 460);
}

// Surrounding blanks are dropped, and a blank entry only clears the box. No comparison with the
// list is made here, so a serial typed twice is listed twice.
void TfrmProduto_serial_ficha::addSerial()
{
    const QString serial = m_eserial->text().trimmed();
    if (!serial.isEmpty())
        m_lserial->addItem(serial);
    m_eserial->clear();
}

// Normalises the typed code, writes it back and resolves the supplier's name. Code 000000 opens
// the search window; any other code is read from the table. A match moves the focus on to the
// price, while an unknown code clears the name and returns the focus to the supplier box.
void TfrmProduto_serial_ficha::fornecedor()
{
    const QString code = frame::zerarcodigo(m_efornecedor->text().trimmed(), 6);
    m_efornecedor->setText(code);
    if (code == QLatin1String("000000")) {
        db::Dataset &suppliers = m_modulo.dataset(QStringLiteral("qrfornecedor"));
        lookups::TfrmLoc_fornecedor locate(m_modulo, this);
        locate.exec();
        // The search window hands its choice back as the current row of the qrfornecedor dataset.
        // If that is closed or empty, the box stays at 000000.
        if (suppliers.isOpen() && !suppliers.isEmpty()) {
            m_efornecedor->setText(suppliers.field(QStringLiteral("CODIGO")).asString());
            m_lfornecedor->setText(suppliers.field(QStringLiteral("NOME")).asString());
        }
        return;
    }
    QString name;
    try {
        const QVariant found = db::scalar(
            m_modulo.Conexao, QStringLiteral("SELECT NOME FROM C000009 WHERE CODIGO = ?"), {code});
        // An empty name here means that no supplier was found. A supplier that exists with a blank
        // name therefore gets a single space, which passes the check below and is trimmed away
        // before display.
        if (found.isValid())
            name = found.toString().isEmpty() ? QStringLiteral(" ") : found.toString();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    if (name.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Fornecedor não cadastrado!"));
        m_lfornecedor->clear();
        m_efornecedor->setFocus();
        return;
    }
    m_lfornecedor->setText(name.trimmed());
    m_epreco->setFocus();
}

// The order matters: the pending serial is added before the list is read, and date and price are
// converted before SerialCard is called, so an unreadable value stops the save before it begins
// and puts the focus on its box.
void TfrmProduto_serial_ficha::gravar()
{
    // A serial still being typed joins the list.
    addSerial();
    QStringList serials;
    for (int i = 0; i < m_lserial->count(); ++i)
        serials << m_lserial->item(i)->text();
    SerialPurchase purchase;
    try {
        // A date that cannot be read is refused, never saved as none.
        purchase.data = m_edata->date();
    } catch (const text::DateError &error) {
        dialogs::warning(QStringLiteral("Atenção"), error.text());
        m_edata->setFocus();
        return;
    }
    purchase.numeroNota = m_enota->text().trimmed();
    purchase.codFornecedor = m_efornecedor->text().trimmed();
    try {
        purchase.precoCusto = ui::boxNumber(m_epreco);
    } catch (const text::NumberError &error) {
        dialogs::warning(QStringLiteral("Atenção"), error.text());
        m_epreco->setFocus();
        return;
    }
    try {
        SerialCard card(m_modulo.Conexao,
                        [this](const QString &t) { return m_modulo.codifica(t); });
        // A refusal comes back as a value with its own title and text, whereas a database failure
        // arrives as an exception. Either one leaves the dialog open for another try.
        const SerialRefusal refusal = card.save(m_product, purchase, serials);
        if (!refusal.isEmpty()) {
            dialogs::warning(refusal.title, refusal.text);
            return;
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    accept();
}

bool TfrmProduto_serial_ficha::eventFilter(QObject *watched, QEvent *event)
{
    // Entering an empty date box fills in today; a date already there is kept. The event is not
    // consumed, so the box still gets its focus.
    if (event->type() == QEvent::FocusIn && watched == m_edata && m_edata->text().isEmpty())
        m_edata->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_efornecedor)
                fornecedor();
            else if (watched == m_eserial)
                addSerial();
            else
                focusNextChild();
            // Enter is consumed in all cases, since each branch has already done its work or moved
            // the focus.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::catalogue
