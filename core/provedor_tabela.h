#pragma once
// A maintained table of a session data module: its provider (and, as a
// rule, its client dataset), wired the way every writing provider of the
// module works: it names its table, sets the table class's provider flags
// on each delta record, runs the table's own key rule before and its extra
// statement after each record, and writes one audit row per applied record.
// The main data module and the inspection data module both register their
// tables through here.

#include <functional>
#include <string>

#include "framework/data/client_dataset.h"

namespace fw::data {
class DataModule;
}

namespace tolv {

class ConexaoBanco;
class TClasse_Base;
class Tdm;
class TProvedor;

//! A rule run on one delta record of a provider (a key rule, an extra statement).
using RegraRegistro = std::function<void(fw::data::ClientDataSet& delta, fw::data::UpdateKind kind)>;

//! What one maintained table needs.
struct TabelaMantida {
    std::string nome;               //!< suffix of "dsp" + nome and "cds" + nome
    std::string tabela;             //!< table written (and named in the audit rows)
    const TClasse_Base& classe;     //!< whose SetProviderFlags each record gets
    RegraRegistro antes = {};       //!< after the flags, before the statement
    RegraRegistro depois = {};      //!< after the statement, before the audit row
    bool so_chave = true;           //!< rows found by their key alone, else by every pfInWhere column
};

//! Adds to `dono` the provider "dsp" + nome over `cnx` (a connection of
//! `dm`), working inside the session's save on that connection. The audit
//! row goes through `dm`, with the session's login.
TProvedor* AdicionaProvedorTabela(fw::data::DataModule& dono, Tdm& dm, ConexaoBanco& cnx, const TabelaMantida& t);

//! The provider as above and, bound to it by name, the client dataset
//! "cds" + nome (or `cds`, when the dataset already exists).
struct ParTabela {
    fw::data::ClientDataSet* cds;
    TProvedor* dsp;
};
ParTabela AdicionaTabela(fw::data::DataModule& dono, Tdm& dm, ConexaoBanco& cnx, const TabelaMantida& t,
                         fw::data::ClientDataSet* cds = nullptr);

}  // namespace tolv
