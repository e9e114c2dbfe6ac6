#pragma once

// Payment forms (c000014) and payment conditions (c000015) with their instalment rows
// (c000016): the generator of a condition's rows and the writes of both registers.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::cards {

struct InstalmentRow
{
    int numero = 0;
    int dias = 0;
    double percentual = 0.0;
    QString tipo;
};

struct GeneratorInput
{
    int parcelas = 0; // n; below 1 nothing is generated
    int diasEntreParcelas = 30;
    bool possuiEntrada = false;
    QString tipoCrediario = QStringLiteral("CARTEIRA");
    QString tipoEntrada = QStringLiteral("DINHEIRO");
};

// The rows of a condition: k = 1 .. n, due d x k days (d x (k - 1) with a down payment,
// whose first row takes the down-payment form), each 100 / n percent rounded to the
// column's 3 decimals with the remainder on the last row, so the rows add up to 100.
QList<InstalmentRow> generateInstalments(const GeneratorInput &input);

// The names of every payment condition (c000015.CONDPGTO) and of every payment form
// (c000014.FORMAPGTO), in name order, as stored: the choices of a condition or a form box.
// Failures are kd::db::Error.
QStringList conditionNames(db::Connection &connection);
QStringList paymentFormNames(db::Connection &connection);

// Kinds of payment form (c000014.TIPO is the position in this list; -1 none chosen).
QStringList paymentFormKinds();

struct PaymentForm
{
    QString name;
    int kind = -1;
    double txAdmin = 0.0;
    double txAdiant = 0.0;
    int diasRec = 0;
};

class PaymentConditions
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    PaymentConditions(db::Connection &connection, CodeSource codes);

    // Replaces every instalment row of the condition by the generated ones, in the caller's
    // unit of work (a cancelled edit rolls them back); answers the rows written.
    QList<InstalmentRow> generate(db::Transaction &unitOfWork, const QString &condition,
                                  const GeneratorInput &input);
    // Deletes the condition and its rows in the caller's unit of work.
    void remove(db::Transaction &unitOfWork, const QString &condition);

    // Inserts a payment form with the next code of "000014"; answers the code.
    QString addPaymentForm(db::Transaction &unitOfWork, const PaymentForm &form);

    static QString nameRequiredText()
    {
        return QStringLiteral("Favor informar a condição de pagamento!");
    }

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::cards
