/*
 * Builds the settings page of the NF-e window and carries its values between the widgets, the INI
 * file and the fiscal component. Loading reads the file, applies the settings to the component and
 * only then fills the widgets, because the serial number shown is taken from the component. Saving
 * goes the other way, from widgets to struct to file, and then loads again, so that page and
 * component both hold what the file gives. The pickers change only the fields; what they choose
 * reaches the file and the component's settings with the next save. The page starts blank: the
 * constructor lays out the widgets and connects them but loads nothing.
 */
#include "invoicing/nfebuild/nfesettingspage.h"

#include "nfe/services/ssl/seletor/tfrmselecionarcertificado.h"
#include "nfe/services/tfisnfe.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextEdit>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace kd::invoicing {

namespace {

// The combo takes its entries from this list and display() finds the stored state by its position
// here. The file keeps the two letters and not the position, so the order can change without harm
// to saved settings.
const QStringList kStates = {
    QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"),
    QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
    QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"), QStringLiteral("MS"),
    QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PR"),
    QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
    QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"),
    QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO")};

// Masking changes only what is drawn: text() still returns the typed password, which settings()
// relies on.
QLineEdit *lineEdit(const char *name, QWidget *parent, bool masked = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QToolButton *picker(const char *name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("..."));
    return button;
}

// A radio group whose checked position is its value, as the settings store it.
QButtonGroup *radioGroup(const char *name, const QString &caption, const QStringList &items,
                         QWidget *parent, QGroupBox **box = nullptr)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(frame);
    // The frame is the group's parent, and the constructor counts on it: it reaches the frame
    // through parent() to put it into a form.
    auto *group = new QButtonGroup(frame);
    group->setObjectName(QLatin1String(name));
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items[i], frame);
        layout->addWidget(radio);
        // The explicit id makes checkedId() the position in the list, so the third item gives 2.
        // Without it Qt would hand out negative ids of its own, and the stored numbers would match
        // no button.
        group->addButton(radio, i);
    }
    if (box)
        *box = frame;
    return group;
}

// Selects the button at a stored position. A position without a button, such as 7 in a group of
// two or the -1 of an empty selection, clears the group instead of keeping the previous choice;
// checkedId() then gives -1.
void check(QButtonGroup *group, int position)
{
    if (QAbstractButton *button = group->button(position)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the buttons are cleared and restored afterwards.
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// Both widgets come in with another parent; adding them to the layout makes them children of the
// box, which then deletes them with itself.
QWidget *row(QWidget *parent, QWidget *edit, QWidget *button)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    layout->addWidget(button);
    return box;
}

// Copies the document token by token into a writer that breaks and indents the lines. Text that
// does not parse to its end is returned as it came, so the viewer still shows an answer that is
// plain text or cut short, and the part already formatted is dropped.
QString indented(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QString out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    while (!reader.atEnd()) {
        reader.readNext();
        // Text made only of blanks and line breaks is the old layout; copied along, it would mix
        // with the indentation the writer adds.
        if (reader.isWhitespace())
            continue;
        writer.writeCurrentToken(reader);
    }
    return reader.hasError() ? QString::fromUtf8(xml) : out;
}

} // namespace

