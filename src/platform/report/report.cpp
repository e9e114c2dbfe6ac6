/*
 * Turns a template with its datasets, variables and hooks into prepared pages, and sends those
 * pages to a PDF, a workbook, a printer or a preview. A load comes first, then the inputs, then
 * prepare, which hands them to a ReportEngine and adds the resulting pages to m_pages. The outputs
 * work from that list, so they can be repeated without preparing again. Both file exports write to
 * a ".part" file that takes the final name as the last step, and m_error is shared by the calls to
 * hold the text of a failure.
 */
#include "platform/report/report.h"

#include "platform/report/displayformat.h"
#include "platform/report/pagepainter.h"
#include "platform/report/previewwindow.h"
#include "platform/report/reportengine.h"
#include "platform/report/templatefinder.h"

#include "platform/text/numberformat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <cerrno>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kd::report {

namespace {

// A PDF text string: plain when ASCII, else UTF-16 with its byte-order mark, in hex.
QByteArray pdfText(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii) {
        QByteArray out = text.toLatin1();
        // Backslashes are doubled first; done last, this would also double the ones put before the
        // parentheses. "A (1)" becomes "A \(1\)".
        out.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        return '(' + out + ')';
    }
    // The high byte of each unit goes first, to match the mark FE FF: "é" (U+00E9) comes out as
    // <FEFF00E9>.
    QByteArray utf16("\xFE\xFF", 2);
    for (QChar c : text) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xff));
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

// Appends an incremental update whose trailer points at a new information dictionary
// with every field of the options; the pages Qt wrote stay as they are.
bool writePdfInfo(const QString &path, const PdfOptions &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray pdf = file.readAll();
    // The last occurrences belong to the newest section of the file. Without a "trailer" ahead of
    // "startxref" there is no dictionary to read, and the update is refused.
    const qsizetype start = pdf.lastIndexOf("startxref");
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    if (start < 0 || trailerAt < 0 || trailerAt > start)
        return false;
    const QByteArray trailer = pdf.mid(trailerAt, start - trailerAt);
    // The 9 skips the word "startxref". The first line after it is the byte offset of the current
    // cross-reference table, which the new trailer repeats as /Prev.
    const QByteArray tail = pdf.mid(start + 9).trimmed();
    bool ok = false;
    const qlonglong previous = tail.left(tail.indexOf('\n') < 0 ? tail.size() : tail.indexOf('\n'))
                                   .trimmed()
                                   .toLongLong(&ok);
    const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    const QRegularExpression idRe(QStringLiteral("/ID\\s*(\\[[^\\]]*\\])"));
    const QString trailerText = QString::fromLatin1(trailer);
    const auto size = sizeRe.match(trailerText);
    const auto root = rootRe.match(trailerText);
    if (!ok || !size.hasMatch() || !root.hasMatch())
        return false;
    // /Size is one more than the highest object number, so it is the first free one: with /Size 42
    // the new dictionary becomes object 42 and the new trailer says /Size 43.
    const int object = size.captured(1).toInt();

    QByteArray update = "\n";
    // Offsets count from the start of the file, hence the length of the existing PDF plus what the
    // update holds so far. Nothing may be put ahead of this point once the offset is taken.
    const qsizetype objectAt = pdf.size() + update.size();
    update += QByteArray::number(object) + " 0 obj\n<<\n";
    auto entry = [&update](const char *key, const QString &value) {
        if (!value.isEmpty())
            update += QByteArray("/") + key + ' ' + pdfText(value) + '\n';
    };
    entry("Title", options.title);
    entry("Author", options.author);
    entry("Subject", options.subject);
    entry("Keywords", options.keywords);
    entry("Creator", options.creator);
    entry("Producer", options.producer);
    const QDateTime now = QDateTime::currentDateTime();
    // The sign is written apart from the digits: -180 minutes gives "-03'00'", so the absolute
    // value is what gets split.
    const int offset = now.offsetFromUtc() / 60;
    update += "/CreationDate (D:" + now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
              + (offset < 0 ? '-' : '+')
              + QString::asprintf("%02d'%02d'", std::abs(offset) / 60, std::abs(offset) % 60)
                    .toLatin1()
              + ")\n>>\nendobj\n";
    const qsizetype xrefAt = pdf.size() + update.size();
    // A cross-reference entry takes exactly 20 bytes: ten digits, a space, five digits, a space,
    // the letter and a two-byte line end. The widths and the "\r\n" have to stay.
    update += "xref\n" + QByteArray::number(object) + " 1\n"
              + QString::asprintf("%010lld 00000 n\r\n", qlonglong(objectAt)).toLatin1();
    // Readers start from the newest trailer, so it must name the root again; /Prev then leads them
    // to the older table for the objects not listed here.
    update += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root "
              + root.captured(1).toLatin1() + "\n/Info " + QByteArray::number(object) + " 0 R\n";
    const auto id = idRe.match(trailerText);
    if (id.hasMatch())
        update += "/ID " + id.captured(1).toLatin1() + '\n';
    update += "/Prev " + QByteArray::number(previous) + "\n>>\nstartxref\n"
              + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return file.seek(pdf.size()) && file.write(update) == update.size() && file.flush();
}

} // namespace

