/*
 * Asks for one percentage in a frameless dialog and keeps it for the caller. The button runs
 * aplicar, which turns the text of the box into m_margin and closes with Accepted; the caller then
 * reads margin(), which stays 0 until a text has been read.
 */
#include "nfeimport/screens/tfmmargemlucro.h"

#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/numberboxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::nfeimport {

TFMargemLucro::TFMargemLucro(QWidget *owner)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("FMargemLucro"));
    setWindowTitle(QStringLiteral("Margem de Lucro"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("MARGEM GERAL"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);
    auto *row = new QHBoxLayout;
    m_edit = new QLineEdit(QStringLiteral("0"), this);
    ui::makeNumberBox(m_edit, QStringLiteral("MARGEM GERAL"));
    m_edit->setObjectName(QStringLiteral("Edit_margem"));
    m_edit->setAlignment(Qt::AlignRight);
    QFont large = m_edit->font();
    large.setPointSize(large.pointSize() * 2);
    m_edit->setFont(large);
    row->addWidget(m_edit);
    row->addWidget(new QLabel(QStringLiteral("%"), this));
    layout->addLayout(row);
    auto *bgravar = new QPushButton(QStringLiteral("Aplicar"), this);
    bgravar->setObjectName(QStringLiteral("bgravar"));
    layout->addWidget(bgravar);
    connect(bgravar, &QPushButton::clicked, this, &TFMargemLucro::aplicar);
}

// The text as it stands in the box, unchecked; margin() gives the number last read from it.
QString TFMargemLucro::typed() const
{
    return m_edit->text();
}

bool TFMargemLucro::aplicar()
{
    try {
        // m_margin changes only when the text reads as a number; a refused text raises NumberError
        // first and leaves the earlier value.
        m_margin = ui::boxNumber(m_edit);
    } catch (const text::NumberError &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    accept();
    return true;
}

} // namespace kd::nfeimport