// Calls nothing that reads the file, so the owner has to call Ler_Config_NFe() before the fields
// mean anything. Saving before that would write blank fields over the stored settings. The two
// integration boxes also get their proper visibility only then.
NFeSettingsPage::NFeSettingsPage(nfe::services::TFisNFe &fisNFe,
                                 const os::SecretProtector &protector, const QString &file,
                                 QWidget *parent)
    : QWidget(parent)
    , m_fisNFe(fisNFe)
    , m_protector(protector)
    , m_file(file)
{
    setObjectName(QStringLiteral("tsConfiguracoes"));
    auto *pages = new QTabWidget(this);
    auto *main = new QVBoxLayout(this);
    main->addWidget(pages);

    auto *cert = new QWidget(pages);
    auto *certForm = new QFormLayout(cert);
    edtCaminho = lineEdit("edtCaminho", cert);
    auto *sbtnCaminhoCert = picker("sbtnCaminhoCert", cert);
    edtSenha = lineEdit("edtSenha", cert, true);
    edtNumSerie = lineEdit("edtNumSerie", cert);
    auto *sbtnGetCert = picker("sbtnGetCert", cert);
    certForm->addRow(QStringLiteral("Caminho"), row(cert, edtCaminho, sbtnCaminhoCert));
    certForm->addRow(QStringLiteral("Senha"), edtSenha);
    certForm->addRow(QStringLiteral("Número de Série"), row(cert, edtNumSerie, sbtnGetCert));
    pages->addTab(cert, QStringLiteral("Certificado"));

    auto *geral = new QWidget(pages);
    auto *geralForm = new QFormLayout(geral);
    rgTipoDanfe = radioGroup("rgTipoDanfe", QStringLiteral("DANFE"),
                             {QStringLiteral("Retrato"), QStringLiteral("Paisagem")}, geral);
    // The positions are what the file stores, and applyNFeSettings adds 1 to get the code, so an
    // entry added or moved in the middle changes the meaning of settings already saved.
    rgFormaEmissao = radioGroup("rgFormaEmissao", QStringLiteral("Forma de Emissão"),
                                {QStringLiteral("Normal"), QStringLiteral("Contingência"),
                                 QStringLiteral("SCAN"), QStringLiteral("DPEC"),
                                 QStringLiteral("FSDA")},
                                geral);
    edtLogoMarca = lineEdit("edtLogoMarca", geral);
    auto *sbtnLogoMarca = picker("sbtnLogoMarca", geral);
    ckSalvar = new QCheckBox(QStringLiteral("Salvar Arquivos de Envio e Resposta"), geral);
    ckSalvar->setObjectName(QStringLiteral("ckSalvar"));
    edtPathLogs = lineEdit("edtPathLogs", geral);
    auto *sbtnPathSalvar = picker("sbtnPathSalvar", geral);
    geralForm->addRow(qobject_cast<QWidget *>(rgTipoDanfe->parent()));
    geralForm->addRow(qobject_cast<QWidget *>(rgFormaEmissao->parent()));
    geralForm->addRow(QStringLiteral("Logo Marca"), row(geral, edtLogoMarca, sbtnLogoMarca));
    geralForm->addRow(ckSalvar);
    geralForm->addRow(row(geral, edtPathLogs, sbtnPathSalvar));
    pages->addTab(geral, QStringLiteral("Geral"));

    auto *ws = new QWidget(pages);
    auto *wsForm = new QFormLayout(ws);
    cbUF = new QComboBox(ws);
    cbUF->setObjectName(QStringLiteral("cbUF"));
    // Filling an empty combo selects its first entry, so the page stands at AC until display()
    // sets the stored state.
    cbUF->addItems(kStates);
    rgTipoAmb = radioGroup("rgTipoAmb", QStringLiteral("Selecione o Ambiente de Destino"),
                           {QStringLiteral("Produção"), QStringLiteral("Homologação")}, ws);
    ckVisualizar = new QCheckBox(QStringLiteral("Visualizar Mensagem"), ws);
    ckVisualizar->setObjectName(QStringLiteral("ckVisualizar"));
    edtCNPJauth = lineEdit("edtCNPJauth", ws);
    edtProxyHost = lineEdit("edtProxyHost", ws);
    edtProxyPorta = lineEdit("edtProxyPorta", ws);
    edtProxyUser = lineEdit("edtProxyUser", ws);
    edtProxySenha = lineEdit("edtProxySenha", ws, true);
    wsForm->addRow(QStringLiteral("Selecione UF de Destino:"), cbUF);
    wsForm->addRow(qobject_cast<QWidget *>(rgTipoAmb->parent()));
    wsForm->addRow(ckVisualizar);
    wsForm->addRow(QStringLiteral("CNPJ Auth"), edtCNPJauth);
    wsForm->addRow(QStringLiteral("Host"), edtProxyHost);
    wsForm->addRow(QStringLiteral("Porta"), edtProxyPorta);
    wsForm->addRow(QStringLiteral("Usuário"), edtProxyUser);
    wsForm->addRow(QStringLiteral("Senha"), edtProxySenha);
    pages->addTab(ws, QStringLiteral("WebService"));

    auto *email = new QWidget(pages);
    auto *emailForm = new QFormLayout(email);
    edtSmtpHost = lineEdit("edtSmtpHost", email);
    edtSmtpPort = lineEdit("edtSmtpPort", email);
    edtSmtpUser = lineEdit("edtSmtpUser", email);
    edtSmtpPass = lineEdit("edtSmtpPass", email, true);
    edtEmailAssunto = lineEdit("edtEmailAssunto", email);
    cbEmailSSL = new QCheckBox(QStringLiteral("SMTP exige conexão segura"), email);
    cbEmailSSL->setObjectName(QStringLiteral("cbEmailSSL"));
    edtnfe = lineEdit("edtnfe", email);
    mmEmailMsg = new QPlainTextEdit(email);
    mmEmailMsg->setObjectName(QStringLiteral("mmEmailMsg"));
    emailForm->addRow(QStringLiteral("Servidor SMTP"), edtSmtpHost);
    emailForm->addRow(QStringLiteral("Porta"), edtSmtpPort);
    emailForm->addRow(QStringLiteral("Usuário"), edtSmtpUser);
    emailForm->addRow(QStringLiteral("Senha"), edtSmtpPass);
    emailForm->addRow(QStringLiteral("Assunto do email enviado"), edtEmailAssunto);
    emailForm->addRow(cbEmailSSL);
    emailForm->addRow(QStringLiteral("Email Para Remetente NFe"), edtnfe);
    emailForm->addRow(QStringLiteral("Mensagem do Email"), mmEmailMsg);
    pages->addTab(email, QStringLiteral("Email"));

    auto *integ = new QWidget(pages);
    auto *integLayout = new QVBoxLayout(integ);
    ckHabIntegracao = new QCheckBox(QStringLiteral("Habilita Integração"), integ);
    ckHabIntegracao->setObjectName(QStringLiteral("ckHabIntegracao"));
    // The frame is kept as well as the group, because ckHabIntegracaoClick hides the box as a
    // whole.
    rgTipoIntegracao = radioGroup("rgTipoIntegracao", QStringLiteral("Tipo de Integração"),
                                  {QStringLiteral("NF-e Emporium")}, integ, &gbTipoIntegracao);
    gbConfigIntegracao = new QGroupBox(QStringLiteral("Configuração de Integração"), integ);
    gbConfigIntegracao->setObjectName(QStringLiteral("gbConfigIntegracao"));
    auto *integForm = new QFormLayout(gbConfigIntegracao);
    edtIntegradbname = lineEdit("edtIntegradbname", gbConfigIntegracao);
    edtintegraservername = lineEdit("edtintegraservername", gbConfigIntegracao);
    edtintegraserverport = lineEdit("edtintegraserverport", gbConfigIntegracao);
    edtintegrausername = lineEdit("edtintegrausername", gbConfigIntegracao);
    edtintegrasenha = lineEdit("edtintegrasenha", gbConfigIntegracao, true);
    edtintegrafilial = lineEdit("edtintegrafilial", gbConfigIntegracao);
    edtintegraloja = lineEdit("edtintegraloja", gbConfigIntegracao);
    edtintegracidade = lineEdit("edtintegracidade", gbConfigIntegracao);
    // Branch, store and city accept up to six digits when typed. Empty is allowed too, and
    // settings() then puts the default in. Each validator is a child of its field and goes away
    // with it.
    for (QLineEdit *code : {edtintegrafilial, edtintegraloja, edtintegracidade})
        code->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,6}")), code));
    integForm->addRow(QStringLiteral("Nome do Banco"), edtIntegradbname);
    integForm->addRow(QStringLiteral("Endereço do Servidor"), edtintegraservername);
    integForm->addRow(QStringLiteral("Porta Servidor"), edtintegraserverport);
    integForm->addRow(QStringLiteral("Nome de Usuário"), edtintegrausername);
    integForm->addRow(QStringLiteral("Senha"), edtintegrasenha);
    integForm->addRow(QStringLiteral("Empresa das Notas"), edtintegrafilial);
    integForm->addRow(QStringLiteral("Loja no PDV"), edtintegraloja);
    integForm->addRow(QStringLiteral("Cidade Padrão (código)"), edtintegracidade);
    integLayout->addWidget(ckHabIntegracao);
    integLayout->addWidget(gbTipoIntegracao);
    integLayout->addWidget(gbConfigIntegracao);
    integLayout->addStretch();
    pages->addTab(integ, QStringLiteral("Integração"));

    btnSalvarConfig = new QPushButton(QStringLiteral("Salvar Configurações"), this);
    btnSalvarConfig->setObjectName(QStringLiteral("btnSalvarConfig"));
    // The sign that a save happened, without a box to close at every save.
    lblSalvo = new QLabel(this);
    lblSalvo->setObjectName(QStringLiteral("lblSalvo"));
    lblSalvo->setWordWrap(true);
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(btnSalvarConfig);
    saveRow->addWidget(lblSalvo, 1);
    main->addLayout(saveRow);

    connect(btnSalvarConfig, &QPushButton::clicked, this, &NFeSettingsPage::btnSalvarConfigClick);
    connect(sbtnCaminhoCert, &QToolButton::clicked, this, &NFeSettingsPage::sbtnCaminhoCertClick);
    connect(sbtnGetCert, &QToolButton::clicked, this, &NFeSettingsPage::sbtnGetCertClick);
    connect(sbtnLogoMarca, &QToolButton::clicked, this, &NFeSettingsPage::sbtnLogoMarcaClick);
    connect(sbtnPathSalvar, &QToolButton::clicked, this, &NFeSettingsPage::sbtnPathSalvarClick);
    // clicked fires only when the user operates the box, not on setChecked, which is why display()
    // calls the slot itself.
    connect(ckHabIntegracao, &QCheckBox::clicked, this, &NFeSettingsPage::ckHabIntegracaoClick);
}

