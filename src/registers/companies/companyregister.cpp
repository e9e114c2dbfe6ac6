/*
 * Saves the company row under edit and keeps the issuer row of c999999 in step with it. A first
 * company, an edited one or one without CNPJ is posted in the current database, and its own branch
 * database follows when the current one is the main directory. A further company with a CNPJ gets
 * a new database: the file is made first, the row is posted in the current database, the second
 * company's arrival also gives the first its copy, and then the program switches to the new file
 * and fills it.
 */
#include "registers/companies/companyregister.h"

#include "frame/branchswitch.h"
#include "frame/datamodule.h"
#include "frame/schema/catalogue.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/reloadafterrollback.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace kd::companies {

namespace {

// The company columns the issuer row takes under the same name; NOME takes FILIAL.
const char *const kIssuerColumns[] = {
    "CODIGO",
    "ENDERECO",
    "BAIRRO",
    "CIDADE",
    "UF",
    "CEP",
    "TELEFONE",
    "CNPJ",
    "IE",
    "EMAIL",
    "RESPONSAVEL",
    "FAX",
    "NUMERO",
    "COMPLEMENTO",
    "CONTRIBUINTE_IPI",
    "SUBSTITUTO_TRIBUTARIO",
    "CONHECIMENTO",
    "INSC_MUNICIPAL",
    "DATA_ABERTURA",
    "COD_MUNICIPIO_IBGE",
    "IBGE",
    "FANTASIA",
};

// Some issuer columns are narrower than the company's (COMPLEMENTO 30 against 50): the
// issuer keeps what fits instead of failing the whole save.
QVariant fitIssuerColumn(const QString &column, const QVariant &value)
{
    // Numbers and dates pass through unchanged; text alone is cut to the issuer's width.
    if (value.typeId() != QMetaType::QString)
        return value;
    // The catalogue is searched once, on the first text value, and the result is kept for later
    // calls.
    static const schema::Table *issuer = schema::findTable("C999999");
    if (!issuer)
        return value;
    for (const schema::Column &c : issuer->columns) {
        if (column.compare(QLatin1String(c.name.data(), qsizetype(c.name.size())),
                           Qt::CaseInsensitive)
            == 0) {
            // A COMPLEMENTO of 42 characters comes back as its first 30.
            if (c.type == schema::ColumnType::Text && c.length > 0)
                return value.toString().left(c.length);
            break;
        }
    }
    return value;
}

// The keys become column names in the SQL built from this map, so calculated fields, which have no
// column, are left out. They are in upper case because the look-ups by name, such as "CNPJ", are
// case-sensitive.
QVariantMap rowValues(const db::Dataset &dataset)
{
    QVariantMap values;
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        const db::Field field = dataset.field(i);
        if (!field.isCalculated())
            values.insert(field.name().toUpper(), field.value());
    }
    return values;
}

void showError(const QString &text)
{
    dialogs::error(QStringLiteral("Erro"), text);
}

} // namespace

CompanyRegister::CompanyRegister(frame::Tfrmmodulo &modulo, frame::BranchSwitch &branches,
                                 BranchMode mode)
    : m_modulo(modulo)
    , m_branches(branches)
    , m_mode(std::move(mode))
    , m_databases(branches.folder())
{
}

// Chooses between the two ways of saving. With no row in c000004 a new company goes into the
// current database; with one or more, and a CNPJ, it goes through createBranch. An edited row
// stays in the current database whatever the count.
CompanyRegister::Result CompanyRegister::save()
{
    db::Dataset &filial = *m_modulo.qrFilial;
    if (!filial.isEditing())
        return Result::NotSaved;
    const QString cnpj = filial.field(QStringLiteral("CNPJ")).asString().trimmed();
    // The first company lives in the database that is already there; a further one with a
    // CNPJ gets a database of its own.
    if (filial.state() == db::DatasetState::Insert && !cnpj.isEmpty()
        && db::scalar(m_modulo.Conexao, QStringLiteral("select count(*) from c000004")).toInt()
               > 0) {
        const QString file = m_databases.fileFor(cnpj);
        // Checked before any file or row is touched, so the row stays in edit and the user can
        // correct the CNPJ.
        if (file.isEmpty()) {
            showError(QStringLiteral("O CNPJ ") + cnpj
                      + QStringLiteral(" não pode formar o nome do banco de dados da loja. "
                                       "A empresa não foi gravada."));
            return Result::NotSaved;
        }
        return createBranch(file);
    }
    return saveInCurrentDatabase();
}

