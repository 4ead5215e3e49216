#pragma once
// The user list's print window: "Imprimir" prints the users of `_SQL` (every
// user and profile when it is empty) under the title "Listagem dos Usuários";
// "Layout" opens the layout manager of the origin "LIS_USUARIOS".

#include <string>

#include "framework/web/controls.h"

namespace tolv {

struct pdmusuarios;

class TfimpUsuarios : public fw::web::Form {
public:
    explicit TfimpUsuarios(fw::web::Session& s);

    std::string _SQL;  //!< set by the opener

    fw::web::Label* lblTitulo;
    fw::web::Button* BitImprimir;
    fw::web::Button* BitLayout;
    fw::web::Button* BitSair;

    void BitImprimirClick();
    void BitLayoutClick();
    void BitSairClick();

private:
    //! The statement printed: `_SQL`, or every user and profile.
    std::string Comando() const;
};

}  // namespace tolv
