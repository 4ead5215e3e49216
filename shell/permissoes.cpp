/*
 * Decides which actions, menu items and edit buttons a user may have. Rights are read for the
 * effective holder, the user's profile if he has one, and turned into a set of upper-case option
 * names. AcaoVisivel judges each action against that set, and the menu then takes its visibility
 * from the actions, upwards from the leaves. Button rights follow a separate path, from the
 * permission rows of a single action.
 */
#include "shell/permissoes.h"

#include <algorithm>
#include <cctype>

#include "core/classes_usuario.h"
#include "core/consulta_runner.h"
#include "core/dm_principal.h"

namespace tolv {

namespace {

bool EhSeparador(const ItemMenu& item) { return item.caption == "-"; }

bool EhSempreVisivel(std::string_view nome) {
    return std::find(std::begin(kAcoesSempreVisiveis), std::end(kAcoesSempreVisiveis), nome) !=
           std::end(kAcoesSempreVisiveis);
}

std::string_view Apara(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

// A blank profile leaves the user as holder of his own rights; " 12 " gives 12. Text that does not
// start with a number makes std::stoi throw.
int TitularEfetivo(int usuario, std::string_view cd_perfil) {
    const auto perfil = Apara(cd_perfil);
    if (perfil.empty()) return usuario;
    return std::stoi(std::string(perfil));
}

std::string MaiusculasAcao(std::string_view nome) {
    std::string out(nome);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

DireitosMenu DireitosDeOpcoes(std::vector<std::string> opcoes_upper) {
    DireitosMenu d;
    // No rows at all means no restriction, not no access: the first option granted to a holder is
    // what starts hiding the others.
    d.sem_restricao = opcoes_upper.empty();
    d.opcoes.insert(std::make_move_iterator(opcoes_upper.begin()), std::make_move_iterator(opcoes_upper.end()));
    return d;
}

bool AcaoVisivel(const DireitosMenu& direitos, std::string_view nome, int tag) {
    if (direitos.sem_restricao || EhSempreVisivel(nome)) return true;
    // With the option "ACVISITA", acVisita is visible at tag 0 or 1; at tag 2 it stays hidden even
    // though the option is there.
    return tag < 2 && direitos.opcoes.count(MaiusculasAcao(nome)) > 0;
}

void AplicaDireitosAcoes(std::vector<AcaoMenu>& acoes, const DireitosMenu& direitos) {
    for (auto& a : acoes) a.visivel = AcaoVisivel(direitos, a.nome, a.tag);
}

void MostraMenus(std::vector<ItemMenu>& topo) {
    for (auto& t : topo) {
        t.visivel = true;
        for (auto& i : t.itens) {
            i.visivel = true;
            for (auto& s : i.itens) s.visivel = true;
        }
    }
}

void AplicaVisibilidadeMenu(std::vector<ItemMenu>& topo,
                            const std::function<std::optional<bool>(std::string_view acao)>& visivel_acao) {
    // The first pass copies the visibility of the actions at any depth. An item without an action,
    // or with one the callback does not know, keeps the value it had.
    const std::function<void(ItemMenu&)> segue_acao = [&](ItemMenu& item) {
        if (!item.acao.empty())
            if (auto v = visivel_acao(item.acao)) item.visivel = *v;
        for (auto& filho : item.itens) segue_acao(filho);
    };
    for (auto& t : topo) segue_acao(t);

    // The second pass derives parents from children, overriding what the first gave them. If both
    // leaves of a submenu are hidden the submenu goes too, while one visible sibling keeps the top
    // item. Separators do not count, and a top item without children ends hidden.
    for (auto& t : topo) {
        t.visivel = false;
        for (auto& i : t.itens) {
            if (!i.itens.empty()) {
                i.visivel = false;
                for (const auto& s : i.itens) {
                    if (s.visivel && !EhSeparador(s)) {
                        t.visivel = true;
                        i.visivel = true;
                    }
                }
            } else if (i.visivel && !EhSeparador(i)) {
                t.visivel = true;
            }
        }
    }
}

void AplicaPermissoesMenu(std::vector<ItemMenu>& topo, std::vector<AcaoMenu>& acoes, const DireitosMenu& direitos) {
    AplicaDireitosAcoes(acoes, direitos);
    // Needed before the next step, which leaves items without a known action untouched: one hidden
    // by an earlier run would otherwise stay hidden.
    MostraMenus(topo);
    AplicaVisibilidadeMenu(topo, [&](std::string_view nome) -> std::optional<bool> {
        for (const auto& a : acoes)
            if (a.nome == nome) return a.visivel;
        return std::nullopt;
    });
}

std::optional<DireitosBotoes> EscolheDireitosBotoes(std::span<const LinhaPermissao> linhas, std::string_view modulo) {
    if (linhas.empty()) return std::nullopt;
    // The first row is the fallback when no row has the module asked for, so the caller's row
    // order matters. No rows give nullopt, which is distinct from a row that denies all three
    // rights.
    const LinhaPermissao* escolhida = &linhas.front();
    for (const auto& l : linhas)
        if (l.modulo == modulo) {
            escolhida = &l;
            break;
        }
    // Only a capital "S" grants; an empty or any other value denies.
    return DireitosBotoes{escolhida->inc == "S", escolhida->alt == "S", escolhida->exc == "S"};
}

int LeTitularEfetivo(Tdm& dm, int usuario) {
    int titular = usuario;
    Consulta(*dm.cdsGet_Values, Classe<TUsuario>().Get_SQL(TipoBanco, 2), {{"CODIGO", usuario}},
             [&](fw::data::ClientDataSet& cds) {
                 if (!cds.IsEmpty()) titular = TitularEfetivo(usuario, cds.FieldByName("CD_PERFIL").AsString());
             });
    return titular;
}

LeituraMenu LeDireitosMenu(Tdm& dm, int usuario, std::string_view modulo) {
    LeituraMenu out;
    Consulta(*dm.cdsGet_Values, "SELECT COUNT(*) FROM CEP ", {}, [&](fw::data::ClientDataSet& cds) {
        out.importou_cep = cds.Fields(0).AsInteger() > 0;
    });
    // Without a valid user the rights keep their defaults, but importou_cep has already been read.
    if (usuario <= 0) return out;
    const int titular = LeTitularEfetivo(dm, usuario);
    std::vector<std::string> opcoes;
    Consulta(*dm.cdsGet_Values, Classe<TPermissao>().Get_SQL(TipoBanco, 3),
             {{"CODIGO", titular}, {"MODULO", std::string(modulo)}}, [&](fw::data::ClientDataSet& cds) {
                 // The options are copied out inside the callback because the next lookup uses the
                 // same data set.
                 for (cds.First(); !cds.Eof(); cds.Next()) opcoes.push_back(cds.FieldByName("OPCAO_UPPER").AsString());
             });
    out.direitos = DireitosDeOpcoes(std::move(opcoes));
    return out;
}

std::optional<DireitosBotoes> LeDireitosBotoes(Tdm& dm, int usuario, std::string_view acao) {
    // Asked on every screen and every guarded operation: only the profile
    // column is read, not the user's whole row with its joins.
    int titular = usuario;
    // A user that is not found keeps his own code as holder.
    Consulta(*dm.cdsGet_Values, "SELECT CD_PERFIL FROM USUARIOS WHERE CODIGO = :CODIGO", {{"CODIGO", usuario}},
             [&](fw::data::ClientDataSet& cds) {
                 if (!cds.IsEmpty()) titular = TitularEfetivo(usuario, cds.FieldByName("CD_PERFIL").AsString());
             });
    std::vector<LinhaPermissao> linhas;
    // Any module's row may decide; the order makes the choice repeatable.
    Consulta(*dm.cdsGet_Values,
             "SELECT INC, ALT, EXC, MODULO FROM PERMISSAO WHERE CODIGO = :CODIGO AND UPPER(OPCAO) = :OPCAO "
             "ORDER BY MODULO",
             {{"CODIGO", titular}, {"OPCAO", MaiusculasAcao(acao)}}, [&](fw::data::ClientDataSet& cds) {
                 for (cds.First(); !cds.Eof(); cds.Next())
                     linhas.push_back({cds.FieldByName("MODULO").AsString(), cds.FieldByName("INC").AsString(),
                                       cds.FieldByName("ALT").AsString(), cds.FieldByName("EXC").AsString()});
             });
    return EscolheDireitosBotoes(linhas);
}

}  // namespace tolv