CompanyRegister::Result CompanyRegister::saveInCurrentDatabase()
{
    db::Dataset &filial = *m_modulo.qrFilial;
    // Taken while the row is still in edit; the issuer row and the company's own database are both
    // written from this one map.
    const QVariantMap company = rowValues(filial);
    try {
        // The company row and the issuer row are committed together, so a failing issuer write
        // also undoes the post.
        db::Transaction transaction(m_modulo.Conexao);
        if (!filial.post())
            return Result::NotSaved;
        writeIssuer(m_modulo.Conexao, company, false);
        transaction.commit();
    } catch (const kd::Error &error) {
        // Rolled back: the row is shown again as the database holds it.
        if (!filial.isEditing())
            ui::reloadAfterRollback(filial);
        showError(error.text());
        return Result::NotSaved;
    }
    // Runs after the commit: a failure here is reported by the method itself and leaves the save
    // standing.
    followInOwnDatabase(company);
    // The pending logo is dropped after both issuer writes, since writeIssuer reads it for the
    // current database and again for the company's own.
    m_logo.reset();
    try {
        m_modulo.qremitente->close();
        m_modulo.qremitente->open();
    } catch (const db::Error &error) {
        // Saved all the same; the user must know the issuer shown elsewhere is not read.
        showError(error.text());
    }
    return Result::Saved;
}

// Repeats a save made in the main database in the company's own file, over a second connection so
// that the module's stays where it is. It does nothing outside the multi-store mode or when
// another database is current.
void CompanyRegister::followInOwnDatabase(const QVariantMap &company)
{
    // Only the directory of the per-branch mode lists companies that live elsewhere.
    if (!m_mode.isMultiStore || !m_mode.isMultiStore())
        return;
    const db::ConnectionParams current = m_modulo.Conexao.params();
    if (current.database != m_databases.mainFile())
        return;
    const QString file = m_databases.fileFor(company.value(QStringLiteral("CNPJ")).toString());
    const bool embedded = current.host.trimmed().isEmpty();
    // A missing file can be noticed here on an embedded engine alone; with a host, opening the
    // connection decides.
    if (file.isEmpty() || file == current.database || (embedded && !QFileInfo::exists(file)))
        return;
    try {
        db::ConnectionParams params = current;
        params.database = file;
        db::Connection own(QStringLiteral("own-branch"), params);
        own.open();
        QStringList sets;
        QVariantList values;
        for (auto it = company.cbegin(); it != company.cend(); ++it) {
            // CODIGO is the key of the update, so it is left out of the set list and its value is
            // added last, for the marker in the where clause.
            if (it.key() == QLatin1String("CODIGO"))
                continue;
            sets << it.key() + QStringLiteral(" = ?");
            values << it.value();
        }
        values << company.value(QStringLiteral("CODIGO"));
        db::Transaction transaction(own);
        db::exec(own,
                 QStringLiteral("update c000004 set ") + sets.join(QStringLiteral(", "))
                     + QStringLiteral(" where codigo = ?"),
                 values);
        // That database is the company's own: its issuer is this company.
        writeIssuer(own, company, true);
        transaction.commit();
        own.close();
    } catch (const kd::Error &error) {
        showError(QStringLiteral("A empresa foi gravada, mas o banco de dados da loja não foi "
                                 "atualizado.\n")
                  + error.text());
    }
}

// Writes the company into the first issuer row by codigo, or inserts one where the table is empty.
// The caller holds the transaction; nothing is committed here.
void CompanyRegister::writeIssuer(db::Connection &connection, const QVariantMap &company,
                                  bool force)
{
    QString issuerCode;
    bool hasRow = false;
    bool filled = false;
    {
        QSqlQuery rows = db::exec(connection, QStringLiteral("select codigo, nome from c999999 "
                                                             "order by codigo"));
        if (rows.next()) {
            hasRow = true;
            issuerCode = rows.value(0).toString();
            filled = !rows.value(1).toString().trimmed().isEmpty();
        }
    }
    const QString code = company.value(QStringLiteral("CODIGO")).toString();
    // An issuer that already has a name belongs to its company: with issuer 1 filled, saving
    // company 2 changes nothing, while saving company 1 updates it. A row with a blank name is
    // taken over by whichever company is saved, and force skips the test.
    if (!force && hasRow && filled && issuerCode != code)
        return;

    QStringList columns;
    QVariantList values;
    for (const char *name : kIssuerColumns) {
        const QString column = QString::fromLatin1(name);
        // A column the company row lacks is not set to null; the issuer keeps what it has.
        if (!company.contains(column))
            continue;
        columns << column;
        values << fitIssuerColumn(column, company.value(column));
    }
    columns << QStringLiteral("NOME");
    values << fitIssuerColumn(QStringLiteral("NOME"), company.value(QStringLiteral("FILIAL")));
    // Without a pending logo the column stays out of the statement, so the stored picture survives
    // the save.
    if (m_logo) {
        columns << QStringLiteral("LOGO");
        values << *m_logo;
    }

    if (hasRow) {
        QStringList sets;
        for (const QString &column : columns)
            sets << column + QStringLiteral(" = ?");
        // The row is found by its old code, because CODIGO is itself among the columns set:
        // turning issuer 1 into company 3 sets CODIGO to 3 where codigo is 1.
        values << issuerCode;
        db::exec(connection,
                 QStringLiteral("update c999999 set ") + sets.join(QStringLiteral(", "))
                     + QStringLiteral(" where codigo = ?"),
                 values);
    } else {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        db::exec(connection,
                 QStringLiteral("insert into c999999 (") + columns.join(QStringLiteral(", "))
                     + QStringLiteral(") values (") + marks.join(QStringLiteral(", "))
                     + QStringLiteral(")"),
                 values);
    }
}

