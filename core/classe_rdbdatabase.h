#pragma once
// Statements on the engine's system tables: server date and time, the
// primary-key columns of a table (key counter), and row templates (one row
// of typed nulls) that other modules open as empty shapes.

#include "core/classe_base.h"

namespace tolv {

class TRdbdatabase final : public TClasse_Base {
public:
    //! Answers only "FB"; any other kind or an unlisted number gives "".
    std::string Get_SQL(std::string_view SGBD, int TipoSQL) const override;
};

}  // namespace tolv
