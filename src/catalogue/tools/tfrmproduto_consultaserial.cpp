/*
 * Looks up one serial number and shows where it stands: bought and in stock, or sold. Enter in the
 * serial box is caught by the event filter, which runs consultar(); that asks SerialCard for a
 * match and spreads the answer over the labels inside m_presultado. The panel stays hidden until
 * the first hit. Nothing is written to the database, and the dialog keeps no copy of the result
 * beyond the label texts.
 */
#include "catalogue/tools/tfrmproduto_consultaserial.h"

#include "catalogue/tools/serialcard.h"
#include "frame/datamodule.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/focuscolor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::catalogue {

namespace {

// Brazilian format with two decimals: 1234.5 becomes "1.234,50".
QString money(double value)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', 2);
}

// A null or invalid date gives an empty text, so a missing purchase or sale date leaves its label
// blank.
QString day(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

TfrmProduto_consultaserial::TfrmProduto_consultaserial(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("TfrmProduto_consultaserial"));
    setWindowTitle(QStringLiteral("PRODUTO | Consulta Serial"));
    m_eserial = new QLineEdit(this);
    m_eserial->setObjectName(QStringLiteral("eserial"));
    ui::installFocusColor(m_eserial);
    m_eserial->installEventFilter(this);
    m_presultado = new QWidget(this);
    m_presultado->setObjectName(QStringLiteral("presultado"));
    auto *result = new QFormLayout(m_presultado);
    // label() parents each label to m_presultado, so the panel has to exist before this point.
    m_lproduto = label("lproduto");
    m_lunidade = label("lunidade");
    m_lmarca = label("lmarca");
    m_ldata_compra = label("ldata_compra");
    m_lnota = label("lnota");
    m_lsituacao = label("lsituacao");
    m_lvalor = label("lvalor");
    m_ldata_venda = label("ldata_venda");
    m_lnumero = label("lnumero");
    m_lcliente = label("lcliente");
    result->addRow(QStringLiteral("Produto:"), m_lproduto);
    result->addRow(QStringLiteral("Unidade:"), m_lunidade);
    result->addRow(QStringLiteral("Marca:"), m_lmarca);
    result->addRow(QStringLiteral("Data da Compra:"), m_ldata_compra);
    result->addRow(QStringLiteral("Nota Fiscal:"), m_lnota);
    result->addRow(QStringLiteral("Situação:"), m_lsituacao);
    result->addRow(QStringLiteral("Valor:"), m_lvalor);
    result->addRow(QStringLiteral("Data da Venda:"), m_ldata_venda);
    result->addRow(QStringLiteral("Número:"), m_lnumero);
    result->addRow(QStringLiteral("Cliente:"), m_lcliente);
    m_presultado->hide();
    auto *sair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    sair->setObjectName(QStringLiteral("bsair"));
    sair->setAutoDefault(false);
    // Taking no focus, the button leaves the caret in the serial box when it is clicked; with
    // auto-default off as well, Enter cannot press it.
    sair->setFocusPolicy(Qt::NoFocus);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Informe o Número de Série:"), m_eserial);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_presultado, 1);
    layout->addWidget(sair, 0, Qt::AlignRight);
    resize(560, 380);
}

QLabel *TfrmProduto_consultaserial::label(const char *name)
{
    auto *l = new QLabel(m_presultado);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Both failure paths return before any label is touched. On a hit, each branch below sets the same
// five sale labels, so nothing of an earlier serial can linger beside the new one.
void TfrmProduto_consultaserial::consultar()
{
    std::optional<SerialFound> found;
    try {
        // The empty second argument stands where the serial card dialog passes its codifica
        // function, which this lookup does without.
        found = SerialCard(m_modulo.Conexao, {}).find(m_eserial->text());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    if (!found) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Serial não encontrado!"));
        return;
    }
    m_presultado->show();
    m_lproduto->setText(found->codProduto + QStringLiteral(" - ") + found->produto);
    m_lunidade->setText(found->unidade);
    m_lmarca->setText(found->marca);
    m_ldata_compra->setText(day(found->dataCompra));
    m_lnota->setText(found->numeroNota);
    const QString none = QStringLiteral("---");
    // Only situation 1 counts as in stock; every other value is shown as sold. The price follows
    // the case: an item in stock shows the product's price, a sold one the price held by the
    // serial itself.
    if (found->situacao == 1) {
        m_lsituacao->setText(QStringLiteral("EM ESTOQUE"));
        m_lsituacao->setStyleSheet(QStringLiteral("color: blue"));
        m_lvalor->setText(money(found->precoVendaProduto));
        m_ldata_venda->setText(none);
        m_lnumero->setText(none);
        m_lcliente->setText(none);
    } else {
        m_lsituacao->setText(QStringLiteral("VENDIDO"));
        m_lsituacao->setStyleSheet(QStringLiteral("color: red"));
        m_lvalor->setText(money(found->precoVendaSerial));
        m_ldata_venda->setText(day(found->dataVenda));
        m_lnumero->setText(found->codVenda);
        m_lcliente->setText(found->cliente);
    }
}

bool TfrmProduto_consultaserial::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_eserial && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            consultar();
            // Returning true ends the key press here, so Enter reaches neither the line edit nor
            // the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::catalogue
