/*
 * Maps a CNPJ to a database file and moves the data module's connections onto it. A switch by
 * CNPJ, to the directory or to a given file ends in switchToDatabase, which checks first, then
 * closes, repoints and reopens the main connection, and tries the same steps towards the former
 * database on a db::Error. The branch list is read over a separate connection, so reading it
 * leaves the main one where it is. afterCompanyRegister joins the two, list first and switch
 * second.
 */
#include "frame/branchswitch.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/os/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace kd::frame {

namespace {

const QString kAllBranches = QStringLiteral("select * from c000004");

QString withSlash(QString folder)
{
    // An empty folder stays empty: a slash added to it would turn a relative file name into one at
    // the root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-') || c.isSpace();
}

void reopenBranches(Tfrmmodulo &modulo)
{
    db::Dataset &filial = *modulo.qrFilial;
    filial.close();
    filial.setSql(kAllBranches);
    filial.open();
    filial.first();
}

} // namespace

QString branchFolder()
{
    QString folder = os::varentisPath(QStringLiteral("C:\\Varentis\\Server\\BD"));
    return withSlash(folder);
}

QString branchDatabaseFile(const QString &folder, const QString &cnpj)
{
    QString name;
    // "12.345.678/0001-95" becomes "BASE12345678000195.fdb"; a text of separators alone leaves
    // name empty and so gives "BASE.fdb", as an empty CNPJ does.
    for (const QChar c : cnpj) {
        if (isSeparator(c))
            continue;
        // Only plain ASCII letters and digits may stand in a file name of ours.
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return {};
        name += c.toUpper();
    }
    return withSlash(folder) + QStringLiteral("BASE") + name + QStringLiteral(".fdb");
}

QString directoryDatabaseFile(const QString &folder)
{
    return branchDatabaseFile(folder, QString());
}

BranchSwitch::BranchSwitch(Tfrmmodulo &modulo, QString folder)
    : m_modulo(modulo)
    , m_folder(withSlash(std::move(folder)))
{
}

QString BranchSwitch::currentDatabase() const
{
    return m_modulo.Conexao.params().database;
}

void BranchSwitch::TrocaBaseLoja(const QString &cnpj)
{
    const QString file = branchDatabaseFile(m_folder, cnpj);
    // Thrown before any connection is touched, so the branch in use stays open.
    if (file.isEmpty())
        throw db::Error(QStringLiteral("CNPJ inválido para o banco de dados da loja: ") + cnpj);
    switchToDatabase(file);
}

void BranchSwitch::toDirectory()
{
    switchToDatabase(directoryDatabaseFile(m_folder));
}

void BranchSwitch::switchToDatabase(const QString &database)
{
    db::Connection &conexao = m_modulo.Conexao;
    // A pending unit of work would be lost, or committed into the wrong branch.
    if (conexao.inTransaction())
        throw db::Error(QStringLiteral("Há uma operação em andamento no banco de dados; "
                                       "a loja não foi trocada."));
    const QString host = conexao.params().host;
    const QString previous = conexao.params().database;
    // Only with an embedded Firebird is the path looked up on this machine; with a host set, the
    // file check is skipped and a missing database shows up at open.
    const bool embedded = conexao.isFirebird() && host.trimmed().isEmpty();
    // The embedded engine would otherwise leave a new empty file behind on some versions.
    if (embedded && !QFileInfo::exists(database))
        throw db::Error(QStringLiteral("Banco de dados da loja não encontrado: ") + database);
    try {
        conexao.close();
        conexao.repoint(host, database);
        conexao.open();
        m_modulo.Recomunicar();
        reopenBranches(m_modulo);
    } catch (const db::Error &) {
        // Back where every connection was, so that nothing runs on two databases.
        try {
            conexao.close();
            conexao.repoint(host, previous);
            conexao.open();
            m_modulo.Recomunicar();
            reopenBranches(m_modulo);
        } catch (const db::Error &) {
            // The switch's own failure is the one the caller reports.
        }
        // Rethrows the error of the first attempt, even when the way back failed too.
        throw;
    }
}

BranchList BranchSwitch::readBranches()
{
    // A connection of its own: the main connection stays on the branch in use.
    db::ConnectionParams params = m_modulo.Conexao.params();
    params.database = directoryDatabaseFile(m_folder);
    db::Connection directory(QStringLiteral("branch-directory"), params);
    directory.open();
    BranchList list;
    {
        // The inner block ends the query's life before its connection is closed.
        QSqlQuery rows = db::exec(directory, QStringLiteral("select codigo, filial, cnpj "
                                                            "from c000004 order by codigo"));
        while (rows.next()) {
            list.codes << rows.value(0).toString();
            list.names << rows.value(1).toString();
            list.cnpjs << rows.value(2).toString();
        }
    }
    directory.close();
    return list;
}

BranchSwitchResult BranchSwitch::afterCompanyRegister(int indexAtual)
{
    BranchSwitchResult result;
    result.branches = readBranches();
    if (result.branches.isEmpty())
        return result;
    // With three branches, an index of 5 or -1 becomes 0. An empty list has already returned with
    // index -1 and no switch.
    result.index = indexAtual >= 0 && indexAtual < result.branches.size() ? indexAtual : 0;
    TrocaBaseLoja(result.branches.cnpjs.at(result.index));
    return result;
}

} // namespace kd::frame
