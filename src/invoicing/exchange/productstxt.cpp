/*
 * Collects products as ready-formatted lines and writes them in one pass at the end. Starting sets
 * the file name and the pending flag, adding formats one product into m_records, and finishing
 * writes the count and then the records. The count stands on the first line, before the products,
 * so it must be known before anything is written.
 */
#include "invoicing/exchange/productstxt.h"

#include "invoicing/exchange/txtvalues.h"

#include "platform/text/linefile.h"

namespace kd::invoicing {

bool ProductsTxt::IniciaProdutoTXT(const QString &fileName)
{
    m_fileName = fileName;
    m_records.clear();
    m_pending = true;
    return true;
}

bool ProductsTxt::AdicionaProdutoTXT(const ProductTxtRecord &p)
{
    using namespace txt;
    // The check precedes the insertion, so the 50,000th product is accepted and the next refused.
    if (!m_pending || static_cast<int>(m_records.size()) >= kCapacity)
        return false;
    Lines lines;
    lines.i = line(QStringLiteral("I"),
                   {field(p.code), field(p.description), field(p.barcode), field(p.text4),
                    field(p.text5), field(p.text6), field(p.unit), dec(p.price, 4), field(p.text9),
                    field(p.text10), dec(p.real11, 4), dec(p.real12, 4), QString()});
    lines.m = p.mFlag == 1 ? QStringLiteral("M|1|1") : QStringLiteral("M|0|1");
    // One filled value is enough for the O line; otherwise it stays empty and finishing skips it.
    if (!p.o1.isEmpty() || !p.o2.isEmpty() || !p.o3.isEmpty())
        lines.o = line(QStringLiteral("O"), {field(p.o1), field(p.o2), field(p.o3)});
    // Drops the origin digit: "060" gives "60".
    lines.n = line(QStringLiteral("N"),
                   {field(p.taxSituation.mid(1, 2)), QString::number(p.n2), QString::number(p.n3),
                    dec(p.rate, 2), dec(p.n5, 2), field(p.n6), dec(p.n7, 2), dec(p.n8, 2)});
    m_records.push_back(std::move(lines));
    return true;
}

bool ProductsTxt::FinalizaProdutoTXT()
{
    if (!m_pending)
        return false;
    text::LineFileWriter file(m_fileName, text::LineFileWriter::Mode::Whole);
    file.writeLine(
        txt::line(QStringLiteral("PRODUTO"), {QString::number(m_records.size()), QString()}));
    const QString a = QStringLiteral("A|1.01");
    for (const Lines &record : m_records) {
        file.writeLine(a);
        file.writeLine(record.i);
        file.writeLine(record.m);
        if (!record.o.isEmpty())
            file.writeLine(record.o);
        file.writeLine(record.n);
    }
    file.commit();
    // Reached only after the commit, since a writer exception leaves the function earlier with
    // records and flag intact.
    m_pending = false;
    m_records.clear();
    return true;
}

} // namespace kd::invoicing
