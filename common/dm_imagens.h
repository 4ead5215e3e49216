#pragma once
// The session's image lists. A list maps an image index to an icon name of
// the module's style sheet (class "ico-<name>"); the lists never change, so
// every session reads the same ones.

#include <string>
#include <vector>

namespace tolv {

struct ListaImagens {
    std::string nome;                 //!< the list's name, also its style-sheet class
    int tamanho = 16;                 //!< pixels
    std::vector<std::string> icones;  //!< icon name by image index

    //! Icon name of an index; "" outside the list.
    std::string Icone(int indice) const;
};

class TdmImg {
public:
    TdmImg();
    ListaImagens UniImageIcon16;  //!< 16 x 16
    ListaImagens iml24Brancos;    //!< 24 x 24, white
    ListaImagens iml16Verdes;     //!< 16 x 16, green
    ListaImagens iml20Brancos;    //!< 20 x 20, white
    ListaImagens imlDialogos;     //!< 32 x 32, pictures of the run-time dialog
    ListaImagens iml16Brancos;    //!< 16 x 16, white
};

const TdmImg& dmImg();

}  // namespace tolv
