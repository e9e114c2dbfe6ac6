/*
 * Builds the six tables on a connection that the caller has already opened, one statement at a
 * time. The database must not hold them yet, since the statements are plain "create table" and the
 * server rejects a second run.
 */
#pragma once

// The pump automation's database "f_auto" as the station's programs use it, made on a
// MariaDB test server: the tables the automation owns, with the columns the program reads
// and writes.

#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace kd::testing {

inline void createAutomationTables(db::Connection &posto)
{
    // No table refers to another, so their order is free. The auto_increment keys let a test read
    // rows back in the order they were written with "order by id".
    for (const char *ddl : {
             "create table tanque (id int auto_increment primary key, ref_tanque int, "
             "capacidade varchar(20), situacao varchar(10), qt_atual decimal(15,3) default 0) "
             "engine=InnoDB",
             "create table bicos (id int auto_increment primary key, bico int, hexa varchar(20), "
             "combustivel varchar(80), referencia varchar(20), tanque int) engine=InnoDB",
             "create table preco_padrao (id int auto_increment primary key, data datetime, "
             "canal varchar(20), bico int, preco decimal(15,3), nivel int, ex int, "
             "situacao varchar(20)) engine=InnoDB",
             "create table abastecimentos (id int auto_increment primary key, canal varchar(20), "
             "data date, hora time, Total_R decimal(15,2), Total_lt decimal(15,3), "
             "Encerrante decimal(15,3), key abast_canal_data (canal, data)) engine=InnoDB",
             "create table encerrantes (Id int auto_increment primary key, Data date, Hora time, "
             "Bico int, Hexa varchar(20), enc_inicial varchar(20), enc_final varchar(20), "
             "Litros decimal(15,3), Reais decimal(15,2), Operador varchar(80)) engine=InnoDB",
             "create table cartoes (id int auto_increment primary key, Nome varchar(80), "
             "tag varchar(255), ex int) engine=InnoDB",
         }) {
        // The statements are sent singly, and fromLatin1 is enough because their text is plain
        // ASCII.
        db::exec(posto, QString::fromLatin1(ddl));
    }
}

} // namespace kd::testing
