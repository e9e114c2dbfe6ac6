#pragma once

// "O.S. | Fechamento": discount, surcharge and the split of a general service order over
// six kinds of payment, the credit limit, the change and the instalments, all settled
// before anything is written; then one unit of work (OsClosingWriter) writes the cash
// rows, receivables, the closed order and the periodic service, and both windows close.
// A failure writes nothing and leaves the order form open with its work.

#include "platform/ui/numberboxes.h"
#include "serviceorders/closing/osclosing.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

class OsWorkingSet;
class Tfrmos;

struct OsClosingServices
{
    // autentica: the supervisor's log-in for an operation text and level.
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // Shows the instalment window modally (tests act on it); by default exec().
    std::function<int(QDialog &form)> runModal = [](QDialog &form) { return form.exec(); };
    // After the commit (the workshop's print window); what it does never undoes the closing.
    std::function<void(QWidget *closing)> afterCommit;
};

// The order form a closing works for: its order, its work rows and what the closing tells it.
struct OsClosingTarget
{
    frame::Tfrmmodulo *modulo = nullptr;
    OsWorkingSet *set = nullptr;
    db::Connection *workRows = nullptr; // the terminal's instalment rows (cl00002)
    std::function<void(bool done)> setFinalizada;
    std::function<void(bool editing)> setEditandoParcelas;
    bool periodic = false; // the form's "S"
    int periodDays = 0;
};

// The general closing, and the workshop's twin: cash always posted (no "Lançar no Caixa"),
// a closing with nothing to pay goes on, the fuel column and periodic services left alone.
enum class OsClosingKind { General, AutoRepair };

class Tfrmos_fechamento : public QDialog
{
    Q_OBJECT

public:
    Tfrmos_fechamento(OsClosingServices services, Tfrmos &order, QWidget *owner = nullptr);
    Tfrmos_fechamento(OsClosingServices services, OsClosingTarget target, OsClosingKind kind,
                      QWidget *owner = nullptr);

    void confirmar();
    void cancelar() { reject(); }

    double saldoLimite() const { return m_saldoLimite; }
    QLineEdit *field(const QString &name) const { return m_fields.value(name); }
    QCheckBox *rcaixa() const { return m_rcaixa; }
    QLabel *limitPanel() const { return m_limit; }

    void setStepHook(OsClosingWriter::StepHook hook) { m_hook = std::move(hook); }

    static QString mismatchText()
    {
        return QStringLiteral("Os valores informados nas formas de pagamento não confere com o "
                              "valor total desta O.S.! Favor verificar!");
    }
    static QString failureText()
    {
        return QStringLiteral("Esta O.S. não poder ser concluída por ter gerado erros! Todos os "
                              "lançamentos feitos nela serão cancelados! Erro: ");
    }
    static QString autoFailureText()
    {
        return QStringLiteral("Esta O.S. não poder ser concluída por ter gerado erros! Todos os "
                              "lançamentos feitos nela serão cancelados! ");
    }

private:
    QLineEdit *addMoney(const QString &name, bool readOnly = false);
    double amount(const QString &name) const;
    void setAmountOf(const QString &name, double value);
    void loadLimit();
    void discountPercentLeft(const QString &percent, const QString &value);
    void discountValueLeft(const QString &percent, const QString &value);
    void recomputeTotal();
    void recomputeSplit();
    sales::PaymentSplit split() const;
    bool limitAllows();
    bool askInstalments(QList<receivables::PlanRow> &plan);
    void caixaToggled(bool on);

    OsClosingServices m_services;
    OsClosingTarget m_target;
    OsClosingKind m_kind;
    OsClosingWriter::StepHook m_hook;
    QHash<QString, QLineEdit *> m_fields;
    ui::NumberBoxes m_boxes;
    QCheckBox *m_rcaixa = nullptr;
    QLabel *m_limit = nullptr;
    double m_saldoLimite = 0.0;
    bool m_limiteCliente = false;
};

} // namespace kd::serviceorders
