/*
 * Builds a dialog that takes an NF-e key and a captcha answer and has the download library save
 * the XML. The constructor lays out the fields under object names, and the other methods reach
 * them again through edit(). The first show starts a timer that runs iniciar, which loads the
 * library, fills the fields from the settings and fetches the first captcha. From then on the
 * buttons work through m_dll, and they do nothing while it is null. A good download closes the
 * window, and a failed one leaves it open for another try.
 */
#include "nfeimport/download/tfrmdownloadxmlnfe.h"

#include "nfe/model/xml/fisnfeutil.h"
#include "nfeimport/download/tdownloadxmlnfedll.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "platform/text/inifile.h"
#include "platform/text/text.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kd::nfeimport::download {
namespace {

// Punctuation and spaces in the key are dropped before the count, so a key typed in groups passes.
// The check digit is worked out from the first 43 digits and compared with the last one, at index
// 43.
bool chaveComDigito(const QString &chave)
{
    const QString d = text::somenteNumero(chave);
    if (d.size() != 44)
        return false;
    const auto dv = nfe::xml::CalcularDigitoChave(d.left(43).toStdString());
    return dv.ok && dv.digito == d.at(43).digitValue();
}

QString tituloDaAplicacao()
{
    const QString nome = QCoreApplication::applicationName();
    return nome.isEmpty() ? QStringLiteral("Kardomir") : nome;
}

} // namespace

