/*
 * Works out the UTC offset text, such as "-03:00", that goes with a date-time in a Brazilian
 * state. FusoHorarioDaUF takes a locked copy of the process-wide settings and follows one of three
 * paths: the C library's local time, the stored text, or a fixed table of states. The table path
 * asks HorarioDeVeraoNaUF, which builds the summer-time limits from Sunday arithmetic and the date
 * of Easter. The zero date travels through these calendar steps as "no such date" and ends up as
 * no summer time.
 */
#include "nfe/model/xml/timezone.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "nfe/model/xml/fisexception.h"

namespace kd::nfe::xml {

namespace {

constexpr std::int64_t msecsPorDia = 86'400'000;

// 0 for Sunday. The zero date, 30/12/1899, was a Saturday.
int diaDaSemana(DateTime data)
{
    // Division truncates toward zero, so a moment before the zero date that is not a whole day is
    // moved one day back: -1 ms gives 0 and then -1, Friday 29/12/1899.
    std::int64_t dias = data.msecsSinceZero() / msecsPorDia;
    if (data.msecsSinceZero() < 0 && data.msecsSinceZero() % msecsPorDia != 0)
        --dias;
    // Day 0 gives 6, Saturday, and day 1 gives 0, Sunday. The added 7 and second remainder bring
    // negative results back into 0 to 6.
    return int(((dias + 6) % 7 + 7) % 7);
}

std::string formatarOffset(long segundos)
{
    const char sinal = segundos < 0 ? '-' : '+';
    // The sign is set apart first so that the division and remainder work on a positive count of
    // minutes: -12600 seconds give 210 minutes and "-03:30".
    const long total = std::labs(segundos) / 60;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%c%02ld:%02ld", sinal, total / 60, total % 60);
    return buffer;
}

long offsetLocal(std::tm local)
{
    // -1 leaves it to mktime to decide whether summer time applied at that moment; a fixed 0 or 1
    // could shift the hour.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    std::tm resolvido{};
    localtime_r(&t, &resolvido);
    return resolvido.tm_gmtoff;
}

} // namespace

TTimeZoneConf::TTimeZoneConf(const TTimeZoneConf &other)
{
    // A mutex cannot be copied, so the new object has its own. Only the source is locked, since no
    // other thread can see this object yet.
    std::lock_guard lock(other.m_mutex);
    m_modo = other.m_modo;
    m_timeZoneStr = other.m_timeZoneStr;
}

TTimeZoneConf &TTimeZoneConf::operator=(const TTimeZoneConf &other)
{
    Assign(other);
    return *this;
}

TTimeZoneModoDeteccao TTimeZoneConf::ModoDeteccao() const
{
    std::lock_guard lock(m_mutex);
    return m_modo;
}

std::string TTimeZoneConf::TimeZoneStr() const
{
    std::lock_guard lock(m_mutex);
    return m_timeZoneStr;
}

void TTimeZoneConf::SetTimeZoneStr(const std::string &valor)
{
    std::lock_guard lock(m_mutex);
    if (valor == m_timeZoneStr)
        return;
    if (m_modo != TTimeZoneModoDeteccao::tzManual) {
        m_timeZoneStr.clear();
        return;
    }
    if (valor.find_first_not_of(' ') == std::string::npos) {
        m_timeZoneStr = FusoHorarioDoSistema();
        return;
    }
    if (valor.size() != 6)
        throw EFisException("Tamanho de TimeZone deve ser 6. Ex: -03:00");
    if (valor[0] != '+' && valor[0] != '-')
        throw EFisException("Primeiro caractere deve ser \"+,-\". Ex: -03:00");
    if (valor[3] != ':')
        throw EFisException("Quarto caractere deve ser \":\". Ex: -03:00");
    auto numero = [](char a, char b) {
        return (a >= '0' && a <= '9' && b >= '0' && b <= '9') ? (a - '0') * 10 + (b - '0') : -1;
    };
    const int horas = numero(valor[1], valor[2]);
    const int horasComSinal = valor[0] == '-' ? -horas : horas;
    // horas is tested apart from the signed value: "-x3:00" gives -1, which the minus sign turns
    // into 1, a value inside the range.
    if (horas < 0 || horasComSinal < -11 || horasComSinal > 14)
        throw EFisException("Hora deve estar entre -11 a +14. Ex: -03:00");
    const int minutos = numero(valor[4], valor[5]);
    if (minutos < 0 || minutos > 59)
        throw EFisException("Minuto deve estar entre 0 a 59. Ex: -03:00");
    m_timeZoneStr = valor;
}

void TTimeZoneConf::SetModoDeteccao(TTimeZoneModoDeteccao valor)
{
    std::lock_guard lock(m_mutex);
    if (valor == m_modo)
        return;
    m_modo = valor;
    if (valor != TTimeZoneModoDeteccao::tzManual)
        m_timeZoneStr.clear();
    else if (m_timeZoneStr.empty())
        m_timeZoneStr = FusoHorarioDoSistema();
}

void TTimeZoneConf::Assign(const TTimeZoneConf &source)
{
    if (&source == this)
        return;
    // Both mutexes are taken together without deadlock, even when two threads assign a pair of
    // objects to each other. The self test above must come first, as one thread may not lock the
    // same mutex twice.
    std::scoped_lock lock(m_mutex, source.m_mutex);
    m_modo = source.m_modo;
    m_timeZoneStr = source.m_timeZoneStr;
}

TTimeZoneConf &InstanciaTimeZoneConf()
{
    static TTimeZoneConf instancia;
    return instancia;
}

std::string FusoHorarioDoSistema()
{
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    return formatarOffset(local.tm_gmtoff);
}

std::string FusoHorarioDoSistema(DateTime momento)
{
    std::tm local{};
    local.tm_year = momento.year() - 1900;
    local.tm_mon = momento.month() - 1;
    local.tm_mday = momento.day();
    local.tm_hour = momento.hour();
    local.tm_min = momento.minute();
    local.tm_sec = momento.second();
    return formatarOffset(offsetLocal(local));
}

std::string FusoHorarioDaUF(const std::string &uf, DateTime momento)
{
    // A copy, so that the mode and the text belong together even if another thread changes the
    // settings between the two reads below.
    const TTimeZoneConf conf = InstanciaTimeZoneConf();
    switch (conf.ModoDeteccao()) {
    case TTimeZoneModoDeteccao::tzSistema:
        return FusoHorarioDoSistema(momento);
    case TTimeZoneModoDeteccao::tzManual:
        return conf.TimeZoneStr();
    case TTimeZoneModoDeteccao::tzPCN:
        break;
    }
    const std::string u = (uf.empty() || uf == "90" || uf == "91") ? std::string("DF") : uf;
    const bool verao = HorarioDeVeraoNaUF(u, momento);
    const std::string celula = "." + u + ".";
    // Only MT and MS can reach "-03:00" here, because HorarioDeVeraoNaUF lists none of AM, RR and
    // RO.
    if (std::string(".AM.RR.RO.MT.MS.").find(celula) != std::string::npos)
        return verao ? "-03:00" : "-04:00";
    if (std::string(".AP.PA.MA.PI.TO.GO.CE.RN.PB.PE.AL.SE.BA.MG.ES.RJ.SP.PR.SC.RS.DF.")
            .find(celula)
        != std::string::npos)
        return verao ? "-02:00" : "-03:00";
    if (u == "AC")
        return "-05:00";
    return "-03:00";
}

bool HorarioDeVeraoNaUF(const std::string &uf, DateTime momento)
{
    if (uf.empty()
        || std::string(".MT.MS.GO.MG.ES.RJ.SP.PR.SC.RS.DF.").find(uf) == std::string::npos)
        return false;
    // Summer time crosses the new year, so the months from October on pair this year's start with
    // next year's end, and the others last year's start with this year's end. 15/12/2018 is tested
    // against 04/11/2018 and 17/02/2019; from October 2019 on there is no start, hence no summer
    // time.
    const int ano = momento.year();
    const bool fimDeAno = momento.month() >= 10;
    const DateTime inicio = InicioHorarioDeVerao(fimDeAno ? ano : ano - 1);
    const DateTime fim = FimHorarioDeVerao(fimDeAno ? ano + 1 : ano);
    if (inicio.isNull() || fim.isNull())
        return false;
    return momento >= inicio && momento <= fim;
}

DateTime InicioHorarioDeVerao(int ano)
{
    if (ano <= 2017)
        return TerceiroDomingoDoMes(ano, 10);
    if (ano == 2018)
        return PrimeiroDomingoDoMes(ano, 11);
    return DateTime();
}

DateTime FimHorarioDeVerao(int ano)
{
    if (ano >= 2020)
        return DateTime();
    DateTime fim = TerceiroDomingoDoMes(ano, 2);
    // Carnival is a Tuesday, so two days earlier is its Sunday. In 2015 that was 15/02, also the
    // third Sunday, and the end moves to 22/02.
    if (DataDoCarnaval(ano).addDays(-2) == fim)
        fim = fim.addDays(7);
    return fim;
}

DateTime PrimeiroDomingoDoMes(int ano, int mes)
{
    for (int dia = 1; dia <= 7; ++dia) {
        const DateTime data = DateTime::fromDate(ano, mes, dia);
        if (diaDaSemana(data) == 0)
            return data;
    }
    return DateTime();
}

DateTime TerceiroDomingoDoMes(int ano, int mes)
{
    const DateTime primeiro = PrimeiroDomingoDoMes(ano, mes);
    // A missing first Sunday is passed on as it is; adding 14 days would turn the zero date into
    // an ordinary one.
    return primeiro.isNull() ? primeiro : primeiro.addDays(14);
}

DateTime DataDoCarnaval(int ano)
{
    const DateTime pascoa = DataDaPascoa(ano);
    return pascoa.isNull() ? pascoa : pascoa.addDays(-47);
}

DateTime DataDaPascoa(int ano)
{
    // a + b counts the days after 22 March. For 2016, a = 2 and b = 3 give 27 March; for 2018, a =
    // 10 and b = 0 pass 9 and give 1 April.
    const int a = (19 * (ano % 19) + 24) % 30;
    const int b = (2 * (ano % 4) + 4 * (ano % 7) + 6 * a + 5) % 7;
    if (a + b > 9)
        return DateTime::fromDate(ano, 4, a + b - 9);
    return DateTime::fromDate(ano, 3, a + b + 22);
}

} // namespace kd::nfe::xml
