#pragma once

#include <mutex>
#include <string>

#include "nfe/model/document/datetime.h"

// The offset written after the NF-e's date-times ("-03:00"): the computer's, one typed in, or
// the UF's with the Brazilian summer-time rule (which ended in February 2019).
namespace kd::nfe::xml {

using document::DateTime;

enum class TTimeZoneModoDeteccao { tzSistema, tzPCN, tzManual };

// The time-zone settings. The process-wide instance is copied into before notes are generated
// or requests prepared, possibly on a worker thread, so every read and write is locked.
class TTimeZoneConf
{
public:
    TTimeZoneConf() = default;
    TTimeZoneConf(const TTimeZoneConf &other);
    TTimeZoneConf &operator=(const TTimeZoneConf &other);

    TTimeZoneModoDeteccao ModoDeteccao() const;
    std::string TimeZoneStr() const;
    // Outside tzManual the text is always empty; in tzManual a blank value takes the
    // computer's present offset. Throws EFisException with the reason and keeps the old
    // value when the text is not an offset "-03:00" from -11 to +14 hours.
    void SetTimeZoneStr(const std::string &valor);
    void SetModoDeteccao(TTimeZoneModoDeteccao valor);
    // Both fields, without the setters' checks.
    void Assign(const TTimeZoneConf &source);

private:
    mutable std::mutex m_mutex;
    TTimeZoneModoDeteccao m_modo = TTimeZoneModoDeteccao::tzSistema;
    std::string m_timeZoneStr;
};

TTimeZoneConf &InstanciaTimeZoneConf();

// By the process-wide instance's mode. In tzSistema the computer's offset on that moment
// (taken as local time), so a summer date of the past gets the offset it had then.
std::string FusoHorarioDaUF(const std::string &uf, DateTime momento);
// The computer's offset now, or at a local moment: "-03:00".
std::string FusoHorarioDoSistema();
std::string FusoHorarioDoSistema(DateTime momento);
bool HorarioDeVeraoNaUF(const std::string &uf, DateTime momento);

// Steps of the summer-time calendar; the zero date where there is none.
DateTime InicioHorarioDeVerao(int ano);
DateTime FimHorarioDeVerao(int ano);
DateTime PrimeiroDomingoDoMes(int ano, int mes);
DateTime TerceiroDomingoDoMes(int ano, int mes);
DateTime DataDoCarnaval(int ano);
// The simple formula without its century corrections: right in every year summer time ran.
DateTime DataDaPascoa(int ano);

} // namespace kd::nfe::xml
