#pragma once
// The session's main data module: the connections to the main, log and
// photo databases, the generic query runners, the providers of the tables
// this module writes (with keys, provider flags and one audit row per
// applied record), the error hooks of the session's data modules, and the
// audit log. One per session; the shell reaches it through `dm`.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/conexao.h"
#include "core/consulta_lookup.h"
#include "core/dados_sessao.h"
#include "core/provedor_tabela.h"
#include "framework/data/client_dataset.h"
#include "framework/data/data_module.h"
#include "framework/data/dataset_provider.h"
#include "framework/data/firebird/server_answers.h"

namespace tolv {

class TClasse_Base;

//! Audit actions and the word each writes into LOG.ACAO.
enum class TAcao { acIncluiu, acAlterou, acExcluiu, acExecutou, acEntrou, acSaiu, acSQL, acErro, acMsg };
std::string_view PalavraAcao(TAcao acao);

//! The seven runner providers whose name a copy keeps on its target.
inline constexpr std::string_view kProvedoresGenericos[] = {"dspGet_Data", "dspGet_Values", "dspGet_Foto", "dspAux",
                                                            "dspAux2",     "dspLogo",       "dspGet_Log"};

//! A client dataset that copies a runner's result into another dataset.
class TUniClientDataSet : public fw::data::ClientDataSet {
public:
    using ClientDataSet::ClientDataSet;
    //! Runs the statement and gives the whole result to `Destino`, detached
    //! from any provider but the generic ones; this runner is left closed.
    void OpenSetDataTo(fw::data::ClientDataSet& Destino);
};

//! A provider on one of the module's connections: connects it on first use
//! and works inside the session's save transaction while one is open.
class TProvedor : public fw::data::DataSetProvider {
public:
    //! `save`: the transaction of a save on this connection. `junta_a`: for a
    //! second database, the main save transaction whose lifetime `save`
    //! follows (begun when an apply runs inside it).
    TProvedor(std::string name, ConexaoBanco& cnx, fw::data::fb::Transaction* save,
              const fw::data::fb::Transaction* junta_a = nullptr);

    ConexaoBanco& Conexao() const { return m_cnx; }
    //! Its records' failures are warnings of the log, never shown: what it
    //! writes is a convenience the user did not ask to save (a preference).
    void SetErrosSoNoLog(bool so_no_log) { m_erros_so_no_log = so_no_log; }
    bool ErrosSoNoLog() const { return m_erros_so_no_log; }

    fw::data::DataPacket GetData(const std::string& command_text, const fw::data::Params& params) override;
    std::vector<fw::data::FieldDef> GetFieldDefs(const std::string& command_text, const fw::data::Params& params) override;
    std::string GetPlan(const std::string& command_text) override;
    std::string Database() const override { return m_cnx.Params().database; }
    fw::data::ApplyResult ApplyUpdates(fw::data::ClientDataSet& delta, int max_errors) override;

private:
    void Prepare(bool writing);

    ConexaoBanco& m_cnx;                                //!< where it reads and writes
    fw::data::fb::Transaction* m_save;                  //!< save transaction of this connection
    const fw::data::fb::Transaction* m_junta_a;         //!< main save transaction it follows
    bool m_erros_so_no_log = false;
};

//! Login of the module's connections: the module's account (main and photo
//! databases) and the log database's account, both from the configuration.
//! The defaults only suit embedded databases, which take any password.
struct AcessoBancos {
    std::string usuario = "SYSDBA";
    std::string senha;
    std::string usuario_log = "SYSDBA";
    std::string senha_log;
    //! Longest waits for a database server, in seconds (0: none).
    int tempo_conexao = 0;
    int tempo_comando = 0;
    //! Attachments shared by the process's sessions; none: each connection has its own.
    fw::data::fb::AttachmentPool* pool = nullptr;
    //! Where connection failures and recoveries are told; none: nowhere.
    EstadoBancos* estado = nullptr;
    //! When each server last answered any session: a click's shared limit
    //! counts only the time its server answered nobody. None: the session's own.
    std::shared_ptr<fw::data::fb::ServerAnswers> respostas;
    //! Numbers the user's action running now (a session's event). Given, a
    //! database server found not answering within an action fails the rest
    //! of that action at once; none: each call waits out its own limit.
    std::function<uint64_t()> acao;
};

class Tdm : public fw::data::DataModule {
public:
    explicit Tdm(DadosSessao& sessao, AcessoBancos acesso = {});
    ~Tdm() override;

