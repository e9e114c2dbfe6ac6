#include "platform/db/firebirdreadonly.h"

#include <ibase.h>

#include <cstdarg>

namespace {

// Set on this thread while a read-only transaction is being begun; `met` tells that the
// driver's call came through here.
thread_local bool t_readOnly = false;
thread_local bool t_met = false;

// The transaction existence block of isc_start_multiple, one per database.
struct TransactionBlock
{
    isc_db_handle *database;
    int length;
    const char *parameters;
};

constexpr char kReadOnly[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_read, isc_tpb_wait};
constexpr int kMostDatabases = 16;

} // namespace

// Takes the place of the client library's own for everyone in the process (the program
// exports it): the arguments are passed on unchanged to isc_start_multiple, the same call
// in its array form, except for a read-only transaction asked for on this thread.
extern "C" ISC_STATUS isc_start_transaction(ISC_STATUS *status, isc_tr_handle *transaction,
                                            short count, ...)
{
    TransactionBlock blocks[kMostDatabases];
    if (count < 1 || count > kMostDatabases) {
        status[0] = isc_arg_gds;
        status[1] = isc_bad_teb_form;
        status[2] = isc_arg_end;
        return status[1];
    }
    va_list arguments;
    va_start(arguments, count);
    for (int i = 0; i < count; ++i) {
        blocks[i].database = va_arg(arguments, isc_db_handle *);
        blocks[i].length = va_arg(arguments, int);
        blocks[i].parameters = va_arg(arguments, const char *);
        if (t_readOnly) {
            blocks[i].length = int(sizeof kReadOnly);
            blocks[i].parameters = kReadOnly;
        }
    }
    va_end(arguments);
    t_met = t_met || t_readOnly;
    return isc_start_multiple(status, transaction, count, blocks);
}

namespace kd::db {

bool beginFirebirdReadOnly(QSqlDatabase &db)
{
    t_readOnly = true;
    t_met = false;
    const bool begun = db.transaction();
    t_readOnly = false;
    if (begun && !t_met) {
        db.rollback();
        return false;
    }
    return begun;
}

} // namespace kd::db
