#include "common/trata_erro.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "common/mensagens.h"
#include "common/referencias.h"
#include "core/salvar_dados.h"
#include "framework/data/constraint.h"
#include "framework/data/errors.h"
#include "framework/data/field.h"
#include "framework/data/firebird/database.h"
#include "framework/data/firebird/error_text.h"
#include "framework/data/value.h"
#include "framework/web/session.h"
#include "framework/util/text.h"

namespace tolv {

//! The texts the running save's boxes show for key columns (ChaveComoMostrada).
struct ChavesMostradas {
    std::vector<std::pair<std::string, std::string>> textos;
};

namespace {

constexpr std::string_view CR = "\r";
constexpr std::string_view kAtualizar =
    "Será necessário atualizar o sistema.\r\rCaso a atualização não resolver, entre em contato com o seu Representante!";

// Positions are 1-based and 0 means "absent", as the rules count them.
// Upper-casing touches ASCII letters only, so positions in M and U agree.
int Pos(std::string_view sub, std::string_view s) {
    const size_t p = s.find(sub);
    return p == std::string_view::npos ? 0 : int(p) + 1;
}

std::string Copy(std::string_view s, int a, int n) {
    if (a < 1) a = 1;
    if (n <= 0 || a > int(s.size())) return "";
    return std::string(s.substr(size_t(a - 1), size_t(n)));
}

std::string Resto(std::string_view s, int a) { return Copy(s, a, int(s.size())); }

//! From position `a` up to the next `fim` character (or the end).
std::string Ate(std::string_view s, int a, char fim) {
    const std::string r = Resto(s, a);
    const size_t p = r.find(fim);
    return p == std::string::npos ? r : r.substr(0, p);
}

bool Contem(std::string_view u, std::string_view p) { return u.find(p) != std::string_view::npos; }

std::string Junta(std::initializer_list<std::string_view> partes) {
    std::string out;
    for (auto p : partes) out += p;
    return out;
}

std::optional<Traducao> Erro(std::string texto) { return Traducao{std::move(texto), icErro}; }

//! A row another user changed or deleted since it was read, or is writing
//! at the same moment: the save is refused, the user's edit stays on screen.
//! A deletion (`Registro` the row being deleted) is told as one, and as
//! done already when the other's write was a deletion (`excluido`).
Traducao AlteradoPorOutro(const fw::data::ClientDataSet* Registro = nullptr, bool excluido = false) {
    if (Registro && Registro->CurrentUpdateKind() == fw::data::UpdateKind::Delete)
        return {excluido ? "Este registro foi excluído por outro usuário!" : AlteradoAntesDaExclusao(), icAlerta};
    return {Junta({"Atenção!!! ", CR, CR, "Este registro foi alterado ou excluído por outro usuário.", CR,
                   "A operação será cancelada.", CR, CR, "Consulte o registro novamente e refaça a alteração."}),
            icAlerta};
}

//! The engine's words (upper-cased) for a write that waited for another
//! transaction's deletion of the same row, which committed.
bool ExcluidoAoMesmoTempo(std::string_view U) {
    static const std::string kExcluido = fw::util::AsciiUpper(fw::data::fb::kErasedRecord);
    return Contem(U, kExcluido);
}

//! The engine's words (upper-cased) for a write that met another
//! transaction's on the same row: an update conflict, found after waiting
//! for the other to commit, a lock conflict, a deadlock, a lock time-out,
//! or the row deleted by the other while this one waited.
bool ConflitoDeAtualizacao(std::string_view U) {
    return Contem(U, "DEADLOCK") || Contem(U, "UPDATE CONFLICTS WITH CONCURRENT UPDATE") ||
           Contem(U, "LOCK CONFLICT ON NO WAIT TRANSACTION") || Contem(U, "LOCK TIME-OUT ON WAIT TRANSACTION") ||
           ExcluidoAoMesmoTempo(U);
}

}  // namespace

std::string FalhaDeConexao() {
    return Junta({"Falha de conexão! ", CR, "Não foi possível acessar o banco de dados. Tente novamente em instantes."});
}

std::string GravacaoNaoConfirmada() {
    return Junta({"Não foi possível confirmar a gravação: a conexão com o banco de dados caiu enquanto o registro "
                  "era gravado, e ele pode ter sido salvo.",
                  CR, "Consulte o registro antes de salvá-lo de novo."});
}

std::string ExclusaoNaoConfirmada() {
    return Junta({"Não foi possível confirmar a exclusão: a conexão com o banco de dados caiu enquanto o registro "
                  "era excluído, e ele pode ter sido excluído.",
                  CR, "Consulte o registro antes de excluí-lo de novo."});
}

namespace {

//! A save that may have been stored: a commit's connection lost after it was sent.
bool GravacaoIncerta(const std::exception& E) {
    const auto* db = dynamic_cast<const fw::data::fb::DatabaseError*>(&E);
    return db && db->CommitUnknown();
}

std::optional<Traducao> ErroDeDados(const std::string& M) {
    const std::string U = fw::util::AsciiUpper(M);
    if (Contem(U, "FIELD") && Contem(U, "NOT FOUND")) {
        const int p = Pos("FIELD", U);
        return Erro(Junta({"O Campo \"", Ate(M, p + 7, '\''), "\" não foi encontrado na tabela ", Copy(M, 1, p - 3), "!",
                           CR, kAtualizar}));
    }
    if (Contem(U, "FIELD") && Contem(U, "IS NOT OF THE EXPECTED TYPE")) {
        const int p = Pos("FIELD", U);
        return Erro(Junta({"O tipo do campo \"", Ate(M, p + 7, '\''), "\" foi modificado!", CR, kAtualizar}));
    }
    if (U == "KEY VIOLATION") return Erro("Não foi possível inserir registro. Violação de chave!");
    if (U == "MASTER HAS DETAIL RECORDS. CANNOT DELETE OR MODIFY.")
        return Erro(Junta({"Não é possivel remover este registro.", CR, "Ele está sendo utilizado em outro(s) cadastro(s).",
                           CR, CR, "Verifique e tente novamente..."}));
    if (Contem(U, "A VALID DATE")) return Erro("Data inválida, favor corrigir.");
    if (Contem(U, "MUST HAVE A VALUE")) {
        const int q = Pos("MUST HAVE A VALUE", U);
        return Erro("O campo " + Copy(M, 7, q - 8) + " deve ser preenchido!");
    }
    if (Contem(U, "RECORD LOCKED BY"))
        return Erro(Junta({"O acesso ao registro foi negado.", CR, CR, "Ele está sendo usado por outro usuário.", CR,
                           "Verifique, ou tente mais tarde."}));
    if (U == "RECORD/KEY DELETED") return Erro("Este registro foi excluído por outro usuário!");
    if (Contem(U, "FIELD VALUE REQUIRED")) {
        const int r = Pos("Campo:", M);
        return Erro("O campo " + Copy(M, r + 7, r + 27) + " deve ser preenchido!");
    }
    if (U == "CANNOT PERFORM THIS OPERATION ON A CLOSED DATASET")
        return Erro(Junta({"Um condutor de dados usado nesta janela está fechado!", CR, "Experimente fechá-la e tentar novamente"}));
    if (Contem(U, "TABLE DOES NOT EXIST")) {
        const int s = Pos("Arquivo:", M);
        return Erro("Arquivo inexistente: " + Resto(M, s + 9));
    }
    if (Contem(U, "DATASET NOT IN EDIT OR INSERT MODE"))
        return Erro("O condutor de dados não está em modo de edição ou inserção!");
    if (Contem(U, "CANNOT FOCUS A DISABLE")) return std::nullopt;
    if (Contem(U, "EMPTY DATASET")) return Erro("Operação inválida para uma tabela vazia!");
    if (Contem(U, "CIRCULAR DATALINKS")) return Erro("Ocorreu um erro circular!");
    if (Contem(U, "IS NOT A VALID FLOATING")) return Erro("Número inválido, favor corrigir!");
    if (Contem(U, "INVALID INPUT VALUE")) return Erro("Conteúdo inválido informado! Favor corrigir");
    if (Contem(U, "IS NOT A VALID VALUE FOR FIELD")) {
        const int f = Pos("is not a valid value for field", M);
        const int g = Pos("The allowed range is", M);
        const int t = Pos("to", M);
        return Erro(Junta({"O valor informado (", fw::util::TrimBlanks(Copy(M, 1, f - 1)), ") é inválido!", CR,
                           "O valor deve estar entre  (", fw::util::TrimBlanks(Copy(M, g + 20, t - g - 20)), ")  e  (",
                           fw::util::TrimBlanks(Resto(M, t + 2)), ")"}));
    }
    if (M.empty()) return std::nullopt;
    return Erro("Ocorreu o seguinte erro: " + M);
}

//! At most `n` characters of a text the user typed, "…" marking a cut.
std::string Trecho(std::string_view texto, size_t n) {
    size_t i = 0;
    for (size_t k = 0; i < texto.size() && k < n; ++k) {
        ++i;
        while (i < texto.size() && (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) ++i;
    }
    return i < texto.size() ? std::string(texto.substr(0, i)) + "…" : std::string(texto);
}

//! The data layer's conversion failure ("[<field>: ]'<text>' is not a valid
//! <kind>") in Portuguese, naming the field and quoting a short piece of the
//! text; anything else becomes a plain "Conteúdo inválido".
std::string ConversaoEmPortugues(std::string_view M) {
    static constexpr std::pair<std::string_view, std::string_view> kTipos[] = {
        {"integer value", "um número inteiro válido"}, {"floating point value", "um número válido"},
        {"date", "uma data válida"},                   {"time", "uma hora válida"},
        {"timestamp", "uma data e hora válida"},       {"number", "um número válido"},
    };
    std::string campo;
    const size_t aspas = M.find('\'');
    if (aspas != std::string_view::npos && aspas >= 2 && M.substr(aspas - 2, 2) == ": ") campo = std::string(M.substr(0, aspas - 2));
    const size_t fim = M.rfind("' is not a valid ");
    if (aspas == std::string_view::npos || fim == std::string_view::npos || fim < aspas)
        return campo.empty() ? "Conteúdo inválido." : "Conteúdo inválido em \"" + campo + "\".";
    const std::string_view tipo = M.substr(fim + 17);
    std::string_view descricao = "um valor válido";
    for (const auto& [en, pt] : kTipos)
        if (tipo == en) descricao = pt;
    const std::string texto = "\"" + Trecho(M.substr(aspas + 1, fim - aspas - 1), 20) + "\" não é " + std::string(descricao);
    return campo.empty() ? texto + "." : "Campo \"" + campo + "\": " + texto + ".";
}

std::string CampoNaoEncontrado(const std::string& nome) {
    return Junta({"O Campo \"", nome, "\" não foi encontrado na tabela! ", CR, kAtualizar});
}

std::optional<Traducao> OutroErro(const std::string& M) {
    const std::string U = fw::util::AsciiUpper(M);
    if (Contem(U, "TABLE UNKNOWN"))
        return Erro(Junta({"A tabela \"", Ate(M, 15, '\n'), "\" não foi encontrada no banco de dados! ", CR, kAtualizar}));
    if (Contem(U, "COLUMN UNKNOWN")) return Erro(CampoNaoEncontrado(Ate(M, Pos("UNKNOWN", U) + 8, '\n')));
    if (Contem(U, "NOT FOUND")) {
        if (!Contem(U, "FIELD")) return std::nullopt;
        const int p = Pos("FIELD", U);
        const int q = Pos("NOT FOUND", U);
        return Erro(CampoNaoEncontrado(Copy(M, p + 8, q - p - 9)));
    }
    if (Contem(U, "USUARIO E/OU SENHA")) return Erro("Usuário e/ou senha inválidos!");
    return Erro(Junta({"O seguinte erro ocorreu.", CR, "Erro:", M}));
}

ChavesMostradas* ChavesDaSessao() {
    fw::web::Session* s = fw::web::Session::Current();
    return s ? &s->Singleton<ChavesMostradas>() : nullptr;
}

//! The text the screen shows for the value `f` holds, else that value.
std::string ComoMostrado(const fw::data::Field& f) {
    const std::string valor = fw::util::TrimBlanks(f.AsString());
    const ChavesMostradas* chaves = ChavesDaSessao();
    if (!chaves) return valor;
    for (const auto& [coluna, texto] : chaves->textos) {
        if (coluna != f.Name()) continue;
        try {
            if (f.Convert(fw::data::Value(texto)) == f.Value()) return texto;
        } catch (const std::exception&) {
            // Not a value of the field: the box shows something else.
        }
    }
    return valor;
}

//! A key the database refused as taken, named as the screen names it
//! ("Código 1", "Finalidade 4"): each column by its field's label and the
//! value the record holds. A detail row's key also holds its owner's
//! columns, which the screen names not (it shows the row inside its
//! owner): that row's grid was loaded with the owner, so the row came from
//! another user meanwhile. A key the user typed whole is simply taken.
Traducao ChaveRepetida(std::string_view Mensagem, const fw::data::ClientDataSet* Registro) {
    std::string nome, valores;
    bool do_dono = false;
    for (const auto& [coluna, valor] : ValoresDaChave(Mensagem)) {
        valores += (valores.empty() ? "" : ", ") + valor;
        const fw::data::Field* f = Registro ? Registro->FindField(coluna) : nullptr;
        if (!f || f->DisplayLabel() == f->Name()) {
            do_dono = true;
            continue;
        }
        const std::string atual = f->IsNull() ? valor : ComoMostrado(*f);
        nome += (nome.empty() ? "" : ", ") + f->DisplayLabel() + " " + atual;
    }
    if (nome.empty())
        return {Junta({"Este registro já existe", valores.empty() ? "" : " (" + valores + ")",
                       ".", CR, "A operação foi cancelada."}),
                icAlerta};
    if (do_dono) return {TextoIncluidaPorOutro(nome), icAlerta};
    return {Junta({nome, " já está ", Feminino(nome) ? "cadastrada" : "cadastrado", ".", CR, "A operação foi cancelada."}),
            icAlerta};
}

//! What the running action of a session has answered so far.
struct RespostaDaAcao {
    uint64_t falha_de_conexao = 0;  //!< the action that was told FalhaDeConexao
    uint64_t concluida = 0;         //!< the action that was told it was done
};

//! Shows `t` unless the running action answered already (see TrataErro);
//! `causa` is what the log keeps of a failure not shown.
void Responde(const std::optional<Traducao>& t, std::string_view causa) {
    if (!t) return;
    if (fw::web::Session* s = fw::web::Session::Current()) {
        RespostaDaAcao& r = s->Singleton<RespostaDaAcao>();
        const uint64_t acao = s->Action();
        if (r.concluida == acao) {
            spdlog::warn("falha depois de concluída a ação, só no log: {}", causa);
            return;
        }
        if (t->texto == FalhaDeConexao() || t->texto == GravacaoNaoConfirmada()) {
            if (r.falha_de_conexao == acao) return;
            r.falha_de_conexao = acao;
        }
    }
    MostraMensagemSimples(t->texto, t->icone);
}

}  // namespace

bool ConexaoPerdida(const std::exception& E) {
    // The engine's own words for a lost connection vary with the way it was
    // lost (server down or silent, database shut down or gone, a login
    // refused while the server stops): told by its code.
    if (const auto* db = dynamic_cast<const fw::data::fb::DatabaseError*>(&E)) return db->IsUnreachable();
    if (dynamic_cast<const fw::data::DataSetError*>(&E))
        return Contem(fw::util::AsciiUpper(E.what()), "UNABLE TO COMPLETE");
    return false;
}

bool ConexaoPerdida(std::exception_ptr E) {
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& e) {
        return ConexaoPerdida(e);
    } catch (...) {
        return false;
    }
}

std::optional<Traducao> TraduzErro(const std::exception& E) {
    if (dynamic_cast<const fw::data::AbortError*>(&E) || dynamic_cast<const fw::web::SessionEnded*>(&E))
        return std::nullopt;
    if (dynamic_cast<const ExclusaoIncerta*>(&E)) return Traducao{ExclusaoNaoConfirmada(), icAlerta};
    if (GravacaoIncerta(E)) return Traducao{GravacaoNaoConfirmada(), icAlerta};
    if (ConexaoPerdida(E)) return Erro(FalhaDeConexao());
    const std::string M = E.what();
    // A field's constraint carries the message meant for the user.
    if (dynamic_cast<const fw::data::ConstraintError*>(&E)) return Traducao{M, icAlerta};
    if (dynamic_cast<const fw::data::DataSetError*>(&E)) return ErroDeDados(M);
    if (dynamic_cast<const fw::data::ConversionError*>(&E))
        return Erro(Junta({"Data ou número inválido! Verifique.", CR, CR, ConversaoEmPortugues(M)}));
    // A merge or a direct statement refused by a reference reads as a refused save does.
    if (const auto* db = dynamic_cast<const fw::data::fb::DatabaseError*>(&E)) {
        if (auto referencia = MensagemDeReferencia(M)) return Traducao{std::move(*referencia), icAlerta};
        if (db->IsUniqueViolation()) return ChaveRepetida(M, nullptr);
        if (db->IsLockConflict()) return AlteradoPorOutro();
    }
    return OutroErro(M);
}

std::optional<Traducao> TraduzErro(std::exception_ptr E) {
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& e) {
        return TraduzErro(e);
    } catch (...) {
        return OutroErro("");
    }
}

