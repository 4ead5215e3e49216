/*
  Demo data of the log database: the trail starts empty, the module fills
  it as the demo users work. One row marks when the demo set was loaded.
*/
INSERT INTO LOG (USUARIO, ACAO, TABELA, LOG)
VALUES ('admin', 'MSG', NULL, 'Base de demonstração criada (Web)');
