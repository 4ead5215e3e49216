/*
  Main database: shared registries of the health system, users and
  permissions, key counter, report layouts.
  Firebird 3, dialect 3, default character set WIN1252.

  These tables are shared with the family's other modules. Only the columns
  that this module reads or writes (plus the display columns the shared
  table classes list) are created here. Where the type is not fixed by how
  the module uses a column it is marked "-- type inferred".

  Keys: the foreign keys are declared by main_references.sql, once every
  table exists. Inspection tables (ZQ_*) are created by their own script.
*/

/* ------------------------------------------------------------------ */
/* Key counter: last key handed out per counted name.                  */
/* Rows are created on first use (seeded from the table's largest key), */
/* so the scripts do not have to keep it in step with the data.         */
/* ------------------------------------------------------------------ */
CREATE TABLE PK (
  TABELA              VARCHAR(30) NOT NULL,
  ID                  INTEGER,
  CONSTRAINT PK_PK PRIMARY KEY (TABELA)
);

/* ------------------------------------------------------------------ */
/* Users and profiles share USUARIOS, FLG_PERFIL = 'S' marks a profile. */
/* ------------------------------------------------------------------ */
CREATE TABLE USUARIOS (
  CODIGO                  INTEGER NOT NULL,
  NOME                    VARCHAR(30),          -- login (profile: description)
  NOMECOMPLETO            VARCHAR(60),
  /* cipher text: one character per byte 0..255, so it is kept in a
     Latin-1 column that maps every byte to itself, null = inactive user */
  SENHA                   VARCHAR(30) CHARACTER SET ISO8859_1,
  DE_CARGO                VARCHAR(50),
  CD_MEDICO               VARCHAR(7),           -- CADMEDICO
  CD_PROF                 INTEGER,              -- EX_PROFISSIONAIS
  CD_RX_PROF              INTEGER,              -- RX_PROFISSIONAL
  CD_PERFIL               INTEGER,              -- USUARIOS.CODIGO of a profile row
  FLG_PERFIL              VARCHAR(1),
  COR_GRID                VARCHAR(20),          -- colour as text (name or number)
  FLG_VERIFICAR_SENHA     VARCHAR(1),
  FOTO                    BLOB SUB_TYPE 0 SEGMENT SIZE 1024,
  CD_UNIDADE              INTEGER,              -- type inferred
  PERMITE_PUBLICAR_REL    VARCHAR(1),
  CPF                     VARCHAR(14),          -- type inferred
  EMAIL                   VARCHAR(100),         -- type inferred
  FLG_LIBERAR_RELATORIOS  VARCHAR(1),
  HORA_DE                 VARCHAR(5),           -- "HH:MM", type inferred from the mask
  HORA_ATE                VARCHAR(5),           -- "HH:MM", type inferred from the mask
  FLG_SEG                 VARCHAR(1),
  FLG_TER                 VARCHAR(1),
  FLG_QUA                 VARCHAR(1),
  FLG_QUI                 VARCHAR(1),
  FLG_SEX                 VARCHAR(1),
  FLG_SAB                 VARCHAR(1),
  FLG_DOM                 VARCHAR(1),
  ID_CALDRIX              VARCHAR(50),          -- document-flow service id, type inferred
  CONSTRAINT PK_USUARIOS PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_USUARIOS_NOME ON USUARIOS (NOME);
CREATE INDEX IX_USUARIOS_PERFIL ON USUARIOS (CD_PERFIL);

/* One row per action name of a user or profile. MODULO may be null on
   old rows, so it cannot be part of the key, rows are written and
   deleted by CODIGO + OPCAO. */
CREATE TABLE PERMISSAO (
  CODIGO              INTEGER NOT NULL,
  OPCAO               VARCHAR(80) NOT NULL,
  MODULO              VARCHAR(10),
  INC                 VARCHAR(1),
  ALT                 VARCHAR(1),
  EXC                 VARCHAR(1),
  CONSTRAINT PK_PERMISSAO PRIMARY KEY (CODIGO, OPCAO)
);
CREATE INDEX IX_PERMISSAO_MODULO ON PERMISSAO (MODULO);

CREATE TABLE USUARIO_UNIDADE (
  CODIGO              INTEGER NOT NULL,
  CD_UNIDADE          INTEGER NOT NULL,
  CONSTRAINT PK_USUARIO_UNIDADE PRIMARY KEY (CODIGO, CD_UNIDADE)
);

CREATE TABLE USUARIO_PREFERENCIA (
  CD_USUARIO          INTEGER NOT NULL,
  TELA                VARCHAR(30) NOT NULL,
  OPCAO               VARCHAR(30) NOT NULL,
  VALOR               VARCHAR(200),
  CONSTRAINT PK_USUARIO_PREFERENCIA PRIMARY KEY (CD_USUARIO, TELA, OPCAO)
);

CREATE TABLE USUARIO_CERTIFICADO (
  CD_USUARIO          INTEGER NOT NULL,
  CR_TIPO             VARCHAR(10) NOT NULL,     -- 0 unknown, 1 A1, 2 A3 (as text)
  CR_ID               VARCHAR(50) NOT NULL,     -- thumbprint
  CR_VENCIMENTO       VARCHAR(50),
  CR_CERTIFICADORA    VARCHAR(256),
  CR_SERIAL           VARCHAR(50),
  CR_NOME_RAZAO       VARCHAR(256),
  CR_CPF_CNPJ         VARCHAR(50),
  CR_ARQUIVO          BLOB SUB_TYPE 0 SEGMENT SIZE 1024,
  CONSTRAINT PK_USUARIO_CERTIFICADO PRIMARY KEY (CR_ID, CR_TIPO, CD_USUARIO)
);

/* Per-user grid column layouts (kept for the family's grid services). */
CREATE TABLE USUARIO_GRID (
  CD_USUARIO          INTEGER NOT NULL,
  TELA                VARCHAR(60) NOT NULL,     -- type inferred
  COMPONENTE          VARCHAR(60) NOT NULL,     -- type inferred
  STREAM              BLOB SUB_TYPE 0 SEGMENT SIZE 1024,
  CONSTRAINT PK_USUARIO_GRID PRIMARY KEY (CD_USUARIO, TELA, COMPONENTE)
);

/* ------------------------------------------------------------------ */
/* Address registries                                                   */
/* ------------------------------------------------------------------ */
/* Municipalities, keyed by the seven-digit IBGE code. */
CREATE TABLE CADMUN (
  CD_MUNICIPIO        VARCHAR(7) NOT NULL,
  MUNICIPIO           VARCHAR(40),
  UF                  VARCHAR(2),
  CEP                 VARCHAR(10),
  CONSTRAINT PK_CADMUN PRIMARY KEY (CD_MUNICIPIO)
);
CREATE INDEX IX_CADMUN_MUNICIPIO ON CADMUN (MUNICIPIO);

/* Districts, the key is five digits with leading zeros ("00042"). */
CREATE TABLE REGIAO (
  CD_BAIRRO           VARCHAR(5) NOT NULL,
  DESCRICAO           VARCHAR(60),
  CD_MUNICIPIO        VARCHAR(7),
  CONSTRAINT PK_REGIAO PRIMARY KEY (CD_BAIRRO)
);
CREATE INDEX IX_REGIAO_DESCRICAO ON REGIAO (DESCRICAO);
CREATE INDEX IX_REGIAO_MUNICIPIO ON REGIAO (CD_MUNICIPIO);

CREATE TABLE TIPOLOGR (
  CD_TIPOLOGR         INTEGER NOT NULL,
  TIPO                VARCHAR(20),
  CONSTRAINT PK_TIPOLOGR PRIMARY KEY (CD_TIPOLOGR)
);

CREATE TABLE RUAS (
  CD_LOGRADOURO       INTEGER NOT NULL,
  CD_TIPOLOGR         INTEGER,
  NOME                VARCHAR(50),
  CD_BAIRRO           VARCHAR(5),
  CEP                 VARCHAR(10),
  NR_INI              INTEGER,                  -- type inferred
  NR_FIM              INTEGER,                  -- type inferred
  CD_MUNICIPIO        VARCHAR(7),
  FLG_SIGEP           VARCHAR(1),               -- origin flag, type inferred
  SEGMENTO            VARCHAR(2),
  AREA                VARCHAR(4),
  CONSTRAINT PK_RUAS PRIMARY KEY (CD_LOGRADOURO)
);
CREATE INDEX IX_RUAS_NOME ON RUAS (NOME);
CREATE INDEX IX_RUAS_BAIRRO ON RUAS (CD_BAIRRO);
CREATE INDEX IX_RUAS_CEP ON RUAS (CEP);

/* Postcode table (filled by an import, empty means "not imported").
   CD_MUNICIPIO holds the six-digit IBGE code (without check digit). */
CREATE TABLE CEP (
  CD_CEP              VARCHAR(8) NOT NULL,      -- digits only
  CD_MUNICIPIO        VARCHAR(7),
  LOGRADOURO          VARCHAR(100),             -- type inferred
  BAIRRO              VARCHAR(60),              -- type inferred
  UF                  VARCHAR(2),               -- type inferred
  CONSTRAINT PK_CEP PRIMARY KEY (CD_CEP)
);
CREATE INDEX IX_CEP_MUNICIPIO ON CEP (CD_MUNICIPIO);

/* ------------------------------------------------------------------ */
/* Small code tables joined by the health-unit and settings statements  */
/* ------------------------------------------------------------------ */
CREATE TABLE FLUXO (
  CD_FLUXO            INTEGER NOT NULL,
  DESCRICAO           VARCHAR(60),              -- type inferred
  CONSTRAINT PK_FLUXO PRIMARY KEY (CD_FLUXO)
);

CREATE TABLE TIPOPRESTADOR (
  CD_TIPOPREST        INTEGER NOT NULL,
  DESCRICAO           VARCHAR(60),              -- type inferred
  CONSTRAINT PK_TIPOPRESTADOR PRIMARY KEY (CD_TIPOPREST)
);

CREATE TABLE TIPOUNI (
  CD_TIPOUNI          INTEGER NOT NULL,
  DESCRICAO           VARCHAR(60),              -- type inferred
  CONSTRAINT PK_TIPOUNI PRIMARY KEY (CD_TIPOUNI)
);

CREATE TABLE TURNO (
  CD_TURNO            INTEGER NOT NULL,         -- type inferred
  DESCRICAO           VARCHAR(60),              -- type inferred
  CONSTRAINT PK_TURNO PRIMARY KEY (CD_TURNO)
);

CREATE TABLE LEITO_SITUACAO (
  CD_LEITO_SITUACAO   INTEGER NOT NULL,         -- type inferred
  DE_LEITO_SITUACAO   VARCHAR(60),              -- type inferred
  CONSTRAINT PK_LEITO_SITUACAO PRIMARY KEY (CD_LEITO_SITUACAO)
);

CREATE TABLE ENCA_STATUS (
  ID_ENCA_STATUS      INTEGER NOT NULL,
  DE_ENCA_STATUS      VARCHAR(60),              -- type inferred
  CONSTRAINT PK_ENCA_STATUS PRIMARY KEY (ID_ENCA_STATUS)
);

/* Occupation codes (CBO). */
CREATE TABLE TU_CBO (
  CD_CBO              VARCHAR(6) NOT NULL,
  DE_CBO              VARCHAR(150),             -- type inferred
  CONSTRAINT PK_TU_CBO PRIMARY KEY (CD_CBO)
);

/* ------------------------------------------------------------------ */
/* Professionals referred to by users, units and attachments            */
/* ------------------------------------------------------------------ */
CREATE TABLE CADMEDICO (
  CD_MEDICO           VARCHAR(7) NOT NULL,
  NOME                VARCHAR(60),              -- type inferred
  CARGO               VARCHAR(3),               -- ESPECIALIDADES.CD_ESPEC
  FLG_ATIVO           VARCHAR(1),               -- 'T' active
  CONSTRAINT PK_CADMEDICO PRIMARY KEY (CD_MEDICO)
);
CREATE INDEX IX_CADMEDICO_NOME ON CADMEDICO (NOME);

/* Laboratory professionals. */
CREATE TABLE EX_PROFISSIONAIS (
  CD_PROF             INTEGER NOT NULL,
  NM_PROF             VARCHAR(60),              -- type inferred
  CONSTRAINT PK_EX_PROFISSIONAIS PRIMARY KEY (CD_PROF)
);

/* Radiology professionals. */
CREATE TABLE RX_PROFISSIONAL (
  CD_RX_PROF          INTEGER NOT NULL,
  DE_RX_PROF          VARCHAR(60),              -- type inferred
  CONSTRAINT PK_RX_PROFISSIONAL PRIMARY KEY (CD_RX_PROF)
);

/* Radiology requests: joined by the attachment statements only. */
CREATE TABLE RX_REQUISICAO (
  CD_UNIDADE          INTEGER NOT NULL,
  RX_REQ_NUMERO       INTEGER NOT NULL,         -- type inferred
  DT_REQ              DATE,                     -- type inferred
  NMATRICULA          INTEGER,
  CONSTRAINT PK_RX_REQUISICAO PRIMARY KEY (CD_UNIDADE, RX_REQ_NUMERO)
);

/* ------------------------------------------------------------------ */
/* Health units                                                         */
/* ------------------------------------------------------------------ */
CREATE TABLE CADUNI (
  CD_UNIDADE                  INTEGER NOT NULL,
  RAZAOSOCIAL                 VARCHAR(80),
  NOMEFANTASIA                VARCHAR(80),
  CGC                         VARCHAR(20),
  LOGRADOURO                  VARCHAR(60),
  NUMERO                      VARCHAR(10),
  COMPLEMENTO                 VARCHAR(60),
  BAIRRO                      VARCHAR(60),
  TEL                         VARCHAR(40),
  CEP                         VARCHAR(10),
  CD_MUNICIPIO                VARCHAR(7),
  UF                          VARCHAR(2),
  CD_TIPOPREST                INTEGER,
  CD_TIPOUNI                  INTEGER,
  CD_TURNO                    INTEGER,          -- type inferred
  CD_FLUXO                    INTEGER,          -- type inferred
  NOMEBANCO                   VARCHAR(20),
  CONTACORRENTE               VARCHAR(15),
  CONTRATO                    VARCHAR(20),
  DATAPUBLICACAO              DATE,
  DATAPREENCHIMENTO           DATE,
  CONSMEDICO                  VARCHAR(2),
  EQUIPODONT                  VARCHAR(2),
  SGESSO                      VARCHAR(2),
  SPEQCIR                     VARCHAR(2),
  SCIRAMB                     VARCHAR(2),
  AGENCIA                     VARCHAR(5),
  GESTOR                      VARCHAR(60),
  DIR                         VARCHAR(60),
  ENDERECODIR                 VARCHAR(60),
  CNES                        INTEGER,          -- compared as a number
  CPF_PROF                    VARCHAR(14),
  CNS_PROF                    VARCHAR(15),
  CD_UNIDADE_CADASTRO         INTEGER,
  CPF_DIRETOR_CLINICO         VARCHAR(15),
  CGC_PREST_SERV              VARCHAR(18),
  CGC_MANTENEDORA             VARCHAR(18),
  FIDESIVE                    SMALLINT,         -- type inferred
  URGEMERG                    SMALLINT,         -- type inferred
  ORGAOEMISSOR                VARCHAR(10),
  ORGAOLOCAL                  VARCHAR(7),
  CD_AUDITOR                  VARCHAR(7),       -- CADMEDICO
  CD_LEITO_SITU_APOS_INTER    INTEGER,
  CD_LEITO_SITU_APOS_ALTA     INTEGER,
  FLG_BLOQUEIA_LEITO_INTER    VARCHAR(1),       -- type inferred
  CD_SMAR                     VARCHAR(20),
  EX_REQ_DIA_SOLIC            INTEGER,          -- type inferred
  FLG_ATIVO                   VARCHAR(1),
  FLG_EXPORTA_ESUS_CDS        VARCHAR(1),
  FLG_QUALIFAR                VARCHAR(1),
  FLG_AVISO_PSF               VARCHAR(1),
  FLG_ATENDE_CONVENIO         VARCHAR(1),
  FLG_ESTOQUE_PUBLICO         VARCHAR(1),       -- type inferred
  CONSTRAINT PK_CADUNI PRIMARY KEY (CD_UNIDADE)
);
CREATE INDEX IX_CADUNI_NOMEFANTASIA ON CADUNI (NOMEFANTASIA);
CREATE INDEX IX_CADUNI_CNES ON CADUNI (CNES);

/* National service/classification table and what each unit offers. */
CREATE TABLE TU_SERVICO (
  CD_SERVICO          VARCHAR(3) NOT NULL,
  DE_SERVICO          VARCHAR(150),             -- type inferred
  CONSTRAINT PK_TU_SERVICO PRIMARY KEY (CD_SERVICO)
);

CREATE TABLE TU_SERV_CLASS (
  CD_SERVICO          VARCHAR(3) NOT NULL,
  CD_CLASS            VARCHAR(3) NOT NULL,
  DE_CLASS            VARCHAR(150),
  CONSTRAINT PK_TU_SERV_CLASS PRIMARY KEY (CD_CLASS, CD_SERVICO)
);

CREATE TABLE CADUNI_SERV_CLASS (
  CD_UNIDADE          INTEGER NOT NULL,
  CD_SERVICO          VARCHAR(3) NOT NULL,
  CD_CLASS            VARCHAR(3) NOT NULL,
  CONSTRAINT PK_CADUNI_SERV_CLASS PRIMARY KEY (CD_CLASS, CD_SERVICO, CD_UNIDADE)
);
CREATE INDEX IX_CADUNI_SERV_CLASS_UNI ON CADUNI_SERV_CLASS (CD_UNIDADE);

CREATE TABLE ESPECIALIDADES (
  CD_ESPEC            VARCHAR(3) NOT NULL,
  ESPECIFICACAO       VARCHAR(40),
  CD_CBO              VARCHAR(6),
  DESCEXCLI           SMALLINT,                 -- type inferred
  CD_TIPOFICHA        VARCHAR(3),
  SEXO                VARCHAR(1),
  IDADE_DE            SMALLINT,                 -- type inferred
  IDADE_ATE           SMALLINT,                 -- type inferred
  MSG_AGENDA          VARCHAR(500),
  VIGENCIA            DATE,                     -- type inferred
  CD_TIPO_ATEND       VARCHAR(3),
  CONSTRAINT PK_ESPECIALIDADES PRIMARY KEY (CD_ESPEC)
);
CREATE INDEX IX_ESPECIALIDADES_CBO ON ESPECIALIDADES (CD_CBO);

/* Procedure table (SIGTAP codes). */
CREATE TABLE CADPROCED (
  CD_PROCED           VARCHAR(10) NOT NULL,
  NOME                VARCHAR(250),             -- type inferred
  ATIVO               VARCHAR(1),               -- 'N' inactive
  VLR_TOTA            NUMERIC(12,2),            -- total value, type inferred
  CD_TABELA           VARCHAR(10),              -- 'UNIFICADA', 'TABUNIF', ...
  CONSTRAINT PK_CADPROCED PRIMARY KEY (CD_PROCED)
);

/* A procedure's modalities, procedures of origin, compatible occupations
   (CBO) and services/classifications. */
CREATE TABLE PM (
  CD_PROCED           VARCHAR(10) NOT NULL,
  CD_MODALIDADE       VARCHAR(2) NOT NULL,
  CONSTRAINT PK_PM PRIMARY KEY (CD_PROCED, CD_MODALIDADE)
);

CREATE TABLE PO (
  CD_PROCED           VARCHAR(10) NOT NULL,
  CD_PROCED_ORIGEM    VARCHAR(10) NOT NULL,
  TIPO                VARCHAR(1),               -- type inferred
  CONSTRAINT PK_PO PRIMARY KEY (CD_PROCED, CD_PROCED_ORIGEM)
);
CREATE INDEX IX_PO_ORIGEM ON PO (CD_PROCED_ORIGEM);

CREATE TABLE PCBO (
  CD_PROCED           VARCHAR(10) NOT NULL,
  CD_CBO              VARCHAR(6) NOT NULL,
  CONSTRAINT PK_PCBO PRIMARY KEY (CD_PROCED, CD_CBO)
);
CREATE INDEX IX_PCBO_CBO ON PCBO (CD_CBO);

CREATE TABLE PSRV (
  CD_PROCED           VARCHAR(10) NOT NULL,
  CD_SERVICO          VARCHAR(3) NOT NULL,
  CD_CLASS            VARCHAR(3) NOT NULL,
  CONSTRAINT PK_PSRV PRIMARY KEY (CD_PROCED, CD_SERVICO, CD_CLASS)
);

/* ------------------------------------------------------------------ */
/* Municipality settings: a single row, CONT = 1. Header of every       */
/* report (name, address, coat of arms) plus the family's settings.     */
/* ------------------------------------------------------------------ */
CREATE TABLE DADOSMUNICIPIOS (
  CONT                            INTEGER NOT NULL,
  CLIENTE                         VARCHAR(70),
  MUNICIPIO                       VARCHAR(50),
  ENDERECO                        VARCHAR(50),
  BAIRRO                          VARCHAR(30),
  CEP                             VARCHAR(10),
  ESTADO                          VARCHAR(2),
  FONE                            VARCHAR(15),
  FAX                             VARCHAR(15),
  CGC                             VARCHAR(18),
  SITE                            VARCHAR(50),
  EMAIL                           VARCHAR(50),
  BRASAO                          BLOB SUB_TYPE 0 SEGMENT SIZE 1024,   -- coat of arms (PNG)
  CHAVE                           VARCHAR(30),
  /* settings of the family's modules, types of the ones without a
     width are inferred: flags VARCHAR(1), codes and counts INTEGER,
     the date-masked ones DATE, BACKUP_HORA TIME */
  FA_IMP                          VARCHAR(1),
  FLAG_ARREDONDA_EXAME            VARCHAR(1),
  FLAG_ATU_HORA_FA                VARCHAR(1),
  FLAG_BLOQUEAR_MEDICAMENTOS      VARCHAR(1),
  SENHA_LIBERAR_MED               VARCHAR(15),
  FLAG_RETORNO_1                  VARCHAR(1),
  FLAG_RETORNO_2                  VARCHAR(1),
  FLAG_RETORNO_3                  VARCHAR(1),
  FLAG_AGENDA_TIPO_HORA           VARCHAR(1),
  BACKUP                          DATE,
  FLG_CADSOCIAL_ACENTOS           VARCHAR(1),
  FLG_LOTE_AUTOMATICO             VARCHAR(1),
  CD_UNIDADE_ESTOQUE              INTEGER,
  FLG_SALDO_NA_DATA               VARCHAR(1),
  CD_UNIDADE_INTERNA              INTEGER,
  BACKUP_HORA                     TIME,
  FLG_FAR_CARENCIA                VARCHAR(1),
  FLG_FAR_CONTROLE_LOTE           VARCHAR(1),
  FLG_BLOCK_FARMA                 VARCHAR(1),
  DT_BLOCK_FARMA_INI              DATE,
  DT_BLOCK_FARMA_FIM              DATE,
  QTD_BLOCK_FARMA                 INTEGER,
  CONNECTION_TIMEOUT              INTEGER,
  FLG_RECUPERA_REQUISICAO         VARCHAR(1),
  FLG_CNS_BPI                     VARCHAR(1),
  FLG_REPLICA_USOMUN              VARCHAR(1),
  PRONTUARIO_SISAIH               VARCHAR(20),
  ID_STATUS_GUIA_AGENDADA         INTEGER,
  WS_DATA                         DATE,
  WS_REF                          VARCHAR(7),
  WS_LOCATION                     VARCHAR(200),
  FLAG_BLOQUEAR_MUNICIPIO         VARCHAR(1),
  FLAG_AGENDA_FA                  VARCHAR(1),
  FLAG_AC_UNIDADE                 VARCHAR(1),
  FLAG_ORDEM_FA                   VARCHAR(1),
  ID_ENCA_STATUS                  INTEGER,
  ID_ENCA_STATUS_RESULTADO        INTEGER,
  FLG_LIBERA_SADT                 VARCHAR(1),
  FLG_OBRIGA_TIPOATEND_FA         VARCHAR(1),
  FLG_OBRIGA_TIPOLANCTO           VARCHAR(1),
  FLG_AGENDAR_OUTRA_UNIDADE       VARCHAR(1),
  LAB_REQ_DIA                     INTEGER,
  LAB_EXA_DIA_GERAL               INTEGER,
  LAB_REQ_DIA_SOLIC               INTEGER,
  LAB_EXA_DIA_DOM                 INTEGER,
  LAB_EXA_DIA_SEG                 INTEGER,
  LAB_EXA_DIA_TER                 INTEGER,
  LAB_EXA_DIA_QUA                 INTEGER,
  LAB_EXA_DIA_QUI                 INTEGER,
  LAB_EXA_DIA_SEX                 INTEGER,
  LAB_EXA_DIA_SAB                 INTEGER,
  FLG_USAR_PAINEL                 VARCHAR(1),
  FLG_MOSTRAR_SITE1               VARCHAR(1),
  FLG_MOSTRAR_SITE2               VARCHAR(1),
  FLG_MOSTRAR_SITE3               VARCHAR(1),
  FLG_MOSTRAR_SITE4               VARCHAR(1),
  FLG_MOSTRAR_SITE5               VARCHAR(1),
  FLG_MOSTRAR_SITE6               VARCHAR(1),
  FLG_MOSTRAR_SITE7               VARCHAR(1),
  FLG_MOSTRAR_SITE8               VARCHAR(1),
  FLG_MOSTRAR_SITE9               VARCHAR(1),
  FLG_MOSTRAR_SITE10              VARCHAR(1),
  FLG_SITE_PADRAO                 SMALLINT,     -- number of the default site
  FLG_CD_INTERNACAO               VARCHAR(1),
  FLG_LOTE_0                      VARCHAR(1),
  FLG_BLOQUEIO_COMPETENCIA        VARCHAR(1),
  FLG_GUIA_UNIDADE                VARCHAR(1),
  ID_ENCA_STATUS_INICIAL          INTEGER,
  FLG_GUIA_REGULACAO              VARCHAR(1),
  FLG_SOMENTE_CONFERIDO           VARCHAR(1),
  FLG_CIND_FORCA_ANAMNESE         VARCHAR(1),
  FLG_CIND_FORCA_CONDUTA          VARCHAR(1),
  FLG_CIND_FORCA_CID              VARCHAR(1),
  FLG_CODO_FORCA_ANAMNESE         VARCHAR(1),
  FLG_CODO_FORCA_CONDUTA          VARCHAR(1),
  FLG_CODO_FORCA_CID              VARCHAR(1),
  FLG_CSOC_FORCA_ANAMNESE         VARCHAR(1),
  FLG_CSOC_FORCA_CONDUTA          VARCHAR(1),
  FLG_CPERMITE_REABRIR_CONSULTA   VARCHAR(1),
  FLG_HISTORICO_FA                VARCHAR(1),
  FLG_VIAGEM_NOME_ACOMP           VARCHAR(1),
  FLG_PRONT_FISICO                VARCHAR(1),
  FLG_ESTOQUE_RECEITA             VARCHAR(1),
  FLG_PAINEL_SIMPLES              VARCHAR(1),
  SENHA_LIBERAR_ENCA              VARCHAR(15),
  FLG_FORCA_PRIMEIRO              VARCHAR(1),
  FLG_FAP_FORA_CONSULTORIO        VARCHAR(1),
  FLG_ALTERA_CD_MEDICO            VARCHAR(1),
  FLG_BLOQUEAR_MUNICIPIO_AGENDA   VARCHAR(1),
  FLG_CGER_ESUS                   VARCHAR(1),
  CNS_USUARIO                     VARCHAR(100),
  CNS_SENHA                       VARCHAR(100),
  FLG_BLOQUEAR_GESTANTE           VARCHAR(1),
  FLG_BLOQUEAR_HORA_FA            VARCHAR(1),
  NOVO_SERVIDOR                   VARCHAR(50),
  FLG_FALTA_AGENDA                VARCHAR(1),
  SENHA_LIBERAR_LABO              VARCHAR(15),
  FLG_CONFIRMAR_TRANSF            VARCHAR(1),
  FLG_CONFIRMAR_OBS               VARCHAR(1),
  SENHA_LIBERAR_AGENDA            VARCHAR(15),
  FLG_AGETRANSP_TIPO              VARCHAR(1),
  AGT_CD_MOTORISTA                INTEGER,
  AGT_CD_VEICULO                  INTEGER,
  FLG_AGC_DUPLICIDADE             VARCHAR(1),
  FLG_AGC_FUTURO                  VARCHAR(1),
  FLG_AGC_FALTA                   VARCHAR(1),
  FLG_TRANSF_USUARIO              VARCHAR(1),
  FLG_FATURA_SADT                 VARCHAR(1),
  CD_MEDICO_FAT_SADT              VARCHAR(7),
  FLG_FA_TISS                     VARCHAR(1),
  FLG_VIAGEM_UNIDADE              VARCHAR(1),
  FLG_VALIDAR_LOTACAO             VARCHAR(1),
  CD_MEDICO_AUTO                  VARCHAR(1),
  ID_STATUS_GUIA_AGEND_EXC        INTEGER,      -- ENCA_STATUS of a deleted schedule; joined by the settings query, no display entry
  CONSTRAINT PK_DADOSMUNICIPIOS PRIMARY KEY (CONT)
);

/* ------------------------------------------------------------------ */
/* Inspection agents, the key is a two-digit text code ("07").          */
/* ------------------------------------------------------------------ */
CREATE TABLE AGENTES (
  CD_AGENTE           VARCHAR(2) NOT NULL,
  NOME                VARCHAR(60),
  MICROAREA           VARCHAR(2),
  AREA                VARCHAR(4),
  CONSTRAINT PK_AGENTES PRIMARY KEY (CD_AGENTE)
);
CREATE INDEX IX_AGENTES_NOME ON AGENTES (NOME);

/* ------------------------------------------------------------------ */
/* Attached documents. The file itself lives in ANEXOS of the photo     */
/* database under the same ID_ANEXO. A document belongs to one owner:   */
/* an establishment, a visit of a unit, a citizen, a radiology request, */
/* a guide... (the owner columns of the other modules are kept).        */
/* ------------------------------------------------------------------ */
CREATE TABLE TIPO_ANEXO (
  ID_TIPO_ANEXO       INTEGER NOT NULL,
  DE_TIPO_ANEXO       VARCHAR(40),
  FLAG_ORIGEM         VARCHAR(1),
  CONSTRAINT PK_TIPO_ANEXO PRIMARY KEY (ID_TIPO_ANEXO)
);

CREATE TABLE DOCUMENTO_ANEXO (
  ID_ANEXO            INTEGER NOT NULL,
  NMATRICULA          INTEGER,
  DT_ANEXOU           DATE,
  ID_TIPO_ANEXO       INTEGER,
  CD_PROF             INTEGER,                  -- type inferred
  NUMERO              VARCHAR(20),
  PAGINA              INTEGER,                  -- type inferred
  VALOR               NUMERIC(15,2),            -- type inferred
  OBSERVACAO          VARCHAR(200),
  FLAG_DIGITAL        VARCHAR(1),               -- 'I' picture, 'P' PDF
  CD_UNIDADE          INTEGER,
  CD_VISITA           INTEGER,
  CD_ESTABELECIMENTO  INTEGER,
  CD_ZOO              INTEGER,                  -- type inferred
  CD_RX_PROF          INTEGER,
  RX_REQ_NUMERO       INTEGER,                  -- type inferred
  FM_REQ_ANO          INTEGER,                  -- type inferred
  FM_REQ_NUMERO       INTEGER,                  -- type inferred
  FM_CONTROLE         INTEGER,                  -- type inferred
  ID_GUIA_ENCA        INTEGER,                  -- type inferred
  ID_INTERNACAO       INTEGER,                  -- type inferred
  CONSTRAINT PK_DOCUMENTO_ANEXO PRIMARY KEY (ID_ANEXO)
);
CREATE INDEX IX_DOC_ANEXO_ESTAB ON DOCUMENTO_ANEXO (CD_ESTABELECIMENTO);
CREATE INDEX IX_DOC_ANEXO_VISITA ON DOCUMENTO_ANEXO (CD_UNIDADE, CD_VISITA);
CREATE INDEX IX_DOC_ANEXO_MATRICULA ON DOCUMENTO_ANEXO (NMATRICULA);

/* ------------------------------------------------------------------ */
/* Report layouts (one complete template per NOME).                     */
/* ------------------------------------------------------------------ */
CREATE TABLE RELATORIO (
  NOME                    VARCHAR(20) NOT NULL,
  DESCRICAO               VARCHAR(60),
  ORIGEM                  VARCHAR(25),
  LAYOUT                  BLOB SUB_TYPE 0 SEGMENT SIZE 1024,
  LAYOUT_ANTERIOR         BLOB SUB_TYPE 0 SEGMENT SIZE 1024,
  FLG_PADRAO              VARCHAR(1),
  ID_RELATORIO            INTEGER,
  CD_UNIDADE_EXCLUSIVA    INTEGER,
  CONSTRAINT PK_RELATORIO PRIMARY KEY (NOME)
);
CREATE INDEX IX_RELATORIO_ORIGEM ON RELATORIO (ORIGEM);

/* Columns another module requires before saving a row of TABELA. */
CREATE TABLE CAMPOS_OBRIGATORIOS (
  TABELA              VARCHAR(31) NOT NULL,
  CAMPO               VARCHAR(31) NOT NULL,
  DESCRICAO           VARCHAR(60),              -- type inferred
  CONSTRAINT PK_CAMPOS_OBRIGATORIOS PRIMARY KEY (TABELA, CAMPO)
);

/* ------------------------------------------------------------------ */
/* Citizens and households of the wider system: only the columns the    */
/* module's lookups, reference counts and district/street merges touch. */
/* ------------------------------------------------------------------ */
CREATE TABLE CADSOCIAL (
  NMATRICULA          INTEGER NOT NULL,
  NOME                VARCHAR(70),              -- type inferred
  DATANASCIMENTO      DATE,
  SEXO                VARCHAR(1),
  CPF                 VARCHAR(14),              -- type inferred
  DATAMATRICULA       TIMESTAMP,
  NCARTAO             VARCHAR(15),              -- CNS number, type inferred
  FONE                VARCHAR(14),
  FONE2               VARCHAR(14),
  CELULAR             VARCHAR(14),
  CD_LOGRADOURO       INTEGER,
  ENDERECO            VARCHAR(60),              -- type inferred
  NUMERO              VARCHAR(10),              -- type inferred
  COMPLEMENTO         VARCHAR(60),              -- type inferred
  CD_BAIRRO           VARCHAR(5),
  CEP                 VARCHAR(10),
  CD_MUNICIPIO        VARCHAR(7),
  SEGMENTO            VARCHAR(2),
  AREA                VARCHAR(4),
  MICROAREA           VARCHAR(2),
  FAMILIA             VARCHAR(4),
  ATIVO               VARCHAR(1),               -- 'T' / 'F'
  OBITO               VARCHAR(1),               -- 'T' deceased
  CONSTRAINT PK_CADSOCIAL PRIMARY KEY (NMATRICULA)
);
CREATE INDEX IX_CADSOCIAL_NOME ON CADSOCIAL (NOME);
CREATE INDEX IX_CADSOCIAL_BAIRRO ON CADSOCIAL (CD_BAIRRO);
CREATE INDEX IX_CADSOCIAL_LOGRADOURO ON CADSOCIAL (CD_LOGRADOURO);

CREATE TABLE DOMICILIO (
  FAMILIA             VARCHAR(4) NOT NULL,
  MICROAREA           VARCHAR(2) NOT NULL,
  AREA                VARCHAR(4) NOT NULL,
  SEGMENTO            VARCHAR(2) NOT NULL,
  CD_LOGRADOURO       INTEGER,
  ENDERECO            VARCHAR(60),              -- type inferred
  NUMERO              VARCHAR(10),              -- type inferred
  COMPLEMENTO         VARCHAR(60),              -- type inferred
  CD_BAIRRO           VARCHAR(5),
  CEP                 VARCHAR(10),
  CD_MUNICIPIO        VARCHAR(7),
  CD_RESPONSAVEL      INTEGER,                  -- CADSOCIAL.NMATRICULA
  FONE                VARCHAR(14),
  FONE2               VARCHAR(14),
  DT_ATUALIZACAO      DATE,
  CONSTRAINT PK_DOMICILIO PRIMARY KEY (FAMILIA, MICROAREA, AREA, SEGMENTO)
);
CREATE INDEX IX_DOMICILIO_BAIRRO ON DOMICILIO (CD_BAIRRO);
CREATE INDEX IX_DOMICILIO_LOGRADOURO ON DOMICILIO (CD_LOGRADOURO);
