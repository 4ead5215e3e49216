/*
  Photo database: the citizens' photographs of the family's citizen
  register, each with a fit and a centre flag.
*/
CREATE TABLE FOTOS (
  NMATRICULA          INTEGER NOT NULL,
  FOTO1               BLOB SUB_TYPE 0,
  FOTO2               BLOB SUB_TYPE 0,
  AJUSTAR1            VARCHAR(1),               -- type inferred
  AJUSTAR2            VARCHAR(1),               -- type inferred
  CENTER1             VARCHAR(1),               -- type inferred
  CENTER2             VARCHAR(1),               -- type inferred
  CONSTRAINT PK_FOTOS PRIMARY KEY (NMATRICULA)
);
