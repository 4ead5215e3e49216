#include "common/fonetica.h"

#include <array>
#include <cstdint>

namespace tolv {

namespace {

//! The next code point of UTF-8 text; a byte that starts no valid sequence
//! stands for itself (it is above 127 and folds to a blank).
char32_t ProximoCodigo(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int n = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (n < 0 || i + n > s.size()) return b;
    char32_t c = b & (0x3F >> n);
    for (int k = 0; k < n; ++k) {
        const auto cont = static_cast<unsigned char>(s[i + k]);
        if ((cont & 0xC0) != 0x80) return b;
        c = (c << 6) | (cont & 0x3F);
    }
    i += n;
    return c;
}

//! Upper case of the letters the folding knows (Latin-1 and Ÿ).
char32_t Maiuscula(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;  // ÿ -> Ÿ
    return c;
}

//! Step 2: accented capitals to plain ones, Y to I, anything else above 127 to a blank.
char Dobra(char32_t c) {
    if (c == 'Y' || c == 0xDD || c == 0x178) return 'I';
    if (c < 128) return static_cast<char>(c);
    if (c >= 0xC0 && c <= 0xC5) return 'A';
    if (c == 0xC7) return 'C';
    if (c >= 0xC8 && c <= 0xCB) return 'E';
    if (c >= 0xCC && c <= 0xCF) return 'I';
    if (c == 0xD1) return 'N';
    if (c >= 0xD2 && c <= 0xD6) return 'O';
    if (c >= 0xD9 && c <= 0xDC) return 'U';
    return ' ';
}

bool Vogal(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

bool TerminaCom(const std::string& s, std::string_view fim) {
    return s.size() >= fim.size() && std::string_view(s).substr(s.size() - fim.size()) == fim;
}

}  // namespace

std::string GeraFonetica(std::string_view Nome, bool SemFinal) {
    if (const size_t nul = Nome.find('\0'); nul != std::string_view::npos) Nome = Nome.substr(0, nul);

    // 1-2. Upper case, folded to plain ASCII.
    std::string s;
    s.reserve(Nome.size());
    for (size_t i = 0; i < Nome.size();) s += Dobra(Maiuscula(ProximoCodigo(Nome, i)));

    // 3. A particle at the end, each tested once, in this order.
    for (std::string_view fim : {" D", " DA", " DAS", " DE", " DI", " DO", " DOS"})
        if (TerminaCom(s, fim)) s.erase(s.size() - fim.size());

    // 4. Particles inside: the leading blank and the letters go, the trailing blank stays.
    for (std::string_view meio : {" DA ", " DAS ", " DE ", " DI ", " DO ", " DOS ", " E "}) {
        for (size_t p = s.find(meio); p != std::string::npos; p = s.find(meio)) s.erase(p, meio.size() - 1);
    }

    // 5. One pass over the positions of the text as it was: a character equal
    // to the next is dropped, and the scan moves on regardless.
    const size_t n = s.empty() ? 0 : s.size() - 1;
    for (size_t p = 0; p < n; ++p)
        if (p + 1 < s.size() && s[p] == s[p + 1]) s.erase(p, 1);

    // 6. Letters that sound alike written alike.
    std::string chave;
    chave.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const char prox = i + 1 < s.size() ? s[i + 1] : '\0';
        const char ant = i > 0 ? s[i - 1] : '\0';
        const bool ultimo = i + 1 == s.size();
        if (SemFinal && ultimo && std::string_view("CGPQSWZ").find(c) != std::string_view::npos) continue;
        switch (c) {
            case '%': case 'A': case 'B': case 'D': case 'E': case 'F': case 'I': case 'J': case 'K':
            case 'L': case 'M': case 'N': case 'O': case 'R': case 'T': case 'U': case 'V': case 'X':
                chave += c;
                break;
            case 'C':
                chave += prox == 'H' ? 'X'
                         : (prox == 'A' || prox == 'O' || prox == 'U') ? 'K'
                         : (prox == 'E' || prox == 'I') ? 'S'
                                                         : 'C';
                break;
            case 'G': chave += prox == 'E' ? 'J' : 'G'; break;
            case 'P': chave += prox == 'H' ? 'F' : 'P'; break;
            case 'Q': chave += prox == 'U' ? 'K' : 'Q'; break;
            case 'S':
                if (prox == 'H') chave += 'X';
                else if (Vogal(prox)) chave += Vogal(ant) ? 'Z' : 'S';
                else chave += 'S';
                break;
            case 'W': chave += 'V'; break;
            case 'Z': {
                const bool final = ultimo || prox == ' ' || (i + 2 == s.size() && prox == '%');
                chave += final ? 'S' : 'Z';
                break;
            }
            default: break;  // H, blanks, digits, punctuation
        }
    }
    return chave;
}

}  // namespace tolv