    DadosSessao& uMM;  //!< the session main module's data
    //! Table CEP holds rows; written at session start with the menu rights.
    bool ImportouCEP = false;

    // ---- Connections --------------------------------------------------------
    ConexaoBanco Conexao;  //!< main database
    ConexaoBanco CnxLog;   //!< log database (LOG)
    ConexaoBanco CnxFoto;  //!< photo database, connected only while used

    //! Server version text of the main connection.
    std::string VersaoFirebirdConexao();
    //! The engine that made the main database file ("FireBird 3.0").
    std::string VersaoFirebirdBanco();
    //! Maps an on-disk structure "12.0" to its engine name.
    static std::string NomeVersaoODS(std::string_view ods);

    // ---- Runners -------------------------------------------------------------
    TUniClientDataSet* cdsGet_Data;
    fw::data::ClientDataSet* cdsGet_Values;
    fw::data::ClientDataSet* cdsAux;
    fw::data::ClientDataSet* cdsValidacao;  //!< shares dspAux
    fw::data::ClientDataSet* cdsAux2;
    TUniClientDataSet* cdsGet_Foto;
    fw::data::ClientDataSet* cdsGet_Log;
    fw::data::ClientDataSet* cdsRetorno;    //!< receives packets; no provider
    TProvedor* dspGet_Data;
    TProvedor* dspGet_Values;
    TProvedor* dspAux;
    TProvedor* dspAux2;
    TProvedor* dspGet_Foto;
    TProvedor* dspGet_Log;

    // ---- Tables written through providers -------------------------------------
    fw::data::ClientDataSet* cdsBairro;       TProvedor* dspBairro;       //!< REGIAO
    fw::data::ClientDataSet* cdsLogradouro;   TProvedor* dspLogradouro;   //!< RUAS
    fw::data::ClientDataSet* cdsMunicipio;    TProvedor* dspMunicipio;    //!< CADMUN
    fw::data::ClientDataSet* cdsTipAnex;      TProvedor* dspTipAnex;      //!< TIPO_ANEXO
    fw::data::ClientDataSet* cdsAnexo;        TProvedor* dspAnexo;        //!< DOCUMENTO_ANEXO
    fw::data::ClientDataSet* cdsImagem;       TProvedor* dspImagem;       //!< ANEXOS (photo database)
    fw::data::ClientDataSet* cdsRelatorio;    TProvedor* dspRelatorio;    //!< RELATORIO, the rows of one origin
    fw::data::ClientDataSet* cdsTipLogr;      TProvedor* dspTipLogr;      //!< TIPOLOGR (street types)

    // ---- Stored layouts, listing copy and report headers -------------------------
    //! One RELATORIO row with its LAYOUT blob, copied from a runner; no provider.
    fw::data::ClientDataSet* cdsLayout;
    //! Copy of a screen's list for its printed listing; no provider.
    fw::data::ClientDataSet* cdsLista;
    //! The signature columns of a printed document (pipeline "Assinatura"):
    //! COD_EMPRESA, then FAZ_, NOME_, CARGO_, CPF_ and TIPO_ for ESQUERDA,
    //! CENTRO and DIREITA; in memory, no provider.
    fw::data::ClientDataSet* cdsAssinatura;
    //! Deletes the stored XML files of that name (XMLFORFILES.NOMEARQUIVO),
    //! inside the open save or committed at once.
    void qrXML(std::string_view NOME);
    //! The current health unit (CADUNI row of TCaduni statement 2) with the
    //! calculated header lines CAB1..CAB4 and CAB_OPERACIONAL; no provider.
    //! Read on first use after CarregaUnidade: an idle session keeps only the
    //! unit's code, name and CNES. Closed until a unit is chosen.
    fw::data::ClientDataSet* cdsUA();
    //! Services and classifications of the current unit, filled when cdsUA opens.
    fw::data::ClientDataSet* cdsUA_Serv();
    //! The municipality settings row (TDadosMunicipios statement 1): report headers.
    fw::data::ClientDataSet* cdsCliente;
    //! The coat of arms (BRASAO of DADOSMUNICIPIOS).
    fw::data::ClientDataSet* cdsLogo;
    TProvedor* dspLogo;
    //! Makes the unit of that code the session's: its name and CNES are read
    //! at once, its whole row (`cdsUA`) when first asked for.
    void CarregaUnidade(int CD_UNIDADE);
    //! The chosen unit's code; 0 before CarregaUnidade.
    int CodigoUnidade() const { return m_unidade.codigo; }
    //! Whether the chosen unit's row was found (cdsUA would not be empty).
    bool UnidadeEncontrada() const { return m_unidade.encontrada; }
    //! NOMEFANTASIA and CNES of the chosen unit as text; empty when not found.
    const std::string& NomeUnidade() const { return m_unidade.nome; }
    const std::string& CnesUnidade() const { return m_unidade.cnes; }
    //! The running click is a print: its reads of the databases may take
    //! longer than one limit together, so each keeps its own.
    void AcaoLonga();
    //! Loads the municipality header into cdsCliente unless it is open.
    void CarregaCliente();
    //! Opens cdsLogo unless it is open.
    void CarregaLogo();

