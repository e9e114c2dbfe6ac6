#pragma once

#include "receivables/boleto/payers.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables::boleto {

// "BOLETO BANCÁRIO | Impressão": one slip typed by hand, without a receivable. Kind "1"
// accounts print through the boleto component (taking their next own number); every other
// kind on the pre-printed form of porta_impressora. Money fields take "1500,50".
class Tfrmboleto : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmboleto(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    bool leaveCedente();
    bool leaveSacado();
    void imprimir();
    void limpar();

    // Where kind-1 slips go (tests: a PDF; empty: the preview).
    QString arquivoImpressao;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *field(const QString &name) const { return m_fields.value(name); }

    frame::Tfrmmodulo &m_modulo;
    QComboBox *m_cedente = nullptr;
    QComboBox *m_sacado = nullptr;
    QPushButton *m_imprimir = nullptr;
    QLabel *m_banco = nullptr;
    QLabel *m_agenciaCedente = nullptr;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QString> m_captions;
    QString m_conta;
    QList<Pagador> m_pagadores;
};

} // namespace kd::receivables::boleto
