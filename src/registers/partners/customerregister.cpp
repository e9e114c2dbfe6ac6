/*
 * Reads and writes a customer with its buyers and pictures for a window that edits the row. load()
 * fills the in-memory lists, the edit methods change only those lists, and save() writes them with
 * the row in one transaction and then loads them again. The code given to load() is remembered,
 * and pending entries are written only when the saved row carries the same code, so load() has to
 * run before the lists are edited. check() and deletionRefusal() only report; save() and remove()
 * do not call them, so the caller asks first.
 */
#include "registers/partners/customerregister.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"
#include "platform/ui/registerwindow.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

namespace kd::partners {

namespace {

// Stored in the tabela column of c000140 beside codref. Reading and inserting pictures must use
// the same value, or stored pictures are no longer found.
const QString kTabelaCliente = QStringLiteral("000007");
const QString kContadorFoto = QStringLiteral("000140");
// The blank dd/MM/yyyy mask, ten characters long. Trimmed it becomes "/  /", the form
// storeChoices() compares with.
const QString kEmptyDate = QStringLiteral("  /  /    ");

QString field(const db::Dataset &row, const char *name)
{
    return row.field(QString::fromLatin1(name)).asString();
}

} // namespace

// The module and the services are kept as references, so both must outlive this object.
CustomerRegister::CustomerRegister(frame::Tfrmmodulo &modulo, ui::RegisterServices &services)
    : m_modulo(modulo)
    , m_services(services)
    , m_checks(modulo.Conexao, PartnerTable::Customers)
{
}

// --- reading ---------------------------------------------------------------------------

QString CustomerRegister::statement(Statement which)
{
    // Shared by the three instalment statements, so that they return the same columns. The text
    // ends in "where ", so each case must add a condition.
    const QString instalments = QStringLiteral(
        "select codigo, codcliente, codvenda, documento, situacao, data_vencimento, "
        "data_pagamento, valor_original, valor_pago, valor_atual from c000049 where ");
    // The left join keeps a sold line whose product is no longer in c000025; its product name is
    // then null.
    const QString products = QStringLiteral(
        "select m.codproduto, p.produto, m.unidade, m.qtde, m.unitario, m.total, m.serial "
        "from c000032 m left join c000025 p on p.codigo = m.codproduto where ");
    switch (which) {
    case Statement::Customers:
        return QStringLiteral("select * from c000007 order by nome");
    case Statement::Regions:
        return QStringLiteral("select * from c000005 order by regiao");
    case Statement::Sellers:
        return QStringLiteral(
            "select * from c000008 where upper(funcao) = 'VENDEDOR' order by nome");
    case Statement::Agreements:
        return QStringLiteral("select * from c000071 order by nome");
    case Statement::Sales:
        return QStringLiteral("select codigo, data, total from c000048 where codcliente = "
                              ":cod order by data, codigo");
    case Statement::Products:
        return products + QStringLiteral("m.codcliente = :cod");
    case Statement::ProductsOfSale:
        return products + QStringLiteral("m.codnota = :nota and m.codcliente = :cod");
    case Statement::OpenInstalments:
        return instalments
               + QStringLiteral("codcliente = :cod and situacao = 1 "
                                "order by data_vencimento, codigo");
    case Statement::PaidInstalments:
        return instalments
               + QStringLiteral("codcliente = :cod and situacao = 2 "
                                "order by data_vencimento, codigo");
    case Statement::OpenInstalmentsOfSale:
        return instalments
               + QStringLiteral("codvenda = :venda and codcliente = :cod and situacao = 1 "
                                "order by data_vencimento, codigo");
    case Statement::PeriodicServices:
        return QStringLiteral(
            "select sp.status, sp.codservico, s.servico, sp.marca, sp.modelo, "
            "sp.serie, sp.ultima_manutencao, sp.periodo, sp.codtecnico from "
            "servicos_periodicos sp left join c000011 s on s.codigo = sp.codservico "
            "where sp.codcliente = :cod");
    }
    // Reached only with a value outside the enumeration, since each listed statement returns
    // above.
    return {};
}

CustomerSettings CustomerRegister::settings() const
{
    CustomerSettings settings;
    // The values are read by position below, so the order of the columns here must match the
    // indexes 0 to 3.
    QSqlQuery q = db::exec(m_modulo.Conexao,
                           QStringLiteral("select contasreceber_carencia, "
                                          "contasreceber_taxajuros, contasreceber_multa, "
                                          "cliente_pede_cpf from c000001"));
    if (q.next()) {
        settings.juros.carencia = q.value(0).toInt();
        settings.juros.taxaJuros = q.value(1).toDouble();
        settings.juros.multa = q.value(2).toDouble();
        const QVariant pede = q.value(3);
        // A null, an empty text or "1" gives true; "0", also with blanks around it, gives false.
        settings.pedeCpf = pede.isNull() || pede.toString().trimmed() != QLatin1String("0");
    }
    return settings;
}

QStringList CustomerRegister::paymentConditions() const
{
    QStringList conditions;
    QSqlQuery q = db::exec(m_modulo.Conexao, QStringLiteral("select condpgto from c000015"));
    while (q.next())
        conditions << q.value(0).toString().toUpper();
    return conditions;
}

// Shared by the name lookups. The statement must have exactly one placeholder, which receives the
// code; an empty code returns without a query.
QString CustomerRegister::nameOf(const QString &sql, const QString &codigo) const
{
    if (codigo.isEmpty())
        return {};
    return db::scalar(m_modulo.Conexao, sql, {codigo}).toString();
}

QString CustomerRegister::regionName(const QString &codigo) const
{
    return nameOf(QStringLiteral("select regiao from c000005 where codigo = ?"), codigo);
}

QString CustomerRegister::sellerName(const QString &codigo) const
{
    return nameOf(QStringLiteral("select nome from c000008 where codigo = ?"), codigo);
}

QString CustomerRegister::agreementName(const QString &codigo) const
{
    return nameOf(QStringLiteral("select nome from c000071 where codigo = ?"), codigo);
}

QString CustomerRegister::userName(const QString &codigo) const
{
    if (codigo.isEmpty())
        return {};
    // The code is the user's zero-filled id; rows of older versions may hold his log-in.
    bool numeric = false;
    // The conversion drops the leading zeros: "0012" becomes 12 and is looked up as "12". A code
    // that is not a whole number is tried as a log-in instead.
    const int id = codigo.toInt(&numeric);
    const QString name
        = numeric
              ? nameOf(QStringLiteral("select uclogin from uctabusers where uciduser = ?"),
                       QString::number(id))
              : nameOf(QStringLiteral("select uclogin from uctabusers where uclogin = ?"), codigo);
    return name.isEmpty() ? codigo : name;
}

QString CustomerRegister::codigoPorCpf(const QString &cpf) const
{
    // Several customers may hold the same number; the order by codigo makes the choice repeatable,
    // the lowest code in the column's sort order.
    QSqlQuery q = db::exec(m_modulo.Conexao,
                           QStringLiteral("select codigo from c000007 where cpf = ? "
                                          "order by codigo"),
                           {cpf});
    return q.next() ? q.value(0).toString() : QString();
}

double CustomerRegister::totalCompras(const QString &codigo) const
{
    return db::scalar(m_modulo.Conexao,
                      QStringLiteral("select sum(total) from c000048 where codcliente = ?"),
                      {codigo})
        .toDouble();
}

QList<QDate> CustomerRegister::mesesCompras(const QDate &hoje)
{
    // Counting starts from the first of the month, because addMonths() shortens a day that the
    // target month lacks. For a day in March the list runs from April of the previous year to
    // March.
    const QDate current(hoje.year(), hoje.month(), 1);
    QList<QDate> months;
    for (int k = 11; k >= 0; --k)
        months << current.addMonths(-k);
    return months;
}

QList<double> CustomerRegister::comprasMensais(const QString &codigo, const QDate &hoje) const
{
    // One statement with a sum per month; every boundary is a parameter.
    const QList<QDate> months = mesesCompras(hoje);
    QStringList sums;
    QVariantList params;
    for (int i = 0; i < months.size(); ++i) {
        // Each range includes its first instant and excludes the next month's, so a sale at
        // midnight on the 1st counts once, in the new month, and a sale late on the last day is
        // not lost.
        sums << QStringLiteral("sum(case when data >= ? and data < ? then total else 0 end) "
                               "as m%1")
                    .arg(i);
        params << QDateTime(months.at(i), QTime(0, 0))
               << QDateTime(months.at(i).addMonths(1), QTime(0, 0));
    }
    // The placeholders are positional: two boundaries for each month come first, 24 values in all,
    // and the code must follow them because its condition stands last in the text.
    params << codigo;
    QSqlQuery q = db::exec(m_modulo.Conexao,
                           QStringLiteral("select ") + sums.join(QStringLiteral(", "))
                               + QStringLiteral(" from c000048 where codcliente = ?"),
                           params);
    QList<double> result;
    const bool row = q.next();
    // Columns come back in the order of mesesCompras(), so index i is the same month in both
    // lists. A customer without sales gives null sums, read as 0, and the result still has twelve
    // entries.
    for (int i = 0; i < months.size(); ++i)
        result << (row ? q.value(i).toDouble() : 0.0);
    return result;
}

QStringList CustomerRegister::pagamentos(const QString &codigoConta,
                                         const QString &codigoCliente) const
{
    QSqlQuery q = db::exec(m_modulo.Conexao,
                           QStringLiteral("select data, valor_pago from c000050 where "
                                          "codconta = ? and codcliente = ? order by data"),
                           {codigoConta, codigoCliente});
    QStringList lines;
    while (q.next()) {
        // The amount is formatted first and then brought to a width of 12, so that the figures of
        // successive lines can stand under each other.
        const QString amount = text::formatFloat(QStringLiteral("###,###,##0.00"),
                                                 q.value(1).toDouble());
        lines << q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy"))
                     + QStringLiteral(" -->")
                     + text::texto_justifica(amount, 12, QStringLiteral("E"), QLatin1Char(' '));
    }
    return lines;
}

// --- checks ----------------------------------------------------------------------------

std::optional<PartnerRecord> CustomerRegister::namesake(const QString &nome,
                                                        const QString &own) const
{
    return m_checks.namesake(nome, own);
}

// Static and without database access: it judges only the values in the entry. A state left empty
// is reported as a missing field before the name is looked at, while a state that is filled but
// unknown is reported only after the document. A namesake is not looked for here; namesake()
// answers that separately.
CustomerProblem CustomerRegister::check(const CustomerEntry &entry)
{
    if (entry.uf.isEmpty())
        return {QStringLiteral("UF"),
                QStringLiteral("Favor informar um Estado válido para este cliente!"), true};
    if (entry.nome.trimmed().isEmpty())
        return {QStringLiteral("NOME"),
                QStringLiteral("Favor informar um nome válido para este cliente!"), true};
    if (!PartnerChecks::document(entry.cpf, entry.juridica).valido)
        return {QStringLiteral("CPF"), entry.juridica ? QStringLiteral("CNPJ Inválido!")
                                                      : QStringLiteral("CPF Inválido!")};
    if (!text::ChecaEstado(entry.uf))
        return {QStringLiteral("UF"), QStringLiteral("Unidade de Federação Inválida...")};
    if (!PartnerChecks::validDate(entry.nascimento))
        return {QStringLiteral("NASCIMENTO"), QStringLiteral("Data Inválida")};
    return {};
}

void CustomerRegister::storeChoices(db::Dataset &row, int pessoa, int situacao,
                                    const QString &nascimento)
{
    // The stored values start at 1 and the positions at 0, so the first choice is stored as 1 and
    // no choice (-1) as 0.
    row.field(QStringLiteral("TIPO")).setValue(pessoa + 1);
    row.field(QStringLiteral("SITUACAO")).setValue(situacao + 1);
    // Trimming serves only the comparison. A date that was typed is stored with its original
    // spacing, and a partly filled one is kept as text although DT_NASC is cleared for it.
    const QString typed = nascimento.trimmed();
    row.field(QStringLiteral("NASCIMENTO"))
        .setValue(typed.isEmpty() || typed == QLatin1String("/  /") ? kEmptyDate : nascimento);
    // No birth date is stored as no date, never as a made-up one.
    const QDate date = QDate::fromString(nascimento, QStringLiteral("dd/MM/yyyy"));
    if (date.isValid())
        row.field(QStringLiteral("DT_NASC")).setValue(QDateTime(date, QTime()));
    else
        row.field(QStringLiteral("DT_NASC")).clear();
}

QString CustomerRegister::deletionRefusal(const QString &codigo) const
{
    auto names = [this, &codigo](const QString &sql) {
        return db::scalar(m_modulo.Conexao, sql, {codigo}).toInt() > 0;
    };
    // Receivables are asked about before sales, so a customer with both gets the message about
    // instalments. Paid instalments count too, since there is no condition on situacao.
    if (names(QStringLiteral("select count(*) from c000049 where codcliente = ?")))
        return QStringLiteral("Este cliente possue movimento de parcelas (contas a "
                              "receber/recebidas) em seu nome! Impossível excluir!");
    if (names(QStringLiteral("select count(*) from c000048 where codcliente = ?")))
        return QStringLiteral("Este cliente possue movimento de vendas em seu nome! "
                              "Impossível excluir!");
    return {};
}

// --- buyers and pictures ---------------------------------------------------------------

void CustomerRegister::load(const QString &codigo)
{
    // Set before the reads and even for an empty code, so that writeAttachments() can tell whose
    // lists these are. For a new customer, call this with the code the row will be saved under;
    // otherwise its buyers and pictures are skipped by the save.
    m_loaded = codigo;
    m_buyers.clear();
    m_buyerKeys.clear();
    m_removedBuyers.clear();
    m_buyersChanged = false;
    m_pictures.clear();
    m_removedPictures.clear();
    if (codigo.isEmpty())
        return;
    QSqlQuery buyers = db::exec(m_modulo.Conexao,
                                QStringLiteral("select nome, parentesco, telefone from c000070 "
                                               "where codcliente = ? order by nome"),
                                {codigo});
    while (buyers.next()) {
        m_buyers << CustomerBuyer{buyers.value(0).toString(), buyers.value(1).toString(),
                                  buyers.value(2).toString()};
        // The name is both the shown value and the key of the stored row. This second copy stays
        // as it was read while the shown name may be edited.
        m_buyerKeys << buyers.value(0).toString();
    }
    QSqlQuery pictures = db::exec(m_modulo.Conexao,
                                  QStringLiteral("select codigo from c000140 where codref = ? "
                                                 "and tabela = ? order by codigo"),
                                  {codigo, kTabelaCliente});
    // Only the codes are read here; the image stays empty until picture() asks for it, so opening
    // a customer does not fetch every image.
    while (pictures.next())
        m_pictures << Picture{pictures.value(0).toString(), {}};
}

void CustomerRegister::setBuyer(int row, const CustomerBuyer &buyer)
{
    if (row < 0 || row >= m_buyers.size())
        return;
    // Upper case comes before the cut because it can lengthen a text ("ß" becomes "SS"). The key
    // in m_buyerKeys is left alone, since the update still has to find the row by its stored name.
    m_buyers[row] = CustomerBuyer{buyer.nome.toUpper().left(50),
                                  buyer.parentesco.toUpper().left(10), buyer.telefone.left(20)};
    m_buyersChanged = true;
}

void CustomerRegister::addBuyer()
{
    m_buyers << CustomerBuyer{};
    // The two lists run in parallel, so each append or removal must be made in both. The empty key
    // marks a row to insert rather than update.
    m_buyerKeys << QString();
    m_buyersChanged = true;
}

void CustomerRegister::removeBuyer(int row)
{
    if (row < 0 || row >= m_buyers.size())
        return;
    // The key has to be taken before the lists shrink. A buyer that was never stored has no key
    // and simply disappears, with nothing to delete in the database.
    if (!m_buyerKeys.at(row).isEmpty())
        m_removedBuyers << m_buyerKeys.at(row);
    m_buyers.removeAt(row);
    m_buyerKeys.removeAt(row);
    m_buyersChanged = true;
}

QByteArray CustomerRegister::picture(int index) const
{
    if (index < 0 || index >= m_pictures.size())
        return {};
    const Picture &entry = m_pictures.at(index);
    // Fetched once and kept in the entry, which is possible in a const method because imagem is
    // mutable. A picture just added has no code and is returned from memory.
    if (entry.imagem.isEmpty() && !entry.codigo.isEmpty()) {
        entry.imagem = db::scalar(m_modulo.Conexao,
                                  QStringLiteral("select img from c000140 where codigo = ?"),
                                  {entry.codigo})
                           .toByteArray();
    }
    return entry.imagem;
}

void CustomerRegister::addPicture(const QByteArray &imagem)
{
    m_pictures << Picture{QString(), imagem};
}

void CustomerRegister::removePicture(int index)
{
    if (index < 0 || index >= m_pictures.size())
        return;
    // Only a stored picture needs a delete at the save; an added one that is removed again leaves
    // no trace.
    if (!m_pictures.at(index).codigo.isEmpty())
        m_removedPictures << m_pictures.at(index).codigo;
    m_pictures.removeAt(index);
}

// Added pictures are recognised by their empty code and need no flag. The buyers have one flag for
// all edits: adding a buyer and removing it again still counts as a change, until load() resets
// it.
bool CustomerRegister::hasChanges() const
{
    if (m_buyersChanged || !m_removedPictures.isEmpty())
        return true;
    for (const Picture &entry : m_pictures) {
        if (entry.codigo.isEmpty())
            return true;
    }
    return false;
}

// --- the unit of work ------------------------------------------------------------------

void CustomerRegister::writeAttachments(const QString &codigo)
{
    // What was read under another code is not this customer's to write.
    if (m_loaded != codigo)
        return;
    db::Connection &c = m_modulo.Conexao;
    // Deletions come first because buyers are addressed by name. If ANA is removed and entered
    // again, the old row goes and then the new one is inserted; in the reverse order the delete
    // would take both.
    for (const QString &nome : std::as_const(m_removedBuyers))
        db::exec(c, QStringLiteral("delete from c000070 where codcliente = ? and nome = ?"),
                 {codigo, nome});
    if (m_buyersChanged) {
        for (int i = 0; i < m_buyers.size(); ++i) {
            const CustomerBuyer &buyer = m_buyers.at(i);
            const QString &key = m_buyerKeys.at(i);
            // Once one buyer has changed, every stored row is updated, edited or not. The where
            // clause uses the old name and the set clause the new one, which is how a rename
            // reaches the right row.
            if (!key.isEmpty()) {
                db::exec(c,
                         QStringLiteral("update c000070 set nome = ?, parentesco = ?, "
                                        "telefone = ? where codcliente = ? and nome = ?"),
                         {buyer.nome, buyer.parentesco, buyer.telefone, codigo, key});
            } else if (!buyer.nome.trimmed().isEmpty()) {
                // A row left without a name is not a buyer.
                db::exec(c,
                         QStringLiteral("insert into c000070 (codcliente, nome, parentesco, "
                                        "telefone) values (?, ?, ?, ?)"),
                         {codigo, buyer.nome, buyer.parentesco, buyer.telefone});
            }
        }
    }
    for (const QString &foto : std::as_const(m_removedPictures))
        db::exec(c, QStringLiteral("delete from c000140 where codigo = ?"), {foto});
    for (const Picture &entry : std::as_const(m_pictures)) {
        // A picture with a code is already stored and its bytes cannot be edited here, so only new
        // ones are inserted. Their codes are taken now, not when the picture was added, so an
        // abandoned edit uses none.
        if (!entry.codigo.isEmpty())
            continue;
        db::exec(c,
                 QStringLiteral("insert into c000140 (codigo, codref, img, tabela) "
                                "values (?, ?, ?, ?)"),
                 {m_services.takeCode(kContadorFoto), codigo, entry.imagem, kTabelaCliente});
    }
}

CustomerRegister::Outcome CustomerRegister::save(db::Dataset &row, bool newCustomer)
{
    // Taken before the post, so that the texts below do not depend on the state the dataset has
    // afterwards.
    const bool inserting = row.state() == db::DatasetState::Insert;
    {
        db::Transaction work(m_modulo.Conexao);
        // A row stopped by its rule wrote nothing: a caller's work stays good.
        if (!row.post()) {
            work.commit();
            // The pending buyers and pictures stay in memory, so the user can correct the row and
            // save again. The same holds when an error is thrown in this block, because the reload
            // is never reached.
            return {};
        }
        // Name and code are read after the post, so the log, the attachments and the audit use the
        // values as they stand in the posted row.
        const QString nome = field(row, "NOME");
        const QString codigo = field(row, "CODIGO");
        // The entry tells what was written, so it follows the post.
        if (inserting)
            m_services.writeUserLog(QStringLiteral("Incluiu Cliente - ") + nome, 1);
        else
            m_services.writeUserLog(QStringLiteral("Alterou Cliente - ") + nome, 2);
        writeAttachments(codigo);
        // The audit and phone-book rows are part of the save: a save that does not reach
        // its commit leaves neither.
        m_services.writeAudit(QStringLiteral("CLIENTE"), nome,
                              inserting ? QStringLiteral("INCLUIU") : QStringLiteral("ALTEROU"),
                              codigo);
        // The phone-book row needs both conditions: changing an existing customer never adds one,
        // even if newCustomer is true.
        if (inserting && newCustomer) {
            m_modulo.agenda(QStringLiteral("1"), QStringLiteral("CLIENTE"), QStringLiteral("1"),
                            QString(), QString(), field(row, "EMAIL"), field(row, "CELULAR"),
                            QString(), field(row, "TELEFONE2"), field(row, "TELEFONE1"), nome);
        }
        work.commit();
    }
    // Nothing is pending any more: the buyers and pictures as stored now.
    try {
        // The reload gives new pictures their codes and new buyers their keys. Without it the next
        // save would insert them a second time and look for renamed buyers under their old names.
        load(field(row, "CODIGO"));
    } catch (const db::Error &) {
        // Stored all the same; with none pending, a second save cannot store them twice,
        // and the window reads them again when it shows the record.
        load(QString());
    }
    return {true};
}

CustomerRegister::Outcome CustomerRegister::remove(db::Dataset &row)
{
    // What the entries tell is read before the row goes.
    const QString nome = field(row, "NOME");
    const QString codigo = field(row, "CODIGO");
    db::Transaction work(m_modulo.Conexao);
    if (!row.remove()) {
        // As in save(), a refused row is no error: the transaction is closed normally, so work the
        // caller has open is kept, and neither log nor audit is written.
        work.commit();
        return {};
    }
    m_services.writeUserLog(QStringLiteral("Excluiu Cliente - ") + nome, 3);
    m_services.writeAudit(QStringLiteral("CLIENTE"), nome, QStringLiteral("EXCLUIU"), codigo);
    work.commit();
    return {true};
}

} // namespace kd::partners