// Creates the database before posting the row, so that no committed company points to a file that
// could not be made. Once the row is committed the result is BranchCreated, even if a later step
// fails.
CompanyRegister::Result CompanyRegister::createBranch(const QString &file)
{
    db::Dataset &filial = *m_modulo.qrFilial;
    const db::ConnectionParams access = m_modulo.Conexao.params();
    try {
        m_databases.createEmpty(access, file);
    } catch (const kd::Error &error) {
        showError(QStringLiteral("Não foi possível criar o banco de dados da loja.\n")
                  + error.text());
        return Result::NotSaved;
    }

    // The values of the pending row, taken before the post.
    if (filial.hasField(QStringLiteral("CAMINHO_BANCO")))
        filial.field(QStringLiteral("CAMINHO_BANCO")).setValue(file);
    const QVariantMap company = rowValues(filial);
    try {
        db::Transaction transaction(m_modulo.Conexao);
        if (!filial.post()) {
            transaction.rollback();
            QFile::remove(file);
            return Result::NotSaved;
        }
        transaction.commit();
    } catch (const kd::Error &error) {
        if (!filial.isEditing())
            ui::reloadAfterRollback(filial);
        // Nothing refers to the new file yet.
        if (access.host.trimmed().isEmpty())
            QFile::remove(file);
        showError(error.text());
        return Result::NotSaved;
    }

    // Has to come before the switch: it counts the companies in the current database, including
    // the one just committed, and copies that database.
    giveFirstCompanyItsCopy();

    try {
        m_branches.switchToDatabase(file);
        db::Connection &branch = m_modulo.Conexao;
        db::Transaction transaction(branch);
        // Clears any company rows the new database came with, so it lists this company alone and
        // the insert meets no row with the same code.
        db::exec(branch, QStringLiteral("delete from c000004"));
        QStringList columns;
        QStringList marks;
        QVariantList values;
        // Columns, markers and values are filled in one pass over the map, which keeps the three
        // lists in the same order.
        for (auto it = company.cbegin(); it != company.cend(); ++it) {
            columns << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        db::exec(branch,
                 QStringLiteral("insert into c000004 (") + columns.join(QStringLiteral(", "))
                     + QStringLiteral(") values (") + marks.join(QStringLiteral(", "))
                     + QStringLiteral(")"),
                 values);
        // The new database's issuer is its own company.
        writeIssuer(branch, company, true);
        transaction.commit();
        m_modulo.qrFilial->close();
        m_modulo.qrFilial->open();
        m_modulo.qremitente->close();
        m_modulo.qremitente->open();
    } catch (const kd::Error &error) {
        // The company row and its file are kept here, because the directory already refers to the
        // new database.
        showError(error.text());
        return Result::BranchCreated;
    }
    m_logo.reset();
    dialogs::ExibirDialogo(QStringLiteral("Loja criada com sucesso."), QString(),
                           dialogs::tdtInfo);
    return Result::BranchCreated;
}

// Acts when the second company arrives: it turns on the multi-store mode and gives the first
// company, which has lived in the shared database until now, a file under its own CNPJ.
void CompanyRegister::giveFirstCompanyItsCopy()
{
    db::Connection &conexao = m_modulo.Conexao;
    QStringList codes;
    QStringList cnpjs;
    {
        QSqlQuery rows = db::exec(conexao, QStringLiteral("select codigo, cnpj from c000004 "
                                                          "order by codigo"));
        while (rows.next()) {
            codes << rows.value(0).toString();
            cnpjs << rows.value(1).toString();
        }
    }
    // Two rows mean the company just saved is the second. With three or more the step is passed
    // over, so later branches do not repeat the copy.
    if (codes.size() != 2)
        return;
    // Called ahead of the copy, so the mode changes even when the copy is skipped or fails.
    if (m_mode.becomeMultiStore)
        m_mode.becomeMultiStore();

    const QString target = m_databases.fileFor(cnpjs.first());
    // No copy is made when the first CNPJ gives no file name, or when that name is the database
    // now open or the main file, which would mean copying onto a database in use.
    if (target.isEmpty() || target == conexao.params().database
        || target == m_databases.mainFile()) {
        return;
    }
    try {
        m_databases.copyOpen(conexao.params(), target);
        // The first company's database lists that company alone, as every branch's does.
        db::ConnectionParams params = conexao.params();
        params.database = target;
        db::Connection copy(QStringLiteral("first-branch"), params);
        copy.open();
        db::Transaction transaction(copy);
        // With codes 1 and 2, the copy keeps company 1; the source database still lists both.
        db::exec(copy, QStringLiteral("delete from c000004 where codigo <> ?"), {codes.first()});
        transaction.commit();
        copy.close();
    } catch (const kd::Error &error) {
        // The new branch goes on; the first company's copy can be made again later.
        showError(QStringLiteral("Não foi possível copiar o banco de dados da loja ")
                  + codes.first() + QStringLiteral(".\n") + error.text());
    }
}

} // namespace kd::companies
