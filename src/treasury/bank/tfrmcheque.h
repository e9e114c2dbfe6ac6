#pragma once

// The cheque entry form ("CHEQUE | Ficha de Cadastro"): a new cheque (state 1) or one of
// the portfolio, with the settlement data read-only on its second tab. "F2 | Gravar" checks
// value, due date and customer, writes the user-log line and commits.

#include "treasury/bank/chequeportfolio.h"

#include <QDialog>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::bank {

class ChequeFields;

class Tfrmcheque : public QDialog
{
    Q_OBJECT

public:
    // code empty: a new cheque, coded at once (a cancelled one's code is not given back).
    Tfrmcheque(frame::Tfrmmodulo &modulo, lookups::ReportServices &services, const QString &code,
               QWidget *owner = nullptr);

    bool gravar();
    ChequeFields *fields() const { return m_fields; }
    const QString &code() const { return m_code; }

private:
    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices &m_services;
    ChequePortfolio m_portfolio;
    QString m_code;
    bool m_new = false;
    ChequeFields *m_fields = nullptr;
};

} // namespace kd::bank
