#pragma once

namespace kd::boleto {

class TFisBoleto;

// What the component needs of a slip printer: it prints every title of the component's list.
// The link is kept on both sides by TFisBoleto::setFisBoletoFC; destroying either side
// clears the other's link.
class TFisBoletoFCClass
{
public:
    TFisBoletoFCClass() = default;
    virtual ~TFisBoletoFCClass();
    TFisBoletoFCClass(const TFisBoletoFCClass &) = delete;
    TFisBoletoFCClass &operator=(const TFisBoletoFCClass &) = delete;

    TFisBoleto *FisBoleto() const { return m_boleto; }
    void setFisBoleto(TFisBoleto *boleto);

    virtual void Imprimir() = 0;

private:
    friend class TFisBoleto;
    TFisBoleto *m_boleto = nullptr;
};

} // namespace kd::boleto