bool Report::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_template = ReportTemplate();
        m_fileName.clear();
        m_error = missingTemplateMessage(path);
        return false;
    }
    const bool ok = loadFromText(file.readAll(), QFileInfo(path).absolutePath());
    // Set after loadFromText, which clears the file name.
    m_fileName = ok ? QFileInfo(path).absoluteFilePath() : QString();
    if (!ok)
        m_error = QStringLiteral("%1: %2").arg(path, m_error);
    return ok;
}

bool Report::loadFromText(const QByteArray &xml, const QString &baseDir)
{
    QString error;
    m_template = ReportTemplate::parse(xml, &error);
    m_fileName.clear();
    m_baseDir = baseDir;
    m_error = error;
    return !m_template.isEmpty();
}

bool Report::loadByName(const QString &folder, const QString &name)
{
    const QString path = findTemplate(folder, name);
    if (path.isEmpty()) {
        m_template = ReportTemplate();
        m_fileName.clear();
        m_error = missingTemplateMessage(name);
        return false;
    }
    return load(path);
}

void Report::overrideMargins(double left, double top, double right, double bottom)
{
    // This changes the loaded template itself, so it belongs after the load and before prepare; a
    // later load brings the file's own margins back.
    for (TemplatePage &page : m_template.pages) {
        if (left > 0)
            page.left = left;
        if (top > 0)
            page.top = top;
        if (right > 0)
            page.right = right;
        if (bottom > 0)
            page.bottom = bottom;
    }
}

void Report::setDataset(const QString &name, RowSource *source)
{
    // Names are kept in lower case and looked up the same way, so "Itens" and "ITENS" are one
    // dataset. A null source removes the name.
    if (source)
        m_datasets.insert(name.toLower(), source);
    else
        m_datasets.remove(name.toLower());
}

RowSource *Report::dataset(const QString &name) const
{
    return m_datasets.value(name.toLower());
}

void Report::setVariable(const QString &name, const QVariant &value)
{
    m_variables.insert(name.toLower(), value);
}

QVariant Report::variable(const QString &name) const
{
    return m_variables.value(name.toLower());
}

void Report::setBeforePrint(const QString &objectName, BeforePrint hook)
{
    m_hooks.insert(objectName.toLower(), std::move(hook));
}

bool Report::prepare(bool append)
{
    // Pages and document count go before the template is checked, so a failed call without append
    // leaves no old pages to print by mistake.
    if (!append)
        clearPages();
    if (m_template.isEmpty()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Nenhum modelo de relatório carregado.");
        return false;
    }
    ReportEngine::Input input;
    input.report = &m_template;
    input.datasets = m_datasets;
    input.variables = m_variables;
    input.hooks = m_hooks;
    input.anyHook = m_anyHook;
    input.baseDir = m_baseDir;
    input.document = m_documents;
    ReportEngine engine(input);
    const QVector<PreparedPage> pages = engine.run();
    m_warnings = engine.warnings();
    m_error.clear();
    // A run that yields no page returns false with m_error empty, and the document is not counted.
    if (pages.isEmpty())
        return false;
    m_pages += pages;
    ++m_documents;
    return true;
}

void Report::clearPages()
{
    m_pages.clear();
    m_documents = 0;
}

