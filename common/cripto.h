#pragma once
// The module's reversible string cipher. A text turns into a "binary" form
// of the same length (each character's low byte XORed with a key-derived
// mask, the text reversed), and that into a printable hex form, and back;
// the portal's hand-over and the stored user passwords use it. The "128"
// form, with a random first byte, is kept for the family's other parties.
//
// The cipher works on 16-bit code units, as the portal and the stored
// passwords do. Texts cross this interface as UTF-8; a code unit that is a
// lone surrogate (a reversed pair in a binary form) is carried in UTF-8's
// three-byte form, so every binary text goes back and forth unchanged.

#include <stdexcept>
#include <string>
#include <string_view>

namespace tolv {

//! UTF-8 into 16-bit code units. Three-byte forms of surrogates become that
//! code unit; a byte that begins no valid sequence becomes U+FFFD.
std::u16string ParaUtf16(std::string_view utf8);
//! 16-bit code units into UTF-8; a lone surrogate keeps its own three-byte form.
std::string ParaUtf8(std::u16string_view utf16);

//! The failure of an operation: an empty key for a non-empty text, or a
//! digit pair of the 128 form that is not hexadecimal.
class CriptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TEvCriptografa {
public:
    //! The component's built-in key (four punctuation characters).
    static constexpr std::string_view kChavePadrao = "#$%&";

    TEvCriptografa();
    explicit TEvCriptografa(std::string key);

    // ---- Properties: setting one fills the others ---------------------------
    const std::string& Key() const { return m_key; }
    //! A different key clears Text, CriptoBin and CriptoHex; the same key keeps them.
    void SetKey(std::string key);
    const std::string& Text() const { return m_text; }
    //! Fills CriptoBin and CriptoHex from the new text (nothing when equal).
    void SetText(std::string text);
    const std::string& CriptoBin() const { return m_cripto_bin; }
    //! Fills Text by deciphering, then CriptoHex from that text.
    void SetCriptoBin(std::string cripto_bin);
    const std::string& CriptoHex() const { return m_cripto_hex; }
    //! Fills Text by deciphering, then CriptoBin from that text.
    void SetCriptoHex(std::string cripto_hex);

    // ---- Operations: use the current key, change no property ------------------
    std::string TextToCriptoBin(std::string_view SText) const;
    std::string CriptoBinToText(std::string_view SText) const;
    //! Two upper-case hex digits per character, from its low byte only.
    std::string TextToCriptoHex(std::string_view SText) const;
    //! Each whole digit pair is one byte (an odd last digit is ignored; a
    //! character that is no hex digit counts as one below "0").
    std::string CriptoHexToText(std::string_view SText) const;
    //! A random seed byte, then one chained byte per character; empty when
    //! the trimmed text or key is empty.
    std::string TextToCripto128(std::string_view SText) const;
    //! Throws CriptoError for a pair that is not hexadecimal or an input of
    //! the seed alone.
    std::string Cripto128ToText(std::string_view SText) const;

    // ---- The same on code units -------------------------------------------------
    std::u16string TextToCriptoBin16(std::u16string_view text) const;
    std::u16string CriptoBinToText16(std::u16string_view bin) const;
    std::u16string TextToCriptoHex16(std::u16string_view text) const;
    std::u16string CriptoHexToText16(std::u16string_view hex) const;

private:
    //! The XOR of every code unit's low byte with the mask of its position.
    std::u16string Mascara(std::u16string_view text) const;

    std::string m_key;         //!< as set (UTF-8)
    std::u16string m_key16;    //!< the same as code units
    std::string m_text;        //!< plain text
    std::string m_cripto_bin;  //!< binary form of m_text
    std::string m_cripto_hex;  //!< hex form of m_text
};

//! The keys of the session's four cipher instances. A site sets its own
//! values, which must be those of the portal and of the stored passwords.
struct ChavesCifra {
    std::string Geral;     //!< the user's enciphered code in the hand-over
    std::string Quorvant;  //!< the portal's hand-over parameter
    std::string Saude;     //!< stored user passwords
    std::string Web;       //!< kept for the family; read by nothing here
};

//! The session's cipher instances, each with its own key.
struct Criptos {
    explicit Criptos(const ChavesCifra& chaves)
        : criptoGeral(chaves.Geral), criptoQuorvant(chaves.Quorvant), criptoSaude(chaves.Saude), criptoWeb(chaves.Web) {}
    TEvCriptografa criptoGeral;
    TEvCriptografa criptoQuorvant;
    TEvCriptografa criptoSaude;
    TEvCriptografa criptoWeb;
};

}  // namespace tolv
