/*
 * Strips the mask from a number, compares its last two characters with the computed check digits,
 * and ties that test to an edit's exit event. The tie is one connection state, whose alive flag
 * guards the raw edit pointer. A stored number has its own cached result, apart from the exit
 * check.
 */
#include "common/ev_check_documento.h"

#include "common/check_digits.h"
#include "framework/web/session.h"

namespace tolv {

TEvCheckDocumento::~TEvCheckDocumento() { Solta(); }

bool TEvCheckDocumento::IsValid(std::string_view S) const {
    // "123.456.789-09" becomes "12345678909": n is 11, and places 9 and 10 hold the check digits 0
    // and 9.
    std::string d;
    for (char c : S) {
        const bool digito = c >= '0' && c <= '9';
        const bool letra = m_cnpj && c >= 'A' && c <= 'Z';
        if (digito || letra) d += c;
        else if (c != ' ' && c != '-' && c != '.' && c != '/' && c != '_') return false;
    }
    if (d.empty()) return true;
    const size_t n = m_cnpj ? 14 : 11;
    if (d.size() != n) return false;
    // By the CPF rule 111.111.111-11 has matching check digits, so repeated characters are refused
    // separately.
    if (d.find_first_not_of(d[0]) == std::string::npos) return false;
    // Letters only before the check digits.
    if (d[n - 2] > '9' || d[n - 1] > '9') return false;
    const auto dv = CalculaDigitos(d, m_cnpj);
    return d[n - 2] == '0' + dv.dv1 && d[n - 1] == '0' + dv.dv2;
}

void TEvCheckDocumento::SetValid(bool) { m_valid = IsValid(m_numero); }

void TEvCheckDocumento::SetNumero(std::string numero) {
    if (numero == m_numero) return;
    m_numero = std::move(numero);
    m_valid = IsValid(m_numero);
}

fw::web::TextControl* TEvCheckDocumento::Associate() const {
    return m_vivo && m_vivo->alive ? m_associate : nullptr;
}

void TEvCheckDocumento::Solta() {
    DisconnectAll();  // the only connection made to this checker is the exit hook
    if (m_vivo) m_vivo->alive = false;
    m_vivo.reset();
    m_associate = nullptr;
}

void TEvCheckDocumento::SetAssociate(fw::web::TextControl* edit) {
    if (edit == Associate()) return;
    // The old hook goes before a new edit is tied, so the checker listens to one edit at most.
    Solta();
    if (!edit) return;
    m_associate = edit;
    // The edit ends this state when it is destroyed.
    m_vivo = std::make_shared<fw::web::detail::ConnectionState>();
    static_cast<fw::web::Trackable*>(edit)->Track(m_vivo);
    edit->OnExit.Connect(this, &TEvCheckDocumento::AssociateExit);
}

void TEvCheckDocumento::AssociateExit() {
    fw::web::TextControl* edit = Associate();
    if (!edit) return;
    if (IsValid(edit->Text())) {
        OnExit(*edit);
        return;
    }
    OnError(*edit);
    edit->SetFocus();
    if (fw::web::Session* s = edit->GetSession()) s->Behaviour("selecionaTexto", edit->Id());
}

}  // namespace tolv
