#pragma once

// The scale makers' files, each written whole: a failure leaves the files of the last good
// export in place, so the scale never loses its products.

#include "devices/scale/scalelines.h"
#include "platform/error/error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kd::devices {

// A scale table that is missing or cannot be written; text() is shown as it stands.
class ScaleError : public Error
{
public:
    using Error::Error;
};

struct ScaleExportResult
{
    QStringList nomes;         // PRODUTO of each exported product, for the memo
    QStringList naoExportados; // CODBARRA of each product whose code or price did not fit
};

// Called once for each product read, exported or not.
using ScaleProgress = std::function<void()>;

// "cadtxt.txt", "setortxt.txt", "rec_ass.txt" and "nutri.txt" in `folder`. Throws
// text::LineFileError.
ScaleExportResult exportFilizola(const QString &folder, const QList<ScaleProduct> &products,
                                 bool distinguir, const ScaleProgress &progress = {});

// "TXITENS.TXT" in `folder`, MGV5 (320) or MGV6+ (244). Throws text::LineFileError.
ScaleExportResult exportToledo(const QString &folder, const QList<ScaleProduct> &products,
                               bool distinguir, bool mgv5, const ScaleProgress &progress = {});

// The table "PRODUTOS.dbf" of `folder` (found without regard to case), cloned empty, filled
// and put over the old one; the table's own fields keep their definitions. `afterRecord`
// (tests) is called with the count of records written so far. Throws ScaleError.
ScaleExportResult exportUrano(const QString &folder, const QList<ScaleProduct> &products,
                              const ScaleProgress &progress = {},
                              const std::function<void(int)> &afterRecord = {});

// The Urano table of `folder`; empty when there is none.
QString uranoTable(const QString &folder);

// The warning closing an export that left products out; empty when none was.
QString naoExportadosMessage(const QStringList &codes);

} // namespace kd::devices
