/*
 * Opens a PKCS#12 file with its password and turns the holder's certificate into plain text
 * fields. LeCertificado parses the bytes, checks the password against the file's MAC, unpacks the
 * certificate and fills DadosCertificado through the helpers: CampoNome for names, CpfCnpjDosNomes
 * for the taxpayer number, DataAsn1 for the expiry. The OpenSSL objects sit in unique_ptrs, so the
 * early returns free them. A result without dados is a failure, and only then does falha mean
 * anything.
 */
#include "common/certificado_digital.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <ctime>
#include <memory>

namespace tolv {

namespace {

template <class T, void (*F)(T*)>
struct Libera {
    void operator()(T* p) const { F(p); }
};
using Pkcs12 = std::unique_ptr<PKCS12, Libera<PKCS12, PKCS12_free>>;
using Cert = std::unique_ptr<X509, Libera<X509, X509_free>>;
using Chave = std::unique_ptr<EVP_PKEY, Libera<EVP_PKEY, EVP_PKEY_free>>;
using Bio = std::unique_ptr<BIO, Libera<BIO, BIO_free_all>>;
// Frees the certificates in the stack as well as the stack itself; sk_X509_free alone would leak
// them.
void LiberaPilha(STACK_OF(X509) * p) { sk_X509_pop_free(p, X509_free); }
void LiberaNomes(GENERAL_NAMES* p) { GENERAL_NAMES_free(p); }

// Brazilian certificate fields of the alternative names (otherName).
constexpr const char* kOidPessoaFisica = "2.16.76.1.3.1";  // birth date (8), CPF (11), ...
constexpr const char* kOidCnpj = "2.16.76.1.3.3";          // the company's CNPJ (14)
constexpr const char* kOidResponsavel = "2.16.76.1.3.4";   // the company's responsible person: date, CPF, ...

std::string Digitos(std::string_view s) {
    std::string d;
    for (char c : s)
        if (std::isdigit(static_cast<unsigned char>(c))) d += c;
    return d;
}

std::string TextoAsn1(const ASN1_TYPE* t) {
    if (!t) return {};
    switch (t->type) {
        case V_ASN1_UTF8STRING:
        case V_ASN1_PRINTABLESTRING:
        case V_ASN1_IA5STRING:
        case V_ASN1_OCTET_STRING:
        case V_ASN1_VISIBLESTRING: {
            const ASN1_STRING* s = t->value.asn1_string;
            return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), size_t(ASN1_STRING_length(s)));
        }
        default:
            return {};
    }
}

std::string CampoNome(const X509_NAME* nome, int nid) {
    const int i = X509_NAME_get_index_by_NID(nome, nid, -1);
    if (i < 0) return {};
    const ASN1_STRING* s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i));
    unsigned char* utf8 = nullptr;
    // Converts whatever ASN.1 string type the name uses into a buffer that OpenSSL allocates,
    // hence the OPENSSL_free after the copy.
    const int n = ASN1_STRING_to_UTF8(&utf8, s);
    if (n < 0) return {};
    std::string r(reinterpret_cast<char*>(utf8), size_t(n));
    OPENSSL_free(utf8);
    return r;
}

std::string CpfCnpjDosNomes(X509* cert) {
    std::unique_ptr<GENERAL_NAMES, Libera<GENERAL_NAMES, LiberaNomes>> nomes(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
    if (!nomes) return {};
    std::string cnpj, cpf;
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes.get(), i);
        if (g->type != GEN_OTHERNAME) continue;
        char oid[80];
        // The last argument 1 asks for the dotted number; with 0 an object known to OpenSSL would
        // come back by name and not match the constants.
        OBJ_obj2txt(oid, sizeof oid, g->d.otherName->type_id, 1);
        const std::string valor = TextoAsn1(g->d.otherName->value);
        if (std::string_view(oid) == kOidCnpj) {
            const std::string d = Digitos(valor);
            // A number of zeros only counts as absent, which leaves room for the CPF.
            if (d.size() >= 14 && d.find_first_not_of('0') != std::string::npos) cnpj = d.substr(0, 14);
        } else if (std::string_view(oid) == kOidPessoaFisica || std::string_view(oid) == kOidResponsavel) {
            if (valor.size() >= 19) {
                // Eight digits of date come first, so the CPF is at positions 8 to 18:
                // "0101198012345678909" gives "12345678909". A non-digit in that span leaves fewer
                // than 11 digits and the entry is skipped. The first usable CPF is kept.
                const std::string d = Digitos(valor.substr(8, 11));
                if (d.size() == 11 && d.find_first_not_of('0') != std::string::npos && cpf.empty()) cpf = d;
            }
        }
    }
    // A company's certificate can carry both its CNPJ and the CPF of its responsible person; the
    // CNPJ is the holder's number then.
    return !cnpj.empty() ? cnpj : cpf;
}