    //! Registers a provider/client-dataset pair of this module for `tabela`
    //! (the shared registration of core/provedor_tabela.h). The dataset is
    //! "cds" + nome unless `cds` is given.
    using RegraRegistro = tolv::RegraRegistro;
    std::pair<fw::data::ClientDataSet*, TProvedor*> AdicionaTabela(const std::string& nome, const std::string& tabela, const TClasse_Base& classe,
                              ConexaoBanco& cnx, RegraRegistro antes = {}, RegraRegistro depois = {},
                              bool so_chave = true, fw::data::ClientDataSet* cds = nullptr);

    //! The table classes of users, their permissions, units and certificates,
    //! which the user administration brings.
    struct ClassesUsuario {
        const TClasse_Base& usuario;      //!< USUARIOS
        const TClasse_Base& permissao;    //!< PERMISSAO; its statement 9 is the profile clean-up
        const TClasse_Base& unidade;      //!< USUARIO_UNIDADE
        const TClasse_Base& certificado;  //!< USUARIO_CERTIFICADO
    };
    //! The user triples: a new user's code is drawn by dspUsuario and kept in
    //! cdsUsuario's Tag, from where the unit and permission rows of the same
    //! save take it; after each row of the three, users bound to a profile
    //! lose their own permission rows.
    void AdicionaTabelasUsuario(const ClassesUsuario& classes);
    fw::data::ClientDataSet* cdsUsuario = nullptr;   TProvedor* dspUsuario = nullptr;    //!< USUARIOS
    fw::data::ClientDataSet* cdsUsuPerm = nullptr;   TProvedor* dspUsuPerm = nullptr;    //!< PERMISSAO
    fw::data::ClientDataSet* cdsUsuUnid = nullptr;   TProvedor* dspUsuUnid = nullptr;    //!< USUARIO_UNIDADE
    fw::data::ClientDataSet* cdsUser_Cert = nullptr; TProvedor* dspUser_cert = nullptr;  //!< USUARIO_CERTIFICADO

    // ---- Direct commands and small services ----------------------------------
    //! Runs one statement on the main database (inside an open save, else
    //! committed at once); errors reach the caller.
    void ExecutarComando(const std::string& Comando);
    //! The same with bound parameters.
    void ExecutarComando(const std::string& Comando, const fw::data::Params& Parametros);
    //! `Comando` + " AND " when it holds "WHERE" (any case), else + " WHERE ".
    static std::string FiltroSQL(std::string_view Comando);
    //! Adds one condition on `Campo` to a WHERE text; values are quoted
    //! (texts) or checked to be numbers (types "I" and "N").
    static std::string MontaFiltro(std::string_view Campo, std::string_view TipoCampo, std::string_view Filtro_Atual,
                                   std::string_view Filtro_Adicionar);
    // ---- Merging two records of a registry ------------------------------------
    //! The help shown when a merge is asked without exactly two records
    //! selected; `Cadastro` is the registry's plural in capitals ("BAIRROS").
    static std::string UnificarMontaMensagem(std::string_view Cadastro);
    //! The question before record `CodAntigo` is replaced by `CodNovo`.
    static std::string UnificarMontaConfirmacao(std::string_view CodAntigo, std::string_view DescAntigo,
                                                std::string_view CodNovo, std::string_view DescNovo);
    //! " com " + the number of rows of `Tabela` whose `Campo` is `Codigo` +
    //! " referência(s)"; empty when none. Table and column must name a
    //! column of the database (else it throws); errors of the count reach the caller.
    std::string UnificarPegaReferencias(std::string_view Tabela, std::string_view Campo, std::string_view Codigo);

