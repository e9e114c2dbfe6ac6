#pragma once

// The shape of the three finance-company entry forms: the company (code, look-up, name and
// the proposed reimbursement date), proposal, borderô and, for the manual entry and the
// change, date, customer, value, observation and sale number. "Confirmar" fills the data
// module's lanc_ block as the closings read it and keeps the same values as result().

#include "receivables/financeentries.h"

#include <QDialog>

#include <functional>
#include <optional>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::receivables {

// What a confirmed entry form hands back (also in lanc_codbanco .. lanc_codvenda).
struct FinanceLaunch
{
    QString codbanco;
    QString nome;
    QString proposta;
    QString bordero;
    QDate dataPgto;
    QDate data;
    QString codcliente;
    double valor = 0;
    QString obs;
    QString codvenda;
};

class FinanceEntryForm : public QDialog
{
    Q_OBJECT

public:
    enum class Kind { Sale, Manual, Change };

    std::optional<FinanceLaunch> result() const { return m_result; }

    // Enter in "Financeira:" and in "Cliente:" (a typed code is read, an empty field
    // opens the look-up).
    void enterFinanceira();
    void enterCliente();
    // "Confirmar": false when a check stopped it.
    bool confirmar();

    // The change form's entry.
    void setEntry(const FinanceEntry &entry);
    // Today for the proposed dates; tests fix it.
    void setToday(const QDate &today);

protected:
    FinanceEntryForm(frame::Tfrmmodulo &modulo, Kind kind, const QString &caption,
                     std::function<void(const QString &, int)> logUC, QWidget *owner);

private:
    void takeCompany(const QString &numero, const QString &banco, const QVariant &ressarcimento,
                     const QVariant &prazo);

    frame::Tfrmmodulo &m_modulo;
    Kind m_kind;
    std::function<void(const QString &, int)> m_logUC;
    QDate m_today;
    std::optional<FinanceLaunch> m_result;
    QLineEdit *m_financeira = nullptr;
    QLineEdit *m_nomeFinanceira = nullptr;
    QLineEdit *m_proposta = nullptr;
    QLineEdit *m_bordero = nullptr;
    ui::DateBox *m_dataPgto = nullptr;
    ui::DateBox *m_data = nullptr;
    QLineEdit *m_cliente = nullptr;
    QLineEdit *m_nomeCliente = nullptr;
    QDoubleSpinBox *m_valor = nullptr;
    QLineEdit *m_obs = nullptr;
    QLineEdit *m_codvenda = nullptr;
    QPushButton *m_confirmar = nullptr;
};

// "VENDA | Lançamento de Crédito de Financeira": the part of a sale paid through a finance
// company, opened by the sale and pre-sale closings.
class Tfrmvenda_financeira final : public FinanceEntryForm
{
public:
    explicit Tfrmvenda_financeira(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr)
        : FinanceEntryForm(modulo, Kind::Sale,
                           QStringLiteral("VENDA | Lançamento de Crédito de Financeira"), {},
                           owner)
    {
        setObjectName(QStringLiteral("Tfrmvenda_financeira"));
    }
};

// "FINANCEIRA | Lançamento avulso": a manual entry.
class Tfrmfinanceira_ficha final : public FinanceEntryForm
{
public:
    Tfrmfinanceira_ficha(frame::Tfrmmodulo &modulo,
                         std::function<void(const QString &, int)> logUC, QWidget *owner = nullptr)
        : FinanceEntryForm(modulo, Kind::Manual, QStringLiteral("FINANCEIRA | Lançamento avulso"),
                           std::move(logUC), owner)
    {
        setObjectName(QStringLiteral("Tfrmfinanceira_ficha"));
    }
};

// "FINANCEIRA | Alteração": an open entry's proposal, borderô, date, value and observation.
class Tfrmfinanceira_alterar final : public FinanceEntryForm
{
public:
    Tfrmfinanceira_alterar(frame::Tfrmmodulo &modulo,
                           std::function<void(const QString &, int)> logUC,
                           QWidget *owner = nullptr)
        : FinanceEntryForm(modulo, Kind::Change, QStringLiteral("FINANCEIRA | Alteração"),
                           std::move(logUC), owner)
    {
        setObjectName(QStringLiteral("Tfrmfinanceira_alterar"));
    }
};

} // namespace kd::receivables
