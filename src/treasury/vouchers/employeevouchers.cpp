/*
 * Stores employee payments as rows of C000135 and marks wrong ones inactive. The kind table
 * supplies the stored text, code suffix and receipt template, while record checks the input, takes
 * a number from the caller's code source and inserts inside one transaction. Inactivation is left
 * to the shared bank routine, and refusals leave as VoucherRefusal for the window to show.
 */
#include "treasury/vouchers/employeevouchers.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/bank/inactivation.h"

#include <QSqlQuery>

namespace kd::vouchers {

namespace {

// The order must follow VoucherKind, since kindInfo indexes by the enumerator and the entry form
// casts its list index back to the kind: index 2 is Vale, with suffix "/VL" and its own receipt
// template.
const VoucherKindInfo kKinds[] = {
    {"Salário", "Salario", "/SL", "rel\\FVL0001.fr3"},
    {"Adiantamento Salarial", "Adiantamento Salarial", "/ADS", "rel\\FVL0001.fr3"},
    {"Vale", "Vale", "/VL", "rel\\FVL0001_1.fr3"},
};

} // namespace

const VoucherKindInfo &kindInfo(VoucherKind kind)
{
    return kKinds[int(kind)];
}

QStringList kindItems()
{
    QStringList items;
    for (const VoucherKindInfo &k : kKinds)
        items << QString::fromUtf8(k.item);
    return items;
}

EmployeeVouchers::EmployeeVouchers(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

QString EmployeeVouchers::record(const VoucherInput &input)
{
    if (input.employeeCode.trimmed().isEmpty())
        throw VoucherRefusal(QStringLiteral("Selecione o Funcionário!"));
    if (!input.date.isValid())
        throw VoucherRefusal(QStringLiteral("Informe a data!"));
    const QString typed = input.amount.trimmed();
    if (typed.isEmpty())
        throw VoucherRefusal(QStringLiteral("O valor está zerado!"));
    double amount = 0;
    if (!bank::detail::parsePlainMoney(typed, &amount))
        throw VoucherRefusal(QStringLiteral("'%1' não é um valor válido!").arg(typed));
    // Text that parses to zero, not just an empty field, is refused as well.
    if (amount == 0)
        throw VoucherRefusal(QStringLiteral("O valor está zerado!"));
    const VoucherKindInfo &kind = kindInfo(input.kind);
    // The limit below counts the stored kind too: "Adiantamento Salarial" and the space take 22
    // characters, leaving 78 for the typed text.
    const QString description = QString::fromUtf8(kind.tipo) + QLatin1Char(' ')
                                + input.description;
    // The database would refuse it anyway; said in the user's words instead.
    if (description.size() > 100)
        throw VoucherRefusal(QStringLiteral("A descrição é longa demais!"));

    db::Transaction unitOfWork(m_connection);
    // The number is requested after all the checks, so refused input never asks for one. Number
    // 000012 for a Vale becomes "000012/VL".
    const QString code = m_codes(QStringLiteral("000135")) + QString::fromLatin1(kind.suffix);
    db::exec(m_connection,
             QStringLiteral("INSERT INTO C000135 (CODIGO, CODFUNC, VALOR, TIPO, DATA_EMISSAO, "
                            "DESCRICAO, ATIVO) VALUES (?, ?, ?, ?, ?, ?, 1)"),
             {code, input.employeeCode.trimmed(), amount, QString::fromUtf8(kind.tipo),
              input.date.startOfDay(), description});
    unitOfWork.commit();
    return code;
}

void EmployeeVouchers::inactivate(const QString &code, const QString &reason,
                                  const QString &authoriser)
{
    if (!bank::inactivateOperation(m_connection, bank::InactivatedOperation::EmployeeVoucher, code,
                                   reason, authoriser))
        throw VoucherRefusal(QStringLiteral("Operação não encontrada: ") + code.trimmed());
}

} // namespace kd::vouchers
