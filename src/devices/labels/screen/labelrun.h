#pragma once

#include "devices/labels/screen/labellayouts.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::devices {

class TFisETQ;

// The print run of the label screen for one workstation: reads its queue, rebuilds its
// per-label rows for the types that need them, checks every row, then writes the type's
// output: a PPLA command file "etiqueta.prn" in the program folder copied to the printer
// path, the printer path directly, the label component, or a report template (through
// `report`). Throws kd::Error (LabelRunError, kd::textprint::PrintError, kd::db::Error, the
// label component's errors); nothing is opened or written before the rows are checked.
class LabelRun
{
public:
    LabelRun(db::Connection &connection, const QString &terminal);

    LabelTexts texts;
    QString porta_impressora;
    // With a trailing "/": where "etiqueta.prn" is written.
    QString programFolder;
    // Now, for type 27's validity dates; empty: the clock.
    QDateTime now;

    // Type 18: the component, its configuration before each label (ConfiguraETQ), and the
    // advance text typed in "Avanço Etq:".
    TFisETQ *etq = nullptr;
    std::function<void(TFisETQ &)> configuraETQ;
    QString avanco;

    // The report types: the template's name as the run writes it ("rel\\ETQ_001.fr3") and
    // the label type, after the per-label rows were rebuilt where the type asks for it.
    std::function<void(const QString &templateName, int type)> report;

    // The type at that position of the type list; a position with no type runs nothing.
    void run(int index);

    // What the last run wrote: the command file ("etiqueta.prn", empty when the type writes
    // none) and the printer path its labels went to (empty when nothing was sent there).
    const QString &writtenFile() const { return m_writtenFile; }
    const QString &sentTo() const { return m_sentTo; }

    QString commandFilePath() const;
    static QString templateOf(int type);

private:
    void direct(const textprint::TextDocument &doc);
    void throughCommandFile(const textprint::TextDocument &doc);
    void gondola(const QList<LabelQueueRow> &queue);

    db::Connection &m_connection;
    QString m_terminal;
    QString m_writtenFile;
    QString m_sentTo;
};

} // namespace kd::devices
