/*
 * Shows a modal list of certificates and reports the chosen row, as an index or as a serial with
 * an optional file and password. Rows come from the caller's list and, when permitirArquivoPFX has
 * been called before the dialog runs, from PKCS#12 files the user opens; each row carries its own
 * file path and password as item data. lerArquivoPFX opens such a file in a separate facade, and
 * escolherCertificado joins store, dialog and file chooser in one call.
 */
#include "nfe/services/ssl/seletor/tfrmselecionarcertificado.h"

#include "nfe/model/xml/fisexception.h"
#include "platform/dialogs/dialogs.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kd::nfe::ssl {

namespace {

// Both roles sit on column 0 of a row. Rows given to the constructor carry an empty path and
// password, which is how escolha's result tells a listed certificate from a file.
constexpr int kArquivoRole = Qt::UserRole;
constexpr int kSenhaRole = Qt::UserRole + 1;

} // namespace

TfrmSelecionarCertificado::TfrmSelecionarCertificado(const QList<TDadosCertificado> &certificados,
                                                     QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelecionarCertificado"));
    setWindowTitle(QStringLiteral("Selecione um Certificado"));
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    auto *texto = new QLabel(QStringLiteral("Selecione o Certificado que deseja utilizar:"), this);
    layout->addWidget(texto);

    m_lista = new QTreeWidget(this);
    m_lista->setObjectName(QStringLiteral("lvCertificados"));
    m_lista->setRootIsDecorated(false);
    m_lista->setHeaderLabels({QStringLiteral("Emitido para"), QStringLiteral("Número de Série"),
                              QStringLiteral("Validade")});
    m_lista->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(m_lista);

    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = botoes->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    botoes->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancelar"));
    m_arquivo = botoes->addButton(QStringLiteral("Arquivo PFX..."), QDialogButtonBox::ActionRole);
    m_arquivo->setObjectName(QStringLiteral("btnArquivoPFX"));
    // Hidden until permitirArquivoPFX is called, because a caller that reads only the index from
    // escolhido could not use a row added from a file.
    m_arquivo->setVisible(false);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A button with ActionRole triggers neither accepted nor rejected, so the dialog stays open
    // while a file is being chosen.
    connect(m_arquivo, &QPushButton::clicked, this,
            &TfrmSelecionarCertificado::btnArquivoPFXClick);
    connect(m_lista, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(botoes);

    for (const TDadosCertificado &d : certificados)
        adicionar(d, QString(), QByteArray());
    // The first row is preselected, so confirming at once gives a valid choice. With no rows OK
    // stays disabled until a file has been added.
    if (m_lista->topLevelItemCount() > 0)
        m_lista->setCurrentItem(m_lista->topLevelItem(0));
    m_ok->setEnabled(m_lista->topLevelItemCount() > 0);
    resize(640, 320);
}

// The list widget owns the item and appends it at the end. Both escolhido and btnArquivoPFXClick
// depend on rows staying in the order they were added.
void TfrmSelecionarCertificado::adicionar(const TDadosCertificado &d, const QString &arquivo,
                                          const QByteArray &senha)
{
    auto *item = new QTreeWidgetItem(m_lista);
    item->setText(0, d.SubjectName);
    item->setText(1, d.NumeroSerie);
    item->setText(2, d.DataVenc.toString(QStringLiteral("dd/MM/yyyy")));
    item->setData(0, kArquivoRole, arquivo);
    item->setData(0, kSenhaRole, senha);
}

// The constructor adds rows in the order of its list, so for those rows the index is also the
// position in that list.
int TfrmSelecionarCertificado::escolhido() const
{
    QTreeWidgetItem *item = m_lista->currentItem();
    return item ? m_lista->indexOfTopLevelItem(item) : -1;
}

void TfrmSelecionarCertificado::permitirArquivoPFX(const QByteArray &senha)
{
    m_senha = senha;
    m_arquivo->setVisible(true);
}

std::optional<CertificadoEscolhido> TfrmSelecionarCertificado::escolha() const
{
    QTreeWidgetItem *item = m_lista->currentItem();
    if (!item)
        return std::nullopt;
    return CertificadoEscolhido{item->text(1), item->data(0, kArquivoRole).toString(),
                                item->data(0, kSenhaRole).toByteArray()};
}

void TfrmSelecionarCertificado::btnArquivoPFXClick()
{
    const QString arquivo = dialogs::openFile(
        QStringLiteral("Selecione o Certificado"), QString(),
        QStringLiteral("Arquivos PFX (*.pfx *.p12);;Todos os Arquivos (*.*)"));
    if (arquivo.isEmpty())
        return;
    // A local copy, so a password typed for one file does not replace the first one to be tried on
    // the next file.
    QByteArray senha = m_senha;
    for (;;) {
        try {
            // lerArquivoPFX raises before adicionar runs, so a failed attempt adds no row. A file
            // that cannot be read also leads to the password prompt, with its message shown there;
            // cancelling it leaves the list as it was.
            adicionar(lerArquivoPFX(arquivo, senha), arquivo, senha);
            break;
        } catch (const EFisDFeException &e) {
            QString digitada;
            if (!dialogs::inputText(
                    QStringLiteral("Senha do Certificado"),
                    QStringLiteral("O certificado %1 não abriu com esta senha (%2). Senha:")
                        .arg(QFileInfo(arquivo).fileName(), QString::fromUtf8(e.what())),
                    &digitada, dialogs::Echo::Password))
                return;
            senha = digitada.toUtf8();
        }
    }
    m_lista->setCurrentItem(m_lista->topLevelItem(m_lista->topLevelItemCount() - 1));
    // Needed when the list started empty and OK was still disabled.
    m_ok->setEnabled(true);
    m_ok->setFocus();
}

TDFeSSLSeletor seletorDeCertificados(QWidget *parent)
{
    // The parent is captured as a bare pointer, so it must still exist, or be null, whenever the
    // selector is called.
    return [parent](const QList<TDadosCertificado> &certificados) {
        TfrmSelecionarCertificado form(certificados, parent);
        return form.exec() == QDialog::Accepted ? form.escolhido() : -1;
    };
}

TDadosCertificado lerArquivoPFX(const QString &arquivo, const QByteArray &senha)
{
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        throw EFisDFeException(
            QStringLiteral("Arquivo: %1 não encontrado").arg(arquivo).toStdString());
    // A facade of its own, so trying a file does not disturb the certificate loaded in the
    // caller's one. Data and password must both be set before the load.
    TDFeSSL leitor;
    leitor.setSSLCryptLib(cryOpenSSL);
    leitor.setDadosPFX(file.readAll());
    leitor.setSenha(senha);
    leitor.CarregarCertificado();
    return leitor.DadosCertificado();
}

std::optional<CertificadoEscolhido> escolherCertificado(TDFeSSL &ssl, QWidget *parent)
{
    QList<TDadosCertificado> daLoja;
    // Only this library's store is listed; with any other the dialog opens with an empty list and
    // just the file button.
    if (ssl.SSLCryptLib() == cryWinCrypt) {
        try {
            ssl.LerCertificadosStore();
            daLoja = ssl.ListaCertificados;
        } catch (const EFisDFeException &) {
            // No token reachable: the file chooser remains.
        }
    }
    TfrmSelecionarCertificado form(daLoja, parent);
    form.permitirArquivoPFX(ssl.Senha());
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.escolha();
}

} // namespace kd::nfe::ssl
