#!/usr/bin/env python3
"""Writes SQL INSERTs for a large data set of the main database to stdout.

For benchmarks: thousands of districts and streets, tens of thousands of
citizens with their households, postcodes, extra health units, agents and
users with units and permissions. Load it after main.sql and demo_main.sql;
every key lies above the demo keys, so both sets live side by side.

    python3 db/generate_large.py --seed 7 > /tmp/large.sql

The output follows the script rules of db/: one statement per ';', plain
INSERTs, UTF-8 text. The same options and seed always give the same output.
"""

import argparse
import random
import sys

# First keys of the generated rows; the demo set stays below them.
FIRST_DISTRICT = 1001      # REGIAO.CD_BAIRRO '01001' ...
FIRST_STREET = 1001        # RUAS.CD_LOGRADOURO
FIRST_CITIZEN = 100001     # CADSOCIAL.NMATRICULA
FIRST_UNIT = 101           # CADUNI.CD_UNIDADE
FIRST_AGENT = 10           # AGENTES.CD_AGENTE '10' ... '99'
FIRST_USER = 1001          # USUARIOS.CODIGO
FIRST_CEP = 37201000       # CEP.CD_CEP, above the demo postcodes
LAST_CEP = 37299999

DEMO_UNITS = [1, 2, 3]
DEMO_PROFILE = 6
MUNICIPIOS = [('3138203', 'LAVRAS'), ('3170701', 'VARGINHA'), ('3169307', 'TRÊS CORAÇÕES')]

FIRST_NAMES_F = ['MARIA', 'ANA', 'FRANCISCA', 'ANTÔNIA', 'ADRIANA', 'JULIANA', 'MÁRCIA', 'FERNANDA',
                 'PATRÍCIA', 'ALINE', 'SANDRA', 'CAMILA', 'AMANDA', 'BRUNA', 'JÉSSICA', 'LETÍCIA',
                 'JÚLIA', 'LUCIANA', 'VANESSA', 'MARIANA', 'GABRIELA', 'BEATRIZ', 'LARISSA', 'CLÁUDIA',
                 'HELENA', 'CECÍLIA', 'LÚCIA', 'CONCEIÇÃO', 'APARECIDA', 'RAQUEL', 'SÔNIA', 'VERÔNICA']
FIRST_NAMES_M = ['JOSÉ', 'JOÃO', 'ANTÔNIO', 'FRANCISCO', 'CARLOS', 'PAULO', 'PEDRO', 'LUCAS',
                 'LUIZ', 'MARCOS', 'LUÍS', 'GABRIEL', 'RAFAEL', 'DANIEL', 'MARCELO', 'BRUNO',
                 'EDUARDO', 'FELIPE', 'RAIMUNDO', 'RODRIGO', 'MANOEL', 'SEBASTIÃO', 'FÁBIO', 'SÉRGIO',
                 'VINÍCIUS', 'GUSTAVO', 'MATHEUS', 'ANDRÉ', 'OTÁVIO', 'JOAQUIM', 'BENEDITO', 'GERALDO']
SURNAMES = ['SILVA', 'SANTOS', 'OLIVEIRA', 'SOUZA', 'RODRIGUES', 'FERREIRA', 'ALVES', 'PEREIRA',
            'LIMA', 'GOMES', 'COSTA', 'RIBEIRO', 'MARTINS', 'CARVALHO', 'ALMEIDA', 'LOPES',
            'SOARES', 'FERNANDES', 'VIEIRA', 'BARBOSA', 'ROCHA', 'DIAS', 'NASCIMENTO', 'ANDRADE',
            'MOREIRA', 'NUNES', 'MARQUES', 'MACHADO', 'MENDES', 'FREITAS', 'CARDOSO', 'RAMOS',
            'GONÇALVES', 'SANTANA', 'TEIXEIRA', 'ARAÚJO', 'MOURÃO', 'FALCÃO', 'BRANDÃO', 'ASSUNÇÃO',
            'CONCEIÇÃO', 'GUIMARÃES', 'MAGALHÃES', 'PIMENTA', 'PRADO', 'REZENDE', 'VILELA', 'JUNQUEIRA']