bool Feminino(std::string_view nome) {
    // The labels of this module's keys: a noun ending in "a" (Providência,
    // Visita), "dade", "ção", "são" or "gem" is feminine; codes and acronyms
    // (Código, Técnico, CNAE) are not.
    std::string palavra(nome.substr(0, nome.find(' ')));
    for (char& c : palavra)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    auto termina = [&](std::string_view fim) { return palavra.ends_with(fim); };
    return termina("a") || termina("dade") || termina("ção") || termina("são") || termina("gem");
}

std::string TextoIncluidaPorOutro(std::string_view nome) {
    return Junta({nome, " já foi ", Feminino(nome) ? "incluída" : "incluído", " por outro usuário."});
}

ChaveComoMostrada::ChaveComoMostrada(std::string Coluna, std::string Texto) : m_chaves(ChavesDaSessao()) {
    if (m_chaves) m_chaves->textos.emplace_back(std::move(Coluna), std::move(Texto));
}

ChaveComoMostrada::~ChaveComoMostrada() {
    if (m_chaves) m_chaves->textos.pop_back();
}

bool ViolacaoDeChave(std::string_view Mensagem) {
    const std::string U = fw::util::AsciiUpper(Mensagem);
    return Contem(U, "PRIMARY OR UNIQUE KEY") || Contem(U, "UNIQUE INDEX") || Contem(U, "PK_");
}

