#pragma once

#include "registers/companies/branchdatabases.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {
class BranchSwitch;
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::companies {

// What the company register reads and sets of the main window's branch mode (its
// `multiloja` flag).
struct BranchMode
{
    std::function<bool()> isMultiStore;
    std::function<void()> becomeMultiStore;
};

// The save of the company register over the data module's qrFilial (c000004) and the
// issuer row c999999. The issuer row holds the issuer of the database it lives in: a save
// writes it only for that database's own company (the company of the issuer's code, or any
// company while the issuer was never filled in), never for another branch's company.
//
// A new company with a CNPJ (other than the first, which lives in the database already
// there) gets its own database (BranchDatabases) and is saved there
// alone, with its issuer row, after it was saved in the current database; the second
// company also gives the first one its own copy of the current database, and the
// installation becomes multi-store. A company changed in the directory of the per-branch
// mode is written into its own database too, row and issuer. A database that cannot be created is reported and
// nothing is saved: the row stays pending for the user to correct or cancel.
class CompanyRegister
{
public:
    enum class Result { NotSaved, Saved, BranchCreated };

    CompanyRegister(frame::Tfrmmodulo &modulo, frame::BranchSwitch &branches, BranchMode mode);

    BranchDatabases &databases() { return m_databases; }
    BranchMode &mode() { return m_mode; }

    // The logo the next save writes into the issuer row (null bytes: remove it).
    void setPendingLogo(const QVariant &logo) { m_logo = logo; }
    void clearPendingLogo() { m_logo.reset(); }

    // Saves the row being edited in qrFilial. Database failures are shown ("Erro") and
    // leave the row pending; "Loja criada com sucesso." tells a created branch.
    Result save();

private:
    Result saveInCurrentDatabase();
    Result createBranch(const QString &file);
    // Writes the first issuer row of the connection's database from the company values;
    // unless force, only when that issuer is this company's. Joins the open transaction.
    void writeIssuer(db::Connection &connection, const QVariantMap &company, bool force);
    void giveFirstCompanyItsCopy();
    // In the directory of the per-branch mode, a changed company's own database follows.
    void followInOwnDatabase(const QVariantMap &company);

    frame::Tfrmmodulo &m_modulo;
    frame::BranchSwitch &m_branches;
    BranchMode m_mode;
    BranchDatabases m_databases;
    std::optional<QVariant> m_logo;
};

} // namespace kd::companies
