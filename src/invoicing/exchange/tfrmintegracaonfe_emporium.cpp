/*
 * Implements the window that imports a point-of-sale ticket as an invoice. The first showing reads
 * the NF-e settings and opens the outside MySQL connection in m_pos; the import then runs
 * EmporiumImport between that connection and the program's own. A failed connection leaves the
 * window open, and the import button tries again. m_settings is filled along with the connection,
 * so both come from the same reading of the file.
 */
#include "invoicing/exchange/tfrmintegracaonfe_emporium.h"

#include "frame/datamodule.h"
#include "invoicing/nfebuild/nfesettings.h"
#include "invoicing/nfebuild/nfesettingspage.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/secretprotector.h"
#include "platform/ui/datebox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::invoicing {

namespace {

const QString kEmporiumCaption = QStringLiteral("Integração NFE | Emporium");

QString settingsFileOf(const EmporiumWindowServices &services)
{
    return services.settingsFile.isEmpty() ? NFeSettingsPage::defaultFile()
                                           : services.settingsFile;
}

} // namespace

Tfrmintegracaonfe_emporium::Tfrmintegracaonfe_emporium(EmporiumWindowServices services,
                                                       QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmintegracaonfe_emporium"));
    setWindowTitle(kEmporiumCaption);
    buildControls();
}

Tfrmintegracaonfe_emporium::~Tfrmintegracaonfe_emporium() = default;

void Tfrmintegracaonfe_emporium::buildControls()
{
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(kEmporiumCaption, this);
    title->setObjectName(QStringLiteral("ltitulo"));
    column->addWidget(title);
    auto *form = new QFormLayout;
    // Makes a line edit with an object name; the caller places it in the form.
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_ecupom = edit("ecupom");
    m_edata = new ui::DateBox(QStringLiteral("Data do Cupom:"), this);
    m_edata->setObjectName(QStringLiteral("edata"));
    // Today is the starting value; the user can change it for an older ticket.
    m_edata->setDate(QDate::currentDate());
    m_epdv = edit("epdv");
    m_ecpf = edit("ecpf");
    form->addRow(QStringLiteral("Código do Cupom:"), m_ecupom);
    form->addRow(QStringLiteral("Data do Cupom:"), m_edata);
    form->addRow(QStringLiteral("Numero do PDV:"), m_epdv);
    form->addRow(QStringLiteral("CPF/CNPJ Cliente:"), m_ecpf);
    column->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *bimportar = new QPushButton(QStringLiteral("F6 | Localizar e Importar"), this);
    bimportar->setObjectName(QStringLiteral("bimportar"));
    auto *bsair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    bsair->setObjectName(QStringLiteral("bsair"));
    buttons->addWidget(bimportar);
    buttons->addWidget(bsair);
    column->addLayout(buttons);
    connect(bimportar, &QPushButton::clicked, this, [this] { bimportarClick(); });
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmintegracaonfe_emporium::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event whenever the window becomes visible again, so the flag limits the
    // automatic connection to the first time. It is set before FormShow(), which may open a
    // message box, so that a further show event meanwhile does not connect again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrmintegracaonfe_emporium::keyPressEvent(QKeyEvent *event)
{
    // F6 is consumed here; other keys go on to QDialog, which among other things closes the window
    // on Escape.
    if (event->key() == Qt::Key_F6) {
        bimportarClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Tfrmintegracaonfe_emporium::connected() const
{
    return m_pos && m_pos->isOpen();
}

// Can be called repeatedly: each call reads the settings again and replaces any earlier
// connection, so a corrected settings file takes effect on the next attempt.
bool Tfrmintegracaonfe_emporium::FormShow()
{
    const QString file = settingsFileOf(m_services);
    const os::SecretProtector protector = m_services.keyFile.isEmpty()
                                              ? os::SecretProtector()
                                              : os::SecretProtector(m_services.keyFile);
    const NFeSettings nfe = Ler_Config_NFe(file, protector);
    // Branch, store and default city were fixed in the program; they are fields of the
    // settings page's "Integração" now, with the same defaults.
    m_settings.branch = nfe.filial;
    m_settings.store = nfe.loja;
    m_settings.defaultCity = nfe.cidade;
    // Unlike the three values above, this one comes from the data module and not from the settings
    // file.
    m_settings.natureza = m_services.modulo.natoperacao;

    db::ConnectionParams params;
    params.protocol = QStringLiteral("mysql");
    params.database = nfe.dbname;
    params.user = nfe.username;
    params.password = nfe.password;
    params.host = nfe.hostname;
    // An empty or non-numeric port becomes 0, because toInt() reports no error here.
    params.port = nfe.port.toInt();
    m_pos = std::make_unique<db::Connection>(QStringLiteral("Emporium"), params);
    try {
        m_pos->open();
        return true;
    } catch (const db::Error &e) {
        // Dropping the failed connection makes connected() answer false, which is what lets the
        // import button try again.
        m_pos.reset();
        dialogs::ExibirDialogo(QStringLiteral("Impossível se conectar a base de dados: ")
                                   + e.text(),
                               kEmporiumCaption, dialogs::tdtInfo);
        return false;
    }
}

void Tfrmintegracaonfe_emporium::bimportarClick()
{
    // A blank date is one of the fields the import asks for; an impossible one is refused here.
    if (!ui::checkDateBoxes(this))
        return;
    // Connects only when there is no open connection; FormShow() has already shown its message if
    // it fails. Past this line m_pos is set, which the dereference below relies on.
    if (!connected() && !FormShow())
        return;
    // The import borrows both connections, and the callback lets it draw counters from the data
    // module. It is a local object, so every click starts with a fresh one.
    EmporiumImport import(
        m_services.modulo.Conexao, *m_pos,
        [this](const QString &counter) { return m_services.modulo.codifica(counter); },
        m_settings);
    import.setStepHook(m_services.stepHook);
    EmporiumImport::Result result;
    try {
        // The fields are passed as typed, in the order ticket, date, terminal, customer document.
        result = import.run({m_ecupom->text(), m_edata->date(), m_epdv->text(), m_ecpf->text()});
    } catch (const kd::Error &e) {
        // An exception ends the attempt but leaves the window open with its fields filled, ready
        // for another try.
        dialogs::ExibirDialogo(e.text(), kEmporiumCaption, dialogs::tdtErro);
        return;
    }
    dialogs::ExibirDialogo(result.message, kEmporiumCaption,
                           result.imported ? dialogs::tdtInfo : dialogs::tdtErro);
    // A refused import arrives as a result with a message instead of an exception. The window
    // closes only on success, so the user can correct the fields and repeat.
    if (result.imported)
        accept();
}

} // namespace kd::invoicing
