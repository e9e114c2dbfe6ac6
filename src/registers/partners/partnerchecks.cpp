/*
 * Carries out the checks partner registers share when a field is left. The search for a namesake
 * goes to the table chosen at construction, and its result can be passed on to build the question
 * for the user. The document and date checks are static and need no connection; a document is
 * validated first and only then put into its stored form.
 */
#include "registers/partners/partnerchecks.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "platform/ui/maskededit.h"
#include "validators/cnpjreading.h"
#include "validators/tfisvalidador.h"

#include <QSqlQuery>

namespace kd::partners {

namespace {

// A table name cannot be bound as a query parameter, so it is put into the SQL text from this
// closed list. A new register needs its case here, or the name comes back empty.
QString tableName(PartnerTable table)
{
    switch (table) {
    case PartnerTable::Customers:
        return QStringLiteral("c000007");
    case PartnerTable::Suppliers:
        return QStringLiteral("c000009");
    case PartnerTable::Carriers:
        return QStringLiteral("c000010");
    case PartnerTable::Employees:
        return QStringLiteral("c000008");
    }
    return {};
}

// A CPF field holds a few ASCII characters: they are read on the stack rather than through
// a converted copy of the text.
bool cpfValido(const QString &texto)
{
    char bytes[64];
    const qsizetype n = texto.size();
    if (n <= qsizetype(sizeof bytes)) {
        const auto *p = texto.utf16();
        // Combining all characters with OR shows in one test whether any is outside ASCII: "1"
        // (0x31) with "é" (0xE9) gives 0xF9, which is not below 0x80. Such a text, or one over 64
        // characters, takes the converted copy below, since narrowing would alter its characters.
        unsigned todos = 0;
        for (qsizetype i = 0; i < n; ++i) {
            todos |= p[i];
            bytes[i] = static_cast<char>(p[i]);
        }
        if (todos < 0x80)
            return validators::CPFValido(std::string_view(bytes, static_cast<std::size_t>(n)));
    }
    return validators::CPFValido(texto.toStdString());
}

} // namespace

PartnerChecks::PartnerChecks(db::Connection &conexao, PartnerTable table)
    : m_conexao(conexao)
    , m_table(table)
{
}

// The given name is upper-cased here and the stored one by the database. The row being edited is
// excluded by its code, and among several namesakes the lowest code in the column's order is
// returned.
std::optional<PartnerRecord> PartnerChecks::namesake(const QString &nome, const QString &own) const
{
    // The table comes from the fixed list above, never from input.
    QSqlQuery q = db::exec(m_conexao,
                           QStringLiteral("select codigo, nome, endereco from %1 "
                                          "where upper(nome) = ? and codigo <> ? "
                                          "order by codigo")
                               .arg(tableName(m_table)),
                           {nome.toUpper(), own});
    if (!q.next())
        return std::nullopt;
    return PartnerRecord{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

QString PartnerChecks::namesakeQuestion(const QString &noun, const PartnerRecord &other)
{
    return QStringLiteral("Existe um ") + noun + QStringLiteral(" cadastrado com este nome!\r")
           + other.codigo + QStringLiteral(" - ") + other.nome + QStringLiteral("\rEndereço: ")
           + other.endereco + QStringLiteral("!\rDeseja prosseguir?");
}

PartnerDocument PartnerChecks::document(const QString &texto, bool juridica, Masking masking)
{
    // An empty field passes without validation, so a caller that requires a document must test for
    // that itself.
    if (texto.isEmpty())
        return {true, QString()};
    if (juridica) {
        if (!validators::TestaCnpj(texto))
            return {};
    } else {
        if (!cpfValido(texto))
            return {};
    }
    const ui::MaskKind kind = juridica ? ui::MaskKind::Cnpj : ui::MaskKind::Cpf;
    // This mode leaves the decision whether to mask to formatOnLeave; the dash test below serves
    // only the other mode.
    if (masking == Masking::BySeparator)
        return {true, ui::formatOnLeave(kind, texto)};
    // Only a text without its dash is masked: one already punctuated stays as it is.
    if (texto.contains(QLatin1Char('-')))
        return {true, texto};
    return {true, ui::formatMaskText(ui::maskPattern(kind), texto)};
}

bool PartnerChecks::validDate(const QString &texto)
{
    // The parsed day is discarded, as only success counts. A DateError becomes false, while any
    // other exception still reaches the caller.
    try {
        text::readDate(texto, QString());
    } catch (const text::DateError &) {
        return false;
    }
    return true;
}

} // namespace kd::partners