// The name is appended directly, so the folder has to bring its own trailing separator.
QString NFeSettingsPage::defaultFile()
{
    return os::sDiretorioAplicacao() + QStringLiteral("Kardomir.ini");
}

// Takes the page as it stands now, saved or not. A radio group with nothing checked gives -1. The
// integration fields are read even while they are hidden; it is the writer that leaves them out
// when the integration is off.
NFeSettings NFeSettingsPage::settings() const
{
    NFeSettings s;
    s.caminho = edtCaminho->text();
    s.senha = edtSenha->text();
    s.numSerie = edtNumSerie->text();
    s.danfe = rgTipoDanfe->checkedId();
    s.formaEmissao = rgFormaEmissao->checkedId();
    s.logoMarca = edtLogoMarca->text();
    s.salvar = ckSalvar->isChecked();
    s.pathSalvar = edtPathLogs->text();
    // With no state selected an empty text is stored, so an unknown state read from the file is
    // not turned into some other one by a save.
    s.uf = cbUF->currentIndex() < 0 ? QString() : cbUF->currentText();
    s.ambiente = rgTipoAmb->checkedId();
    s.visualizar = ckVisualizar->isChecked();
    s.cnpjAuth = edtCNPJauth->text();
    s.proxyHost = edtProxyHost->text();
    s.proxyPorta = edtProxyPorta->text();
    s.proxyUser = edtProxyUser->text();
    s.proxyPass = edtProxySenha->text();
    s.habIntegracao = ckHabIntegracao->isChecked();
    s.tipoIntegracao = rgTipoIntegracao->checkedId();
    s.dbname = edtIntegradbname->text();
    s.hostname = edtintegraservername->text();
    s.port = edtintegraserverport->text();
    s.username = edtintegrausername->text();
    s.password = edtintegrasenha->text();
    // Empty fields keep the defaults: a branch and a store are always named.
    const NFeSettings defaults;
    const QString filial = edtintegrafilial->text().trimmed();
    // The branch code is filled with zeros to six digits, so "12" becomes "000012"; a longer code
    // is not cut.
    s.filial = filial.isEmpty() ? defaults.filial : filial.rightJustified(6, QLatin1Char('0'));
    bool isNumber = false;
    const int loja = edtintegraloja->text().trimmed().toInt(&isNumber);
    // An empty field does not convert and gives store 4, while "007" gives 7. A typed 0 is a
    // number and is kept.
    s.loja = isNumber ? loja : defaults.loja;
    const QString cidade = edtintegracidade->text().trimmed();
    // Unlike the branch, the city code is not padded: "42" stays "42".
    s.cidade = cidade.isEmpty() ? defaults.cidade : cidade;
    s.smtpHost = edtSmtpHost->text();
    s.smtpPort = edtSmtpPort->text();
    s.smtpUser = edtSmtpUser->text();
    s.smtpPass = edtSmtpPass->text();
    s.assunto = edtEmailAssunto->text();
    s.ssl = cbEmailSSL->isChecked();
    s.padraoNFe = edtnfe->text();
    s.mensagem = mmEmailMsg->toPlainText();
    return s;
}

