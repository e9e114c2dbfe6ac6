/*
 * Turns a position of the type list into printed labels for one terminal. run reads the queue,
 * rebuilds and checks the per-label rows where the type needs them, then takes one of four routes:
 * bytes straight to the printer path, bytes through etiqueta.prn and on to that path, the label
 * component for type 18, or the report callback. The caller fills the public fields before run and
 * reads writtenFile and sentTo after it. Failures leave run as exceptions.
 */
#include "devices/labels/screen/labelrun.h"

#include "devices/labels/fisetq.h"
#include "devices/labels/screen/labelqueue.h"
#include "platform/textprint/printjob.h"

#include <QFile>
#include <QSaveFile>

namespace kd::devices {

using textprint::TextDocument;

LabelRun::LabelRun(db::Connection &connection, const QString &terminal)
    : m_connection(connection)
    , m_terminal(terminal)
{
}

QString LabelRun::commandFilePath() const
{
    return programFolder + QStringLiteral("etiqueta.prn");
}

// Types outside the switch, among them those printed as raw bytes, give an empty name. The file
// numbers do not follow the type numbers: type 16 uses ETQ_001 and type 21 uses ETQ_002.
QString LabelRun::templateOf(int type)
{
    switch (type) {
    case 3:
        return QStringLiteral("rel\\f000077.fr3");
    case 16:
        return QStringLiteral("rel\\ETQ_001.fr3");
    case 20:
        return QStringLiteral("rel\\ETQ_FLOW.fr3");
    case 21:
        return QStringLiteral("rel\\ETQ_002.fr3");
    case 22:
        return QStringLiteral("rel\\ETQ_003.fr3");
    case 23:
        return QStringLiteral("rel\\ETQ_004.fr3");
    case 24:
        return QStringLiteral("rel\\ETQ_005.fr3");
    case 25:
        return QStringLiteral("rel\\ETQ_006.fr3");
    case 26:
        return QStringLiteral("rel\\ETQ_007.fr3");
    case 27:
        return QStringLiteral("rel\\ETQ_008.fr3");
    case 28:
        return QStringLiteral("rel\\ETQ_009.fr3");
    default:
        return {};
    }
}

void LabelRun::run(int index)
{
    const int type = labels::typeOfIndex(index);
    if (type == 0)
        return;
    LabelQueue queue(m_connection, m_terminal);
    const QList<LabelQueueRow> rows = queue.rows();
    if (type == 18) {
        gondola(rows);
        return;
    }
    QList<LabelWorkRow> work;
    if (labels::rebuildsWorkTable(type)) {
        work = labels::workRows(type, rows, now.isValid() ? now : QDateTime::currentDateTime());
        // The check comes before the table is replaced, so a refused row leaves the previous work
        // table and command file as they were.
        labels::checkRows(type, work, texts);
        queue.rebuildWorkTable(work);
    }
    switch (type) {
    case 1:
    case 10:
        direct(labels::oneAcross(type, rows, texts));
        break;
    case 4:
        direct(labels::continuousForm(work, texts.fantasia));
        break;
    case 7:
        direct(labels::twoAcross(type, work, texts));
        break;
    case 6:
    case 12:
        throughCommandFile(labels::twoAcross(type, work, texts));
        break;
    case 2:
    case 5:
    case 8:
    case 9:
    case 11:
    case 17:
    case 19:
        throughCommandFile(labels::threeAcross(type, work, texts));
        break;
    default:
        // The types left over print through a template; with no callback set they print nothing.
        if (report)
            report(templateOf(type), type);
        break;
    }
}

void LabelRun::direct(const TextDocument &doc)
{
    // A blank path is refused before a print job is created. On the command file route,
    // etiqueta.prn has already been written by then.
    if (porta_impressora.trimmed().isEmpty())
        throw LabelRunError(QStringLiteral(
            u"A impressora não está configurada. Informe o seu caminho em CONFIGURAÇÕES | "
            u"Painel, página \"Faturamento\", campo \"Caminho\" da impressora."));
    textprint::PrintJob job(porta_impressora);
    job.open();
    job.write(doc);
    job.close();
    m_sentTo = porta_impressora.trimmed();
}

void LabelRun::throughCommandFile(const TextDocument &doc)
{
    // Written whole: a temporary file beside it renamed over the last run's file.
    QSaveFile file(commandFilePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(doc.bytes()) != doc.bytes().size()
        || !file.commit())
        throw textprint::PrintError(commandFilePath(), file.errorString());
    m_writtenFile = commandFilePath();
    QFile back(commandFilePath());
    if (!back.open(QIODevice::ReadOnly))
        throw textprint::PrintError(commandFilePath(), back.errorString());
    const QByteArray bytes = back.readAll();
    // The document is rebuilt from the bytes read back, so the printer gets what is on disk.
    // Splitting "A\r\nB\r\n" gives "A\r", "B\r" and an empty tail; a blank record arrives as "\r"
    // and is therefore kept.
    TextDocument copy;
    for (QByteArray line : bytes.split('\n')) {
        if (line.isEmpty())
            continue; // after the last CR LF
        if (line.endsWith('\r'))
            line.chop(1);
        copy.rawLine(line);
    }
    direct(copy);
}

void LabelRun::gondola(const QList<LabelQueueRow> &queue)
{
    bool ok = false;
    const int advance = avanco.trimmed().toInt(&ok);
    // Checked ahead of the loop, so a wrong advance stops the run before the first label.
    if (!ok || advance < 0 || advance > 779)
        throw LabelRunError(QStringLiteral(u"Informe o avanço da etiqueta (0 a 779)"));
    if (!etq)
        return;
    for (const LabelQueueRow &row : queue) {
        // Runs for each row because Desativar at the foot of the loop undoes the activation. The
        // model is read after it, since the callback may change it.
        if (configuraETQ)
            configuraETQ(*etq);
        const bool ppla = etq->Modelo() == etqPpla;
        const bool zpl = etq->Modelo() == etqZPLII;
        const QString code = row.codproduto + QLatin1Char(' ') + row.produto.left(ppla ? 30 : 10);
        const QString price = labels::priceNumber(row.valor);
        if (zpl) {
            // ZPL takes heights and widths in dots (10 at least), not multipliers: the
            // scalable font at the sizes the EPL2 tag reaches with its font 3 magnified
            // (12 x 20 dots times 4 x 5 for the price).
            etq->ImprimirTexto(orNormal, 0, 16, 24, 200, 20, code);
            etq->ImprimirTexto(orNormal, 0, 36, 40, 160, 60, QStringLiteral("R$"));
            etq->ImprimirTexto(orNormal, 0, 48, 100, 140, 180, price);
        } else if (ppla) {
            etq->ImprimirTexto(orNormal, 2, 2, 2, 190, 5, code);
            etq->ImprimirTexto(orNormal, 3, 3, 2, 15, 300, QStringLiteral("R$"));
            etq->ImprimirTexto(orNormal, 3, 4, 4, 15, 450, price);
        } else {
            etq->ImprimirTexto(orNormal, 1, 2, 2, 200, 20, code);
            etq->ImprimirTexto(orNormal, 3, 3, 2, 160, 60, QStringLiteral("R$"));
            etq->ImprimirTexto(orNormal, 3, 4, 5, 140, 180, price);
        }
        // A row with QTDE 4 is laid out once and passed on with 4 as its quantity.
        etq->Imprimir(row.qtde, advance);
        etq->Desativar();
    }
}

} // namespace kd::devices