Traducao TraduzErroAtualizacao(std::string_view Mensagem, const fw::data::ClientDataSet* Registro) {
    const std::string U = fw::util::AsciiUpper(Mensagem);
    if (ConflitoDeAtualizacao(U)) return AlteradoPorOutro(Registro, ExcluidoAoMesmoTempo(U));
    // A record in use, or one that names a record gone: which and where, not the engine's words.
    if (auto referencia = MensagemDeReferencia(Mensagem, Registro)) return {std::move(*referencia), icAlerta};
    if (ViolacaoDeChave(Mensagem)) return ChaveRepetida(Mensagem, Registro);
    if (Contem(U, "MUST HAVE A VALUE"))
        return {Junta({"Atenção!!! ", CR, CR, "Campo de preencimento obrigatório não informado!!!", CR, CR, "Favor informar um valor"}),
                icAlerta};
    if (Contem(U, "COLUMN UNKNOWN"))
        return {Junta({"Atenção!!! ", CR, CR, "Campo não encontrado no Banco de Dados...", CR, "Efetuar atualização dos Scripts...",
                       CR, CR, "Erro de campo não encontrado:", CR, CR, U}),
                icAlerta};
    // A text with characters the WIN1252 columns cannot hold: the server's
    // own words would mean nothing to the user.
    if (Contem(U, "TRANSLITERATE") || Contem(U, "MALFORMED STRING"))
        return {Junta({"Atenção!!! ", CR, CR,
                       "O texto informado contém caracteres que não podem ser gravados (como emojis ou letras de outros alfabetos).",
                       CR, "A operação será cancelada.", CR, CR, "Corrija o texto e tente novamente."}),
                icAlerta};
    // A row another user changed or deleted since it was read.
    if (Contem(U, "RECORD NOT FOUND OR CHANGED BY ANOTHER USER")) return AlteradoPorOutro(Registro);
    return {Junta({"Ocorreram Problemas...", CR, CR, Mensagem}), icAlerta};
}