    // ---- Registry services (core/servicos_cadastro.cpp) ---------------------------
    //! The code of the district whose DESCRICAO is LIKE `Nome` (as given) in
    //! municipality `Municipio`; when there is none and `Cadastrar`, the
    //! district is created and its new code returned. Empty for a blank name,
    //! when nothing was found or created, and when the creation's save failed
    //! (its messages went through the error hooks). Lookup and key-counter
    //! errors reach the caller.
    std::string RetornaBairro(std::string_view Nome, std::string_view Municipio, bool Cadastrar);
    //! A new district in cdsBairro (its code drawn from the key counter),
    //! posted but not applied: the caller saves cdsBairro, alone or with
    //! the record that names it. Returns its code.
    std::string NovoBairro(std::string_view Nome, std::string_view Municipio);
    //! Whether the current record of `cdsRequired_Fields` fills every column
    //! CAMPOS_OBRIGATORIOS requires for `Tabela`; the first one blank is named
    //! in an information box. Required columns the dataset lacks are not its
    //! to fill and are passed over.
    bool CamposObrigatorios(std::string_view Tabela, fw::data::ClientDataSet& cdsRequired_Fields);
    //! Whether the postcode's digits are in table CEP; true when it has no
    //! digits or the postcode table has not been filled.
    bool Validar_CEP(std::string_view CEP);
    //! Whether the postcode belongs to the municipality of the IBGE code (its
    //! first six characters); true without digits in either or before the
    //! postcode table has been filled.
    bool Validar_CEP_Municipio(std::string_view CEP, std::string_view IBGE);

    //! The texts of field `campo` of every row of a packet, in order.
    static void PreencheCombo(const fw::data::DataPacket& data, std::string_view campo, std::vector<std::string>& itens);
    //! The server's timestamp; the local clock when the query gives no row.
    fw::data::Timestamp DataBanco();
    //! "D" date, "H" time, "DH" timestamp of the server; else the local clock.
    fw::data::Timestamp DataHoraBanco(std::string_view Tipo);
    //! The server's timestamp as "DD/MM/YYYY HH:MM:SS".
    std::string DataHoraBanco2();

    // ---- Event wiring and error hooks ------------------------------------------
    //! The session's data modules, in creation order; by default this one.
    std::function<std::vector<fw::data::DataModule*>()> ModulosDaSessao;
    //! Wires providers and client datasets of the modules named "DM" or
    //! "DMTOLV" (any case); runs once per session, at the first connect.
    void AtribuiEventosDspCds();
    void AtribuiEventosProvider(fw::data::DataModule& Objeto);
    //! `formulario`: a form's datasets get only the post and reconcile hooks.
    void AtribuiEventosCDS(fw::data::DataModule& Objeto, bool formulario = false);
    bool AtribuiuEventos() const { return m_atribuiu_eventos; }
    //! The hooks of one provider, and of one provider-bound client dataset.
    void AtribuiEventos(fw::data::DataSetProvider& dsp);
    void AtribuiEventos(fw::data::ClientDataSet& cds, bool formulario = false);
    //! A provider or dataset added to "DM" or "DMTOLV" after the session's
    //! wiring ran gets its hooks at once (the preferences and the wider
    //! system's part are made on first use, after the first connect).
    void AtribuiEventosSeLigado(fw::data::DataModule& dono, fw::data::DataSetProvider* dsp,
                                fw::data::ClientDataSet* cds);
    //! Whether a module's components are wired by this session's walk.
    static bool ModuloLigado(const fw::data::DataModule& m);

    void dspUpdateError(fw::data::DataSetProvider& Sender, fw::data::ClientDataSet& DataSet,
                        const fw::data::UpdateError& E, fw::data::UpdateKind UpdateKind,
                        fw::data::ResolverResponse& Response);
    void cdsPostError(fw::data::ClientDataSet& DataSet, const std::exception& E, fw::data::DataAction& Action);
    void cdsReconcileError(fw::data::ClientDataSet& DataSet, const fw::data::ReconcileError& E,
                           fw::data::UpdateKind UpdateKind, fw::data::ReconcileAction& Action);
    void cdsBeforeApplyUpdates(fw::data::ClientDataSet& Sender);

