#pragma once

// Branch databases as the main window and the registers reach them: the file of a branch,
// the list of branches held by the directory database, and the switch of every connection
// of the data module from one branch database to another.

#include <QString>
#include <QStringList>

namespace kd::frame {

class Tfrmmodulo;

// "C:\Varentis\Server\BD\" under the base folder, with a trailing "/".
QString branchFolder();

// "BASE" + the CNPJ + ".fdb" in folder. The CNPJ counts by its digits and letters only, so a
// CNPJ typed with its separators (". / -" and blanks) names the same file as its digits; an
// empty CNPJ names the main database "BASE.fdb". Empty when the CNPJ holds any other
// character (it could then reach another folder).
QString branchDatabaseFile(const QString &folder, const QString &cnpj);

// The main database that lists every company in the per-branch mode ("BASE").
QString directoryDatabaseFile(const QString &folder);

// The branches of the directory, in code order; an index selects a name and a CNPJ alike.
struct BranchList
{
    QStringList codes;
    QStringList names;
    QStringList cnpjs;

    int size() const { return int(cnpjs.size()); }
    bool isEmpty() const { return cnpjs.isEmpty(); }
};

// What the main window shows after the company register closed in the per-branch mode.
struct BranchSwitchResult
{
    BranchList branches;
    // The branch now in use (-1 when the directory lists none).
    int index = -1;
};

// Moves the data module's main connection to another database and the other connections
// with it (Recomunicar), then reopens qrFilial. A switch that fails (a branch file that
// does not exist or cannot be opened, a transaction still open on the main connection)
// throws kd::db::Error after every connection went back to the database it was on, so that
// no window works on two databases at once.
class BranchSwitch
{
public:
    explicit BranchSwitch(Tfrmmodulo &modulo, QString folder = branchFolder());

    const QString &folder() const { return m_folder; }
    Tfrmmodulo &modulo() const { return m_modulo; }

    // The database the main connection is on.
    QString currentDatabase() const;

    // TrocaBaseLoja: to the database of the branch of that CNPJ.
    void TrocaBaseLoja(const QString &cnpj);
    // To the directory database (the company register in the per-branch mode).
    void toDirectory();
    // To any database file (the switch back after a replay).
    void switchToDatabase(const QString &database);

    // c000004 of the directory database, ordered by code; the main connection is back on
    // its database afterwards.
    BranchList readBranches();

    // The "Empresa" action after the company register closed, in the per-branch mode: the
    // list from the directory and the switch to branch indexAtual (the first when out of
    // range). Throws kd::db::Error as the switch does.
    BranchSwitchResult afterCompanyRegister(int indexAtual);

private:
    Tfrmmodulo &m_modulo;
    QString m_folder;
};

} // namespace kd::frame