QString Report::writeFailure(const QString &path, int error)
{
    if (error == 0) {
        // Qt keeps no system error number: the folder is asked what stops the write.
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        struct statvfs space
        {};
        // errno is read straight after access() fails, before another call can change it; a folder
        // that does not exist gives ENOENT and ends as "A pasta não existe". f_bavail counts the
        // blocks open to ordinary users, which can be 0 while root still has some.
        if (::access(folder.constData(), W_OK) != 0)
            error = errno;
        else if (::statvfs(folder.constData(), &space) == 0 && space.f_bavail == 0)
            error = ENOSPC;
    }
    QString reason;
    switch (error) {
    case 0:
        break;
    case EACCES:
    case EPERM:
        reason = QStringLiteral("Permissão negada");
        break;
    case ENOSPC:
    case EDQUOT:
        reason = QStringLiteral("Disco cheio");
        break;
    case EROFS:
        reason = QStringLiteral("O disco só permite leitura");
        break;
    case ENOENT:
    case ENOTDIR:
        reason = QStringLiteral("A pasta não existe");
        break;
    case EFBIG:
        reason = QStringLiteral("Arquivo grande demais");
        break;
    default:
        reason = QStringLiteral("Erro %1 do sistema").arg(error);
        break;
    }
    if (reason.isEmpty())
        return QStringLiteral("Não foi possível gravar \"%1\".").arg(path);
    return QStringLiteral("Não foi possível gravar \"%1\": %2.").arg(path, reason);
}

// The inner block paints the pages and closes the partial file on leaving; writePdfInfo then opens
// it again. That order is needed, because the trailer it reads is written when the painter ends.
bool Report::exportPdf(const QString &path, const PdfOptions &options)
{
    if (m_pages.isEmpty()) {
        m_error = QStringLiteral("O relatório não tem páginas.");
        return false;
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        m_error
            = QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(info.absolutePath());
        return false;
    }
    // Written beside the target and renamed at the end, so a failed export never
    // leaves a half-written file under the final name.
    const QString partial = path + QStringLiteral(".part");
    {
        // Reports carry CPFs: the file is the owner's only from its first byte on.
        QFile file(partial);
        // The permissions given to open count just for a file it creates. A ".part" left by an
        // earlier run keeps its own, so they are set again while the file is still empty.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            file.remove();
            m_error = writeFailure(path);
            return false;
        }
        QPdfWriter writer(&file);
        writer.setResolution(options.resolution);
        writer.setTitle(options.title);
        writer.setCreator(options.creator);
        auto layoutFor = [](const PreparedPage &page) {
            return QPageLayout(
                QPageSize(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        };
        // The layout must be in place before the painter begins, as it shapes the first page; for
        // the later ones it is set just before newPage(), from which it takes effect.
        writer.setPageLayout(layoutFor(m_pages.first()));
        QPainter painter;
        if (!painter.begin(&writer)) {
            QFile::remove(partial);
            m_error = writeFailure(path);
            return false;
        }
        for (int i = 0; i < m_pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutFor(m_pages[i]));
                writer.newPage();
            }
            PagePainter::paint(painter, m_pages[i], options.resolution);
        }
        painter.end();
        // A disk that fills up is only seen in the file's own state.
        if (!file.flush() || file.error() != QFileDevice::NoError) {
            file.close();
            QFile::remove(partial);
            m_error = writeFailure(path);
            return false;
        }
    }
    if (!writePdfInfo(partial, options)) {
        QFile::remove(partial);
        m_error = writeFailure(path);
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        m_error = writeFailure(path);
        return false;
    }
    return true;
}