    // ---- Field handlers' services (the session's screen gives its own) -------------
    //! Shows a message box (text, icon code); by default only logged.
    std::function<void(std::string_view texto, int icone)> MostraMensagem;
    //! The field lookup the field handlers run: by default ConsultaLookup on
    //! cdsValidacao with the not-found message through MostraMensagem.
    std::function<void(const ArgumentosLookup& args, fw::data::Field& Campo)> ValidaCampoLookup;

    //! Where update and post errors go to be shown; by default they are only
    //! logged. An update error comes with the record it refused.
    std::function<void(const std::string& mensagem, const fw::data::ClientDataSet* registro)> TrataErroAtualizacao;
    std::function<void(const std::string& mensagem)> TrataErroPost;

    // ---- Audit log -------------------------------------------------------------
    //! The audit row of one applied record. The key columns are read from
    //! the database the record was written to (`chaves`; the main one by default).
    void Log(std::string_view _Usuario, std::string_view _Tabela, fw::data::ClientDataSet& _DataSet,
             fw::data::UpdateKind _UpdateKind, ConexaoBanco* chaves = nullptr);
    void Log_SQL(std::string_view _Usuario, std::string_view _Log, TAcao _Acao);
    void Log_SQL_Simples(std::string_view _Usuario, std::string_view _Log);
    void Log_Login_Modulo(std::string_view _Usuario_Codigo, std::string_view _Usuario, std::string_view _Modulo,
                          std::string_view _Unidade_Codigo, std::string_view _Unidade_Nome);
    void Log_Logout_Modulo(std::string_view _Usuario_Codigo, std::string_view _Usuario, std::string_view _Modulo,
                           std::string_view _Unidade_Codigo, std::string_view _Unidade_Nome);
    void Log_Login(std::string_view _Usuario);
    void Log_Login_Erro(std::string_view _Usuario);
    //! Ignores every error.
    void Log_Logout(std::string_view _Usuario);
    void Log_Mensagem(std::string_view _Usuario, std::string_view _Mensagem);
    void Log_Sessao(std::string_view _Sessao, std::string_view _Usuario, const fw::data::Timestamp& _Data, int _Unidade);
    //! Appends a line to ExceptLog.txt beside the program.
    static void Log_Erro_Local(std::string_view vMsg);

    //! The key drawn for each temporary key of new attachment documents of
    //! the current save, so every content row gets its own document's key.
    const std::map<int64_t, int>& ChavesAnexo() const { return m_chaves_anexo; }

private:
    void CriaDadosRelatorio();
    fw::data::ClientDataSet* AddRunner(const std::string& name, const std::string& provider);
    void ConexaoAfterConnect();
    //! Writes one LOG row (its own committed transaction on the log database).
    void GravaLog(const fw::data::Value& usuario, std::string_view acao, const fw::data::Value& tabela,
                  const std::string& texto);
    //! The transaction a statement on `cnx` runs in: the open save, else a fresh one.
    fw::data::fb::Transaction* SaveDe(ConexaoBanco& cnx);
    //! The key columns of `tabela` in `banco`'s database (none: no such table).
    const std::vector<std::string>& ChavesDoLog(ConexaoBanco& banco, const std::string& tabela);

    //! Gives `destino` the rows of `sql` through dspGet_Data, leaving every runner as it is.
    void CopiaConsulta(fw::data::ClientDataSet& destino, const std::string& sql, const fw::data::Params& params);

    //! The few values of the chosen unit an idle session needs.
    struct Unidade {
        bool escolhida = false;
        int codigo = 0;
        bool encontrada = false;
        std::string nome, cnes;
    };

    fw::data::ClientDataSet* m_ua = nullptr;       //!< cdsUA
    fw::data::ClientDataSet* m_ua_serv = nullptr;  //!< cdsUA_Serv
    Unidade m_unidade;
    bool m_atribuiu_eventos = false;               //!< hooks wired in this session
    std::map<int64_t, int> m_chaves_anexo;         //!< temporary -> drawn document key
    //! (database, table) -> its key columns, for the audit rows
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> m_chaves_log;
};

//! The next key of `tabela`, drawn inside the open save transaction (a save
//! rolled back gives its keys back, so a refused save leaves no gap), or in
//! a transaction of its own committed at once.
int GeraIdentificador(Tdm& dm, std::string_view Tabela);

}  // namespace tolv
