/*
 * Writes the product list in three scale layouts, two as text lines and one as a dBase table.
 * Products that do not fit are left out and their barcodes returned in naoExportados, while the
 * names of the written ones go to nomes. Text files are committed after the whole loop. The table
 * is filled under a second name and renamed over the old one at the end, so a failure midway
 * leaves the existing table as it was. The progress callback runs for skipped products too.
 */
#include "devices/scale/scalefiles.h"

#include "platform/text/codepage.h"
#include "platform/text/linefile.h"
#include "platform/text/numberformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <shapefil.h>

#include <cstdio>
#include <memory>

namespace kd::devices {

namespace {

// An empty folder names the working folder, as the bare file name did.
QString scaleJoin(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

struct DbfCloser
{
    // DBFClose also writes out the pending record and the header, so resetting the pointer is what
    // completes the file.
    void operator()(DBFInfo *h) const { DBFClose(h); }
};
using DbfPtr = std::unique_ptr<DBFInfo, DbfCloser>;

struct UranoField
{
    int index = -1;
    DBFFieldType type = FTInvalid;
    int width = 0;
    int decimals = 0;
};

UranoField uranoField(DBFHandle h, const char *name, const QString &table)
{
    UranoField f;
    // The library ignores case in field names, so the lower-case names used here also find
    // upper-case columns.
    f.index = DBFGetFieldIndex(h, name);
    if (f.index < 0)
        throw ScaleError(QStringLiteral("Tabela ") + table + QStringLiteral(" sem o campo ")
                         + QString::fromLatin1(name));
    f.type = DBFGetFieldInfo(h, f.index, nullptr, &f.width, &f.decimals);
    return f;
}

bool uranoNumeric(const UranoField &f)
{
    // Fields of other types, such as dates and logicals, are handled as text.
    return f.type == FTInteger || f.type == FTDouble;
}

// Whether `value` can be written into the field without being cut.
bool uranoFits(const UranoField &f, const QString &value)
{
    // The width counts bytes, so the text is measured in the encoding it is written in.
    if (!uranoNumeric(f))
        return text::toWindows1252(value).size() <= f.width;
    const std::optional<double> n = text::parseFloat(value);
    // Blank text fits a numeric field because uranoWrite stores it as null; other text that is not
    // a number is refused.
    if (!n)
        return value.trimmed().isEmpty();
    // The width includes the decimal point: with width 6 and 2 decimals, 999.99 takes 6 characters
    // and fits, while 1234.56 takes 7 and does not.
    return QString::number(*n, 'f', f.decimals).size() <= f.width;
}

bool uranoNumberFits(const UranoField &f, double value)
{
    // Must use the same format as uranoWriteNumber, or the check would measure a different text
    // from the one written.
    if (!uranoNumeric(f))
        return text::formatFloat(QStringLiteral("0.00"), value).size() <= f.width;
    return QString::number(value, 'f', f.decimals).size() <= f.width;
}

void uranoWrite(DBFHandle h, int record, const UranoField &f, const QString &value)
{
    bool ok = true;
    if (uranoNumeric(f)) {
        const std::optional<double> n = text::parseFloat(value);
        ok = n ? DBFWriteDoubleAttribute(h, record, f.index, *n)
               : DBFWriteNULLAttribute(h, record, f.index);
    } else {
        // Windows-1252 has one byte per character, so cutting by bytes cannot split a letter.
        const QByteArray bytes = text::toWindows1252(value).left(f.width);
        ok = DBFWriteStringAttribute(h, record, f.index, bytes.constData());
    }
    if (!ok && !uranoNumeric(f))
        return; // a text longer than its field is cut, as the scale program expects
    if (!ok)
        throw ScaleError(QStringLiteral("Não foi possível gravar o registro ")
                         + QString::number(record + 1));
}

void uranoWriteNumber(DBFHandle h, int record, const UranoField &f, double value)
{
    if (!uranoNumeric(f)) {
        uranoWrite(h, record, f, text::formatFloat(QStringLiteral("0.00"), value));
        return;
    }
    if (!DBFWriteDoubleAttribute(h, record, f.index, value))
        throw ScaleError(QStringLiteral("Não foi possível gravar o registro ")
                         + QString::number(record + 1));
}

void uranoDiscard(const QString &dbf, const QString &cpg)
{
    // Removing a file that does not exist only returns false, so this can run before the table is
    // created as well as after a failure.
    QFile::remove(dbf);
    QFile::remove(cpg);
}

} // namespace

QString naoExportadosMessage(const QStringList &codes)
{
    if (codes.isEmpty())
        return {};
    return QStringLiteral(u"Produtos não exportados (código ou preço maior que o campo): ")
           + codes.join(QStringLiteral(", "));
}

ScaleExportResult exportFilizola(const QString &folder, const QList<ScaleProduct> &products,
                                 bool distinguir, const ScaleProgress &progress)
{
    using text::LineFileWriter;
    LineFileWriter cad(scaleJoin(folder, QStringLiteral("cadtxt.txt")),
                       LineFileWriter::Mode::Whole);
    LineFileWriter setor(scaleJoin(folder, QStringLiteral("setortxt.txt")),
                         LineFileWriter::Mode::Whole);
    LineFileWriter receita(scaleJoin(folder, QStringLiteral("rec_ass.txt")),
                           LineFileWriter::Mode::Whole);
    LineFileWriter nutri(scaleJoin(folder, QStringLiteral("nutri.txt")),
                         LineFileWriter::Mode::Whole);
    ScaleExportResult result;
    for (const ScaleProduct &p : products) {
        // Products that filizolaTakes refuses are passed over without a report; only those it
        // takes but whose values do not fit are listed.
        if (filizolaTakes(p)) {
            if (!filizolaFits(p)) {
                result.naoExportados << p.codbarra;
            } else {
                result.nomes << p.produto;
                // Nutrition and recipe lines are written only along with the product's own line,
                // so they never appear for a product left out of cadtxt.txt.
                if (p.nutricao)
                    nutri.writeLine(filizolaNutritionLine(p));
                cad.writeLine(filizolaProductLine(p, distinguir));
                setor.writeLine(filizolaSectorLine(p));
                if (!p.codreceita.isEmpty())
                    receita.writeLine(filizolaRecipeLine(p));
            }
        }
        if (progress)
            progress();
    }
    cad.commit();
    setor.commit();
    receita.commit();
    nutri.commit();
    return result;
}

ScaleExportResult exportToledo(const QString &folder, const QList<ScaleProduct> &products,
                               bool distinguir, bool mgv5, const ScaleProgress &progress)
{
    text::LineFileWriter itens(scaleJoin(folder, QStringLiteral("TXITENS.TXT")),
                               text::LineFileWriter::Mode::Whole);
    ScaleExportResult result;
    for (const ScaleProduct &p : products) {
        // There is no selection step as in exportFilizola: a product is either written or
        // reported.
        if (!toledoFits(p)) {
            result.naoExportados << p.codbarra;
        } else {
            itens.writeLine(toledoItemLine(p, distinguir, mgv5));
            result.nomes << p.produto;
        }
        if (progress)
            progress();
    }
    itens.commit();
    return result;
}

QString uranoTable(const QString &folder)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // File names are case-sensitive here, so a table stored as produtos.DBF is found by
    // comparison. The spelling on disk is returned because the final rename must replace that very
    // file.
    for (const QString &name : dir.entryList(QDir::Files))
        if (name.compare(QLatin1String("PRODUTOS.dbf"), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

ScaleExportResult exportUrano(const QString &folder, const QList<ScaleProduct> &products,
                              const ScaleProgress &progress,
                              const std::function<void(int)> &afterRecord)
{
    const QString table = uranoTable(folder);
    if (table.isEmpty())
        throw ScaleError(QStringLiteral(u"Tabela PRODUTOS.dbf não encontrada em ") + folder);
    // The new table sits in the same folder as the old one, since rename cannot move a file across
    // file systems.
    const QString fresh = scaleJoin(folder, QStringLiteral("PRODUTOS_novo.dbf"));
    const QString freshCpg = scaleJoin(folder, QStringLiteral("PRODUTOS_novo.cpg"));
    // Leftovers of an interrupted run go first, so the .cpg check at the end sees only this run's
    // file.
    uranoDiscard(fresh, freshCpg);

    DbfPtr out;
    {
        // The old table is opened read-only and just for its structure; the clone has the same
        // fields and no rows, and the old handle closes with this block.
        DbfPtr old(DBFOpen(QFile::encodeName(table).constData(), "rb"));
        if (!old)
            throw ScaleError(QStringLiteral(u"Não foi possível abrir a tabela ") + table);
        out.reset(DBFCloneEmpty(old.get(), QFile::encodeName(fresh).constData()));
        if (!out)
            throw ScaleError(QStringLiteral(u"Não foi possível criar a tabela ") + fresh);
    }
    ScaleExportResult result;
    try {
        DBFHandle h = out.get();
        // The fields are resolved before the first record, so a missing column stops the export
        // before anything is written.
        const UranoField codigo = uranoField(h, "codigo", table);
        const UranoField nome = uranoField(h, "nome", table);
        const UranoField preco = uranoField(h, "preco", table);
        const UranoField validade1 = uranoField(h, "validade1", table);
        const UranoField tipo = uranoField(h, "tipo", table);
        const UranoField validade2 = uranoField(h, "validade2", table);
        const UranoField receita = uranoField(h, "receita", table);
        int record = 0;
        for (const ScaleProduct &p : products) {
            // Only the code and the price can reject a product; a name that is too long is cut by
            // uranoWrite instead.
            if (!uranoFits(codigo, p.codbarra) || !uranoNumberFits(preco, p.preco)) {
                result.naoExportados << p.codbarra;
            } else {
                uranoWrite(h, record, codigo, p.codbarra);
                uranoWrite(h, record, nome, p.produto);
                uranoWriteNumber(h, record, preco, p.preco);
                uranoWrite(h, record, validade1, p.validade);
                uranoWrite(h, record, tipo, QStringLiteral("0"));
                uranoWrite(h, record, validade2, QStringLiteral("D"));
                uranoWrite(h, record, receita, QStringLiteral("0"));
                // Advances only for written products, so skipped ones leave no empty rows.
                // afterRecord therefore receives a count, 1 after the first row.
                ++record;
                result.nomes << p.produto;
                if (afterRecord)
                    afterRecord(record);
            }
            if (progress)
                progress();
        }
    } catch (...) {
        // Exceptions thrown by the callbacks arrive here too. The table is closed before its files
        // are removed, and the original exception goes on to the caller.
        out.reset();
        uranoDiscard(fresh, freshCpg);
        throw;
    }
    // Closing must come before the rename, so that the file taking the old name is complete.
    out.reset();
    const QFileInfo info(table);
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(table).constData())
        != 0) {
        uranoDiscard(fresh, freshCpg);
        throw ScaleError(QStringLiteral(u"Não foi possível substituir a tabela ") + table);
    }
    if (QFileInfo::exists(freshCpg)) {
        // The code page file takes the table's own base name, so produtos.DBF gets produtos.cpg.
        const QString cpg = info.dir().filePath(info.completeBaseName() + QStringLiteral(".cpg"));
        std::rename(QFile::encodeName(freshCpg).constData(), QFile::encodeName(cpg).constData());
    }
    return result;
}

} // namespace kd::devices