PREPOSITIONS = ['DE', 'DA', 'DOS', '']

DISTRICT_PREFIXES = ['JARDIM', 'VILA', 'PARQUE', 'RESIDENCIAL', 'CONJUNTO HABITACIONAL', 'CHÁCARAS',
                     'LOTEAMENTO', 'BAIRRO', 'RECANTO', 'ALTO']
DISTRICT_NAMES = ['DAS FLORES', 'SÃO JOÃO', 'SANTA TEREZINHA', 'BELA VISTA', 'BOA ESPERANÇA', 'PRIMAVERA',
                  'DOS IPÊS', 'ESPERANÇA', 'NOVA LAVRAS', 'MONTE BELO', 'SÃO CRISTÓVÃO', 'DAS OLIVEIRAS',
                  'AEROPORTO', 'CAMPESTRE', 'DAS PALMEIRAS', 'SANTO ANTÔNIO', 'SÃO PEDRO', 'VISTA ALEGRE',
                  'DOS BANDEIRANTES', 'CRUZEIRO', 'PROGRESSO', 'ALVORADA', 'DAS GRAÇAS', 'SANTA MÔNICA',
                  'NOSSA SENHORA APARECIDA', 'ITAPOÃ', 'DO LAGO', 'UNIVERSITÁRIO', 'DAS ACÁCIAS', 'PARAÍSO']

STREET_TYPES = [(1, 'RUA', 70), (2, 'AVENIDA', 12), (3, 'TRAVESSA', 8), (4, 'PRAÇA', 3),
                (5, 'ALAMEDA', 4), (7, 'ESTRADA', 2), (8, 'BECO', 1)]
STREET_THEMES = ['DAS ROSAS', 'DOS CRAVOS', 'DAS ORQUÍDEAS', 'DOS JASMINS', 'DAS VIOLETAS', 'DOS GIRASSÓIS',
                 'DOS SABIÁS', 'DOS CANÁRIOS', 'DOS BEIJA-FLORES', 'DAS ANDORINHAS', 'DOS TUCANOS',
                 'DAS MANGUEIRAS', 'DOS JATOBÁS', 'DAS PAINEIRAS', 'DOS CEDROS', 'DAS QUARESMEIRAS',
                 'SETE DE SETEMBRO', 'QUINZE DE NOVEMBRO', 'VINTE E UM DE ABRIL', 'TREZE DE MAIO',
                 'DA INDEPENDÊNCIA', 'DA REPÚBLICA', 'DA LIBERDADE', 'DA PAZ', 'DA SAUDADE',
                 'MINAS GERAIS', 'SÃO PAULO', 'BAHIA', 'GOIÁS', 'PARANÁ', 'PERNAMBUCO', 'CEARÁ']
STREET_TITLES = ['DR.', 'PROF.', 'PROFA.', 'PADRE', 'CORONEL', 'MAJOR', 'VEREADOR', 'DEPUTADO',
                 'PREFEITO', 'DONA', 'SARGENTO', 'ENGENHEIRO', 'MONSENHOR', 'DESEMBARGADOR', '']
UNIT_KINDS = [('UBS', 2), ('ESF', 2), ('POLICLÍNICA', 2), ('CENTRO DE SAÚDE', 2), ('CAPS', 2)]
ACTIONS = ['acEstabelecimento', 'acAgente', 'acResponsavel', 'acProcedimento', 'acProvidencia',
           'acOrigem', 'acFinalidade', 'acCNAE', 'acProducao', 'acVisita', 'acAgenda_Visita',
           'acControle_Visitas', 'acrEstabelecimentos', 'acrRelEstabelecimentosVisitas',
           'acrAtividade_Estabelecimento', 'acrVisitas_Realizadas', 'acrVisitas_Agendadas',
           'acrProducao', 'acrProducao_Agente']
