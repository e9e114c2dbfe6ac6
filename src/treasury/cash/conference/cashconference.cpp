/*
 * Compares the money an employee counted with what the system recorded for the same terminal and
 * day, and stores the result. Input is validated before the transaction starts; inside it a second
 * active conference is refused, the system's amounts are fetched, and the conference and its safe
 * entry are written together. The amounts come from the closing rows in c000137 or, failing those,
 * from the register's own book. Counted and system amounts share one index order throughout.
 */
#include "treasury/cash/conference/cashconference.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/bank/inactivation.h"
#include "treasury/bank/safewriter.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <initializer_list>

namespace kd::cash {

namespace {

// The position is the index of the counted amount, so this order must match the sums selected from
// c000137 and the F_ columns of the INSERT in save.
const char *const kCountedLabels[kCountedKinds] = {
    "Dinheiro: R$",     "Cartão de Crédito: R$", "Cartão de Débito: R$", "Outros: R$",
    "Crédito Loja: R$", "Vale Alimentação: R$",  "Vale Refeição: R$",    "Convênio: R$",
    "Sangria: R$",      "Suprimento: R$",
};

// The kinds of the register's book that each counted amount gathers (the cash book's kinds
// of sales, receipts and service orders by form of payment).
struct BookKinds
{
    // Used as an index into the sums, in the same order as the labels.
    Counted counted;
    std::initializer_list<int> kinds;
};

// No kind stands in two lists, so a row is counted once at most. Kinds in no list, such as 16 or
// 25, do not enter the comparison. Bleeds and supplies are missing here because registerClosing
// recognises them by account or history.
const BookKinds kBookKinds[] = {
    {Counted::Dinheiro, {3, 9, 18}}, {Counted::Credito, {7, 12, 22}},
    {Counted::Debito, {8, 23}},      {Counted::Outros, {5, 6, 10, 11, 15, 20, 21, 42, 61, 62, 63}},
    {Counted::CredLoja, {4, 19}},    {Counted::ValeAlimentacao, {59}},
    {Counted::ValeRefeicao, {60}},   {Counted::Convenio, {40, 41}},
};

constexpr const char *kSupplyAccount = "199999";
constexpr const char *kBleedAccount = "299999";
constexpr const char *kOpeningSupplyHistory = "Suprimento para o Caixa ";
// The SITUACAO a register in c000045 must have before its book is taken as a closing.
constexpr int kClosedRegister = 2;

} // namespace

CashConference::CashConference(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

QString CashConference::operatorName(const QString &employeeName)
{
    // OPERADOR in c000137 is compared for equality with this form, so trimming, capitals and the
    // cut at 20 characters all affect whether a closing is found.
    return employeeName.trimmed().toUpper().left(20);
}

// A difference is system minus counted: 100.00 recorded and 95.00 counted gives 5.00, and a
// surplus in the drawer shows as negative. The heading is always the first line, even when nothing
// differs, and save relies on that.
QStringList CashConference::confrontation(const std::array<double, kCountedKinds> &counted,
                                          const std::array<double, kCountedKinds> &system)
{
    QStringList lines{QStringLiteral("Confronto com o Fechamento")};
    for (int i = 0; i < kCountedKinds; ++i) {
        // To the cent, as the amounts were typed: 0,001 apart is no difference.
        const text::Money diff = text::Money(system[i]) - text::Money(counted[i]);
        if (!diff.isZero())
            lines << QString::fromUtf8(kCountedLabels[i]) + QLatin1Char(' ') + diff.format();
    }
    return lines;
}

// Throws ConferenceRefusal for input it cannot accept and for a duplicate. A refusal or database
// error inside the transaction leaves before the commit, so neither the conference nor the safe
// entry is kept.
SavedConference CashConference::save(const ConferenceInput &input)
{
    if (input.employeeCode.trimmed().isEmpty())
        throw ConferenceRefusal(QStringLiteral("Selecione o Funcionário!"));
    std::array<double, kCountedKinds> counted{};
    // An empty field counts as zero; text that cannot be read as money refuses the whole
    // conference.
    for (int i = 0; i < kCountedKinds; ++i) {
        const QString typed = input.amounts[i].trimmed();
        double v = 0;
        if (!typed.isEmpty() && !bank::detail::parsePlainMoney(typed, &v))
            throw ConferenceRefusal(QStringLiteral("'%1' não é um valor válido!").arg(typed));
        counted[i] = v;
    }
    bool numeric = false;
    // The terminal is needed in two forms: as a number for c000137 and registerClosing, and as
    // typed for c000136 and the safe entry.
    const int terminal = input.caixa.trimmed().toInt(&numeric);
    if (!numeric)
        throw ConferenceRefusal(
            QStringLiteral("'%1' não é um número de caixa válido!").arg(input.caixa.trimmed()));
    const QDate day = input.date.date();

    db::Transaction unitOfWork(m_connection);
    // The whole day is searched, so conferences at different times of one day still count as
    // duplicates. Only rows with ATIVO 1 block a new one.
    const int active = db::scalar(m_connection,
                                  QStringLiteral("SELECT COUNT(*) FROM C000136 WHERE CODFUNC = ? "
                                                 "AND CODCAIXA = ? AND ATIVO = 1 AND DATA >= ? "
                                                 "AND DATA < ?"),
                                  {input.employeeCode, input.caixa.trimmed(), day.startOfDay(),
                                   day.addDays(1).startOfDay()})
                           .toInt();
    if (active > 0)
        throw ConferenceRefusal(QStringLiteral("Já existe uma conferência ativa deste "
                                               "funcionário para este caixa nesta data!"));

    std::array<double, kCountedKinds> system{};
    QSqlQuery closing = db::exec(
        m_connection,
        QStringLiteral("SELECT SUM(F_DINHEIRO), SUM(F_CART_CRED), SUM(F_CART_DEB), SUM(F_OUTROS), "
                       "SUM(F_CRED_LJ), SUM(F_VALE_ALI), SUM(F_VALE_REF), SUM(F_CONVENIO), "
                       "SUM(SANGRIA), SUM(SUPRIMENTO), COUNT(*) FROM C000137 WHERE OPERADOR = ? "
                       "AND DATA >= ? AND DATA < ? AND COD_CAIXA = ?"),
        {operatorName(input.employeeName), day.startOfDay(), day.addDays(1).startOfDay(),
         terminal});
    SavedConference saved;
    // Sums without GROUP BY return a row even when nothing matched, so the COUNT placed after the
    // ten sums tells whether a closing exists.
    if (closing.next() && closing.value(kCountedKinds).toInt() > 0) {
        saved.closingFound = true;
        for (int i = 0; i < kCountedKinds; ++i)
            system[i] = closing.value(i).toDouble();
    } else {
        // When the book gives no closing either, system stays at zero and each counted amount
        // appears as a negative difference: 50.00 counted gives -50.00.
        saved.closingFound = registerClosing(terminal, day, &system);
    }

    QStringList obs;
    if (!input.obs.trimmed().isEmpty())
        obs << input.obs;
    const QStringList lines = confrontation(counted, system);
    obs << lines;
    // Drops the heading, so an empty list means that counted and system amounts agree.
    saved.differences = lines.mid(1);
    saved.obs = obs.join(QLatin1Char('\n'));
    saved.code = m_codes(QStringLiteral("000136"));
    // OBS takes the first 200 characters, with the employee's own remark ahead of the differences;
    // saved.obs keeps the full text for the caller.
    db::exec(m_connection,
             QStringLiteral("INSERT INTO C000136 (CODIGO, DATA, CODFUNC, CODCAIXA, F_DINHEIRO, "
                            "F_CREDITO, F_DEBITO, F_OUTROS, F_CREDLJ, F_VALE_ALI, F_VALE_REF, "
                            "F_CONVENIO, SANGRIA, SUPRIMENTO, OBS, ATIVO) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
             {saved.code, input.date, input.employeeCode, input.caixa.trimmed().left(7),
              counted[0], counted[1], counted[2], counted[3], counted[4], counted[5], counted[6],
              counted[7], counted[8], counted[9], saved.obs.left(200)});
    // The safe row names its conference, so the two can be found from each other.
    saved.safeOperation = saved.code + QStringLiteral("/CF");
    // Only the counted cash goes to the safe, not cards, vouchers or credit. The same code source
    // serves both writers.
    bank::SafeWriter safe(m_connection, m_codes);
    bank::SafeMovement entry;
    entry.date = input.date;
    entry.kind = bank::SafeKind::Vendas;
    entry.amount = counted[int(Counted::Dinheiro)];
    entry.producer = input.caixa.trimmed();
    entry.operation = saved.safeOperation;
    entry.description = QStringLiteral("Ent. Conf");
    safe.write(unitOfWork, entry);
    unitOfWork.commit();
    return saved;
}

// Rebuilds the ten amounts from the valid movements of the register. Returns false, with system
// untouched, unless the register's row carries this day as its date and is closed.
bool CashConference::registerClosing(int terminal, const QDate &day,
                                     std::array<double, kCountedKinds> *system)
{
    // Register codes are six digits with leading zeros: terminal 12 is "000012".
    const QString code = QString::number(terminal).rightJustified(6, QLatin1Char('0'));
    QSqlQuery reg = db::exec(m_connection,
                             QStringLiteral("SELECT SITUACAO FROM C000045 WHERE CODIGO = ? AND "
                                            "DATA >= ? AND DATA < ?"),
                             {code, day.startOfDay(), day.addDays(1).startOfDay()});
    if (!reg.next() || reg.value(0).toInt() != kClosedRegister)
        return false;
    QSqlQuery rows = db::exec(
        m_connection,
        QStringLiteral("SELECT MOVIMENTO, CODCONTA, HISTORICO, ENTRADA, SAIDA, VALOR FROM "
                       "C000044 WHERE CODOPERADOR = ? AND DATA >= ? AND DATA < ? AND "
                       "COALESCE(SITUACAO, 1) = 1"),
        {code, day.startOfDay(), day.addDays(1).startOfDay()});
    // Summed as Money and turned into double only at the end, so that many small rows do not build
    // up a binary rounding error.
    std::array<text::Money, kCountedKinds> sums{};
    while (rows.next()) {
        const int kind = rows.value(0).toInt();
        const QString account = rows.value(1).toString().trimmed();
        // Bleeds are read from SAIDA and supplies from ENTRADA, which gives positive amounts to
        // set against the counted ones. A row of kind 1 or 2 that fails these tests matches no
        // list below and adds nothing.
        if (kind == 2 && account == QLatin1String(kBleedAccount)) {
            sums[int(Counted::Sangria)] += text::Money(rows.value(4).toDouble());
            continue;
        }
        // The change put in at the opening is a supply of the drawer as well.
        if (kind == 1
            && (account == QLatin1String(kSupplyAccount)
                || rows.value(2).toString().startsWith(QLatin1String(kOpeningSupplyHistory)))) {
            sums[int(Counted::Suprimento)] += text::Money(rows.value(3).toDouble());
            continue;
        }
        for (const BookKinds &k : kBookKinds)
            if (std::find(k.kinds.begin(), k.kinds.end(), kind) != k.kinds.end())
                sums[int(k.counted)] += text::Money(rows.value(5).toDouble());
    }
    for (int i = 0; i < kCountedKinds; ++i)
        (*system)[i] = sums[i].toDouble();
    return true;
}

// The change itself is made by the bank module's shared routine; its false result is reported here
// as a conference not found.
void CashConference::inactivate(const QString &code, const QString &reason,
                                const QString &authoriser)
{
    if (!bank::inactivateOperation(m_connection, bank::InactivatedOperation::CashConference, code,
                                   reason, authoriser))
        throw ConferenceRefusal(QStringLiteral("Conferência não encontrada: ") + code.trimmed());
}

} // namespace kd::cash
