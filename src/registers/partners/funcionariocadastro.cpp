/*
 * Draws unused point-of-sale passwords and finds what blocks an employee's deletion, reading the
 * database without changing it. The password draw first collects the unscrambled passwords of the
 * other employees, then tries random numbers against that set and falls back to listing the free
 * ones. The deletion check runs a fixed series of queries and stops at the first one that finds a
 * row.
 */
#include "registers/partners/funcionariocadastro.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QVector>

namespace kd::partners {

namespace {

// Tables and columns that name an employee, each with what the refusal says. Fixed here,
// never taken from input.
struct Referencia
{
    const char *sql;
    const char *mensagem;
};

// The order matters: an employee with both sales and service orders gets the sales message. Every
// placeholder in a query receives the same employee code.
const Referencia kReferencias[] = {
    {"select 1 from c000048 where codvendedor = ?",
     "Este funcionário possui movimento de vendas em seu nome! Impossível excluir!"},
    {"select 1 from c000032 where movimento = 1 and codvendedor = ?",
     "Este funcionário possui movimento de compras em seu nome! Impossível excluir!"},
    {"select 1 from c000051 where codatendente = ? or detectado_codtecnico = ? or "
     "codfun = ?",
     "Este funcionário possui ordens de serviço em seu nome! Impossível excluir!"},
};

} // namespace

FuncionarioCadastro::FuncionarioCadastro(db::Connection &conexao, frame::Cript cript)
    : m_conexao(conexao)
    , m_cript(std::move(cript))
{
}

QString FuncionarioCadastro::gerarSenha(int digits, const QString &codigo) const
{
    // Nine digits keep the number of combinations at or below 1,000,000,000; a length outside 1 to
    // 9 gives an empty result.
    if (digits < 1 || digits > 9)
        return {};
    QSet<QString> taken;
    QSqlQuery rows = db::exec(m_conexao,
                              QStringLiteral("select codigo, senha from c000008 where senha is "
                                             "not null"));
    while (rows.next()) {
        if (rows.value(0).toString() == codigo)
            continue;
        const QString plain = m_cript(QStringLiteral("D"), rows.value(1).toString());
        // Passwords of another length cannot equal the new one, so they are left out and the set's
        // size can be compared with the number of combinations.
        if (plain.size() == digits)
            taken.insert(plain);
    }
    qint64 count = 1;
    for (int i = 0; i < digits; ++i)
        count *= 10;
    QRandomGenerator *random = QRandomGenerator::system();
    // Leading zeros are kept: with four digits, 42 becomes "0042", the same form in which the
    // taken passwords are compared.
    auto text = [digits](qint64 n) {
        return QString::number(n).rightJustified(digits, QLatin1Char('0'));
    };
    // Random tries first; when most passwords are taken, a pick among the free ones, so
    // that a full set ends instead of trying for ever.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString candidate = text(random->bounded(count));
        if (!taken.contains(candidate))
            return candidate;
    }
    if (taken.size() >= count)
        return {};
    // Reached only after 64 misses. With 9 of 10 one-digit passwords taken, that happens about
    // once in 850 draws, and this scan then finds the one left.
    QVector<qint64> free;
    for (qint64 n = 0; n < count; ++n) {
        if (!taken.contains(text(n)))
            free.append(n);
    }
    return free.isEmpty() ? QString() : text(free.at(random->bounded(qint64(free.size()))));
}

QString FuncionarioCadastro::impedimentoExclusao(const QString &codigo) const
{
    for (const Referencia &referencia : kReferencias) {
        const QString sql = db::Dialect(m_conexao).firstRows(QString::fromLatin1(referencia.sql),
                                                             1);
        // The parameter list must match the placeholders: the service order query has three, so
        // the code is added three times, the others once.
        QVariantList params;
        for (int i = int(sql.count(QLatin1Char('?'))); i > 0; --i)
            params << codigo;
        // The queries select the constant 1, so a valid value means that a row exists, whatever
        // its columns hold.
        if (db::scalar(m_conexao, sql, params).isValid())
            return QString::fromUtf8(referencia.mensagem);
    }
    return {};
}

} // namespace kd::partners
