#pragma once
// Reading a user's digital certificate: a PKCS#12 file with its password,
// from which the user administration keeps the holder, his CPF or CNPJ (the
// Brazilian fields of the certificate's alternative names, else the number
// after ":" in its common name), the serial number, the issuer, the expiry
// and the thumbprint. The password is used only to open the file.

#include <optional>
#include <string>
#include <string_view>

namespace tolv {

struct DadosCertificado {
    int tipo = 1;                 //!< 0 unknown, 1 A1 (a file), 2 A3 (a token): a file is always A1
    std::string thumbprint;       //!< SHA-1 of the certificate, 40 upper-case hex digits
    std::string certificadora;    //!< the issuer's common name (else its organisation)
    std::string cpf_cnpj;         //!< digits only; empty when the certificate carries none
    std::string vencimento;       //!< "DD/MM/YYYY HH:NN:SS", UTC
    std::string serial;           //!< upper-case hex
    std::string razao_social;     //!< the holder's name: the common name before ":"
    bool vencido = false;         //!< expired at the moment it was read
};

//! Why a file was not read.
enum class FalhaCertificado { SenhaIncorreta, NaoEhCertificado };

struct LeituraCertificado {
    std::optional<DadosCertificado> dados;
    FalhaCertificado falha = FalhaCertificado::NaoEhCertificado;
};

//! Opens the PKCS#12 bytes with the password and reads the holder's certificate.
LeituraCertificado LeCertificado(std::string_view pfx, const std::string& senha);

}  // namespace tolv
