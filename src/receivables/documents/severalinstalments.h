#pragma once

// Several instalments of one customer entered by hand ("Várias Parcelas"): a total split into
// monthly instalments that the user may adjust, written as receivables "NNNNNN/INC" in one
// unit of work after the customer's credit check. The rows live in the window, so entries
// prepared at the same time on two workstations never touch each other.

#include "platform/error/error.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables::documents {

struct EntryRow
{
    QDate vencimento;
    QString documento;
    double valor = 0;
};

// "GERAR...": count rows due `emissao` plus 1, 2… calendar months (the month's last day when
// it is shorter), documents venda + "/" + n, the total split by kd::text::Money::split (each
// floored to the cent, the rest on the last); rows without a value for a total of 0. Throws
// kd::text::SplitRefused when the total cannot give every row a cent.
QList<EntryRow> severalInstalmentRows(double total, int count, const QDate &emissao,
                                      const QString &venda);

struct SeveralInstalmentsEntry
{
    QDate emissao;
    QString customer;
    QString venda; // "No. Venda:"
    QString tipo;
    double valorTotal = 0; // "Valor Total:"; 0: the rows' sum is the reference
    QList<EntryRow> rows;
};

// A refusal whose message the window shows as it stands (title and icon as the message asks).
class EntryRefused : public kd::Error
{
public:
    enum class Kind { Customer, Total };
    EntryRefused(Kind kind, const QString &text)
        : kd::Error(text)
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class SeveralInstalments
{
public:
    explicit SeveralInstalments(frame::Tfrmmodulo &modulo);

    // The rows' sum in cents.
    static double total(const QList<EntryRow> &rows);
    // Throws EntryRefused when no customer is given or the rows differ from the reference
    // total by more than 0.05.
    static void check(const SeveralInstalmentsEntry &entry);

    // Checks, asks the customer's credit check (false: stopped there, nothing written) and
    // writes one receivable per row with a value; answers their codes. db errors are
    // kd::db::Error, with nothing written.
    QStringList save(const SeveralInstalmentsEntry &entry,
                     const std::function<bool(const QString &, int)> &autentica,
                     bool *stopped = nullptr);

private:
    frame::Tfrmmodulo &m_modulo;
};

} // namespace kd::receivables::documents
