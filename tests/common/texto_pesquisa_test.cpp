#include <gtest/gtest.h>

#include "common/texto_pesquisa.h"

namespace tolv {
namespace {

// The pattern never passes the column's length, wildcards and escapes
// counted; a cut never splits a character or an escape; a text as long as
// the column is matched whole.
TEST(TextoPesquisa, ThePatternFitsTheColumn) {
    struct Caso {
        const char* texto;
        bool contendo, escapa;
        int tamanho;
        const char* padrao;
    };
    for (const Caso& c : {
             Caso{"ABC", false, false, 0, "ABC%"},
             Caso{"ABC", true, false, 0, "%ABC%"},
             Caso{"ABCDEF", false, false, 5, "ABCD%"},
             Caso{"ABCDEF", true, false, 5, "%ABC%"},
             Caso{"ABCDE", false, false, 5, "ABCDE"},   // the whole column: that value only
             Caso{"ABCDE", true, false, 5, "ABCDE"},
             Caso{"ABCD", true, false, 5, "%ABC%"},
             Caso{"AB_DE", false, true, 5, "AB\\_%"},   // "_" escaped does not fit: cut
             Caso{"AB%C", false, true, 10, "AB\\%C%"},
             Caso{"AB%C", false, false, 10, "AB%C%"},
             Caso{"A_B", false, true, 3, "A%"},        // the escape does not fit whole
             Caso{"AÇÃOS", false, false, 4, "AÇÃ%"},   // characters, not bytes
             Caso{"AÇÃO", true, false, 3, "%A%"},
             Caso{"A\\B", true, true, 6, "%A\\\\B%"},
         }) {
        EXPECT_EQ(PadraoPesquisa(c.texto, c.contendo, c.escapa, c.tamanho), c.padrao) << c.texto << " " << c.tamanho;
    }
}

}  // namespace
}  // namespace tolv
