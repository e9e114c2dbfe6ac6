/*
 * Moves fuel into or out of one tank by hand. The tank list comes from the automation connection
 * when the window is first shown, while the fuel's name is looked up in p000001 on the main
 * connection each time the tank or the kind changes. Finishing checks the tank and the quantity,
 * lets TankEntry apply the movement on the automation side, and then writes the user log on the
 * main connection.
 */
#include "fuelstation/tfrm_entrada_tanque.h"

#include "frame/datamodule.h"
#include "fuelstation/fuelnumbers.h"
#include "fuelstation/fuelwindow.h"
#include "fuelstation/tankentry.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/numberboxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::fuelstation {

Tfrm_entrada_tanque::Tfrm_entrada_tanque(frame::Tfrmmodulo &modulo, UserLog logUC, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_logUC(std::move(logUC))
{
    setObjectName(QStringLiteral("frm_entrada_tanque"));
    setWindowTitle(QStringLiteral("ENTRADA TANQUE"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("Selecione o Tanque")), 0, 0, 1, 2);
    m_tanque = new QComboBox;
    m_tanque->setObjectName(QStringLiteral("cb_tanque"));
    grid->addWidget(m_tanque, 1, 0);
    m_comb = new QLineEdit;
    m_comb->setObjectName(QStringLiteral("Edit_comb"));
    m_comb->setReadOnly(true);
    grid->addWidget(m_comb, 1, 1);
    m_tipo = new QComboBox;
    m_tipo->setObjectName(QStringLiteral("cb_tipo"));
    m_tipo->addItems(
        {QStringLiteral("Entrada"), QStringLiteral("Saida"), QStringLiteral("Tranferencia")});
    m_tipo->setCurrentIndex(0);
    grid->addWidget(m_tipo, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Qtde:")), 3, 0);
    m_qt = new QLineEdit(QStringLiteral("0,000"));
    m_qt->setObjectName(QStringLiteral("edit_qt"));
    ui::makeNumberBox(m_qt, QStringLiteral("Qtde:"), text::NumberRule::quantity());
    grid->addWidget(m_qt, 3, 1);
    QPushButton *finish = addFinishBar(this, layout);
    connect(m_tanque, &QComboBox::currentIndexChanged, this, [this] { cb_tanqueChange(); });
    connect(m_tipo, &QComboBox::currentIndexChanged, this, [this] { cb_tanqueChange(); });
    connect(finish, &QPushButton::clicked, this, [this] { Btn_finalizarClick(); });
}

// Qt sends a show event each time the window is shown again; m_shown limits the automatic load to
// the first, so a later show keeps the tank already chosen.
void Tfrm_entrada_tanque::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_entrada_tanque::FormShow()
{
    // Set here as well, so a FormShow called before the window appears is not repeated by
    // showEvent.
    m_shown = true;
    QStringList tanks;
    try {
        tanks = TankEntry(m_modulo.Conexao_Posto).tanks();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // clear and addItems change the current index; with signals on, cb_tanqueChange would query
    // p000001 while the list is still being filled. The blocker also silences the final -1, so the
    // fuel box is emptied by hand.
    const QSignalBlocker quiet(m_tanque);
    m_tanque->clear();
    m_tanque->addItems(tanks);
    m_tanque->setCurrentIndex(-1);
    m_comb->clear();
}

void Tfrm_entrada_tanque::cb_tanqueChange()
{
    const std::optional<int> tank = wholeNumber(m_tanque->currentText());
    QString fuel;
    if (tank) {
        try {
            QSqlQuery q = db::exec(m_modulo.Conexao,
                                   QStringLiteral("select REF, COMBUSTIVEL from p000001"));
            while (q.next()) {
                // The tank holds a value here, so a REF that is no whole number can't match it.
                // The first matching row wins, and with no match the fuel box is left empty.
                if (wholeNumber(q.value(0).toString()) == tank) {
                    fuel = q.value(1).toString();
                    break;
                }
            }
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    }
    m_comb->setText(fuel);
}

bool Tfrm_entrada_tanque::Btn_finalizarClick()
{
    const std::optional<int> tank = wholeNumber(m_tanque->currentText());
    if (!tank) {
        warn(QStringLiteral("Selecione o Tanque!"));
        m_tanque->setFocus();
        return false;
    }
    const std::optional<double> quantity = aboveZero(
        m_qt, QStringLiteral("Informe uma quantidade maior que zero!"));
    if (!quantity)
        return false;
    // The list position is the enum value: the entries of cb_tipo must stay in the order of
    // TankEntry::Kind.
    const auto kind = static_cast<TankEntry::Kind>(m_tipo->currentIndex());
    const QString words = kind == TankEntry::Kind::Entrada ? QStringLiteral("Entrada no tanque - ")
                                                           : QStringLiteral("Saida no tanque - ");
    const QString number = QString::number(*tank);
    try {
        // A false result means the automation has no such tank; the window stays open for another
        // choice.
        if (!TankEntry(m_modulo.Conexao_Posto).apply(*tank, kind, pumpMeasure(*quantity))) {
            warn(QStringLiteral("Tanque %1 não encontrado na automação!").arg(number));
            return false;
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    // The log tells what happened, so it follows the change.
    try {
        // The movement is already made on the other connection and can't be undone from here. A
        // failed log is therefore shown, but the method still reports success and closes;
        // returning false would invite the clerk to enter the same fuel twice.
        db::Transaction transaction(m_modulo.Conexao);
        if (m_logUC)
            m_logUC(words + number, 2);
        transaction.commit();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    dialogs::information(QStringLiteral("Informação"),
                         words + number + QStringLiteral(" Concluida com Sucesso!"));
    accept();
    return true;
}

} // namespace kd::fuelstation
