#pragma once
// Table classes of users and profiles (USUARIOS), their rights (PERMISSAO),
// the health units a user may work in (USUARIO_UNIDADE), his digital
// certificates (USUARIO_CERTIFICADO) and his per-screen preferences
// (USUARIO_PREFERENCIA). The main data module's providers ask them for
// provider flags, so they live with the data core.

#include "core/classe_base.h"

namespace tolv {

//! USUARIOS: users and profiles (FLG_PERFIL = 'S'), with the names of the
//! linked professionals and profile. Ignores the database kind.
class TUsuario final : public TClasseTabela {
public:
    TUsuario();
};

//! PERMISSAO: one row per action name and module, of a user or a profile;
//! rows are written by CODIGO + OPCAO. Ignores the database kind.
class TPermissao final : public TClasseTabela {
public:
    TPermissao();
    //! Also gives CODIGO, OPCAO and MODULO their not-null constraint and message.
    void SetFieldProperty(fw::data::ClientDataSet& CDS, std::string_view strFieldName,
                          std::string_view strLookupField) const override;
};

//! USUARIO_UNIDADE: the units a user may work in. Ignores the database kind.
class TUsuario_Unidade final : public TClasseTabela {
public:
    TUsuario_Unidade();
    //! Also gives CODIGO and CD_UNIDADE their not-null constraint and message.
    void SetFieldProperty(fw::data::ClientDataSet& CDS, std::string_view strFieldName,
                          std::string_view strLookupField) const override;
};

//! USUARIO_CERTIFICADO: a user's digital certificates with the file itself.
class TUsuario_certificado final : public TClasseTabela {
public:
    TUsuario_certificado();
};

//! USUARIO_PREFERENCIA: per user, screen and option, one value as text.
class TUsuario_preferencia final : public TClasseTabela {
public:
    TUsuario_preferencia();
};

}  // namespace tolv