namespace {

// The spreadsheet's day 0, on which a time of day alone stands.
const QDate kDayZero(1899, 12, 30);

// What the cell of one printed text holds: the number or date behind it, else its text.
SpreadsheetCell cellOf(const PageItem &item)
{
    // One to three digits, then groups of three after dots, then a comma and at least one decimal:
    // "1.234,56" and "-5,0" match, while "1234,56" and "12" stay texts.
    static const QRegularExpression amount(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*,\\d+$"));
    SpreadsheetCell cell;
    cell.text = item.text();
    if (DisplayFormat::isNumeric(item.value)) {
        cell.kind = SpreadsheetCell::Number;
        cell.number = item.value.toDouble();
        cell.format = item.format;
    } else if (DisplayFormat::isTemporal(item.value)) {
        cell.kind = SpreadsheetCell::Date;
        cell.date = item.value.typeId() == QMetaType::QTime
                        ? QDateTime(kDayZero, item.value.toTime())
                        : item.value.toDateTime();
        cell.format = item.format;
        // A mask that shows the day alone gives the day alone: the cell is what was printed.
        static const QRegularExpression timeParts(QStringLiteral("[hHnNsS]"));
        // The pattern leaves out "m", which is the month in these masks; minutes are "n". An empty
        // mask keeps the time, since excelFormat then chooses the form by it.
        if (!cell.format.isEmpty() && !cell.format.contains(timeParts))
            cell.date.setTime(QTime(0, 0));
        if (!cell.date.isValid())
            cell.kind = SpreadsheetCell::Text;
    } else if (const QString trimmed = cell.text.trimmed(); amount.match(trimmed).hasMatch()) {
        cell.kind = SpreadsheetCell::Number;
        cell.number = kd::text::parseFloat(trimmed).value_or(0);
        // As many zeros as the text has decimals: "1.234,56" has 8 characters and its comma at 5,
        // so 8 - 5 - 1 = 2 and the mask is "#,##0.00".
        cell.format = QStringLiteral("#,##0.")
                      + QString(trimmed.size() - trimmed.indexOf(',') - 1, QLatin1Char('0'));
    }
    return cell;
}

// A template's number or date mask as a spreadsheet's number format: Delphi's minutes "n"
// are "m" there, its 'quoted' literals "quoted". Empty: the spreadsheet's general format,
// or for dates the form the report prints them in.
QByteArray excelFormat(const SpreadsheetCell &cell)
{
    QString mask = cell.format;
    // With no mask the value decides: day 0 means a time of day, midnight on another day means a
    // date alone, and the rest show both.
    if (cell.kind == SpreadsheetCell::Date && mask.isEmpty()) {
        if (cell.date.date() == kDayZero)
            mask = QStringLiteral("hh:nn:ss");
        else
            mask = cell.date.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                                   : QStringLiteral("dd/mm/yyyy hh:nn:ss");
    }
    QString out;
    // Tracks whether the scan is inside a literal, whose letters must not change: hh:nn 'no dia'
    // becomes hh:mm "no dia".
    bool quoted = false;
    for (const QChar c : std::as_const(mask)) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quoted = !quoted;
            out += QLatin1Char('"');
        } else if (!quoted && cell.kind == SpreadsheetCell::Date
                   && (c == QLatin1Char('n') || c == QLatin1Char('N'))) {
            out += QLatin1Char('m');
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

} // namespace

QString workbookPath(const QString &chosen)
{
    return chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
               ? chosen
               : chosen + QStringLiteral(".xlsx");
}

// Works in two passes: the first gathers the left edges of the whole report, so that an edge has
// the same column on every page, and the second builds the rows page by page.
QVector<SpreadsheetRow> Report::spreadsheetRows() const
{
    // Columns are the distinct left edges of the texts, to the millimetre.
    QList<int> lefts;
    for (const PreparedPage &page : std::as_const(m_pages)) {
        for (const PageItem &item : page.items) {
            const int left = qRound(item.rect.left());
            if (item.kind == PageItem::Text && !item.lines.isEmpty() && !lefts.contains(left))
                lefts.append(left);
        }
    }
    std::sort(lefts.begin(), lefts.end());

    QVector<SpreadsheetRow> rows;
    for (const PreparedPage &page : std::as_const(m_pages)) {
        QVector<const PageItem *> texts;
        for (const PageItem &item : page.items) {
            if (item.kind == PageItem::Text && !item.lines.isEmpty())
                texts.append(&item);
        }
        // Stable, so texts with equal tops keep their order on the page, which is also the order
        // in which texts of one cell are joined.
        std::stable_sort(texts.begin(), texts.end(), [](const PageItem *a, const PageItem *b) {
            return a->rect.top() < b->rect.top();
        });
        for (int i = 0; i < texts.size();) {
            // Texts whose tops lie within a millimetre share a row; texts of one row that
            // share a column make one text cell.
            int j = i;
            QMap<int, SpreadsheetCell> cells;
            // The distance is measured from the first text of the row, not from the previous one:
            // tops 10.0, 10.6 and 11.2 give a row of two and then a new row.
            while (j < texts.size() && texts[j]->rect.top() - texts[i]->rect.top() < 1.0) {
                // The edge is sure to be in the list, because the first pass used the same filter
                // and the same rounding: 9.8 and 10.2 are both 10.
                const int column = int(lefts.indexOf(qRound(texts[j]->rect.left()))) + 1;
                const auto known = cells.find(column);
                if (known == cells.end()) {
                    SpreadsheetCell cell = cellOf(*texts[j]);
                    cell.column = column;
                    cells.insert(column, cell);
                } else {
                    // Joined texts no longer stand for one value, so the cell falls back to text
                    // and its mask goes.
                    known->text += QStringLiteral(" ") + texts[j]->text();
                    known->kind = SpreadsheetCell::Text;
                    known->format.clear();
                }
                ++j;
            }
            rows.append(SpreadsheetRow(cells.cbegin(), cells.cend()));
            i = j;
        }
        rows.append(SpreadsheetRow()); // the page break
    }
    return rows;
}

bool Report::exportSpreadsheet(const QString &path)
{
    if (m_pages.isEmpty()) {
        m_error = QStringLiteral("O relatório não tem páginas.");
        return false;
    }
    const QVector<SpreadsheetRow> rows = spreadsheetRows();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        m_error = writeFailure(path);
        return false;
    }
    // Written beside the target and renamed at the end, so that a failed export never
    // leaves half a workbook under the chosen name.
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    const QByteArray partName = QFile::encodeName(part);
    lxw_workbook *book = workbook_new(partName.constData());
    if (!book) {
        m_error = writeFailure(path);
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Relatorio");
    // One format per mask; the general format for numbers without one.
    QHash<QByteArray, lxw_format *> formats;
    auto formatOf = [&](const SpreadsheetCell &cell) -> lxw_format * {
        const QByteArray mask = excelFormat(cell);
        if (mask.isEmpty())
            return nullptr;
        // A new mask gets a null entry, which the reference fills in place. The workbook owns the
        // formats, so the hash frees nothing.
        lxw_format *&format = formats[mask];
        if (!format) {
            format = workbook_add_format(book);
            format_set_num_format(format, mask.constData());
        }
        return format;
    };
    lxw_row_t index = 0;
    bool ok = sheet != nullptr;
    for (const SpreadsheetRow &row : rows) {
        for (const SpreadsheetCell &cell : row) {
            // After a failure the remaining rows are passed over without writing, and control
            // still reaches workbook_close.
            if (!ok)
                break;
            const auto column = lxw_col_t(cell.column - 1);
            if (cell.kind == SpreadsheetCell::Number) {
                ok = worksheet_write_number(sheet, index, column, cell.number, formatOf(cell))
                     == LXW_NO_ERROR;
            } else if (cell.kind == SpreadsheetCell::Date) {
                // A date is its count of days from day 0, the time of day its fraction.
                const double serial = double(kDayZero.daysTo(cell.date.date()))
                                      + cell.date.time().msecsSinceStartOfDay() / 86400000.0;
                // For example, noon on 01/01/1900 is 2 days after day 0 plus 43200000 / 86400000,
                // so 2.5.
                ok = worksheet_write_number(sheet, index, column, serial, formatOf(cell))
                     == LXW_NO_ERROR;
            } else {
                const QByteArray text = cell.text.toUtf8();
                ok = worksheet_write_string(sheet, index, column, text.constData(), nullptr)
                     == LXW_NO_ERROR;
            }
        }
        // An empty row writes no cell but still moves the index, which leaves the blank line
        // between pages.
        ++index;
    }
    // The library assembles the file and frees the book here, so this runs even after a failed
    // cell; its result also tells of a disk that cannot take the file.
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    if (!ok || !closed) {
        QFile::remove(part);
        m_error = writeFailure(path);
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        m_error = writeFailure(path);
        return false;
    }
    return true;
}

bool Report::print(QPrinter &printer, int copies)
{
    if (m_pages.isEmpty()) {
        m_error = QStringLiteral("O relatório não tem páginas.");
        return false;
    }
    // Copies are painted here, so the driver must not multiply them again.
    printer.setCopyCount(1);
    // Puts the origin at the corner of the paper instead of the corner of the printable area.
    printer.setFullPage(true);
    auto layoutFor = [](const PreparedPage &page) {
        return QPageLayout(
            QPageSize(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    };
    printer.setPageLayout(layoutFor(m_pages.first()));
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_error = QStringLiteral("Não foi possível iniciar a impressão.");
        return false;
    }
    const double dpi = printer.resolution();
    bool first = true;
    // Copies come out as whole sets (1 2 3, 1 2 3), and a count of zero or less still prints one.
    for (int copy = 0; copy < std::max(1, copies); ++copy) {
        for (const PreparedPage &page : std::as_const(m_pages)) {
            // Beginning the painter has already opened a page, so newPage() here would give a
            // blank sheet first. The flag is shared by all copies, so page 1 of the second copy
            // does start a new sheet.
            if (!first) {
                printer.setPageLayout(layoutFor(page));
                printer.newPage();
            }
            first = false;
            PagePainter::paint(painter, page, dpi);
        }
    }
    return painter.end();
}

int Report::showPreview(QWidget *parent)
{
    // The window holds a pointer to this report; exec() blocks until it closes, so the report
    // outlives it.
    PreviewWindow preview(this, parent);
    return preview.exec();
}

} // namespace kd::report
