/*
  Rights of the module's own database user on a Firebird server, for each of
  the three databases (main, log, photo) once their tables are there. Run it
  as SYSDBA or the databases' owner:

    isql-fb -user SYSDBA -i db/grant_module_user.sql host/3050:/srv/firebird/tolvarinda.fdb

  The user is TOLVARINDA; for another name change it below. Run it again
  after tables are added. It grants reading and writing every table, running
  every procedure and drawing from every generator (identity columns too),
  and nothing that changes the schema.
*/
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE usuario VARCHAR(63) = 'TOLVARINDA';
  DECLARE nome VARCHAR(63);
BEGIN
  usuario = '"' || REPLACE(UPPER(TRIM(usuario)), '"', '""') || '"';
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :nome DO
    EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE, DELETE ON "' || REPLACE(nome, '"', '""') || '" TO USER ' || usuario;
  FOR SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :nome DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || REPLACE(nome, '"', '""') || '" TO USER ' || usuario;
  FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) IN (0, 6) INTO :nome DO
    EXECUTE STATEMENT 'GRANT USAGE ON GENERATOR "' || REPLACE(nome, '"', '""') || '" TO USER ' || usuario;
END^
SET TERM ; ^
COMMIT;
