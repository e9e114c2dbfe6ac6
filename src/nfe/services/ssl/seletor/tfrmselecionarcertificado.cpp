#include "nfe/services/ssl/seletor/tfrmselecionarcertificado.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kd::nfe::ssl {

TfrmSelecionarCertificado::TfrmSelecionarCertificado(const QList<TDadosCertificado> &certificados,
                                                     QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelecionarCertificado"));
    setWindowTitle(QStringLiteral("Selecione um Certificado"));
    auto *layout = new QVBoxLayout(this);
    auto *texto = new QLabel(QStringLiteral("Selecione o Certificado que deseja utilizar:"), this);
    layout->addWidget(texto);

    m_lista = new QTreeWidget(this);
    m_lista->setObjectName(QStringLiteral("lvCertificados"));
    m_lista->setRootIsDecorated(false);
    m_lista->setHeaderLabels({QStringLiteral("Emitido para"), QStringLiteral("Número de Série"),
                              QStringLiteral("Validade")});
    for (const TDadosCertificado &d : certificados) {
        auto *item = new QTreeWidgetItem(m_lista);
        item->setText(0, d.SubjectName);
        item->setText(1, d.NumeroSerie);
        item->setText(2, d.DataVenc.toString(QStringLiteral("dd/MM/yyyy")));
    }
    m_lista->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    if (m_lista->topLevelItemCount() > 0)
        m_lista->setCurrentItem(m_lista->topLevelItem(0));
    layout->addWidget(m_lista);

    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    botoes->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancelar"));
    botoes->button(QDialogButtonBox::Ok)->setEnabled(m_lista->topLevelItemCount() > 0);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_lista, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(botoes);
    resize(640, 320);
}

int TfrmSelecionarCertificado::escolhido() const
{
    QTreeWidgetItem *item = m_lista->currentItem();
    return item ? m_lista->indexOfTopLevelItem(item) : -1;
}

TDFeSSLSeletor seletorDeCertificados(QWidget *parent)
{
    return [parent](const QList<TDadosCertificado> &certificados) {
        TfrmSelecionarCertificado form(certificados, parent);
        return form.exec() == QDialog::Accepted ? form.escolhido() : -1;
    };
}

} // namespace kd::nfe::ssl
