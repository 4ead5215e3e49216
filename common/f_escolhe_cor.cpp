/*
 * Lays the named colours out as a five-column grid of buttons; a click stores that colour and
 * closes the form with mrOk, which EscolheCor turns into its result.
 */
#include "common/f_escolhe_cor.h"

#include "common/cores.h"

namespace tolv {

using namespace fw::web;

TfrmEscolheCor::TfrmEscolheCor(Session& s) : Form(s) {
    SetName("frmEscolheCor");
    SetCaption("Cores");
    SetBorderStyle(BorderStyle::Single);
    constexpr int kLado = 28, kColunas = 5;
    int i = 0;
    for (const CorNomeada& c : kCoresNomeadas) {
        auto* b = Add<Button>();
        b->SetName(std::string("btn") + c.nome);
        b->SetHint(c.nome);
        b->SetColor(c.rgb);
        // A cell takes 34 pixels: i = 7 falls in column 2 of row 1, at 78, 44.
        b->SetBounds(10 + (i % kColunas) * (kLado + 6), 10 + (i / kColunas) * (kLado + 6), kLado, kLado);
        const int rgb = c.rgb;
        b->OnClick.Connect([this, rgb] {
            Escolhida = rgb;
            SetModalResult(mrOk);
        });
        ++i;
    }
    // The row count rounds up: 12 colours give (12 + 4) / 5 = 3 rows.
    SetBounds(0, 0, 20 + kColunas * (kLado + 6), 60 + ((i + kColunas - 1) / kColunas) * (kLado + 6));
}

std::optional<int> EscolheCor(Session& s) {
    TfrmEscolheCor& f = s.CreateForm<TfrmEscolheCor>();
    std::optional<int> cor;
    // The form is released on both paths, and the colour is copied out before that.
    try {
        if (f.ShowModal() == mrOk) cor = f.Escolhida;
    } catch (...) {
        s.ReleaseForm(f);
        throw;
    }
    s.ReleaseForm(f);
    return cor;
}

}  // namespace tolv
