/*
 * Writes the SQL that makes the database keep the balance table C000100 in step with the movements
 * in C000032, in a Firebird and a MariaDB form, and repeats the sign rule in C++. Nothing is
 * executed here; the functions return text. When a movement is written, a before-trigger stores
 * its signed quantity, then an after-trigger calls SP_ESTOQUE_MOVE with the old row at sense -1
 * and the new row at sense 1, and the procedure updates or inserts the balance row. Both engines
 * share the arithmetic fragments, so a change there reaches both.
 */
#include "frame/schema/stockbalance.h"

#include <algorithm>
#include <array>

namespace kd::schema {

namespace {

// Both the SQL rule and movimentoEstoque read these lists, so a code moved here changes sides in
// both. Rows already stored keep their old sign until they are written again.
constexpr std::array kPlusCodes = {0, 1, 3, 7, 8, 10, 12, 13, 16};
constexpr std::array kMinusCodes = {2, 4, 5, 6, 9, 11, 14, 15, 17, 18, 19, 20};
constexpr int kNoStockCode = 99;

// Joins the codes for an SQL IN list, {2, 4} giving "2,4". The list must not be empty, as IN () is
// not valid SQL.
template<std::size_t N>
QString codeList(const std::array<int, N> &codes)
{
    QStringList parts;
    for (int c : codes)
        parts << QString::number(c);
    return parts.join(QLatin1Char(','));
}

// The signed quantity as an SQL expression over the NEW row; other codes keep their value.
QString signRuleExpression()
{
    // With QTDE 5, code 3 stores 5, code 4 stores -5 and code 99 stores 0. A null MOVIMENTO
    // matches no branch and falls to the ELSE.
    return QStringLiteral("CASE WHEN NEW.MOVIMENTO IN (%1) THEN NEW.QTDE"
                          " WHEN NEW.MOVIMENTO IN (%2) THEN -NEW.QTDE"
                          " WHEN NEW.MOVIMENTO = %3 THEN 0"
                          " ELSE NEW.MOVIMENTO_ESTOQUE END")
        .arg(codeList(kPlusCodes), codeList(kMinusCodes), QString::number(kNoStockCode));
}

// The assignments that move a balance row, shared by both engines. ESTOQUE_ATUAL comes first:
// MariaDB assigns left to right with the new values, Firebird with the old ones, and this
// order gives the same result on both. `v` prefixes the procedure's variables (":" on
// Firebird).
QString balanceAssignments(const QString &v)
{
    // With 10 at the start, 5 in, 3 out and a new entry of 2, ESTOQUE_ATUAL becomes 10 + 5 + 2 - 3
    // - 0 = 14. The two dates move only forward, so a movement entered late with an older date
    // leaves them. The text starts with a blank because callers append it straight after a
    // keyword.
    return QStringLiteral(
               " ESTOQUE_ATUAL = COALESCE(ESTOQUE_INICIAL, 0) + COALESCE(ENTRADAS, 0) + %1V_ENT"
               " - COALESCE(SAIDAS, 0) - %1V_SAI,"
               " ENTRADAS = COALESCE(ENTRADAS, 0) + %1V_ENT,"
               " SAIDAS = COALESCE(SAIDAS, 0) + %1V_SAI,"
               " ULTIMA_ENTRADA = CASE WHEN %1V_ENT > 0 AND %1V_DATA IS NOT NULL"
               " AND (ULTIMA_ENTRADA IS NULL OR ULTIMA_ENTRADA < %1V_DATA)"
               " THEN %1V_DATA ELSE ULTIMA_ENTRADA END,"
               " ULTIMA_SAIDA = CASE WHEN %1V_SAI > 0 AND %1V_DATA IS NOT NULL"
               " AND (ULTIMA_SAIDA IS NULL OR ULTIMA_SAIDA < %1V_DATA)"
               " THEN %1V_DATA ELSE ULTIMA_SAIDA END")
        .arg(v);
}

// `sameBranch` must be a comparison that matches null with null, since CODFILIAL may be empty; a
// plain equals sign would miss that row and send the movement to the insert.
QString balanceUpdate(const QString &v, const QString &sameBranch)
{
    return QStringLiteral("UPDATE C000100 SET%1 WHERE CODPRODUTO = %2P_PRODUTO AND %3")
        .arg(balanceAssignments(v), v, sameBranch);
}

// Makes the row from the movement alone, with no opening stock: a first movement of -3 gives
// SAIDAS 3 and ESTOQUE_ATUAL -3. The date of the side that did not move stays null.
QString balanceInsert(const QString &v)
{
    return QStringLiteral(
               "INSERT INTO C000100 (CODPRODUTO, CODFILIAL, ESTOQUE_INICIAL, ENTRADAS, SAIDAS,"
               " ESTOQUE_ATUAL, ULTIMA_ENTRADA, ULTIMA_SAIDA)"
               " VALUES (%1P_PRODUTO, %1P_FILIAL, 0, %1V_ENT, %1V_SAI, %1V_ENT - %1V_SAI,"
               " CASE WHEN %1V_ENT > 0 THEN %1V_DATA END,"
               " CASE WHEN %1V_SAI > 0 THEN %1V_DATA END)")
        .arg(v);
}

const QString kProcedure = QStringLiteral("SP_ESTOQUE_MOVE");
const QString kProductRowTrigger = QStringLiteral("TR_C000025_SALDO");

// The balance row a new product gets: the branch the movements carry (none: the ledger leaves
// CODFILIAL empty), all figures at zero. The opening stock comes in as a movement, so that the
// balance keeps following from the movements alone.
QString productRowSameBranch()
{
    return QStringLiteral("CODPRODUTO = NEW.CODIGO AND CODFILIAL IS NULL");
}

QString productRowInsert()
{
    return QStringLiteral("INSERT INTO C000100 (CODPRODUTO, CODFILIAL, ESTOQUE_INICIAL, ENTRADAS,"
                          " SAIDAS, ESTOQUE_ATUAL) VALUES (NEW.CODIGO, NULL, 0, 0, 0, 0)");
}

// An exit of -5 at sense 1 gives V_SAI 5; taken back at sense -1 it gives V_SAI -5, so SAIDAS
// returns to its former figure. If another connection inserts the balance row between the EXISTS
// test and the insert, the key violation is caught and the update is tried instead. Should that
// update reach no row, the bare EXCEPTION raises the error again, so the movement fails rather
// than being lost from the balance.
QList<StockRoutine> firebirdRoutines()
{
    // Firebird needs the colon on variables inside SQL statements, to tell them from columns.
    const QString v = QStringLiteral(":");
    const QString same = QStringLiteral("CODFILIAL IS NOT DISTINCT FROM :P_FILIAL");
    // P_SENTIDO 1 applies a movement, -1 takes it back (a take-back leaves the dates alone).
    const QString procedure
        = QStringLiteral(
              "CREATE PROCEDURE %1 (P_PRODUTO VARCHAR(10), P_FILIAL VARCHAR(10),"
              " P_QTDE NUMERIC(18,4), P_DATA TIMESTAMP, P_SENTIDO SMALLINT)"
              " AS"
              " DECLARE VARIABLE V_ENT NUMERIC(18,4) = 0;"
              " DECLARE VARIABLE V_SAI NUMERIC(18,4) = 0;"
              " DECLARE VARIABLE V_DATA TIMESTAMP;"
              " BEGIN"
              " IF (P_PRODUTO IS NULL OR P_QTDE IS NULL OR P_QTDE = 0) THEN EXIT;"
              " IF (P_QTDE > 0) THEN V_ENT = P_QTDE * P_SENTIDO;"
              " ELSE V_SAI = -P_QTDE * P_SENTIDO;"
              " IF (P_SENTIDO > 0) THEN V_DATA = P_DATA;"
              " IF (EXISTS (SELECT 1 FROM C000100 WHERE CODPRODUTO = :P_PRODUTO AND %2))"
              " THEN %3;"
              " ELSE BEGIN %4;"
              " WHEN GDSCODE unique_key_violation DO BEGIN %3;"
              " IF (ROW_COUNT = 0) THEN EXCEPTION; END"
              " END"
              " END")
              .arg(kProcedure, same, balanceUpdate(v, same), balanceInsert(v));
    // It has to be a before-trigger: NEW can still be changed there, and the after-trigger reads
    // the value it stores.
    const QString signRule = QStringLiteral("CREATE TRIGGER TR_C000032_SINAL FOR C000032 ACTIVE"
                                            " BEFORE INSERT OR UPDATE POSITION 0 AS"
                                            " BEGIN NEW.MOVIMENTO_ESTOQUE = %1; END")
                                 .arg(signRuleExpression());
    // An update that touches none of the four compared columns leaves the balance alone. Otherwise
    // the old row is taken back and the new one applied, which also covers a change of product or
    // branch: an entry corrected from 5 to 8 moves ENTRADAS by -5 and then by 8.
    const QString upkeep
        = QStringLiteral("CREATE TRIGGER TR_C000032_ESTOQUE FOR C000032 ACTIVE"
                         " AFTER INSERT OR UPDATE OR DELETE POSITION 0 AS"
                         " BEGIN"
                         " IF (UPDATING AND OLD.CODPRODUTO IS NOT DISTINCT FROM NEW.CODPRODUTO"
                         " AND OLD.CODFILIAL IS NOT DISTINCT FROM NEW.CODFILIAL"
                         " AND OLD.MOVIMENTO_ESTOQUE IS NOT DISTINCT FROM NEW.MOVIMENTO_ESTOQUE"
                         " AND OLD.DATA IS NOT DISTINCT FROM NEW.DATA) THEN EXIT;"
                         " IF (UPDATING OR DELETING) THEN EXECUTE PROCEDURE %1(OLD.CODPRODUTO,"
                         " OLD.CODFILIAL, OLD.MOVIMENTO_ESTOQUE, OLD.DATA, -1);"
                         " IF (INSERTING OR UPDATING) THEN EXECUTE PROCEDURE %1(NEW.CODPRODUTO,"
                         " NEW.CODFILIAL, NEW.MOVIMENTO_ESTOQUE, NEW.DATA, 1);"
                         " END")
              .arg(kProcedure);
    const QString productRow
        = QStringLiteral("CREATE TRIGGER %1 FOR C000025 ACTIVE AFTER INSERT POSITION 0 AS"
                         " BEGIN"
                         " IF (NOT EXISTS (SELECT 1 FROM C000100 WHERE %2)) THEN %3;"
                         " END")
              .arg(kProductRowTrigger, productRowSameBranch(), productRowInsert());
    // The procedure comes first because Firebird looks it up when the trigger that calls it is
    // created.
    return {
        {kProcedure, true, procedure},
        {QStringLiteral("TR_C000032_SINAL"), false, signRule},
        {QStringLiteral("TR_C000032_ESTOQUE"), false, upkeep},
        {kProductRowTrigger, false, productRow},
    };
}

// Here each trigger serves one event, so the sign rule takes two triggers and the upkeep three,
// where the Firebird form has one of each.
QList<StockRoutine> mariaDbRoutines()
{
    // Variables carry no mark here, and MariaDB prefers a variable to a column of the same name.
    // The P_ and V_ prefixes keep the two apart.
    const QString v;
    const QString same = QStringLiteral("CODFILIAL <=> P_FILIAL");
    const QString procedure
        = QStringLiteral("CREATE PROCEDURE %1 (IN P_PRODUTO VARCHAR(10), IN P_FILIAL VARCHAR(10),"
                         " IN P_QTDE DECIMAL(18,4), IN P_DATA DATETIME(3), IN P_SENTIDO SMALLINT)"
                         " BEGIN"
                         " DECLARE V_ENT DECIMAL(18,4) DEFAULT 0;"
                         " DECLARE V_SAI DECIMAL(18,4) DEFAULT 0;"
                         " DECLARE V_DATA DATETIME(3) DEFAULT NULL;"
                         " IF P_PRODUTO IS NOT NULL AND P_QTDE IS NOT NULL AND P_QTDE <> 0 THEN"
                         " IF P_QTDE > 0 THEN SET V_ENT = P_QTDE * P_SENTIDO;"
                         " ELSE SET V_SAI = -P_QTDE * P_SENTIDO; END IF;"
                         " IF P_SENTIDO > 0 THEN SET V_DATA = P_DATA; END IF;"
                         " IF EXISTS (SELECT 1 FROM C000100 WHERE CODPRODUTO = P_PRODUTO AND %2)"
                         " THEN %3;"
                         " ELSE %4 ON DUPLICATE KEY UPDATE%5;"
                         " END IF;"
                         " END IF;"
                         " END")
              .arg(kProcedure, same, balanceUpdate(v, same), balanceInsert(v),
                   balanceAssignments(v));
    const QString signRule = QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON C000032 FOR EACH ROW"
                                            " SET NEW.MOVIMENTO_ESTOQUE = %3");
    const QString take = QStringLiteral("CALL %1(OLD.CODPRODUTO, OLD.CODFILIAL,"
                                        " OLD.MOVIMENTO_ESTOQUE, OLD.DATA, -1)")
                             .arg(kProcedure);
    const QString give = QStringLiteral("CALL %1(NEW.CODPRODUTO, NEW.CODFILIAL,"
                                        " NEW.MOVIMENTO_ESTOQUE, NEW.DATA, 1)")
                             .arg(kProcedure);
    const QString after = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON C000032 FOR EACH ROW %3");
    // The null-safe <=> gives true or false even for nulls. With a plain equals sign, a null
    // branch would make the whole condition null and the change would not reach the balance.
    const QString changed = QStringLiteral(
        "IF NOT (OLD.CODPRODUTO <=> NEW.CODPRODUTO AND OLD.CODFILIAL <=> NEW.CODFILIAL"
        " AND OLD.MOVIMENTO_ESTOQUE <=> NEW.MOVIMENTO_ESTOQUE AND OLD.DATA <=> NEW.DATA)"
        " THEN %1; %2; END IF");
    return {
        {kProcedure, true, procedure},
        {QStringLiteral("TR_C000032_SINAL_I"), false,
         signRule.arg(QStringLiteral("TR_C000032_SINAL_I"), QStringLiteral("INSERT"),
                      signRuleExpression())},
        {QStringLiteral("TR_C000032_SINAL_U"), false,
         signRule.arg(QStringLiteral("TR_C000032_SINAL_U"), QStringLiteral("UPDATE"),
                      signRuleExpression())},
        {QStringLiteral("TR_C000032_ESTOQUE_I"), false,
         after.arg(QStringLiteral("TR_C000032_ESTOQUE_I"), QStringLiteral("INSERT"), give)},
        {QStringLiteral("TR_C000032_ESTOQUE_U"), false,
         after.arg(QStringLiteral("TR_C000032_ESTOQUE_U"), QStringLiteral("UPDATE"),
                   changed.arg(take, give))},
        {QStringLiteral("TR_C000032_ESTOQUE_D"), false,
         after.arg(QStringLiteral("TR_C000032_ESTOQUE_D"), QStringLiteral("DELETE"), take)},
        {kProductRowTrigger, false,
         QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON C000025 FOR EACH ROW"
                        " IF NOT EXISTS (SELECT 1 FROM C000100 WHERE %2) THEN %3; END IF")
             .arg(kProductRowTrigger, productRowSameBranch(), productRowInsert())},
    };
}

} // namespace

