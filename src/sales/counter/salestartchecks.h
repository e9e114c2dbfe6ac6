#pragma once

// The credit checks of the sale start for a customer: overdue instalments (with the
// workstation setting ver_deb = "1"), the customer's credit state, and the remaining credit
// (LIMITE minus every open receivable). Questions and messages go through platform/dialogs;
// the supervisor's authorisation is the autentica hook.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::sales {

struct SaleHeader;

struct CustomerCredit
{
    bool found = false;
    int situacao = 0;
    QStringList obs; // OBS1 to OBS4
    double limit = 0.0;
    double openAmount = 0.0;
    // Open receivables summed per due date, oldest first.
    QVector<QPair<QDate, double>> dueGroups;

    double saldoLimite() const { return limit - openAmount; }
};

class SaleStartChecks
{
public:
    using Autentica = std::function<bool(const QString &funcao, int nivel)>;

    SaleStartChecks(frame::Tfrmmodulo &modulo, Autentica autentica, QDate today);

    CustomerCredit read(const QString &customer) const;

    // True when the sale may start for the customer; false after the question refused, the
    // authorisation refused (with its message) or a customer listed with the SPC.
    bool allowed(const CustomerCredit &credit) const;

    static QString refusedText()
    {
        return QStringLiteral("Desculpe! Seu acesso não foi autorizado!");
    }

private:
    bool authorised(int nivel) const;

    frame::Tfrmmodulo &m_modulo;
    Autentica m_autentica;
    QDate m_today;
};

// The opening of the sale: venda_iniciada, numero_cupom and saldo_limite of the data module
// and the header's code (the next of "000048"), business date and register (the row
// qrcaixa_operador stands on).
void openSaleHeader(frame::Tfrmmodulo &modulo, SaleHeader &header, const CustomerCredit *credit);

} // namespace kd::sales