std::string Hex(const unsigned char* p, size_t n) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kHex[p[i] >> 4];
        s += kHex[p[i] & 15];
    }
    return s;
}

std::string DataAsn1(const ASN1_TIME* t, bool& vencido) {
    std::tm tm{};
    if (ASN1_TIME_to_tm(t, &tm) != 1) return {};
    // Reached only once the date was converted; otherwise the caller's flag keeps its value.
    vencido = X509_cmp_current_time(t) < 0;
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
    return buf;
}

}  // namespace

LeituraCertificado LeCertificado(std::string_view pfx, const std::string& senha) {
    LeituraCertificado leitura;
    // OpenSSL's error queue belongs to the thread and outlives this call. It is emptied here and
    // after the parsing steps, so that other OpenSSL code on the thread does not read stale
    // errors.
    ERR_clear_error();
    Bio bio(BIO_new_mem_buf(pfx.data(), int(pfx.size())));
    Pkcs12 p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    if (!p12) {
        ERR_clear_error();
        return leitura;  // not a PKCS#12 file
    }
    if (PKCS12_verify_mac(p12.get(), senha.c_str(), int(senha.size())) != 1) {
        ERR_clear_error();
        leitura.falha = FalhaCertificado::SenhaIncorreta;
        return leitura;
    }
    EVP_PKEY* chave_crua = nullptr;
    X509* cert_cru = nullptr;
    STACK_OF(X509)* ca = nullptr;
    const int ok = PKCS12_parse(p12.get(), senha.c_str(), &chave_crua, &cert_cru, &ca);
    // Ownership is taken before ok is tested, so whatever PKCS12_parse handed out is freed on both
    // paths. The key and the chain are held only for that.
    Chave chave(chave_crua);
    Cert cert(cert_cru);
    std::unique_ptr<STACK_OF(X509), Libera<STACK_OF(X509), LiberaPilha>> cadeia(ca);
    ERR_clear_error();
    if (ok != 1) {
        leitura.falha = FalhaCertificado::SenhaIncorreta;
        return leitura;
    }
    if (!cert) return leitura;  // a PKCS#12 file without a certificate

    DadosCertificado d;
    unsigned char sha1[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    X509_digest(cert.get(), EVP_sha1(), sha1, &n);
    d.thumbprint = Hex(sha1, n);
    const X509_NAME* emissor = X509_get_issuer_name(cert.get());
    d.certificadora = CampoNome(emissor, NID_commonName);
    if (d.certificadora.empty()) d.certificadora = CampoNome(emissor, NID_organizationName);
    const std::string cn = CampoNome(X509_get_subject_name(cert.get()), NID_commonName);
    // The last colon parts name and number: "EMPRESA X:12345678000195" gives "EMPRESA X" and, when
    // the alternative names held no number, "12345678000195".
    const size_t dois_pontos = cn.rfind(':');
    d.razao_social = dois_pontos == std::string::npos ? cn : cn.substr(0, dois_pontos);
    d.cpf_cnpj = CpfCnpjDosNomes(cert.get());
    if (d.cpf_cnpj.empty() && dois_pontos != std::string::npos) {
        const std::string depois = Digitos(cn.substr(dois_pontos + 1));
        if (depois.size() == 11 || depois.size() == 14) d.cpf_cnpj = depois;
    }
    d.vencimento = DataAsn1(X509_get0_notAfter(cert.get()), d.vencido);
    if (const ASN1_INTEGER* serial = X509_get0_serialNumber(cert.get())) {
        // A serial can be longer than any native integer, so it goes through a BIGNUM. BN_bn2hex
        // writes whole bytes: 2571 becomes "0A0B".
        std::unique_ptr<BIGNUM, Libera<BIGNUM, BN_free>> bn(ASN1_INTEGER_to_BN(serial, nullptr));
        if (bn) {
            char* hex = BN_bn2hex(bn.get());
            d.serial = hex ? hex : "";
            OPENSSL_free(hex);
        }
    }
    leitura.dados = std::move(d);
    return leitura;
}

}  // namespace tolv
