# cmake -DSOURCE_DIR=<tree> -P CheckUnitsOfWork.cmake
# Two rules that keep a window from ending work it did not start:
# - only src/platform/db begins, commits or rolls back a connection itself (a QSqlDatabase or
#   a kd::db::Connection); everyone else goes through a db::Transaction (or the handle
#   transaction of platform/db), whose own commit() and rollback() are fine. A connection is
#   a name the file (or its header) declares as a Connection or a QSqlDatabase, a name the tree
#   gives connections (Conexao..., db, m_db, ...Database, ...Connection), the sql() handle or
#   QSqlDatabase::database().
# - a window file (tfrm*.cpp) holds no insert, update or delete SQL: its plain class writes.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "CheckUnitsOfWork: SOURCE_DIR not set")
endif()


set(id "[A-Za-z_][A-Za-z0-9_]*")
set(connection_name
    "^(m_)?([Cc]onexao[A-Za-z0-9_]*|[A-Za-z0-9_]*[Dd]b|[A-Za-z0-9_]*[Dd]atabase|[A-Za-z0-9_]*[Cc]onnection)$")
set(call "[ \t]*(\\.|->)[ \t]*(commit|rollback|begin|transaction)[ \t]*\\([ \t]*\\)")
set(declaration
    "(^|[^A-Za-z0-9_])(Connection|QSqlDatabase)[ \t]*[&*]?[ \t]*(${id})[ \t]*[;,)=({]")
set(handle_call "(\\.sql\\(\\)|QSqlDatabase::database\\([^()]*\\))${call}")
set(write_sql
    "(insert[ \t]+into|delete[ \t]+from|update[ \t]+or[ \t]+insert|merge[ \t]+into|update[ \t]+\"?[a-z0-9_]+\"?[ \t]+set([ \t]|\"|$)|\"[ \t]*update[ \t]+\"?[a-z0-9_]+\"?[ \t]*\")")

set(faults 0)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
foreach(source IN LISTS sources)
    if(source MATCHES "^src/platform/db/")
        continue()
    endif()
    # Only the lines that may hold a fault are read (the line is quoted in the report).
    file(STRINGS ${SOURCE_DIR}/${source} calls REGEX "(commit|rollback|begin|transaction)[ \t]*\\(")
    # The names this file and its header declare as connections.
    set(connections "")
    if(calls)
        string(REGEX REPLACE "\\.(cpp|h)$" ".h" header ${source})
        set(declaring ${SOURCE_DIR}/${source})
        if(NOT header STREQUAL source AND EXISTS ${SOURCE_DIR}/${header})
            list(APPEND declaring ${SOURCE_DIR}/${header})
        endif()
        foreach(part IN LISTS declaring)
            file(STRINGS ${part} declarations REGEX "${declaration}")
            foreach(line IN LISTS declarations)
                set(rest "${line}")
                while(rest MATCHES "${declaration}(.*)$")
                    list(APPEND connections ${CMAKE_MATCH_3})
                    set(rest "${CMAKE_MATCH_4}")
                endwhile()
            endforeach()
        endforeach()
    endif()
    foreach(line IN LISTS calls)
        if(line MATCHES "^[ \t]*//")
            continue()
        endif()
        set(rest "${line}")
        while(rest MATCHES "(${id})${call}(.*)$")
            set(receiver ${CMAKE_MATCH_1})
            set(rest "${CMAKE_MATCH_4}")
            if(receiver MATCHES "${connection_name}" OR receiver IN_LIST connections)
                string(STRIP "${line}" shown)
                message("${source}: \"${shown}\": ${receiver} is a connection; "
                        "begin and end its work through a db::Transaction")
                math(EXPR faults "${faults} + 1")
            endif()
        endwhile()
        if(line MATCHES "${handle_call}")
            string(STRIP "${line}" shown)
            message("${source}: \"${shown}\": a connection handle; "
                    "begin and end its work through a db::Transaction")
            math(EXPR faults "${faults} + 1")
        endif()
    endforeach()

    get_filename_component(name ${source} NAME)
    if(NOT name MATCHES "^tfrm.*\\.cpp$")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} words
         REGEX "[Ii][Nn][Ss][Ee][Rr][Tt]|[Uu][Pp][Dd][Aa][Tt][Ee]|[Dd][Ee][Ll][Ee][Tt][Ee]|[Mm][Ee][Rr][Gg][Ee]")
    foreach(line IN LISTS words)
        string(TOLOWER "${line}" lower)
        if(NOT lower MATCHES "^[ \t]*//" AND lower MATCHES "${write_sql}")
            string(STRIP "${line}" shown)
            message("${source}: \"${shown}\": a window writes SQL; move it into its plain class")
            math(EXPR faults "${faults} + 1")
        endif()
    endforeach()
endforeach()
if(faults GREATER 0)
    message(FATAL_ERROR "CheckUnitsOfWork: ${faults} fault(s)")
endif()
list(LENGTH sources count)
message("CheckUnitsOfWork: ${count} files, no window writes SQL, no connection ended by hand")
