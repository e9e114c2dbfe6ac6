#pragma once

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace kd::exchange::legacy {

struct ColumnPair
{
    const char *source;
    const char *target;
};

// One transfer button: a legacy table copied into a target table through its column pairs.
struct TransferTable
{
    const char *caption; // the button's caption
    const char *alias;   // "tarvelmo" or "TARVELMO"
    const char *source;  // legacy table
    const char *target;  // target table
    std::vector<ColumnPair> pairs;
    // Zero-filled to six characters after the copy, over every row of the target table.
    std::vector<const char *> zeroFillAfter;
    // Zero-filled to six characters while copied (target column names).
    std::vector<const char *> zeroFillWhileCopied;
    bool showsProgress = false; // drives the bottom progress bar
    bool announcesEnd = true;   // shows "PROCESSAMENTO CONCLUÍDO !!!"
};

// The twenty-two transfers, in the order of their buttons.
std::span<const TransferTable> transferTables();
// Null when no button has that caption.
const TransferTable *findTransfer(const QString &caption);

} // namespace kd::exchange::legacy
