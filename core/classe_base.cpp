/*
 * Holds the contract's default operations, which throw AbstractError so that a class answers just
 * for what it overrides, and the statement lookup of data-driven classes. TClasseTabela::Get_SQL
 * picks a statement list by database kind, and TextoDe joins the pieces of the first entry with
 * the requested number.
 */
#include "core/classe_base.h"

namespace tolv {

void TClasse_Base::SetFieldsProperties(fw::data::ClientDataSet&) const { throw AbstractError(); }

void TClasse_Base::SetFieldProperty(fw::data::ClientDataSet&, std::string_view, std::string_view) const {
    throw AbstractError();
}

void TClasse_Base::SetProviderFlags(fw::data::ClientDataSet&) const { throw AbstractError(); }

std::string TClasse_Base::Get_SQL(std::string_view, int) const { throw AbstractError(); }

std::string TClasse_Base::Get_SQLRel(std::string_view, const fw::data::Value&) const { throw AbstractError(); }

std::string TClasse_Base::FiltroSQL(std::string_view SQL) { return SQL.empty() ? " WHERE" : std::string(SQL) + " AND"; }

std::string TextoDe(std::span<const SqlTexto> textos, int numero) {
    for (const auto& t : textos) {
        if (t.numero != numero) continue;
        // Pieces left out of an entry are empty views and add nothing to the text.
        std::string out;
        for (auto p : t.partes) out += p;
        return out;
    }
    return {};
}

std::string TClasseTabela::Get_SQL(std::string_view SGBD, int TipoSQL) const {
    switch (m_info.bancos) {
    case Bancos::Qualquer: return TextoDe(m_info.fb, TipoSQL);
    case Bancos::FBeMSSQL:
        // Kinds other than MSSQL fall through to the FB test.
        if (SGBD == "MSSQL") return TextoDe(m_info.mssql, TipoSQL);
        [[fallthrough]];
    case Bancos::SoFB: return SGBD == "FB" ? TextoDe(m_info.fb, TipoSQL) : std::string();
    }
    return {};
}

}  // namespace tolv
