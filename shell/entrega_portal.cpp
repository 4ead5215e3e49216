#include "shell/entrega_portal.h"

#include <spdlog/spdlog.h>

#include <cctype>

#include "core/consulta_runner.h"
#include "core/dm_principal.h"
#include "framework/data/firebird/server_address.h"
#include "shell/dm_conexao.h"
#include "shell/main_module.h"
#include "shell/server_module.h"

namespace tolv {

namespace {

bool Branco(std::string_view s) {
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

bool Separador(char c) { return c == '/' || c == '\\'; }

//! A ".." step anywhere in the path.
bool SobePasta(std::string_view caminho) {
    size_t inicio = 0;
    for (size_t i = 0; i <= caminho.size(); ++i) {
        if (i == caminho.size() || Separador(caminho[i]) || caminho[i] == ':') {
            if (caminho.substr(inicio, i - inicio) == "..") return true;
            inicio = i + 1;
        }
    }
    return false;
}

//! Where a database name points, read as the connections read it: its
//! server (empty for a file) and the path there.
struct Local {
    std::string servidor;
    std::string caminho;
};

Local LocalDe(std::string_view nome) {
    std::string texto(nome);
    if (const auto servidor = fw::data::fb::ServerAddressOf(texto)) return {servidor->Server(), servidor->path};
    return {"", std::move(texto)};
}

//! Refuses the session: its page shows the text and nothing else of it runs.
bool Recusa(fw::web::Session& s, std::string_view texto, std::string_view motivo) {
    spdlog::warn("sessão {}: entrega recusada ({})", s.Id().substr(0, 8), motivo);
    s.Terminate(std::string(texto));
    return false;
}

//! Whether the code names a row of USUARIOS in the handed-over main database.
//! A database that cannot be read raises (the user is told it is away).
bool UsuarioCadastrado(fw::web::Session& s, const std::string& codigo) {
    bool existe = false;
    Consulta(*dm(s).cdsGet_Values, "SELECT CODIGO FROM USUARIOS WHERE CODIGO = :CODIGO",
             {{"CODIGO", fw::data::Value(std::stoi(codigo))}},
             [&](fw::data::ClientDataSet& cds) { existe = !cds.IsEmpty(); });
    return existe;
}

}  // namespace

bool LocalPermitido(std::string_view caminho, const std::vector<std::string>& permitidos) {
    if (caminho.empty()) return false;
    const Local banco = LocalDe(caminho);
    for (const std::string& p : permitidos) {
        if (p.empty()) continue;
        const Local local = LocalDe(p);
        if (local.servidor != banco.servidor) continue;
        if (banco.caminho == local.caminho) return true;
        const std::string& pasta = local.caminho;
        if (!pasta.empty() && Separador(pasta.back()) && banco.caminho.size() > pasta.size() &&
            banco.caminho.starts_with(pasta) && !SobePasta(banco.caminho))
            return true;
    }
    return false;
}

int ProfundidadeJson(std::string_view texto) {
    int nivel = 0, maximo = 0;
    bool em_texto = false, escape = false;
    for (char c : texto) {
        if (em_texto) {
            if (escape) escape = false;
            else if (c == '\\') escape = true;
            else if (c == '"') em_texto = false;
            continue;
        }
        if (c == '"') em_texto = true;
        else if (c == '[' || c == '{') maximo = std::max(maximo, ++nivel);
        else if (c == ']' || c == '}') --nivel;
    }
    return maximo;
}

bool EfetuaEntrega(fw::web::Session& s) {
    TuMM& mm = uMM(s);
    const bool design = mm.Servidor && mm.Servidor->ModoDesign();
    const std::string user = s.QueryParam("user");
    if (!design && Branco(user)) return Recusa(s, kRecusaSemUsuario, "sem o parâmetro user");
    if (user.size() > kTamanhoMaximoEntrega) return Recusa(s, kRecusaEntrega, "parâmetro longo demais");

    TdmConexao& con = dmConexao(s);
    try {
        const Criptos& cripto = mm.CriptosDaSessao();
        const std::string json = user.empty() ? std::string() : cripto.criptoQuorvant.CriptoHexToText(user);
        // A record is an array of flat objects; deeper texts are not parsed at all.
        if (ProfundidadeJson(json) > 3) return Recusa(s, kRecusaEntrega, "JSON aninhado demais");
        if (!con.CarregaVariaveisGlobais(json)) return Recusa(s, kRecusaEntrega, "registro inválido");

        // Everything is read first: a failure leaves the main module untouched.
        const std::string login = con.getNOME();
        const std::string nome = con.getNOMECOMPLETO();
        const std::string cargo = con.getDE_CARGO();
        const std::string codigo = con.getCODIGO();
        const std::string codigo_crip = cripto.criptoGeral.CriptoBinToText(con.getCODIGO_CRIP());
        const std::string banco = con.getCAMINHODB();
        const std::string log = con.getCAMINHOLOG();
        const std::string fotos = con.getCAMINHOFOTOS();
        if (!design) {
            const auto& permitidos = mm.Servidor ? mm.Servidor->Config().allowed_database_locations
                                                 : std::vector<std::string>{};
            for (const std::string* c : {&banco, &log, &fotos})
                if (!LocalPermitido(*c, permitidos)) return Recusa(s, kRecusaEntrega, "banco não permitido: " + *c);
        }
        mm.US_LOGIN = login;
        mm.US_NOME = nome;
        mm.US_CARGO = cargo;
        mm.US_CODIGO = codigo;
        mm.US_CODIGO_CRIP = codigo_crip;
        mm.CAM_BANCO = banco;
        mm.CAM_LOG = log;
        mm.CAM_FOTOS = fotos;
    } catch (const std::exception& e) {
        return Recusa(s, kRecusaEntrega, e.what());
    }
    // The portal hands over only its users: a code with no row of its own
    // would have no permission rows, and so every menu.
    if (!design && !UsuarioCadastrado(s, mm.US_CODIGO)) {
        const std::string codigo = mm.US_CODIGO;
        for (std::string* campo : {&mm.US_LOGIN, &mm.US_NOME, &mm.US_CARGO, &mm.US_CODIGO, &mm.US_CODIGO_CRIP,
                                   &mm.CAM_BANCO, &mm.CAM_LOG, &mm.CAM_FOTOS})
            campo->clear();
        dm(s).Conexao.Close();
        return Recusa(s, kRecusaEntrega, "usuário " + codigo + " não cadastrado em USUARIOS");
    }
    return true;
}

}  // namespace tolv