TfrmDownloadXMLNFe::TfrmDownloadXMLNFe(QString programFolder, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("Download XML NFe"));
    // The folder is kept with a trailing slash because file names are appended to it directly:
    // "/opt/app" becomes "/opt/app/", and then "/opt/app/Config.ini".
    m_pasta = programFolder.isEmpty() ? os::sDiretorioAplicacao() : programFolder;
    if (!m_pasta.endsWith(QLatin1Char('/')))
        m_pasta += QLatin1Char('/');

    auto *layout = new QVBoxLayout(this);
    // The object name given here is the key that edit() searches by, so it must match the name
    // used in the other methods.
    auto novoEdit = [this](const char *nome) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    layout->addWidget(new QLabel(QStringLiteral("Chave da Nota Fiscal"), this));
    QLineEdit *chave = novoEdit("EditChave");
    layout->addWidget(chave);
    auto *moldura = new QFrame(this);
    moldura->setFrameStyle(QFrame::Box);
    moldura->setStyleSheet(QStringLiteral("QFrame { border: 1px dotted gray; }"));
    auto *molduraLayout = new QVBoxLayout(moldura);
    m_captcha = new QLabel(moldura);
    m_captcha->setObjectName(QStringLiteral("ImgCaptcha"));
    m_captcha->setMinimumSize(200, 60);
    m_captcha->setAlignment(Qt::AlignCenter);
    molduraLayout->addWidget(m_captcha);
    layout->addWidget(moldura);
    layout->addWidget(new QLabel(QStringLiteral("Digite o Captcha"), this));
    QLineEdit *captcha = novoEdit("EditCaptcha");
    // textEdited fires for the user's typing but not for setText, so the handler does not call
    // itself. setText moves the cursor to the end, hence the restore: typing "b" between "A" and
    // "C" gives "ABC" with the cursor still at 2.
    connect(captcha, &QLineEdit::textEdited, captcha, [captcha](const QString &t) {
        if (t != t.toUpper()) {
            const int pos = captcha->cursorPosition();
            captcha->setText(t.toUpper());
            captcha->setCursorPosition(pos);
        }
    });
    connect(captcha, &QLineEdit::returnPressed, this, &TfrmDownloadXMLNFe::baixar);
    layout->addWidget(captcha);
    auto *botoes = new QHBoxLayout;
    auto *atualizar = new QPushButton(QStringLiteral("Atualizar Captcha"), this);
    atualizar->setObjectName(QStringLiteral("BtnAtualizarCaptcha"));
    // Push buttons in a dialog are auto-default, so Enter in a field would click one of them. With
    // that off, Enter in the captcha field runs baixar once, through returnPressed.
    atualizar->setAutoDefault(false);
    auto *baixarXml = new QPushButton(QStringLiteral("Baixar XML NFe"), this);
    baixarXml->setObjectName(QStringLiteral("BtnBaixarXML"));
    baixarXml->setAutoDefault(false);
    botoes->addWidget(atualizar);
    botoes->addWidget(baixarXml);
    layout->addLayout(botoes);

    auto *certificado = new QGroupBox(QStringLiteral(" Certificado Digital "), this);
    auto *certLayout = new QGridLayout(certificado);
    certLayout->addWidget(
        new QLabel(QStringLiteral("Serial Number Certificado Digital"), certificado), 0, 0, 1, 2);
    QLineEdit *serial = novoEdit("EditCertSerialNumber");
    // novoEdit makes the field a child of the window; this moves it into the group box. edit()
    // still finds it because findChild searches nested children too.
    serial->setParent(certificado);
    certLayout->addWidget(serial, 1, 0);
    auto *buscar = new QPushButton(QStringLiteral("Buscar Certificado"), certificado);
    buscar->setObjectName(QStringLiteral("BtnBuscarCertificado"));
    buscar->setAutoDefault(false);
    certLayout->addWidget(buscar, 1, 1);
    certLayout->addWidget(new QLabel(QStringLiteral("Use o Certificado Digital do Emitente ou "
                                                    "Destinatário da Nota Fiscal Desejada"),
                                     certificado),
                          2, 0, 1, 2);
    layout->addWidget(certificado);

    // Present but hidden: they carry their settings.
    auto *proxy = new QGroupBox(QStringLiteral(" Proxy "), this);
    auto *proxyLayout = new QVBoxLayout(proxy);
    m_usarProxy = new QCheckBox(QStringLiteral("Usar Proxy"), proxy);
    m_usarProxy->setObjectName(QStringLiteral("CheckUsarProxy"));
    proxyLayout->addWidget(m_usarProxy);
    for (const char *nome :
         {"EditProxyHost", "EditProxyPorta", "EditProxyUser", "EditProxyPass"}) {
        QLineEdit *e = novoEdit(nome);
        e->setParent(proxy);
        proxyLayout->addWidget(e);
    }
    edit("EditProxyPass")->setEchoMode(QLineEdit::Password);
    proxy->setVisible(false);
    layout->addWidget(proxy);
    auto *https = new QCheckBox(QStringLiteral("Usar Site da NFe em HTTPs"), this);
    https->setObjectName(QStringLiteral("CheckHttps"));
    https->setVisible(false);
    layout->addWidget(https);
    auto *pastaLabel = new QLabel(QStringLiteral("Salvar os XMLs em:"), this);
    pastaLabel->setVisible(false);
    layout->addWidget(pastaLabel);
    QLineEdit *pasta = novoEdit("EditPasta");
    pasta->setVisible(false);
    layout->addWidget(pasta);
    auto *ler = new QPushButton(QStringLiteral("Ler Captcha"), this);
    ler->setObjectName(QStringLiteral("BtnLerCaptcha"));
    ler->setVisible(false);
    layout->addWidget(ler);

    connect(atualizar, &QPushButton::clicked, this, &TfrmDownloadXMLNFe::atualizarCaptcha);
    connect(baixarXml, &QPushButton::clicked, this, &TfrmDownloadXMLNFe::baixar);
    connect(buscar, &QPushButton::clicked, this, &TfrmDownloadXMLNFe::buscarCertificado);
    resize(460, 420);

    // mkpath creates missing parent folders as well and succeeds when the folder is already there.
    QDir().mkpath(m_pasta + QStringLiteral("XMLs"));
}

