#pragma once
// What a picker's list shows, read as the user pages through it: the grid
// holds one page of the result, so every row is read page after page
// through the pager's event, as the browser asks for them.

#include <algorithm>
#include <string>
#include <vector>

#include "common/text_helpers.h"
#include "framework/data/client_dataset.h"
#include "framework/util/text.h"
#include "framework/web/controls.h"
#include "framework/web/test_session.h"

namespace tolv {

//! A column of every row found, in the order shown; back on the first page
//! after. Empty when nothing was searched.
inline std::vector<std::string> LinhasDaLista(fw::web::TestSession& s, fw::web::DBGrid& grade,
                                              fw::data::ClientDataSet& lista, const std::string& campo) {
    std::vector<std::string> out;
    if (!lista.Active()) return out;
    const int total = lista.Window() ? lista.Window()->total : lista.RecordCount();
    const int linhas = grade.PageRows();
    for (int pagina = 0; pagina == 0 || pagina * linhas < total; ++pagina) {
        if (lista.Window()) s.Fire(&grade, "page", {{"page", pagina}});
        const int col = lista.FieldByName(campo).Index();
        for (int r = 1; r <= lista.RecordCount(); ++r) out.push_back(lista.ValueAt(r, col).AsString());
        if (!lista.Window()) break;
    }
    // The first page again: its first row is current, as after the search.
    if (lista.Window() && total > linhas) s.Fire(&grade, "page", {{"page", 0}});
    return out;
}

//! The texts follow the Portuguese alphabet: accents and letter case do
//! not part it (Á beside A, Ç beside C).
inline bool EmOrdemAlfabetica(const std::vector<std::string>& textos) {
    return std::is_sorted(textos.begin(), textos.end(), [](const std::string& a, const std::string& b) {
        return fw::util::AsciiUpper(RemoveAcentos(a)) < fw::util::AsciiUpper(RemoveAcentos(b));
    });
}

}  // namespace tolv