// Expects applyNFeSettings to have run on the same settings, as Ler_Config_NFe() does. It fills
// the widgets only and changes neither the file nor the component.
void NFeSettingsPage::display(const NFeSettings &s)
{
    edtCaminho->setText(s.caminho);
    edtSenha->setText(s.senha);
    // The number comes from the component and not from the file: with a certificate file named, it
    // shows the certificate that file holds, which may differ from the stored serial.
    edtNumSerie->setText(m_fisNFe.Configuracoes().Certificados().NumeroSerie());
    check(rgFormaEmissao, s.formaEmissao);
    ckSalvar->setChecked(s.salvar);
    edtPathLogs->setText(s.pathSalvar);
    // A state missing from the list gives index -1, which leaves the combo without a selection.
    cbUF->setCurrentIndex(int(kStates.indexOf(s.uf)));
    check(rgTipoAmb, s.ambiente);
    ckVisualizar->setChecked(s.visualizar);
    edtCNPJauth->setText(s.cnpjAuth);
    edtProxyHost->setText(s.proxyHost);
    edtProxyPorta->setText(s.proxyPorta);
    edtProxyUser->setText(s.proxyUser);
    edtProxySenha->setText(s.proxyPass);
    ckHabIntegracao->setChecked(s.habIntegracao);
    // When the integration is off the struct carries only defaults here, not stored values, so the
    // hidden fields are left as they are.
    if (s.habIntegracao) {
        check(rgTipoIntegracao, s.tipoIntegracao);
        edtIntegradbname->setText(s.dbname);
        edtintegraservername->setText(s.hostname);
        edtintegraserverport->setText(s.port);
        edtintegrausername->setText(s.username);
        edtintegrasenha->setText(s.password);
        edtintegrafilial->setText(s.filial);
        edtintegraloja->setText(QString::number(s.loja));
        edtintegracidade->setText(s.cidade);
    }
    // Runs after the check box is set, since the slot reads its state; setChecked alone would
    // leave the two boxes as they were.
    ckHabIntegracaoClick();
    check(rgTipoDanfe, s.danfe);
    edtLogoMarca->setText(s.logoMarca);
    edtSmtpHost->setText(s.smtpHost);
    edtSmtpPort->setText(s.smtpPort);
    edtSmtpUser->setText(s.smtpUser);
    edtSmtpPass->setText(s.smtpPass);
    edtEmailAssunto->setText(s.assunto);
    cbEmailSSL->setChecked(s.ssl);
    edtnfe->setText(s.padraoNFe);
    mmEmailMsg->setPlainText(s.mensagem);
}

