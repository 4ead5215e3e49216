#pragma once
// The table-class contract. A table class knows its table's numbered
// statements, how its columns are shown and which columns a provider writes
// and finds rows by. Table classes hold no data: each is a stateless object,
// one per class, reached through Classe<T>(); its operations dispatch on the
// class they are called on (SetFieldsProperties reaches the class's own
// SetFieldProperty).
//
// Most classes are plain data (TabelaInfo) handed to TClasseTabela; a class
// with rules of its own overrides the operation that differs.

#include <array>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/data/field_def.h"
#include "framework/data/value.h"

namespace fw::data {
class ClientDataSet;
}

namespace tolv {

//! The database kind every caller passes to Get_SQL.
inline constexpr std::string_view TipoBanco = "FB";

//! Calling an operation that the class does not provide.
class AbstractError : public std::logic_error {
public:
    AbstractError() : std::logic_error("Abstract Error") {}
};

//! One numbered statement: its text in up to eight pieces (a base and its suffixes).
struct SqlTexto {
    int numero;
    std::array<std::string_view, 8> partes;
};

//! One entry of a class's column display table.
struct ColunaExibicao {
    std::string_view coluna;   //!< upper-case column name
    std::string_view titulo;   //!< caption; the column name when empty
    std::string_view mascara;  //!< edit mask, most often empty
    bool obrigatorio = false;
    int tamanho = 0;           //!< size of a text column; 0 leaves the size alone
    std::string_view restricao = {};      //!< custom constraint, most often empty
    std::string_view msg_restricao = {};  //!< its error message
    bool mantem_obrigatorio = false;      //!< leaves the field's required flag as it is
};

//! Which database kinds a class answers.
enum class Bancos { SoFB, FBeMSSQL, Qualquer };

class TClasse_Base {
public:
    virtual ~TClasse_Base() = default;

    //! Applies the class's display table to every field definition of `CDS`
    //! (called while it is closed, after AddFields).
    virtual void SetFieldsProperties(fw::data::ClientDataSet& CDS) const;
    //! Applies the entry named `strLookupField` to the field `strFieldName`;
    //! nothing when the class has no such entry.
    virtual void SetFieldProperty(fw::data::ClientDataSet& CDS, std::string_view strFieldName,
                                  std::string_view strLookupField) const;
    //! Provider flags of an update delta: every field pfInUpdate, the key
    //! columns also pfInWhere and pfInKey, the description columns none.
    virtual void SetProviderFlags(fw::data::ClientDataSet& sqlDS) const;
    //! Statement `TipoSQL` for database kind `SGBD`; empty when the class
    //! lists no such statement or does not answer that kind.
    virtual std::string Get_SQL(std::string_view SGBD, int TipoSQL) const;
    //! Declared for the contract; no class provides it.
    virtual std::string Get_SQLRel(std::string_view SGBD, const fw::data::Value& Parametros) const;

    // ---- Helpers that ignore the class they are called on ------------------
    //! Refreshes the definitions of `CDS` and makes a field for every
    //! definition that has none yet; existing fields are kept.
    static void AddFields(fw::data::ClientDataSet& CDS);
    //! A calculated field, unless `CDS` already has one of that name.
    static void AddFieldsCalculated(fw::data::ClientDataSet& CDS, const std::string& FieldName,
                                    fw::data::FieldType FieldType, int Size);
    //! An aggregate field over `Expressao`, unless the name exists.
    static void AddFieldsAggregates(fw::data::ClientDataSet& CDS, const std::string& FieldName,
                                    const std::string& Expressao, const std::string& Mascara, bool ValorMonetario,
                                    int Precision);
    //! Display format of a float or decimal field; other fields are left alone.
    static void AddDisplayFormat(fw::data::ClientDataSet& CDS, std::string_view FieldName, const std::string& Mask,
                                 bool Currency);
    //! `SQL` + " AND" when not empty, else " WHERE".
    static std::string FiltroSQL(std::string_view SQL);
};

//! The constant data of an ordinary table class.
struct TabelaInfo {
    Bancos bancos = Bancos::SoFB;
    std::span<const SqlTexto> fb;
    std::span<const SqlTexto> mssql;
    //! Empty: the class provides no display operations.
    std::span<const ColunaExibicao> exibicao;
    std::span<const std::string_view> chaves;
    std::span<const std::string_view> descricoes;
    bool tem_flags = true;
};

//! A table class made of constant data.
class TClasseTabela : public TClasse_Base {
public:
    explicit constexpr TClasseTabela(const TabelaInfo& info) : m_info(info) {}

    void SetFieldsProperties(fw::data::ClientDataSet& CDS) const override;
    void SetFieldProperty(fw::data::ClientDataSet& CDS, std::string_view strFieldName,
                          std::string_view strLookupField) const override;
    void SetProviderFlags(fw::data::ClientDataSet& sqlDS) const override;
    std::string Get_SQL(std::string_view SGBD, int TipoSQL) const override;

    const TabelaInfo& Info() const { return m_info; }

protected:
    //! Sets caption, mask, required flag and size of one entry on field `nome`.
    static void AplicaExibicao(fw::data::ClientDataSet& CDS, std::string_view nome, const ColunaExibicao& e);

private:
    const TabelaInfo& m_info;  //!< constant data of the class
};

//! The one object of table class C.
template <class C>
const C& Classe() {
    static const C instance;
    return instance;
}

//! The statement numbered `numero` of a table, pieces joined; empty when absent.
std::string TextoDe(std::span<const SqlTexto> textos, int numero);

}  // namespace tolv