// Tests the codes in the same order as signRuleExpression and must give the same result. A minus
// code turns the sign round, so code 4 with -2 gives 2.
double movimentoEstoque(int codigoMovimento, double qtde, double current)
{
    if (std::find(kPlusCodes.begin(), kPlusCodes.end(), codigoMovimento) != kPlusCodes.end())
        return qtde;
    if (std::find(kMinusCodes.begin(), kMinusCodes.end(), codigoMovimento) != kMinusCodes.end())
        return -qtde;
    if (codigoMovimento == kNoStockCode)
        return 0.0;
    return current;
}

// CODPRODUTO leads the key, so the index also serves look-ups by product alone. Creating it fails
// on a table that already holds two rows with the same product and branch.
QString balanceKeyStatement(Dialect dialect)
{
    return QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3, %4)")
        .arg(quoted(QStringLiteral("UX_C000100_PRODUTO_FILIAL"), dialect),
             quoted(QStringLiteral("C000100"), dialect),
             quoted(QStringLiteral("CODPRODUTO"), dialect),
             quoted(QStringLiteral("CODFILIAL"), dialect));
}

QList<StockRoutine> stockBalanceRoutines(Dialect dialect)
{
    return dialect == Dialect::Firebird ? firebirdRoutines() : mariaDbRoutines();
}

} // namespace kd::schema