bool NFeSettingsPage::Gravar_Config_NFe()
{
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function of the same name.
    if (invoicing::Gravar_Config_NFe(m_file, settings(), m_protector))
        return true;
    dialogs::error(QStringLiteral("Erro"),
                   QStringLiteral("Não foi possível gravar o arquivo %1!").arg(m_file));
    return false;
}

// The component gets the settings first, then the page, because display() reads the serial number
// back from the component.
void NFeSettingsPage::Ler_Config_NFe()
{
    const NFeSettings s = invoicing::Ler_Config_NFe(m_file, m_protector);
    applyNFeSettings(m_fisNFe, s);
    display(s);
}

void NFeSettingsPage::btnSalvarConfigClick()
{
    // The old message goes first, so that a failed save does not leave the time of an earlier one
    // on the page.
    lblSalvo->clear();
    if (!Gravar_Config_NFe())
        return;
    // The typed values reach the component's settings only through this reload. It also shows what
    // was really stored: a branch typed as "12" comes back as "000012", an emptied one as
    // "000001". After a failed save it is skipped, so the page keeps what was typed and the
    // component its former settings.
    Ler_Config_NFe();
    // Both texts go into one arg() call, so a "%2" inside the path is not taken for the second
    // marker.
    lblSalvo->setText(QStringLiteral("Configurações salvas em %1 às %2.")
                          .arg(QDir::toNativeSeparators(m_file),
                               QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
}

// A cancelled dialog returns an empty text and the field stays. The password is not touched here,
// so it has to be typed to match the new file.
void NFeSettingsPage::sbtnCaminhoCertClick()
{
    const QString file = dialogs::openFile(
        QStringLiteral("Selecione o Certificado"), os::sDiretorioAplicacao(),
        QStringLiteral("Arquivos PFX (*.pfx);;Todos os Arquivos (*.*)"));
    if (!file.isEmpty())
        edtCaminho->setText(file);
}

void NFeSettingsPage::sbtnGetCertClick()
{
    // The picker reads the store with the password typed on the page; what the page holds
    // changes only by the choice made.
    nfe::ssl::TDFeSSL &ssl = m_fisNFe.SSL();
    // The password goes straight to the component's SSL object, before any save, because the
    // picker works with that object.
    ssl.setSenha(edtSenha->text().toUtf8());
    const std::optional<nfe::ssl::CertificadoEscolhido> escolha = nfe::ssl::escolherCertificado(
        ssl, window());
    // On cancel the three fields stay as they were.
    if (!escolha)
        return;
    edtNumSerie->setText(escolha->numeroSerie);
    // A choice that carries no file empties the path on purpose: a file named wins over the serial
    // number, so an old path left here would override the certificate just chosen.
    edtCaminho->setText(escolha->arquivoPFX);
    // The password of the choice is taken over only together with a file; otherwise the typed one
    // stays. The bytes are UTF-8 on both ways, as in applyNFeSettings.
    if (!escolha->arquivoPFX.isEmpty())
        edtSenha->setText(QString::fromUtf8(escolha->senha));
}

void NFeSettingsPage::sbtnLogoMarcaClick()
{
    const QString file = dialogs::openFile(
        QStringLiteral("Selecione o Logo"), os::sDiretorioAplicacao(),
        QStringLiteral("Arquivos BMP (*.bmp);;Todos os Arquivos (*.*)"));
    if (!file.isEmpty())
        edtLogoMarca->setText(file);
}

void NFeSettingsPage::sbtnPathSalvarClick()
{
    // The dialog opens at the folder already named on the page, or at the application's folder
    // while the field is empty.
    const QString start = edtPathLogs->text().isEmpty() ? os::sDiretorioAplicacao()
                                                        : edtPathLogs->text();
    const QString folder = dialogs::chooseFolder(QString(), start);
    if (!folder.isEmpty())
        edtPathLogs->setText(folder);
}

// Shows or hides both integration boxes according to the check box. It runs on a user's click and
// at each display(), so integrationShown is also emitted on every load and after every successful
// save, even when the state did not change; receivers must accept repeats.
void NFeSettingsPage::ckHabIntegracaoClick()
{
    const bool on = ckHabIntegracao->isChecked();
    gbConfigIntegracao->setVisible(on);
    gbTipoIntegracao->setVisible(on);
    emit integrationShown(on);
}

// The text as typed, including a change not yet saved.
QString NFeSettingsPage::cnpjAuth() const
{
    return edtCNPJauth->text();
}

// Position 0 is the group's one entry. The answer is false while nothing is checked, as before the
// first load or after an unknown stored position. The check box is not consulted: once chosen, the
// entry stays checked when the integration is switched off, so this alone does not tell whether it
// is on.
bool NFeSettingsPage::emporiumSelected() const
{
    return rgTipoIntegracao->checkedId() == 0;
}

// Writes the memo's text to temp.xml in the program folder and, when a viewer is given, shows the
// same text there indented. Each call replaces the previous file.
void NFeSettingsPage::Exibir_Retorno(QPlainTextEdit *memo, QTextEdit *viewer)
{
    const QString path = os::programPath(QStringLiteral("temp.xml"));
    QString text = memo->toPlainText();
    // A last line without an end gets one, so "a", LF, "b" is written as "a", CR LF, "b", CR LF.
    // An empty memo gives an empty file.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    // The memo's plain text separates lines with a bare LF, so this replacement cannot double a
    // CR.
    const QByteArray bytes = text.replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toUtf8();
    QSaveFile file(path);
    // QSaveFile writes beside the target and replaces it only in commit(), so a failure in any of
    // the three steps leaves the earlier temp.xml whole. A short write counts as a failure, and
    // the viewer then keeps what it showed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Não foi possível gravar o arquivo %1!").arg(path));
        return;
    }
    // The viewer is optional. It is fed from the memo and not from the file, so the line ends
    // added for the file do not reach it.
    if (viewer)
        viewer->setPlainText(indented(memo->toPlainText().toUtf8()));
}

} // namespace kd::invoicing
