#pragma once
// Non-visual checkers of a CPF or CNPJ box: associated with an edit, they
// check its text when the user leaves it. A valid (or empty) number runs the
// checker's OnExit (where a form puts the exit handling that needs a valid
// number); an invalid one calls OnError instead, and the box gets the focus
// back with its text selected.

#include <memory>
#include <string>
#include <string_view>

#include "framework/web/components/edit.h"
#include "framework/web/event.h"

namespace tolv {

class TEvCheckDocumento : public fw::web::Trackable {
public:
    TEvCheckDocumento(const TEvCheckDocumento&) = delete;
    TEvCheckDocumento& operator=(const TEvCheckDocumento&) = delete;
    ~TEvCheckDocumento();

    //! Blanks, "-", ".", "/", "_" and the number's characters only; an
    //! empty number (or a mask without digits) is valid; otherwise the right
    //! length, not all one character, and both check digits right.
    bool IsValid(std::string_view S) const;

    //! Result of the check of the number last set.
    bool Valid() const { return m_valid; }
    //! Ignores the value: recomputes Valid from the stored number.
    void SetValid(bool);

    //! The edit checked on exit; null once it has been destroyed.
    fw::web::TextControl* Associate() const;
    //! Stops checking the previous edit and checks this one (null: none).
    void SetAssociate(fw::web::TextControl* edit);

    //! The associated edit was left with a valid or empty number.
    fw::web::Event<fw::web::TextControl&> OnExit;
    //! The associated edit was left with an invalid number.
    fw::web::Event<fw::web::TextControl&> OnError;

protected:
    explicit TEvCheckDocumento(bool cnpj) : m_cnpj(cnpj) {}
    void SetNumero(std::string numero);
    const std::string& Numero() const { return m_numero; }

private:
    void AssociateExit();
    void Solta();

    bool m_cnpj;                                            //!< 14 characters instead of 11
    std::string m_numero;                                   //!< the number last set
    bool m_valid = false;                                   //!< IsValid of m_numero
    fw::web::TextControl* m_associate = nullptr;            //!< observer of the checked edit
    std::shared_ptr<fw::web::detail::ConnectionState> m_vivo;  //!< cleared when that edit is destroyed
};

class TEvCheckCPF : public TEvCheckDocumento {
public:
    TEvCheckCPF() : TEvCheckDocumento(false) {}
    const std::string& CPF() const { return Numero(); }
    void SetCPF(std::string cpf) { SetNumero(std::move(cpf)); }
};

//! Takes the alphanumeric CNPJ too (upper-case letters in the first twelve places).
class TEvCheckCNPJ : public TEvCheckDocumento {
public:
    TEvCheckCNPJ() : TEvCheckDocumento(true) {}
    const std::string& CNPJ() const { return Numero(); }
    void SetCNPJ(std::string cnpj) { SetNumero(std::move(cnpj)); }
};

}  // namespace tolv
