#include "common/dm_imagens.h"

namespace tolv {

namespace {
// The icons the forms pick by index: 1 "new" (Inserir), 2 "edit", 3 "search"
// (search and view buttons), 4 "delete", 5 "print", 6 "cancel" (Cancelar,
// Fechar), 13 "search" (the small search buttons), 25 "ok".
const std::vector<std::string> kIcones16 = {
    "exit",    "new",  "edit",   "search", "delete",   "print", "cancel", "save", "undo",
    "first",   "prior", "next",  "last",   "search",   "clear", "add",    "remove", "select",
    "camera",  "attach", "calendar", "user", "key",    "lock",  "report", "ok",     "help",
};
}  // namespace

std::string ListaImagens::Icone(int indice) const {
    if (indice < 0 || indice >= int(icones.size())) return "";
    return icones[size_t(indice)];
}

TdmImg::TdmImg()
    : UniImageIcon16{"UniImageIcon16", 16, kIcones16},
      iml24Brancos{"iml24Brancos", 24, kIcones16},
      iml16Verdes{"iml16Verdes", 16, kIcones16},
      iml20Brancos{"iml20Brancos", 20, kIcones16},
      imlDialogos{"imlDialogos", 32, {"info", "success", "error", "question", "warning", "custom", "shield"}},
      iml16Brancos{"iml16Brancos", 16, kIcones16} {}

const TdmImg& dmImg() {
    static const TdmImg imagens;
    return imagens;
}

}  // namespace tolv
