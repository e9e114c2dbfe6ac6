#pragma once

// "Tipo Entrada": the kind of a down payment, asked by the instalment window before it books
// one. Three choices (F1 cash, F2 cheque at sight, F3 debit card); one must be taken: Esc
// and the title bar do not close it.

#include <QDialog>
#include <QString>

namespace kd::sales {

class TfrmFormas : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFormas(QWidget *owner = nullptr);

    // Preset by the caller (the instalment window sets "1"); "1", "2" or "3" after a choice.
    QString tipo_entrada;

    void escolher(const QString &tipo);

    // Shows the picker modally over the caller and answers the kind chosen.
    static QString tipoEntrada(QWidget *owner, const QString &preset = QStringLiteral("1"));

public slots:
    void reject() override {}
};

} // namespace kd::sales
