/*
 * Pins the dates of Brazilian summer time, the offset given for a state and the checks on a
 * manually set offset. The functions that give an offset consult one process-wide settings object,
 * so most tests first put that object in the mode they need; the fixture copies it beforehand and
 * puts the copy back afterwards. A local TTimeZoneConf stays private to its test until it is
 * assigned to the shared one. The fixture does not cover the TZ environment variable, so the test
 * that changes it must undo that itself.
 */
#include "nfe/model/xml/timezone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>

#include "nfe/model/xml/fisexception.h"

namespace kd::nfe::xml {
namespace {

// Restores the process-wide settings and the zone after each test.
class FusoHorario : public ::testing::Test
{
protected:
    void SetUp() override { m_antes.Assign(InstanciaTimeZoneConf()); }
    void TearDown() override { InstanciaTimeZoneConf().Assign(m_antes); }

    static void modo(TTimeZoneModoDeteccao m) { InstanciaTimeZoneConf().SetModoDeteccao(m); }

    TTimeZoneConf m_antes;
};

TEST_F(FusoHorario, SummerTimeCalendar)
{
    EXPECT_EQ(DataDaPascoa(2012), DateTime::fromDate(2012, 4, 8));
    EXPECT_EQ(DataDaPascoa(2019), DateTime::fromDate(2019, 4, 21));
    // Carnival Tuesday is 47 days before Easter: 8 April 2012 less 47 days is 21 February.
    EXPECT_EQ(DataDoCarnaval(2012), DateTime::fromDate(2012, 2, 21));
    EXPECT_EQ(PrimeiroDomingoDoMes(2018, 11), DateTime::fromDate(2018, 11, 4));
    EXPECT_EQ(TerceiroDomingoDoMes(2017, 10), DateTime::fromDate(2017, 10, 15));
    // Carnival Sunday on the third Sunday of February pushes the end a week.
    EXPECT_EQ(FimHorarioDeVerao(2012), DateTime::fromDate(2012, 2, 26));
    // Easter of 2015 is 5 April, so Carnival Sunday is 15 February, again the third Sunday, and
    // the end moves to the 22nd.
    EXPECT_EQ(FimHorarioDeVerao(2015), DateTime::fromDate(2015, 2, 22));
    EXPECT_EQ(InicioHorarioDeVerao(2018), DateTime::fromDate(2018, 11, 4));
    // Carnival of 2019 falls in March, so the third Sunday of February stands.
    EXPECT_EQ(FimHorarioDeVerao(2019), DateTime::fromDate(2019, 2, 17));
    // The season begun in November 2018 still ends in 2019, so the start turns null a year before
    // the end does.
    EXPECT_TRUE(InicioHorarioDeVerao(2019).isNull());
    EXPECT_TRUE(FimHorarioDeVerao(2020).isNull());

    struct Caso
    {
        DateTime momento;
        bool verao;
    };
    // The start is inclusive from its midnight, and the end day counts for its midnight alone: one
    // second later is already standard time. December 2019 must be false because that year has no
    // start.
    const Caso casos[] = {
        {DateTime::fromDateTime(2012, 2, 25, 23, 0, 0), true},
        {DateTime::fromDate(2012, 2, 26), true}, // the end day's midnight
        {DateTime::fromDateTime(2012, 2, 26, 0, 0, 1), false},
        {DateTime::fromDateTime(2018, 11, 3, 23, 59, 59), false},
        {DateTime::fromDate(2018, 11, 4), true},
        {DateTime::fromDateTime(2019, 2, 16, 12, 0, 0), true},
        {DateTime::fromDateTime(2019, 2, 17, 1, 0, 0), false},
        {DateTime::fromDate(2019, 12, 1), false},
        {DateTime::fromDate(2017, 7, 1), false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(DateTime(c.momento).year());
        EXPECT_EQ(HorarioDeVeraoNaUF("SP", c.momento), c.verao);
    }
    EXPECT_FALSE(HorarioDeVeraoNaUF("BA", DateTime::fromDate(2018, 1, 1)));
    // An empty state has no summer time here, although FusoHorarioDaUF counts it as DF and gives
    // -02:00 for the same day.
    EXPECT_FALSE(HorarioDeVeraoNaUF("", DateTime::fromDate(2018, 1, 1)));
}

TEST_F(FusoHorario, ByUF)
{
    modo(TTimeZoneModoDeteccao::tzPCN);
    const DateTime verao = DateTime::fromDate(2018, 1, 1);
    const DateTime depois = DateTime::fromDate(2020, 1, 1);
    EXPECT_EQ(FusoHorarioDaUF("SP", verao), "-02:00");
    EXPECT_EQ(FusoHorarioDaUF("SP", depois), "-03:00");
    // MT stands at -04:00 and gains the summer hour; AM has the same base but stays at -04:00 on
    // the summer date.
    EXPECT_EQ(FusoHorarioDaUF("MT", verao), "-03:00");
    EXPECT_EQ(FusoHorarioDaUF("MT", depois), "-04:00");
    EXPECT_EQ(FusoHorarioDaUF("AM", verao), "-04:00");
    EXPECT_EQ(FusoHorarioDaUF("BA", verao), "-03:00");
    EXPECT_EQ(FusoHorarioDaUF("AC", verao), "-05:00");
    EXPECT_EQ(FusoHorarioDaUF("AC", depois), "-05:00");
    EXPECT_EQ(FusoHorarioDaUF("", verao), "-02:00"); // counts as DF
    EXPECT_EQ(FusoHorarioDaUF("91", verao), "-02:00");
    EXPECT_EQ(FusoHorarioDaUF("EX", verao), "-03:00");
}

TEST_F(FusoHorario, ManualOffsetAndItsMessages)
{
    TTimeZoneConf conf;
    EXPECT_EQ(conf.ModoDeteccao(), TTimeZoneModoDeteccao::tzSistema);
    conf.SetTimeZoneStr("-03:00");
    EXPECT_EQ(conf.TimeZoneStr(), ""); // not manual: always empty

    conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    // Switching to manual starts from the system's offset; the "-03:00" given in the earlier mode
    // is not brought back.
    EXPECT_EQ(conf.TimeZoneStr(), FusoHorarioDoSistema());
    conf.SetTimeZoneStr("+05:30");
    EXPECT_EQ(conf.TimeZoneStr(), "+05:30");

    struct Caso
    {
        const char *valor;
        const char *mensagem;
    };
    // The rows follow the order of the checks: length, sign, colon, hour, minute. "03:00 " carries
    // a trailing blank to reach six characters and so get past the length check to the sign.
    const Caso casos[] = {
        {"-0300", "Tamanho de TimeZone deve ser 6. Ex: -03:00"},
        {"03:00 ", "Primeiro caractere deve ser \"+,-\". Ex: -03:00"},
        {"-03-00", "Quarto caractere deve ser \":\". Ex: -03:00"},
        {"-12:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"+15:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"-0a:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"-03:60", "Minuto deve estar entre 0 a 59. Ex: -03:00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.valor);
        try {
            conf.SetTimeZoneStr(c.valor);
            ADD_FAILURE() << "accepted";
        } catch (const EFisException &e) {
            EXPECT_STREQ(e.what(), c.mensagem);
        }
        // A refused value must leave the previous offset in force.
        EXPECT_EQ(conf.TimeZoneStr(), "+05:30");
    }
    conf.SetTimeZoneStr("+14:00");
    EXPECT_EQ(conf.TimeZoneStr(), "+14:00");
    // A blank value is no error: it goes back to the system's offset.
    conf.SetTimeZoneStr("  ");
    EXPECT_EQ(conf.TimeZoneStr(), FusoHorarioDoSistema());

    InstanciaTimeZoneConf().Assign(conf);
    // In manual mode the set offset answers for the state, summer date or not.
    EXPECT_EQ(FusoHorarioDaUF("SP", DateTime::fromDate(2018, 1, 1)), conf.TimeZoneStr());
    conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
    EXPECT_EQ(conf.TimeZoneStr(), "");
}

// The system offset is the one of the moment asked, not today's.
TEST_F(FusoHorario, SystemOffsetOfTheMomentAsked)
{
    const char *antes = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer getenv returned; afterwards
    // that pointer serves just to tell whether TZ was set at all.
    const std::string tzAntes = antes ? antes : "";
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
    modo(TTimeZoneModoDeteccao::tzSistema);
    EXPECT_EQ(FusoHorarioDaUF("SP", DateTime::fromDateTime(2018, 1, 10, 12, 0, 0)), "-02:00");
    EXPECT_EQ(FusoHorarioDaUF("SP", DateTime::fromDateTime(2018, 7, 10, 12, 0, 0)), "-03:00");
    EXPECT_EQ(FusoHorarioDoSistema(), "-03:00");
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    EXPECT_EQ(FusoHorarioDoSistema(DateTime::fromDate(2024, 3, 1)), "+05:30");
    // The checks above are EXPECT and not ASSERT, so a failed one still reaches this restoring
    // step.
    if (antes)
        setenv("TZ", tzAntes.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Writers on one thread, readers on another: every read sees a whole setting.
TEST_F(FusoHorario, SharedSettingsAreLocked)
{
    // BA has no summer time, so the two settings answer -04:00 and -03:00; another value would
    // mean a read that mixed them.
    TTimeZoneConf manual;
    manual.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    manual.SetTimeZoneStr("-04:00");
    TTimeZoneConf pcn;
    pcn.SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);

    InstanciaTimeZoneConf().Assign(pcn);
    std::thread escritor([&] {
        for (int i = 0; i < 20000; ++i)
            InstanciaTimeZoneConf().Assign(i % 2 ? manual : pcn);
    });
    int erros = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string fuso = FusoHorarioDaUF("BA", DateTime::fromDate(2020, 5, 1));
        erros += fuso != "-04:00" && fuso != "-03:00";
    }
    // The writer holds references to manual and pcn, and destroying a thread that was not joined
    // ends the process, so the join comes before the final check.
    escritor.join();
    EXPECT_EQ(erros, 0);
}

} // namespace
} // namespace kd::nfe::xml