// Defined here, where TDownloadXMLNFeDLL is complete: the header just declares that type, and
// unique_ptr needs its full definition to delete it.
TfrmDownloadXMLNFe::~TfrmDownloadXMLNFe() = default;

// Gives null for an unknown name. The callers use the result unchecked, so renaming a field in the
// constructor means changing its name in those calls too.
QLineEdit *TfrmDownloadXMLNFe::edit(const char *nome) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(nome));
}

void TfrmDownloadXMLNFe::informacao(const QString &texto)
{
    dialogs::information(tituloDaAplicacao(), texto);
}

void TfrmDownloadXMLNFe::erro(const QString &texto)
{
    dialogs::error(tituloDaAplicacao(), texto);
}

void TfrmDownloadXMLNFe::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The delay lets the window appear before the blocking start-up work. Hiding and showing it
    // again within 500 ms leaves two timers pending, so the flag is tested again when one fires.
    // Passing this as context cancels the timer if the window is destroyed first.
    if (!m_iniciou)
        QTimer::singleShot(500, this, [this] {
            if (!m_iniciou)
                iniciar();
        });
}

void TfrmDownloadXMLNFe::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmDownloadXMLNFe::iniciar()
{
    // Set before processEvents, which may run a second pending timer and would otherwise start the
    // whole sequence again. It also means that a failed load is not retried when the window is
    // shown again.
    m_iniciou = true;
    dialogs::Aguarde(QString(), QStringLiteral("Carregando DLL..."));
    QCoreApplication::processEvents();
    const QString biblioteca = m_pasta + TDownloadXMLNFeDLL::nomeDaBiblioteca();
    m_dll = std::make_unique<TDownloadXMLNFeDLL>(biblioteca);
    if (!m_dll->carregada()) {
        dialogs::FechaAguarde();
        const bool existe = QFile::exists(biblioteca);
        // A null m_dll is what atualizarCaptcha, baixar and buscarCertificado test, so after a
        // failed load the window stays open but its buttons have no effect.
        m_dll.reset();
        if (!existe)
            erro(QStringLiteral("Não foi possivel encontrar a DLL. \"%1\"")
                     .arg(TDownloadXMLNFeDLL::nomeDaBiblioteca()));
        else
            erro(QStringLiteral("Erro ao tentar iniciar a DLL."));
        return;
    }

    text::IniFile ini;
    ini.load(m_pasta + QStringLiteral("Config.ini"));
    edit("EditProxyHost")->setText(ini.value(QStringLiteral("Proxy"), QStringLiteral("Host")));
    edit("EditProxyPorta")->setText(ini.value(QStringLiteral("Proxy"), QStringLiteral("Port")));
    edit("EditProxyUser")->setText(ini.value(QStringLiteral("Proxy"), QStringLiteral("User")));
    // The password is the user's own setting, not the shared file's.
    edit("EditProxyPass")
        ->setText(os::Registry().readString(chaveDoProxy(), QStringLiteral("Pass")));
    const QString ativado
        = ini.value(QStringLiteral("Proxy"), QStringLiteral("Ativado")).trimmed().toLower();
    // Case and outer spaces do not matter: " True " and "1" switch the proxy on, while an empty or
    // different value leaves it off.
    m_usarProxy->setChecked(ativado == QLatin1String("1") || ativado == QLatin1String("true"));
    // The library gets the proxy before atualizarCaptcha makes the first request below. A port
    // text that is not a number is passed as 0.
    if (m_usarProxy->isChecked())
        m_dll->Proxy(edit("EditProxyHost")->text(), edit("EditProxyPorta")->text().toInt(),
                     edit("EditProxyUser")->text(), edit("EditProxyPass")->text());
    edit("EditCertSerialNumber")
        ->setText(ini.value(QStringLiteral("Certificado"), QStringLiteral("Serial")));
    QString pasta = ini.value(QStringLiteral("Pasta"), QStringLiteral("Pasta")).trimmed();
    if (pasta.isEmpty())
        pasta = m_pasta + QStringLiteral("nfe/xml_entradas");
    edit("EditPasta")->setText(pasta);
    dialogs::Aguarde(QString(), QStringLiteral("Carregando"));
    QCoreApplication::processEvents();
    atualizarCaptcha();
    dialogs::FechaAguarde();
}