CARGOS = ['FISCAL SANITÁRIO', 'AGENTE DE VIGILÂNCIA SANITÁRIA', 'AUXILIAR ADMINISTRATIVO',
          'TÉCNICO EM VIGILÂNCIA', 'ENFERMEIRA', 'FARMACÊUTICO', 'COORDENADOR', 'RECEPCIONISTA']


def q(value):
    """SQL literal of a value: NULL, a number, or a quoted string."""
    if value is None:
        return 'NULL'
    if isinstance(value, (int, float)):
        return str(value)
    return "'" + str(value).replace("'", "''") + "'"


class Writer:
    def __init__(self, out):
        self.out = out
        self.rows = 0

    def comment(self, text):
        self.out.write('\n-- ' + text + '\n')

    def insert(self, table, columns, values):
        self.out.write('INSERT INTO %s (%s) VALUES (%s);\n'
                       % (table, ', '.join(columns), ', '.join(q(v) for v in values)))
        self.rows += 1

    def raw(self, statement):
        self.out.write(statement + '\n')


def cpf(rng):
    digits = [rng.randrange(10) for _ in range(9)]
    for n in (10, 11):
        s = sum(d * w for d, w in zip(digits, range(n, 1, -1)))
        r = (s * 10) % 11
        digits.append(0 if r == 10 else r)
    d = ''.join(map(str, digits))
    return '%s.%s.%s-%s' % (d[0:3], d[3:6], d[6:9], d[9:11])


def phone(rng, mobile):
    if mobile:
        return '(35)9%04d-%04d' % (rng.randrange(8000, 10000), rng.randrange(10000))
    return '(35) 38%02d-%04d' % (rng.randrange(10, 100), rng.randrange(10000))


def person(rng):
    sex = rng.choice('FM')
    first = rng.choice(FIRST_NAMES_F if sex == 'F' else FIRST_NAMES_M)
    parts = [first]
    if rng.random() < 0.4:
        second = rng.choice(FIRST_NAMES_F if sex == 'F' else FIRST_NAMES_M)
        if second != first:
            parts.append(second)
    surname = rng.choice(SURNAMES)
    prep = rng.choice(('DE', 'DA', '', '')) if surname != 'SANTOS' else rng.choice(('DOS', ''))
    if prep:
        parts.append(prep)
    parts.append(surname)
    if rng.random() < 0.6:
        parts.append(rng.choice(SURNAMES))
    return sex, ' '.join(parts)[:70]


def weighted(rng, items):
    total = sum(w for *_, w in items)
    r = rng.uniform(0, total)
    for item in items:
        r -= item[-1]
        if r <= 0:
            return item
    return items[-1]


def cep_text(n):
    s = '%08d' % n
    return s[:5] + '-' + s[5:]