void TrataErro(const std::exception& E) {
    try {
        const std::string causa = fw::data::fb::ErrorText(E);
        if (GravacaoIncerta(E)) spdlog::warn("gravação sem confirmação do servidor: {}", causa);
        else if (ConexaoPerdida(E)) spdlog::debug("conexão perdida: {}", causa);
        else if (dynamic_cast<const fw::data::fb::DatabaseError*>(&E) && MensagemDeReferencia(E.what()))
            spdlog::info("referência recusada pelo banco: {}", causa);
        Responde(TraduzErro(E), causa);
    } catch (const std::exception& e) {
        spdlog::error("TrataErro: {}", fw::data::fb::ErrorText(e));
    }
}

void TrataErro(std::exception_ptr E) {
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& e) {
        TrataErro(e);
    } catch (...) {
        try {
            Responde(OutroErro(""), "exceção desconhecida");
        } catch (const std::exception& e) {
            spdlog::error("TrataErro: {}", fw::data::fb::ErrorText(e));
        }
    }
}

void TrataErroComo(const std::exception& E, std::string_view Mensagem, int Icone) {
    if (ConexaoPerdida(E)) {
        TrataErro(E);
        return;
    }
    try {
        const std::string causa = fw::data::fb::ErrorText(E);
        spdlog::debug("{}: {}", Mensagem, causa);
        Responde(Traducao{std::string(Mensagem), Icone}, causa);
    } catch (const std::exception& e) {
        spdlog::error("TrataErro: {}", fw::data::fb::ErrorText(e));
    }
}

void MostraConcluido(std::string_view Texto, int Icone) {
    if (fw::web::Session* s = fw::web::Session::Current()) s->Singleton<RespostaDaAcao>().concluida = s->Action();
    MostraMensagem(Texto, Icone);
}

void TrataErroAtualizacao(std::string_view Mensagem, const fw::data::ClientDataSet* Registro) {
    const Traducao t = TraduzErroAtualizacao(Mensagem, Registro);
    MostraMensagemSimples(t.texto, t.icone);
}

void TrataErroPost(std::string_view Mensagem) {
    const Traducao t = TraduzErroAtualizacao(Mensagem);
    MostraMensagemSimples(t.texto, t.icone);
}

fw::data::ReconcileAction AcaoReconciliacao(fw::data::UpdateKind TipoAtualizacao) {
    return TipoAtualizacao == fw::data::UpdateKind::Delete ? fw::data::ReconcileAction::Cancel
                                                           : fw::data::ReconcileAction::Correct;
}

}  // namespace tolv