// The same file name goes to the library, which is to write the picture, and to QPixmap, which
// reads it back. A new picture empties the answer field, since the old text belonged to the
// previous one.
void TfrmDownloadXMLNFe::atualizarCaptcha()
{
    if (!m_dll)
        return;
    dialogs::Aguarde(QString(), QStringLiteral("Carregando"));
    const QString arquivo = QStringLiteral("Captcha.jpg");
    if (m_dll->Captcha(arquivo)) {
        m_captcha->setPixmap(QPixmap(arquivo));
        edit("EditCaptcha")->clear();
        edit("EditCaptcha")->setFocus();
    } else {
        // The wait notice is closed before the error box opens, so it does not stay up while the
        // user reads the message.
        dialogs::FechaAguarde();
        erro(QStringLiteral("Erro quando foi baixar o captcha.") + m_dll->Msg());
    }
    dialogs::FechaAguarde();
}

// With the folder "/dados/xml", a key typed with spaces between its groups gives "/dados/xml/",
// then its 44 digits, then ".xml". An empty folder field falls back to the same default that
// iniciar uses.
QString TfrmDownloadXMLNFe::arquivoDaChave(const QString &chave) const
{
    QString pasta = edit("EditPasta")->text();
    if (pasta.isEmpty())
        pasta = m_pasta + QStringLiteral("nfe/xml_entradas");
    return pasta + QLatin1Char('/') + text::somenteNumero(chave) + QStringLiteral(".xml");
}

void TfrmDownloadXMLNFe::baixar()
{
    if (!m_dll)
        return;
    const QString chave = edit("EditChave")->text();
    if (!chaveComDigito(chave)) {
        informacao(QStringLiteral("Chave de acesso inválida."));
        return;
    }
    dialogs::Aguarde(QString(), QStringLiteral("Baixando XML..."));
    const QString arquivo = arquivoDaChave(chave);
    // The target folder is created before the call, because the library receives just the full
    // file name.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    const QString captcha = edit("EditCaptcha")->text();
    // The serial number field picks the operation: any text other than spaces selects the download
    // with a certificate, and an empty or blank field the one without.
    const bool comCertificado = !edit("EditCertSerialNumber")->text().trimmed().isEmpty();
    const bool ok = comCertificado ? m_dll->BaixarXMLNFeComCert(chave, captcha, arquivo)
                                   : m_dll->BaixarXMLNFeSemCert(chave, captcha, arquivo);
    // Emptied after success and failure alike, so another attempt needs the captcha typed again.
    edit("EditCaptcha")->clear();
    dialogs::FechaAguarde();
    if (ok) {
        // Stored before accept(), since accept() ends the dialog and the opener reads the key
        // after that. The value is the text as typed, including any punctuation the check ignored.
        setProperty("chave", chave);
        accept();
        return;
    }
    // Setting an invalid QVariant removes a dynamic property, so after a failed download without a
    // certificate no key is left behind.
    if (!comCertificado)
        setProperty("chave", QVariant());
    informacao(m_dll->Msg());
}

void TfrmDownloadXMLNFe::buscarCertificado()
{
    if (!m_dll)
        return;
    // An empty answer still overwrites the field, which makes baixar take the path without a
    // certificate. The library is told of the choice just when there is a serial number.
    const QString serial = m_dll->GetCertificadoDigital();
    edit("EditCertSerialNumber")->setText(serial);
    if (!serial.trimmed().isEmpty())
        m_dll->SetCertificadoDigital(serial);
}

} // namespace kd::nfeimport::download