def generate(args, w):
    rng = random.Random(args.seed)
    lavras = MUNICIPIOS[0][0]

    # Districts: mostly Lavras, a few in the neighbours.
    w.comment('Districts')
    districts = []
    used = set()
    for i in range(args.districts):
        code = '%05d' % (FIRST_DISTRICT + i)
        mun = lavras if rng.random() < 0.9 else rng.choice(MUNICIPIOS[1:])[0]
        name = '%s %s' % (rng.choice(DISTRICT_PREFIXES), rng.choice(DISTRICT_NAMES))
        if (name, mun) in used:
            name = '%s %s' % (name, ['II', 'III', 'IV', 'V', 'NORTE', 'SUL', 'LESTE', 'OESTE'][i % 8])
            if (name, mun) in used:
                name = '%s %d' % (name[:50], i)
        used.add((name, mun))
        districts.append((code, mun, name))
        w.insert('REGIAO', ['CD_BAIRRO', 'DESCRICAO', 'CD_MUNICIPIO'], [code, name[:60], mun])

    # Streets with their postcodes.
    w.comment('Streets and postcodes')
    streets = []
    next_cep = FIRST_CEP
    for i in range(args.streets):
        code = FIRST_STREET + i
        tipo = weighted(rng, STREET_TYPES)
        if rng.random() < 0.55:
            sex, who = person(rng)
            title = rng.choice(STREET_TITLES)
            name = ('%s %s' % (title, who)).strip()
        else:
            name = rng.choice(STREET_THEMES)
        name = name[:50]
        bairro, mun, bairro_nome = rng.choice(districts) if districts else ('00001', lavras, 'CENTRO')
        cep = None
        if next_cep <= LAST_CEP and mun == lavras:
            cep = cep_text(next_cep)
            w.insert('CEP', ['CD_CEP', 'CD_MUNICIPIO', 'LOGRADOURO', 'BAIRRO', 'UF'],
                     ['%08d' % next_cep, mun[:6], ('%s %s' % (tipo[1], name))[:100], bairro_nome[:60], 'MG'])
            next_cep += rng.choice((1, 2, 3))
        nr_fim = rng.choice((None, 120, 300, 500, 800, 1200, 2000))
        w.insert('RUAS', ['CD_LOGRADOURO', 'CD_TIPOLOGR', 'NOME', 'CD_BAIRRO', 'CEP', 'NR_INI', 'NR_FIM',
                          'CD_MUNICIPIO', 'FLG_SIGEP'],
                 [code, tipo[0], name, bairro, cep, 1 if nr_fim else None, nr_fim, mun,
                  'S' if rng.random() < 0.3 else 'N'])
        streets.append((code, tipo[1], name, bairro, cep, mun))

    # Extra health units.
    w.comment('Health units')
    units = list(DEMO_UNITS)
    cnes_used = set()
    for i in range(args.units):
        code = FIRST_UNIT + i
        kind, tipouni = rng.choice(UNIT_KINDS)
        street = rng.choice(streets) if streets else (1, 'RUA', 'TIRADENTES', '00001', '37200-010', lavras)
        bairro_nome = next((d[2] for d in districts if d[0] == street[3]), 'CENTRO')
        name = ('%s %s' % (kind, bairro_nome))[:80]
        cnes = rng.randrange(2000000, 9999999)
        while cnes in cnes_used:
            cnes = rng.randrange(2000000, 9999999)
        cnes_used.add(cnes)
        w.insert('CADUNI', ['CD_UNIDADE', 'RAZAOSOCIAL', 'NOMEFANTASIA', 'CGC', 'LOGRADOURO', 'NUMERO', 'BAIRRO',
                            'TEL', 'CEP', 'CD_MUNICIPIO', 'UF', 'CD_TIPOPREST', 'CD_TIPOUNI', 'CD_TURNO',
                            'CD_FLUXO', 'GESTOR', 'CNES', 'CD_UNIDADE_CADASTRO', 'FLG_ATIVO'],
                 [code, 'SECRETARIA MUNICIPAL DE SAÚDE DE LAVRAS', name, '18.244.376/0001-07',
                  ('%s %s' % (street[1], street[2]))[:60], str(rng.randrange(1, 1500)), bairro_nome[:60],
                  phone(rng, False), street[4], street[5], 'MG', 1, tipouni, 3, 1, 'MUNICIPAL', cnes, 1,
                  'S' if rng.random() < 0.9 else 'N'])
        units.append(code)

    # Inspection agents: two-digit codes, so at most 90 of them.
    w.comment('Agents')
    for i in range(min(args.agents, 100 - FIRST_AGENT)):
        sex, name = person(rng)
        w.insert('AGENTES', ['CD_AGENTE', 'NOME', 'MICROAREA', 'AREA'],
                 ['%02d' % (FIRST_AGENT + i), name[:60], '%02d' % rng.randrange(1, 13), '%04d' % rng.randrange(1, 9)])

    # Citizens, grouped in households of one to five people; segment 02
    # keeps the household keys apart from the demo's segment 01.
    w.comment('Citizens and households')
    n = 0
    family = 0
    while n < args.citizens:
        family += 1
        street = rng.choice(streets) if streets else (1, 'RUA', 'TIRADENTES', '00001', '37200-010', lavras)
        numero = str(rng.randrange(1, 2000))
        endereco = ('%s %s' % (street[1], street[2]))[:60]
        seg, area, micro, fam = '02', '%04d' % (1 + family // 9000), '%02d' % (1 + (family // 750) % 12), \
            '%04d' % (1 + family % 750)
        fone = phone(rng, False) if rng.random() < 0.4 else None
        size = min(rng.choice((1, 2, 2, 3, 3, 4, 5)), args.citizens - n)
        responsible = FIRST_CITIZEN + n
        for k in range(size):
            code = FIRST_CITIZEN + n
            sex, name = person(rng)
            year = rng.randrange(1930, 2024)
            birth = '%04d-%02d-%02d' % (year, rng.randrange(1, 13), rng.randrange(1, 29))
            reg = '%04d-%02d-%02d %02d:%02d:00' % (rng.randrange(2005, 2025), rng.randrange(1, 13),
                                                   rng.randrange(1, 29), rng.randrange(7, 18), rng.randrange(60))
            w.insert('CADSOCIAL', ['NMATRICULA', 'NOME', 'DATANASCIMENTO', 'SEXO', 'CPF', 'DATAMATRICULA',
                                   'NCARTAO', 'FONE', 'CELULAR', 'CD_LOGRADOURO', 'ENDERECO', 'NUMERO',
                                   'CD_BAIRRO', 'CEP', 'CD_MUNICIPIO', 'SEGMENTO', 'AREA', 'MICROAREA',
                                   'FAMILIA', 'ATIVO', 'OBITO'],
                     [code, name, birth, sex, cpf(rng) if year < 2008 and rng.random() < 0.7 else None, reg,
                      '7%014d' % rng.randrange(10 ** 14), fone,
                      phone(rng, True) if rng.random() < 0.6 else None,
                      street[0], endereco, numero, street[3], street[4], street[5], seg, area, micro, fam,
                      'T' if rng.random() < 0.97 else 'F', 'T' if year < 1950 and rng.random() < 0.2 else 'F'])
            n += 1
        w.insert('DOMICILIO', ['FAMILIA', 'MICROAREA', 'AREA', 'SEGMENTO', 'CD_LOGRADOURO', 'ENDERECO', 'NUMERO',
                               'CD_BAIRRO', 'CEP', 'CD_MUNICIPIO', 'CD_RESPONSAVEL', 'FONE', 'DT_ATUALIZACAO'],
                 [fam, micro, area, seg, street[0], endereco, numero, street[3], street[4], street[5],
                  responsible, fone, '%04d-%02d-%02d' % (rng.randrange(2018, 2025), rng.randrange(1, 13),
                                                          rng.randrange(1, 29))])

    # Users with their units and permissions.
    w.comment('Users, units and permissions')
    logins = set()
    for i in range(args.users):
        code = FIRST_USER + i
        sex, name = person(rng)
        parts = [p for p in name.split() if p not in PREPOSITIONS]
        base = (parts[0][0] + parts[-1]).lower()
        base = base.translate(str.maketrans('áàâãéêíóôõúüç', 'aaaaeeiooouuc'))
        login = base
        k = 1
        while login in logins:
            k += 1
            login = '%s%d' % (base, k)
        logins.add(login)
        profiled = rng.random() < 0.35
        active = rng.random() < 0.92
        w.insert('USUARIOS', ['CODIGO', 'NOME', 'NOMECOMPLETO', 'SENHA', 'DE_CARGO', 'FLG_PERFIL', 'CD_PERFIL',
                              'PERMITE_PUBLICAR_REL', 'FLG_VERIFICAR_SENHA', 'HORA_DE', 'HORA_ATE', 'FLG_SEG',
                              'FLG_TER', 'FLG_QUA', 'FLG_QUI', 'FLG_SEX', 'FLG_SAB', 'FLG_DOM'],
                 [code, login[:30], name[:60], ('demo-' + login)[:30] if active else None, rng.choice(CARGOS),
                  'N', DEMO_PROFILE if profiled else None, 'N', 'N', '07:00', '17:00',
                  'S', 'S', 'S', 'S', 'S', 'N', 'N'])
        for unit in rng.sample(units, min(len(units), rng.choice((1, 1, 2, 3)))):
            w.insert('USUARIO_UNIDADE', ['CODIGO', 'CD_UNIDADE'], [code, unit])
        if profiled:
            continue  # works with the profile's rights, holds no rows of its own
        w.insert('PERMISSAO', ['CODIGO', 'OPCAO', 'MODULO', 'INC', 'ALT', 'EXC'],
                 [code, 'acModulo_Tol', 'MENU', 'S', 'S', 'S'])
        for action in rng.sample(ACTIONS, rng.randrange(3, len(ACTIONS) + 1)):
            w.insert('PERMISSAO', ['CODIGO', 'OPCAO', 'MODULO', 'INC', 'ALT', 'EXC'],
                     [code, action, 'TOLV', 'S', rng.choice('SN'), rng.choice('SNN')])

    # A counter already in use must not hand out the keys written above;
    # counters not yet created seed themselves from the largest key.
    w.comment('Move counters already in use past the new keys')
    for table, expr in (('REGIAO', 'CAST(CD_BAIRRO AS INTEGER)'), ('RUAS', 'CD_LOGRADOURO'),
                        ('CADUNI', 'CD_UNIDADE'), ('AGENTES', 'CAST(CD_AGENTE AS INTEGER)'),
                        ('CADSOCIAL', 'NMATRICULA'), ('USUARIOS', 'CODIGO')):
        w.raw("UPDATE PK SET ID = (SELECT MAX(%s) FROM %s) WHERE TABELA = '%s' AND ID < (SELECT MAX(%s) FROM %s);"
              % (expr, table, table, expr, table))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--seed', type=int, default=1, help='random seed (default 1)')
    ap.add_argument('--districts', type=int, default=400, help='districts (REGIAO), default 400')
    ap.add_argument('--streets', type=int, default=12000, help='streets (RUAS), default 12000; each Lavras street also gets a CEP row')
    ap.add_argument('--citizens', type=int, default=25000, help='citizens (CADSOCIAL), default 25000, plus their households')
    ap.add_argument('--units', type=int, default=20, help='extra health units (CADUNI), default 20')
    ap.add_argument('--agents', type=int, default=60, help='extra agents (AGENTES), default 60, at most 90')
    ap.add_argument('--users', type=int, default=300, help='extra users (USUARIOS), default 300')
    args = ap.parse_args()
    if args.districts > 99999 - FIRST_DISTRICT + 1:
        ap.error('at most %d districts (five-digit keys)' % (99999 - FIRST_DISTRICT + 1))
    if min(args.districts, args.streets, args.citizens, args.units, args.agents, args.users) < 0:
        ap.error('sizes must not be negative')

    out = open(sys.stdout.fileno(), 'w', encoding='utf-8', newline='\n', closefd=False)
    out.write('/* Large data set for benchmarks: generate_large.py --seed %d --districts %d --streets %d '
              '--citizens %d --units %d --agents %d --users %d */\n'
              % (args.seed, args.districts, args.streets, args.citizens, args.units, args.agents, args.users))
    w = Writer(out)
    generate(args, w)
    out.write('\n/* %d rows */\n' % w.rows)
    out.flush()
    print('%d rows written' % w.rows, file=sys.stderr)


if __name__ == '__main__':
    main()
