/*
 * Loads ';'-separated text files into the fiscal code tables through prepared statements. An
 * import hands its whole body to runImport(), which puts one transaction around it, so deletes,
 * reading and inserts succeed or fail together. Inside that body readTextLines() decodes the file,
 * fieldsOf() checks the number of fields and number() converts numeric texts. The CEST import only
 * updates rows that the NCM import has written, so it has to run after it.
 */
#include "frame/settings/tableimports.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/codepage.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QStringDecoder>

namespace kd::frame {

namespace {

// Column lengths of the catalogue: longer texts of the published tables are cut to fit.
constexpr int kNcmDescricao = 400;
constexpr int kIbptDescricao = 50;
constexpr int kCfopNatureza = 200;

// Splits at every ';' and keeps empty fields, so "a;;c" counts as three. Extra fields are
// accepted; too few stop the import with the line's number in the message, which is why callers
// pass their zero-based index plus one.
QStringList fieldsOf(const QString &line, int needed, int lineNumber)
{
    const QStringList fields = line.split(QLatin1Char(';'));
    if (fields.size() < needed) {
        throw ImportError(QStringLiteral("linha %1: %2 campos, esperados %3")
                              .arg(lineNumber)
                              .arg(fields.size())
                              .arg(needed));
    }
    return fields;
}

QVariant number(const QString &text, QMetaType::Type type, const char *column)
{
    return db::textToValue(text, QMetaType(type), QString::fromLatin1(column));
}

// Runs one import as a unit of work; the reason of any failure reaches the caller.
template<typename Body>
int runImport(db::Connection &connection, Body body)
{
    // The transaction lives inside the try block, so it has already ended when a handler runs.
    // ImportError is caught first because it is itself a kd::Error: it passes on unchanged, while
    // other kd::Error failures are turned into ImportError, the one type the callers catch.
    try {
        db::Transaction transaction(connection);
        const int count = body();
        transaction.commit();
        return count;
    } catch (const ImportError &) {
        throw;
    } catch (const kd::Error &error) {
        throw ImportError(error.text());
    }
}

} // namespace

QStringList readTextLines(const QString &path)
{
    if (path.isEmpty())
        throw ImportError(QStringLiteral("nenhum arquivo selecionado"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(file.errorString() + QStringLiteral(": ") + path);
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // hasError() tells something only after the bytes have been converted, hence the order. The
    // fallback decodes the same bytes again from the start.
    if (utf8.hasError())
        text = text::fromWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // A file that ends in a line break leaves one empty piece: "a\r\nb\r\n" gives "a", "b" and "",
    // and the last one goes. The carriage returns must be cut first for this test to work. Empty
    // lines in the middle stay, so an index still matches its line in the file.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TableImports::TableImports(db::Connection &connection)
    : m_connection(connection)
{
}

int TableImports::importNcm(const QString &path)
{
    return runImport(m_connection, [&] {
        db::exec(m_connection, QStringLiteral("delete from ncm"));
        db::exec(m_connection, QStringLiteral("delete from ibpt_aliquotas"));
        const QStringList lines = readTextLines(path);
        QSqlQuery ncm = db::prepare(
            m_connection, QStringLiteral("insert into ncm (NCM, DESCRICAO) values (?, ?)"));
        QSqlQuery rate = db::prepare(
            m_connection,
            QStringLiteral("insert into ibpt_aliquotas (NCM, EX, TABELA, DESCRICAO, ALIQNAC,"
                           " ALIQIMP, ALIQESTADUAL, ALIQMUNICIPAL)"
                           " values (?, ?, ?, ?, ?, ?, ?, ?)"));
        QSet<QString> codes;
        int written = 0;
        for (int i = 1; i < lines.size(); ++i) {
            if (lines[i].trimmed().isEmpty())
                continue;
            const QStringList f = fieldsOf(lines[i], 8, i + 1);
            const QString code = f[0].trimmed();
            // The quotes go before the cut, so they use up none of the 400 or 50 characters kept.
            const QString description = QString(f[3]).remove(QLatin1Char('"')).toUpper();
            if (!codes.contains(code)) {
                codes.insert(code);
                db::bindAndExec(ncm, {code, description.left(kNcmDescricao)});
            }
            db::bindAndExec(rate,
                            {code, QStringLiteral("0"), number(f[2], QMetaType::Int, "TABELA"),
                             description.left(kIbptDescricao),
                             number(f[4], QMetaType::Double, "ALIQNAC"),
                             number(f[5], QMetaType::Double, "ALIQIMP"),
                             number(f[6], QMetaType::Double, "ALIQESTADUAL"),
                             number(f[7], QMetaType::Double, "ALIQMUNICIPAL")});
            ++written;
        }
        // The log's code comes from its generator (the database's trigger gives it).
        QStringList columns{QStringLiteral("TIPOREGISTRO"), QStringLiteral("MOVIMENTO"),
                            QStringLiteral("CODREGISTRO"), QStringLiteral("SITUACAO"),
                            QStringLiteral("DATA")};
        QVariantList values{18, 1, QString(), 0, QDateTime::currentDateTime()};
        // Adds C01 to C30, each with 0. With the five named columns that makes 35 columns, 35
        // values and 35 marks; the lists must stay equal in length and order, since values are
        // bound by position.
        for (int c = 1; c <= 30; ++c) {
            columns << QStringLiteral("C%1").arg(c, 2, 10, QLatin1Char('0'));
            values << 0;
        }
        QStringList marks;
        for (int c = 0; c < columns.size(); ++c)
            marks << QStringLiteral("?");
        db::exec(m_connection,
                 QStringLiteral("insert into c000058 (%1) values (%2)")
                     .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 values);
        return written;
    });
}

int TableImports::importCest(const QString &path)
{
    return runImport(m_connection, [&] {
        const QStringList lines = readTextLines(path);
        // importNcm() writes rows without a CEST, so this import has to be repeated after it. An
        // NCM that is not in the table matches no row; its line is still counted.
        QSqlQuery update = db::prepare(m_connection,
                                       QStringLiteral("update ncm set CEST = ? where NCM = ?"));
        int read = 0;
        for (int i = 1; i < lines.size(); ++i) {
            if (lines[i].trimmed().isEmpty())
                continue;
            const QStringList f = fieldsOf(lines[i], 5, i + 1);
            db::bindAndExec(update, {f[3].trimmed(), f[4].trimmed()});
            ++read;
        }
        return read;
    });
}

int TableImports::importCfop(const QString &path)
{
    return runImport(m_connection, [&] {
        db::exec(m_connection, QStringLiteral("delete from c000030"));
        const QStringList lines = readTextLines(path);
        QSqlQuery insert = db::prepare(
            m_connection, QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO, CAIXA,"
                                         " FATURAMENTO) values (?, ?, ?, 0, 0)"));
        int written = 0;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].trimmed().isEmpty())
                continue;
            const QStringList f = fieldsOf(lines[i], 5, i + 1);
            // Compared exactly and without trimming: "Entrada" gives 1, "entrada" gives 2.
            const int tipo = f[4] == QLatin1String("Entrada") ? 1 : 2;
            db::bindAndExec(insert, {f[0].trimmed(), f[1].left(kCfopNatureza), tipo});
            ++written;
        }
        return written;
    });
}

} // namespace kd::frame
