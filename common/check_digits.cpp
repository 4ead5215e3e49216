/*
 * Computes and checks the digits of CPF and CNPJ numbers and punctuates them. CalculaDigitos works
 * out the first digit from the base, appends it and works out the second from the longer row; both
 * validators compare that result with the text. They expect text without punctuation, which
 * SoCaracteresCNPJ strips for a CNPJ.
 */
#include "common/check_digits.h"

#include <array>
#include <cctype>

#include "common/text_helpers.h"

namespace tolv {

namespace {

constexpr std::array<int, 10> kPesosCPF = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr std::array<int, 13> kPesosCNPJ = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};

bool Digito(char c) { return c >= '0' && c <= '9'; }
bool Maiuscula(char c) { return c >= 'A' && c <= 'Z'; }

//! 11 minus the remainder of the weighted sum by 11; 10 and 11 give 0.
//! `pesos` ends with the weight of the last value.
template <size_t N>
int Digito11(const int* valores, size_t n, const std::array<int, N>& pesos) {
    long soma = 0;
    // Aligns the weights to the right, so one table serves both passes: nine CPF values start at
    // weight 10, ten at weight 11.
    const size_t desloca = N - n;
    for (size_t i = 0; i < n; ++i) soma += long{pesos[desloca + i]} * valores[i];
    // For the CPF base 123456789 the sums are 210 and 255. 210 % 11 is 1, so 10, which gives 0;
    // 255 % 11 is 2, which gives 9: the number ends in 09.
    const int dv = 11 - static_cast<int>(soma % 11);
    return dv >= 10 ? 0 : dv;
}

}  // namespace

DigitosVerificadores CalculaDigitos(std::string_view base, bool cnpj) {
    const size_t n = cnpj ? 12 : 9;
    // Room for twelve CNPJ values and the first digit; places that a short base leaves out count
    // as 0.
    std::array<int, 13> v{};
    for (size_t i = 0; i < n && i < base.size(); ++i) v[i] = static_cast<unsigned char>(base[i]) - 48;
    DigitosVerificadores d{};
    d.dv1 = cnpj ? Digito11(v.data(), n, kPesosCNPJ) : Digito11(v.data(), n, kPesosCPF);
    v[n] = d.dv1;
    d.dv2 = cnpj ? Digito11(v.data(), n + 1, kPesosCNPJ) : Digito11(v.data(), n + 1, kPesosCPF);
    return d;
}

bool ValidaCPF(std::string_view CPF) {
    if (CPF.size() < 11) return false;
    for (size_t i = 0; i < 9; ++i)
        if (!Digito(CPF[i])) return false;
    bool iguais = true;
    for (size_t i = 1; i < 9; ++i) iguais = iguais && CPF[i] == CPF[0];
    // Equal digits satisfy the arithmetic, 11111111111 for one, so they need their own test.
    if (iguais) return false;
    const auto d = CalculaDigitos(CPF, false);
    return CPF[9] == '0' + d.dv1 && CPF[10] == '0' + d.dv2;
}

bool ValidaCNPJ(std::string_view CNPJ) {
    if (CNPJ.size() < 14) return false;
    for (size_t i = 0; i < 12; ++i)
        if (!Digito(CNPJ[i]) && !Maiuscula(CNPJ[i])) return false;
    const auto d = CalculaDigitos(CNPJ, true);
    return CNPJ[12] == '0' + d.dv1 && CNPJ[13] == '0' + d.dv2;
}

std::string SoCaracteresCNPJ(std::string_view texto) {
    std::string r;
    for (char c : texto) {
        if (Digito(c) || Maiuscula(c)) r += c;
        else if (c >= 'a' && c <= 'z') r += static_cast<char>(c - 'a' + 'A');
    }
    return r;
}

std::string FormataCPFCNPJ(std::string_view Documento) {
    const std::string t = Trim(Documento);
    if (t.empty()) return std::string(Documento);
    auto cnpj = [](const std::string& c) {
        return c.substr(0, 2) + "." + c.substr(2, 3) + "." + c.substr(5, 3) + "/" + c.substr(8, 4) + "-" + c.substr(12, 2);
    };
    // An alphanumeric CNPJ: 12 digits and letters, at least one letter, then two digits.
    const std::string c = SoCaracteresCNPJ(t);
    // Tested before the digits alone: a CNPJ with three letters leaves 11 digits, which would be
    // formatted as a CPF.
    if (c.size() == 14 && Digito(c[12]) && Digito(c[13]) && SoNumeros(c).size() < 14) return cnpj(c);
    const std::string d = SoNumeros(t);
    if (d.size() == 11) return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
    if (d.size() == 14) return cnpj(d);
    return std::string(Documento);
}

}  // namespace tolv
