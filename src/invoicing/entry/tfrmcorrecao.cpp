/*
 * Takes the text of a correction letter and hands it on only in the form in which it will be used.
 * ok() cleans what was typed, checks its length and either keeps the window open or stores the
 * result and accepts. The caller reads correcao() after the dialog ends; it stays empty unless
 * ok() got through.
 */
#include "invoicing/entry/tfrmcorrecao.h"

#include "platform/dialogs/dialogs.h"
#include "platform/text/text.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::invoicing {

TfrmCorrecao::TfrmCorrecao(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmCorrecao"));
    setWindowTitle(QStringLiteral("NFe- NOTAS FISCAIS DE SAÍDA |Correção"));
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("NFe- NOTAS FISCAIS DE SAÍDA |Correção"), this);
    title->setObjectName(QStringLiteral("ptitulo"));
    root->addWidget(title);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memo"));
    root->addWidget(m_memo);
    auto *notice = new QLabel(
        QStringLiteral(
            "“A Carta de Correção é disciplinada pelo § 1º-A do art. 7º do Convênio S/N, de 15 "
            "de dezembro de 1970 e pode ser utilizada para regularização de erro ocorrido na "
            "emissão de documento fiscal, desde que o erro não esteja relacionado com: I - as "
            "variáveis que determinam o valor do imposto tais como: base de cálculo, alíquota, "
            "diferença de preço, quantidade, valor da operação ou da prestação; II - a correção "
            "de dados cadastrais que implique mudança do remetente ou do destinatário; III - a "
            "data de emissão ou de saída.”"),
        this);
    notice->setObjectName(QStringLiteral("laviso"));
    notice->setWordWrap(true);
    root->addWidget(notice);
    auto *bok = new QPushButton(QStringLiteral("&OK"), this);
    bok->setObjectName(QStringLiteral("bok"));
    // Keeps the button from becoming the one that Enter presses in the dialog.
    bok->setAutoDefault(false);
    root->addWidget(bok);
    connect(bok, &QPushButton::clicked, this, &TfrmCorrecao::ok);
}

void TfrmCorrecao::ok()
{
    // The event takes no line breaks: the lines typed go as one text.
    const QString plain = text::RemoveAcentos(m_memo->toPlainText()).simplified();
    // Counted after the cleaning, which trims the ends and turns each run of blanks into one:
    // "Errado" followed by twenty spaces counts as 6 and is refused.
    if (plain.size() < 15 || plain.size() > 1000) {
        dialogs::warning(QStringLiteral("Atenção"), lengthMessage());
        m_memo->setFocus();
        return;
    }
    m_correcao = plain;
    accept();
}

// The memo takes the focus at each showing, so typing can start at once.
void TfrmCorrecao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_memo->setFocus();
}

} // namespace kd::invoicing
