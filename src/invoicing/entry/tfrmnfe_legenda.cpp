/*
 * Shows what the colours of the invoice states mean, one row for each state from 3 to 8, with a
 * drawn disc beside the text from caption().
 */
#include "invoicing/entry/tfrmnfe_legenda.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace kd::invoicing {

namespace {

// A round picture of the state's own colour.
QPixmap stateIcon(const QColor &colour)
{
    QPixmap picture(18, 18);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    // One pixel is left free on each side, so the darker outline is not cut at the edge of the
    // 18-pixel picture.
    painter.drawEllipse(1, 1, 16, 16);
    return picture;
}

} // namespace

// States outside 3 to 8 give an empty text.
QString TfrmNFE_legenda::caption(int situacao)
{
    switch (situacao) {
    case 3:
        return QStringLiteral("Aguardando validação");
    case 4:
        return QStringLiteral("Validada");
    case 5:
        return QStringLiteral("Enviada. Aguardando retorno.");
    case 6:
        return QStringLiteral("Aceita");
    case 7:
        return QStringLiteral("Rejeitada");
    case 8:
        return QStringLiteral("Cancelada");
    default:
        return {};
    }
}

TfrmNFE_legenda::TfrmNFE_legenda(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmNFE_legenda"));
    setWindowTitle(QStringLiteral("NFe | Legenda"));
    // Closing destroys the window, so it must be created with new and its pointer not used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *grid = new QGridLayout(this);
    // Indexed by state minus 3: state 3 is gray, 6 is green and 8 is black. A new state needs a
    // colour here, a caption and a wider loop.
    const QColor colours[] = {Qt::gray, Qt::blue, Qt::yellow, Qt::green, Qt::red, Qt::black};
    for (int s = 3; s <= 8; ++s) {
        auto *icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("image%1").arg(s));
        icon->setPixmap(stateIcon(colours[s - 3]));
        grid->addWidget(icon, s - 3, 0);
        grid->addWidget(new QLabel(caption(s), this), s - 3, 1);
    }
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("bfechar"));
    // Row 6 is the first one below the six states.
    grid->addWidget(fechar, 6, 0, 1, 2);
    connect(fechar, &QPushButton::clicked, this, &QDialog::close);
}

} // namespace kd::invoicing
