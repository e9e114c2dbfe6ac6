/*
 * Asks for a year, series, model, number range and justification and has the web service void that
 * range. inutilizar() confirms with the user, converts the fields, runs the call through
 * WorkerRunner behind a status message and accepts the dialog only on success. After a refusal, a
 * bad number or a failed call the window stays open with its fields intact.
 */
#include "invoicing/entry/tfrminutiliza_numeracao.h"

#include "invoicing/entry/entrywidgets.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/twebservices.h"
#include "nfe/services/workerrunner.h"
#include "platform/dialogs/dialogs.h"

#include <QDate>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <exception>
#include <optional>

namespace kd::invoicing {

namespace {

const QString kKardomir = QStringLiteral("Kardomir");

// A field's whole number, or none after the conversion error.
std::optional<int> wholeNumber(const QLineEdit *edit)
{
    bool ok = false;
    // Blanks around the number are dropped, but an empty field or "12a" fails. The message quotes
    // the field as typed.
    const int n = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("'%1' não é um número inteiro válido.").arg(edit->text()));
        return std::nullopt;
    }
    return n;
}

} // namespace

Tfrminutiliza_numeracao::Tfrminutiliza_numeracao(nfe::services::TFisNFe &fisNFe,
                                                 const QString &cnpj, QWidget *owner)
    : QDialog(owner)
    , m_fisNFe(fisNFe)
    , m_cnpj(cnpj)
{
    setObjectName(QStringLiteral("frminutiliza_numeracao"));
    setWindowTitle(QStringLiteral("Inutilização de Numeração"));
    auto *form = new QFormLayout(this);
    m_eano = namedEdit(this, "eano");
    m_eserie = namedEdit(this, "eserie");
    m_eserie->setText(QStringLiteral("1"));
    m_emodelo = namedEdit(this, "emodelo");
    m_emodelo->setText(QStringLiteral("55"));
    m_einicial = namedEdit(this, "enumero_inicial");
    m_efinal = namedEdit(this, "enumero_final");
    m_ejustificativa = namedEdit(this, "ejustificativa");
    form->addRow(QStringLiteral("Ano"), m_eano);
    form->addRow(QStringLiteral("Serie"), m_eserie);
    form->addRow(QStringLiteral("Modelo"), m_emodelo);
    form->addRow(QStringLiteral("Numero Inicial"), m_einicial);
    form->addRow(QStringLiteral("Numero Final"), m_efinal);
    form->addRow(QStringLiteral("Justificativa"), m_ejustificativa);
    auto *binutilizar = new QPushButton(QStringLiteral("Inutilizar"), this);
    binutilizar->setObjectName(QStringLiteral("binutilizar"));
    binutilizar->setAutoDefault(false);
    form->addRow(binutilizar);
    connect(binutilizar, &QPushButton::clicked, this, [this] { inutilizar(); });
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

// Each showing writes the current year, replacing any year typed earlier.
void Tfrminutiliza_numeracao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_eano->setText(QDate::currentDate().toString(QStringLiteral("yyyy")));
}

// The confirmation comes before the fields are read, so a bad number is reported only after the
// user has agreed.
bool Tfrminutiliza_numeracao::inutilizar()
{
    if (!dialogs::ExibirDialogo(
            QStringLiteral("Confirmar inutilização? ATENÇÃO: APÓS ISSO, ESSA FAIXA DE NÚMEROS NÃO "
                           "PODERÁ MAIS SER UTILIZADA."),
            kKardomir, dialogs::tdtPergunta)) {
        dialogs::ExibirDialogo(QStringLiteral("Operação Cancelada."), kKardomir, dialogs::tdtInfo);
        return false;
    }
    std::optional<int> numbers[5];
    // The order is that of the arguments of Inutiliza: year, model, series, first, last. It
    // differs from the window, where the series stands before the model, so both places must
    // change together.
    const QLineEdit *fields[] = {m_eano, m_emodelo, m_eserie, m_einicial, m_efinal};
    for (int k = 0; k < 5; ++k) {
        numbers[k] = wholeNumber(fields[k]);
        // Stops at the first bad field, so the user gets one message and not five.
        if (!numbers[k])
            return false;
    }
    const QString justificativa = m_ejustificativa->text();
    try {
        nfe::services::WorkerRunner runner(m_fisNFe);
        dialogs::mostraStatus(QStringLiteral("Inutilizando numeração, Aguarde..."));
        // The lambda borrows the locals by reference and dereferences the five numbers, which the
        // loop above has proved present.
        const bool done = runner.run([&] {
            return m_fisNFe.WebServices().Inutiliza(m_cnpj, justificativa, *numbers[0],
                                                    *numbers[1], *numbers[2], *numbers[3],
                                                    *numbers[4]);
        });
        // The status is closed before any message or return; the catch block does the same for a
        // call that throws.
        dialogs::fechaStatus();
        // A call that reports failure without throwing ends here with no message from this dialog.
        if (!done)
            return false;
    } catch (const std::exception &error) {
        dialogs::fechaStatus();
        dialogs::error(QStringLiteral("Erro"), QString::fromUtf8(error.what()));
        return false;
    }
    dialogs::ExibirDialogo(QStringLiteral("Numeração Inutilizada."), kKardomir, dialogs::tdtInfo);
    accept();
    return true;
}

} // namespace kd::invoicing
