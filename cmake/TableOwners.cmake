# The shared tables and the files that alone write them (cmake/CheckUnitsOfWork.cmake reads
# this list): every other writer goes through the owner's operations.
set(table_owners
    # Receivables: receivables::InstalmentRepository.
    "c000049|src/receivables/instalments.cpp"
    # Stock movements: stock::Ledger, under the one sign rule.
    "c000032|src/stock/ledger/ledger.cpp"
    # Products: catalogue::ProductRepository; the Ledger sets the counted stock balance
    # (ESTOQUE) and a production's cost of its finished goods, in the unit of work of their
    # movements.
    "c000025|src/catalogue/product/productrepository.cpp"
    "c000025|src/stock/ledger/ledger.cpp")

# Writers that stay, each with its reason: "table|file|reason".
set(table_owner_exceptions
    "c000049|src/exchange/legacy/legacysession.cpp|the legacy transfer copies the old system's rows whole"
    "c000032|src/exchange/legacy/legacysession.cpp|the legacy transfer copies the old system's rows whole"
    "c000025|src/exchange/legacy/legacysession.cpp|the legacy transfer copies the old system's rows whole"
    "c000025|src/exchange/terminals/terminaldatabase.cpp|it writes a checkout terminal's own database, not the shop's"
    # The settings' repairs run over the whole database, as the schema update does: zero every
    # balance by branch, zero-fill every product code, renumber the open receivables.
    "c000049|src/frame/settings/settingsrepairs.cpp|a whole-database repair, as the schema update is"
    "c000032|src/frame/settings/settingsrepairs.cpp|a whole-database repair, as the schema update is"
    "c000025|src/frame/settings/settingsrepairs.cpp|a whole-database repair, as the schema update is")
