#pragma once

// What both sale closings take from the sale form and how they send a text printout.

#include "sales/closing/saledescriptor.h"

#include "platform/textprint/textdocument.h"

#include <functional>
#include <memory>

namespace kd::db {
class Connection;
} // namespace kd::db
namespace kd::textprint {
class PrintSink;
} // namespace kd::textprint

namespace kd::sales {

struct SaleSession;
class SaleWorkTable;

// The header of the sale form's session (the customer's region read from c000007).
SaleDescriptorHeader headerOf(const SaleSession &session, db::Connection &connection);

// The work lines with the unit each reserved.
QVector<SaleLine> linesOf(const SaleWorkTable &table);

using SinkFactory = std::function<std::unique_ptr<textprint::PrintSink>(const QString &path)>;

// Sends the document to the printer path (through `factory` when one is set). Throws
// textprint::PrintError.
void printText(const QString &path, const textprint::TextDocument &document,
               const SinkFactory &factory);

} // namespace kd::sales
