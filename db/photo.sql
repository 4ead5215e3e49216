/*
  Photo database: contents of attached documents, kept apart from the main
  database so that its size does not weigh on the registries' backups.
  Firebird 3, dialect 3, default character set WIN1252.

  ANEXOS shares its key with DOCUMENTO_ANEXO of the main database, the key
  is drawn from the main database's key counter, never here.
*/

CREATE TABLE ANEXOS (
  ID_ANEXO      INTEGER NOT NULL,
  ANEXO         BLOB SUB_TYPE 0 SEGMENT SIZE 4096,  -- the file (JPEG, PNG or PDF)
  AJUSTAR       VARCHAR(1),   -- fit the picture to the frame ('S'/'N'), type inferred
  CENTRALIZAR   VARCHAR(1),   -- centre the picture ('S'/'N'), type inferred
  CONSTRAINT PK_ANEXOS PRIMARY KEY (ID_ANEXO)
);
