#!/usr/bin/env python3
"""Writes SQL INSERTs for the inspection tables (ZQ_*) to stdout.

Two sets:

    python3 db/generate_inspection.py --demo > db/demo_main_inspection.sql
    python3 db/generate_inspection.py --seed 7 --establishments 30000 \\
        --production 300000 > /tmp/inspection.sql

--demo writes the demo set that db/ keeps (code tables, the CNAE catalogue,
a few hundred establishments of Lavras with their activities and
technicians, a schedule, visits and production of the surveillance unit).
Without it the script writes a large set for benchmarks, with every key
above the demo keys; load it after main*.sql and demo_main*.sql.

Only the demo streets, districts, agents and units are referred to, so the
large set does not need generate_large.py's data (it loads beside it).
The same options and seed always give the same output. Derived
establishment flags are written as the module would compute them from
the activities.
"""

import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_large as gl  # noqa: E402  (shared literal and name helpers)

# ---------------------------------------------------------------------------
# Catalogues shared by both sets
# ---------------------------------------------------------------------------

ESFERAS = [(1, 'FEDERAL'), (2, 'ESTADUAL'), (3, 'MUNICIPAL'), (4, 'PRIVADA')]

NATUREZAS = [(1031, 'ÓRGÃO PÚBLICO DO PODER EXECUTIVO MUNICIPAL'), (1244, 'MUNICÍPIO'),
             (2062, 'SOCIEDADE EMPRESÁRIA LIMITADA'), (2135, 'EMPRESÁRIO (INDIVIDUAL)'),
             (2143, 'COOPERATIVA'), (2305, 'EMPRESA INDIVIDUAL DE RESPONSABILIDADE LIMITADA'),
             (2240, 'SOCIEDADE SIMPLES LIMITADA'), (3069, 'FUNDAÇÃO PRIVADA'),
             (3999, 'ASSOCIAÇÃO PRIVADA'), (4014, 'EMPRESA INDIVIDUAL IMOBILIÁRIA'),
             (4090, 'CANDIDATO A CARGO POLÍTICO ELETIVO'), (4120, 'PRODUTOR RURAL (PESSOA FÍSICA)')]

PROVIDENCIAS = ['ORIENTAÇÃO TÉCNICA', 'NOTIFICAÇÃO', 'AUTO DE INFRAÇÃO', 'INTERDIÇÃO PARCIAL',
                'INTERDIÇÃO TOTAL', 'APREENSÃO DE PRODUTOS', 'INUTILIZAÇÃO DE PRODUTOS',
                'COLETA DE AMOSTRA PARA ANÁLISE FISCAL', 'TERMO DE INTIMAÇÃO', 'LIBERAÇÃO DE ALVARÁ SANITÁRIO',
                'ADVERTÊNCIA', 'MULTA', 'ENCAMINHAMENTO AO MINISTÉRIO PÚBLICO',
                # typed before the registry upper-cased its input: searches do not find it by "ORIENT"
                'Orientação verbal ao responsável']

ORIGENS = ['DENÚNCIA', 'ROTINA / PROGRAMADA', 'SOLICITAÇÃO DO ESTABELECIMENTO', 'RETORNO / REINSPEÇÃO',
           'SOLICITAÇÃO DO MINISTÉRIO PÚBLICO', 'INVESTIGAÇÃO DE SURTO', 'LICENCIAMENTO SANITÁRIO']

FINALIDADES = ['INSPEÇÃO SANITÁRIA', 'LIBERAÇÃO DE ALVARÁ', 'RENOVAÇÃO DE ALVARÁ', 'ATENDIMENTO A DENÚNCIA',
               'COLETA DE AMOSTRAS', 'VERIFICAÇÃO DE NOTIFICAÇÃO', 'ATIVIDADE EDUCATIVA',
               'INVESTIGAÇÃO DE SURTO', 'AVALIAÇÃO DE PROJETO ARQUITETÔNICO']

GRUPOS = [(1, 'ALIMENTOS'), (2, 'SERVIÇOS DE SAÚDE'), (3, 'SERVIÇOS DE INTERESSE DA SAÚDE'),
          (4, 'MEDICAMENTOS, COSMÉTICOS E SANEANTES'), (5, 'COMÉRCIO E SERVIÇOS EM GERAL')]

SUBGRUPOS = [(101, 'COMÉRCIO VAREJISTA DE ALIMENTOS'), (102, 'SERVIÇOS DE ALIMENTAÇÃO'),
             (103, 'INDÚSTRIA DE ALIMENTOS'), (201, 'ASSISTÊNCIA MÉDICA E ODONTOLÓGICA'),
             (202, 'APOIO DIAGNÓSTICO'), (301, 'BELEZA E ESTÉTICA'), (302, 'EDUCAÇÃO E ACOLHIMENTO'),
             (303, 'HOSPEDAGEM E LAZER'), (304, 'CONTROLE DE PRAGAS E SANEAMENTO'),
             (401, 'FARMÁCIAS E DROGARIAS'), (402, 'COSMÉTICOS E PERFUMARIA'), (501, 'COMÉRCIO EM GERAL')]

# code, description, group, subgroup, requires (0 nothing, 1 licence, 2 registration), complexity 0..3
CNAES = [
    ('4711-3/01', 'COMÉRCIO VAREJISTA DE MERCADORIAS EM GERAL, COM PREDOMINÂNCIA DE PRODUTOS ALIMENTÍCIOS - HIPERMERCADOS', 1, 101, 1, 3),
    ('4711-3/02', 'COMÉRCIO VAREJISTA DE MERCADORIAS EM GERAL, COM PREDOMINÂNCIA DE PRODUTOS ALIMENTÍCIOS - SUPERMERCADOS', 1, 101, 1, 3),
    ('4712-1/00', 'COMÉRCIO VAREJISTA DE MERCADORIAS EM GERAL, COM PREDOMINÂNCIA DE PRODUTOS ALIMENTÍCIOS - MINIMERCADOS, MERCEARIAS E ARMAZÉNS', 1, 101, 1, 2),
    ('4721-1/02', 'PADARIA E CONFEITARIA COM PREDOMINÂNCIA DE REVENDA', 1, 101, 1, 2),
    ('4721-1/03', 'COMÉRCIO VAREJISTA DE LATICÍNIOS E FRIOS', 1, 101, 1, 2),
    ('4722-9/01', 'COMÉRCIO VAREJISTA DE CARNES - AÇOUGUES', 1, 101, 1, 3),
    ('4723-7/00', 'COMÉRCIO VAREJISTA DE BEBIDAS', 1, 101, 2, 1),
    ('4724-5/00', 'COMÉRCIO VAREJISTA DE HORTIFRUTIGRANJEIROS', 1, 101, 2, 1),
    ('4729-6/99', 'COMÉRCIO VAREJISTA DE PRODUTOS ALIMENTÍCIOS EM GERAL OU ESPECIALIZADO EM PRODUTOS ALIMENTÍCIOS NÃO ESPECIFICADOS ANTERIORMENTE', 1, 101, 2, 1),
    ('5611-2/01', 'RESTAURANTES E SIMILARES', 1, 102, 1, 2),
    ('5611-2/03', 'LANCHONETES, CASAS DE CHÁ, DE SUCOS E SIMILARES', 1, 102, 1, 2),
    ('5611-2/04', 'BARES E OUTROS ESTABELECIMENTOS ESPECIALIZADOS EM SERVIR BEBIDAS, SEM ENTRETENIMENTO', 1, 102, 2, 1),
    ('5620-1/01', 'FORNECIMENTO DE ALIMENTOS PREPARADOS PREPONDERANTEMENTE PARA EMPRESAS', 1, 102, 1, 3),
    ('5620-1/04', 'FORNECIMENTO DE ALIMENTOS PREPARADOS PREPONDERANTEMENTE PARA CONSUMO DOMICILIAR', 1, 102, 1, 2),
    ('1091-1/02', 'FABRICAÇÃO DE PRODUTOS DE PADARIA E CONFEITARIA COM PREDOMINÂNCIA DE PRODUÇÃO PRÓPRIA', 1, 103, 1, 2),
    ('1052-0/00', 'FABRICAÇÃO DE LATICÍNIOS', 1, 103, 1, 3),
    ('1053-8/00', 'FABRICAÇÃO DE SORVETES E OUTROS GELADOS COMESTÍVEIS', 1, 103, 1, 3),
    ('8610-1/01', 'ATIVIDADES DE ATENDIMENTO HOSPITALAR, EXCETO PRONTO-SOCORRO E UNIDADES PARA ATENDIMENTO A URGÊNCIAS', 2, 201, 1, 3),
    ('8630-5/01', 'ATIVIDADE MÉDICA AMBULATORIAL COM RECURSOS PARA REALIZAÇÃO DE PROCEDIMENTOS CIRÚRGICOS', 2, 201, 1, 3),
    ('8630-5/03', 'ATIVIDADE MÉDICA AMBULATORIAL RESTRITA A CONSULTAS', 2, 201, 1, 2),
    ('8630-5/04', 'ATIVIDADE ODONTOLÓGICA', 2, 201, 1, 2),
    ('8640-2/02', 'LABORATÓRIOS CLÍNICOS', 2, 202, 1, 3),
    ('8650-0/04', 'ATIVIDADES DE FISIOTERAPIA', 2, 201, 1, 1),
    ('7500-1/00', 'ATIVIDADES VETERINÁRIAS', 2, 201, 1, 2),
    ('9602-5/01', 'CABELEIREIROS, MANICURE E PEDICURE', 3, 301, 2, 1),
    ('9602-5/02', 'ATIVIDADES DE ESTÉTICA E OUTROS SERVIÇOS DE CUIDADOS COM A BELEZA', 3, 301, 1, 1),
    ('9609-2/06', 'SERVIÇOS DE TATUAGEM E COLOCAÇÃO DE PIERCING', 3, 301, 1, 2),
    ('8511-2/00', 'EDUCAÇÃO INFANTIL - CRECHE', 3, 302, 1, 2),
    ('8512-1/00', 'EDUCAÇÃO INFANTIL - PRÉ-ESCOLA', 3, 302, 2, 1),
    ('8711-5/02', 'INSTITUIÇÕES DE LONGA PERMANÊNCIA PARA IDOSOS', 3, 302, 1, 3),
    ('5510-8/01', 'HOTÉIS', 3, 303, 2, 1),
    ('9313-1/00', 'ATIVIDADES DE CONDICIONAMENTO FÍSICO', 3, 303, 2, 1),
    ('8122-2/00', 'IMUNIZAÇÃO E CONTROLE DE PRAGAS URBANAS', 3, 304, 1, 3),
    ('9603-3/04', 'SERVIÇOS DE FUNERÁRIAS', 3, 304, 1, 2),
    ('4771-7/01', 'COMÉRCIO VAREJISTA DE PRODUTOS FARMACÊUTICOS, SEM MANIPULAÇÃO DE FÓRMULAS', 4, 401, 1, 3),
    ('4771-7/02', 'COMÉRCIO VAREJISTA DE PRODUTOS FARMACÊUTICOS, COM MANIPULAÇÃO DE FÓRMULAS', 4, 401, 1, 3),
    ('4772-5/00', 'COMÉRCIO VAREJISTA DE COSMÉTICOS, PRODUTOS DE PERFUMARIA E DE HIGIENE PESSOAL', 4, 402, 2, 1),
    ('4773-3/00', 'COMÉRCIO VAREJISTA DE ARTIGOS MÉDICOS E ORTOPÉDICOS', 4, 401, 1, 2),
    ('4789-0/04', 'COMÉRCIO VAREJISTA DE ANIMAIS VIVOS E DE ARTIGOS E ALIMENTOS PARA ANIMAIS DE ESTIMAÇÃO', 5, 501, 2, 1),
    ('4761-0/01', 'COMÉRCIO VAREJISTA DE LIVROS', 5, 501, 0, 0),
    ('4781-4/00', 'COMÉRCIO VAREJISTA DE ARTIGOS DO VESTUÁRIO E ACESSÓRIOS', 5, 501, 0, 0),
    ('4751-2/01', 'COMÉRCIO VAREJISTA ESPECIALIZADO DE EQUIPAMENTOS E SUPRIMENTOS DE INFORMÁTICA', 5, 501, 0, 0),
]
CNAE_BY_CODE = {c[0]: c for c in CNAES}

GUIDANCE = {
    '4722-9/01': 'Exigir câmara fria com termômetro, registro de temperatura e origem das carnes com selo de inspeção.',
    '4771-7/01': 'Verificar presença do farmacêutico responsável durante todo o horário de funcionamento.',
    '8640-2/02': 'Conferir plano de gerenciamento de resíduos de serviços de saúde (PGRSS) e controle de qualidade.',
    '5611-2/01': 'Observar manual de boas práticas, controle de pragas e higiene dos manipuladores.',
}

# Kinds of legal person: trade-name prefixes, activities always carried, activities sometimes added.
KINDS = [
    (['SUPERMERCADO'], ['4711-3/02'], ['4722-9/01', '4721-1/02', '4723-7/00'], 8),
    (['MERCEARIA', 'MINIMERCADO', 'EMPÓRIO', 'ARMAZÉM'], ['4712-1/00'], ['4723-7/00', '4724-5/00', '4721-1/03'], 12),
    (['PADARIA E CONFEITARIA', 'PANIFICADORA'], ['1091-1/02'], ['4721-1/02', '5611-2/03'], 8),
    (['AÇOUGUE', 'CASA DE CARNES'], ['4722-9/01'], ['4721-1/03'], 5),
    (['RESTAURANTE', 'CHURRASCARIA', 'PIZZARIA', 'CANTINA'], ['5611-2/01'], ['5611-2/04', '5620-1/04'], 10),
    (['LANCHONETE', 'SORVETERIA', 'CAFÉ', 'PASTELARIA'], ['5611-2/03'], ['1053-8/00'], 8),
    (['BAR', 'BAR E PETISCARIA', 'CHOPERIA'], ['5611-2/04'], [], 6),
    (['DROGARIA', 'FARMÁCIA'], ['4771-7/01'], ['4772-5/00', '4773-3/00'], 6),
    (['FARMÁCIA DE MANIPULAÇÃO'], ['4771-7/02'], ['4772-5/00'], 2),
    (['CLÍNICA MÉDICA', 'CONSULTÓRIO MÉDICO'], ['8630-5/03'], ['8630-5/01'], 5),
    (['CLÍNICA ODONTOLÓGICA', 'ODONTOLOGIA'], ['8630-5/04'], [], 5),
    (['LABORATÓRIO DE ANÁLISES CLÍNICAS'], ['8640-2/02'], [], 2),
    (['SALÃO DE BELEZA', 'STUDIO', 'BARBEARIA', 'ESPAÇO'], ['9602-5/01'], ['9602-5/02', '4772-5/00'], 8),
    (['ESTÚDIO DE TATUAGEM'], ['9609-2/06'], [], 1),
    (['ACADEMIA'], ['9313-1/00'], [], 3),
    (['ESCOLA INFANTIL', 'CRECHE', 'BERÇÁRIO'], ['8511-2/00'], ['8512-1/00', '5620-1/01'], 3),
    (['HOTEL', 'POUSADA'], ['5510-8/01'], ['5611-2/01'], 2),
    (['CLÍNICA VETERINÁRIA'], ['7500-1/00'], ['4789-0/04'], 2),
    (['PET SHOP'], ['4789-0/04'], [], 2),
    (['LAR DE IDOSOS', 'CASA DE REPOUSO'], ['8711-5/02'], ['5620-1/01'], 1),
    (['DEDETIZADORA'], ['8122-2/00'], [], 1),
    (['FISIOTERAPIA'], ['8650-0/04'], [], 2),
    (['FUNERÁRIA'], ['9603-3/04'], [], 1),
    (['DISTRIBUIDORA DE BEBIDAS', 'DEPÓSITO DE BEBIDAS'], ['4723-7/00'], [], 3),
    (['HORTIFRUTI', 'SACOLÃO'], ['4724-5/00'], ['4729-6/99'], 3),
    (['LATICÍNIOS'], ['1052-0/00'], ['4721-1/03'], 1),
    (['LIVRARIA E PAPELARIA'], ['4761-0/01'], [], 2),
    (['BOUTIQUE', 'LOJA'], ['4781-4/00'], [], 2),
    (['INFORMÁTICA'], ['4751-2/01'], [], 1),
]
# Natural persons registered for one activity of their own.
PERSON_KINDS = [(['9602-5/01'], 4), (['8630-5/04'], 2), (['8630-5/03'], 2), (['5620-1/04'], 3),
                (['9602-5/02'], 2), (['4729-6/99'], 1)]

NAME_WORDS = ['SÃO JOSÉ', 'BOM JESUS', 'CENTRAL', 'DO POVO', 'PRIMAVERA', 'BELA VISTA', 'ESPERANÇA',
              'NOSSA SENHORA APARECIDA', 'SANTA LUZIA', 'PROGRESSO', 'DA ECONOMIA', 'BOM PREÇO', 'DO BAIRRO',
              'LAVRENSE', 'SUL DE MINAS', 'IDEAL', 'POPULAR', 'FAMÍLIA', 'DA PRAÇA', 'SABOR DE MINAS',
              'SÃO JUDAS TADEU', 'NOVA ERA', 'ESTRELA', 'PARAÍSO', 'VIDA', 'BEM-ESTAR', 'SANTA RITA']
SUFFIXES = [' LTDA', ' LTDA', ' LTDA - ME', ' EIRELI', ' ME', ' S/A']

# Councils of technicians by activity (council, CBO), and the CBO of a legal representative.
COUNCILS = {'4771-7/01': ('CRF', '223405'), '4771-7/02': ('CRF', '223405'), '4773-3/00': ('CRF', '223405'),
            '8640-2/02': ('CRF', '223405'), '8630-5/03': ('CRM', '225125'), '8630-5/01': ('CRM', '225125'),
            '8610-1/01': ('CRM', '225125'), '8630-5/04': ('CRO', '223208'), '7500-1/00': ('CRMV', '223305'),
            '8650-0/04': ('CREFITO', '223605'), '8711-5/02': ('COREN', '223505'), '5620-1/01': ('CRN', '223710'),
            '8511-2/00': ('CRN', '223710'), '1052-0/00': ('CRQ', '213110'), '8122-2/00': ('CRBIO', '221105')}

# Demo places: streets of demo_main.sql (code, type, name, district, postcode, municipality).
STREETS = [(1, 'RUA', 'TIRADENTES', '00001', '37200-010', '3138203'),
           (2, 'PRAÇA', 'DR. AUGUSTO SILVA', '00001', '37200-000', '3138203'),
           (3, 'RUA', 'SANTANA', '00001', '37200-020', '3138203'),
           (4, 'RUA', 'COMANDANTE NELSON', '00001', '37200-030', '3138203'),
           (5, 'AVENIDA', 'DR. SYLVIO MENICUCCI', '00004', '37200-140', '3138203'),
           (6, 'AVENIDA', 'PRESIDENTE TANCREDO NEVES', '00003', '37200-150', '3138203'),
           (7, 'RUA', 'SETE DE SETEMBRO', '00001', '37200-040', '3138203'),
           (8, 'RUA', 'JOÃO PESSOA', '00008', '37200-050', '3138203'),
           (9, 'RUA', 'DAS ACÁCIAS', '00002', '37200-200', '3138203'),
           (10, 'RUA', 'DOS IPÊS', '00002', '37200-210', '3138203'),
           (11, 'RUA', 'DAS MAGNÓLIAS', '00002', '37200-220', '3138203'),
           (12, 'RUA', 'SÃO JOSÉ', '00005', '37200-300', '3138203'),
           (13, 'RUA', 'PADRE JOSÉ POGGEL', '00005', '37200-310', '3138203'),
           (14, 'RUA', 'MARECHAL DEODORO', '00009', '37200-060', '3138203'),
           (15, 'RUA', 'FRANCISCO SALES', '00007', '37200-400', '3138203'),
           (16, 'RUA', 'DAS PALMEIRAS', '00006', '37200-500', '3138203'),
           (17, 'RUA', 'ANTÔNIO CARLOS', '00010', '37200-600', '3138203'),
           (18, 'RUA', 'BENEDITO VALADARES', '00011', '37200-650', '3138203'),
           (19, 'RODOVIA', 'BR-265 KM 340', '00012', '37200-900', '3138203'),
           (20, 'ESTRADA', 'DO FUNIL', '00012', '37200-910', '3138203'),
           (22, 'RUA', 'RIO BRANCO', '00014', '37002-000', '3170701'),
           (23, 'RUA', 'DELFIM MOREIRA', '00015', '37010-560', '3170701')]
AGENTS = ['01', '02', '03', '04', '05', '06']
VISIT_UNITS = [2, 2, 2, 3]          # the surveillance unit does most of the work

# Procedures: description, specialty, SIGTAP code, service, class, active.
PROCEDIMENTOS = [('INSPEÇÃO SANITÁRIA', '045', '0102010170', '135', '001', 'S'),
                 ('CADASTRO DE ESTABELECIMENTO', '045', '0102010072', '135', '001', 'S'),
                 ('LICENCIAMENTO SANITÁRIO', '045', '0102010188', '135', '001', 'S'),
                 ('ATIVIDADE EDUCATIVA PARA O SETOR REGULADO', '045', '0102010056', '135', '001', 'S'),
                 ('RECEBIMENTO DE DENÚNCIA', '046', '0102010226', '135', '001', 'S'),
                 ('ATENDIMENTO A DENÚNCIA', '046', '0102010234', '135', '001', 'S'),
                 ('INSTAURAÇÃO DE PROCESSO ADMINISTRATIVO', '046', '0102010242', '135', '001', None),
                 ('COLETA DE AMOSTRA', '045', None, '135', '003', 'S'),
                 ('CONCLUSÃO DE PROCESSO ADMINISTRATIVO', '046', '0102010250', '135', '001', 'N')]

RELATOS = ['Estabelecimento em boas condições higiênico-sanitárias.',
           'Encontrados produtos com prazo de validade vencido na área de venda.',
           'Câmara fria sem registro de temperatura; manipuladores sem touca.',
           'Denúncia de mau cheiro não confirmada no momento da inspeção.',
           'Presença de vetores (baratas) na área de manipulação.',
           'Responsável técnico ausente no horário de funcionamento.',
           'Documentação em dia; orientado sobre o descarte de resíduos.',
           'Reforma em andamento; área de preparo isolada.']
CONSIDERACOES = ['Sem pendências.', 'Prazo concedido para adequação.', 'Retornar após o prazo para verificação.',
                 'Produtos apreendidos e inutilizados na presença do responsável.', None]


class Raw(str):
    """An SQL expression written as is (CURRENT_DATE - 3)."""


def q(value):
    return str(value) if isinstance(value, Raw) else gl.q(value)


class Writer(gl.Writer):
    def insert(self, table, columns, values):
        self.out.write('INSERT INTO %s (%s) VALUES (%s);\n'
                       % (table, ', '.join(columns), ', '.join(q(v) for v in values)))
        self.rows += 1


def cnpj(rng):
    digits = [rng.randrange(10) for _ in range(8)] + [0, 0, 0, rng.choice((1, 1, 1, 2))]
    for weights in ([5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2], [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]):
        r = sum(d * w for d, w in zip(digits, weights)) % 11
        digits.append(0 if r < 2 else 11 - r)
    d = ''.join(map(str, digits))
    return '%s.%s.%s/%s-%s' % (d[0:2], d[2:5], d[5:8], d[8:12], d[12:14])


def tel(rng):
    # the module's mask "(999)9999-9999"
    return '(035)38%02d-%04d' % (rng.randrange(10, 100), rng.randrange(10000))


def cevs(rng, mun):
    return '%s-%03d-%06d-%d-%d' % (mun[:6] + '01', rng.randrange(1, 999), rng.randrange(1, 999999),
                                   rng.randrange(10), rng.randrange(10))


def derived(codes):
    """FLG_COMPLEXIDADE, FLG_LICENCA, FLG_CADASTRO, FLG_ISENTO of a set of activities."""
    rows = [CNAE_BY_CODE[c] for c in codes if c in CNAE_BY_CODE]
    top = max([r[5] for r in rows] + [0])
    lic = 'S' if any(r[4] == 1 for r in rows) else None
    cad = 'S' if any(r[4] == 2 for r in rows) else None
    return {3: 'A', 2: 'M', 1: 'B'}.get(top, 'N'), lic, cad, 'S' if lic is None and cad is None else None


ESTAB_COLUMNS = ['CD_ESTABELECIMENTO', 'FLG_FISICA_JURIDICA', 'RAZAO_SOCIAL', 'NOME_FANTASIA', 'CNPJ', 'CPF',
                 'FLG_MEI', 'CD_LOGRADOURO', 'ENDERECO', 'NUMERO', 'COMPLEMENTO', 'CD_BAIRRO', 'CEP',
                 'CD_MUNICIPIO', 'TEL', 'FAX', 'EMAIL', 'CD_ESFERA_ADMINISTRATIVA', 'CD_NATUREZA_JURIDICA',
                 'FLG_POSSUI_PISCINA', 'FLG_POSSUI_CONTROLE', 'FLG_ALBERGANTE_ALBERGADO', 'CNPJ_ALBERGANTE',
                 'FLG_MATRIZ_FILIAL', 'CNPJ_MATRIZ', 'VL_TAXA', 'DT_CADASTRO', 'FLG_ATIVO', 'FLG_COMPLEXIDADE',
                 'FLG_LICENCA', 'FLG_CADASTRO', 'FLG_ISENTO']


class Inspection:
    """Writes establishments, activities, technicians, schedule, visits and production."""

    def __init__(self, w, rng, demo):
        self.w = w
        self.rng = rng
        self.demo = demo
        self.cnpjs = set()
        self.estabs = []              # (code, activities, person?)
        self.technicians = {}         # council -> [codes]
        self.legal = []

    def establishment(self, code, kind_j, trade, razao, codes, street=None, **extra):
        rng = self.rng
        street = street or rng.choice(STREETS)
        doc = None
        while doc is None or doc in self.cnpjs:
            doc = cnpj(rng) if kind_j else gl.cpf(rng)
        self.cnpjs.add(doc)
        flags = derived(codes)
        mei = 'S' if kind_j and rng.random() < 0.15 else 'N'
        values = {
            'CD_ESTABELECIMENTO': code, 'FLG_FISICA_JURIDICA': 'J' if kind_j else 'F',
            'RAZAO_SOCIAL': razao[:80] if razao else None, 'NOME_FANTASIA': trade[:80],
            'CNPJ': doc if kind_j else None, 'CPF': None if kind_j else doc, 'FLG_MEI': mei,
            'CD_LOGRADOURO': street[0], 'ENDERECO': ('%s %s' % (street[1], street[2]))[:50],
            'NUMERO': str(rng.randrange(1, 2000)), 'COMPLEMENTO': rng.choice((None, None, None, 'LOJA 1', 'SALA 2', 'FUNDOS', 'TÉRREO')),
            'CD_BAIRRO': street[3], 'CEP': street[4], 'CD_MUNICIPIO': street[5], 'TEL': tel(rng),
            'FAX': None, 'EMAIL': None, 'CD_ESFERA_ADMINISTRATIVA': 4,
            'CD_NATUREZA_JURIDICA': rng.choice((2062, 2062, 2135, 2305, 2240)) if kind_j else 4120 if rng.random() < 0.1 else None,
            'FLG_POSSUI_PISCINA': 'N', 'FLG_POSSUI_CONTROLE': 'S' if any(c.startswith('4771') for c in codes) else 'N',
            'FLG_ALBERGANTE_ALBERGADO': 'E', 'CNPJ_ALBERGANTE': None, 'FLG_MATRIZ_FILIAL': 'M', 'CNPJ_MATRIZ': None,
            'VL_TAXA': round(rng.choice((0, 85.5, 120.0, 185.4, 250.0, 430.75)), 2),
            'DT_CADASTRO': '%04d-%02d-%02d' % (rng.randrange(2012, 2025), rng.randrange(1, 13), rng.randrange(1, 29)),
            'FLG_ATIVO': 'S' if rng.random() < 0.93 else 'N',
            'FLG_COMPLEXIDADE': flags[0], 'FLG_LICENCA': flags[1], 'FLG_CADASTRO': flags[2], 'FLG_ISENTO': flags[3],
        }
        if rng.random() < 0.35:
            values['EMAIL'] = 'contato%d@%s' % (code, rng.choice(('gmail.com', 'yahoo.com.br', 'uol.com.br', 'lavrasnet.com.br')))
        if values['CD_NATUREZA_JURIDICA'] is None and kind_j:
            values['CD_NATUREZA_JURIDICA'] = 2062
        values.update(extra)
        self.w.insert('ZQ_ESTABELECIMENTO', ESTAB_COLUMNS, [values[c] for c in ESTAB_COLUMNS])
        for c in codes:
            validity = None
            number = None
            if CNAE_BY_CODE[c][4] == 1 and rng.random() < 0.8:
                number = cevs(rng, street[5])
                validity = '%04d-%02d-%02d' % (rng.randrange(2023, 2028), rng.randrange(1, 13), rng.randrange(1, 29))
            self.w.insert('ZQ_ESTAB_CNAE', ['CD_ESTABELECIMENTO', 'CD_CNAE', 'CD_CEVS', 'DT_VALIDADE', 'FLG_SITUACAO'],
                          [code, c, number, validity, 'A' if rng.random() < 0.9 else 'I'])
        self.estabs.append((code, codes, not kind_j))
        return doc

    def random_establishment(self, code):
        rng = self.rng
        if rng.random() < 0.82:
            prefixes, base, extra, _ = gl.weighted(rng, KINDS)
            codes = list(base) + [c for c in extra if rng.random() < 0.35]
            word = rng.choice(NAME_WORDS) if rng.random() < 0.6 else rng.choice(gl.SURNAMES)
            trade = '%s %s' % (rng.choice(prefixes), word)
            owner = gl.person(rng)[1]
            razao = (owner if rng.random() < 0.5 else trade) + rng.choice(SUFFIXES)
            self.establishment(code, True, trade, razao, codes)
        else:
            codes, _ = gl.weighted(rng, PERSON_KINDS)
            name = gl.person(rng)[1]
            self.establishment(code, False, name, name, list(codes))

    def responsible(self, code, council, cbo):
        rng = self.rng
        name = gl.person(rng)[1][:50]
        technical = council is not None
        self.w.insert('ZQ_RESPONSAVEIS', ['CD_RESPONSAVEL', 'NOME', 'CPF', 'FLG_TECNICO_LEGAL', 'CONSELHO', 'NUMEROCR',
                                          'UFCR', 'CD_CBO'],
                      [code, name, gl.cpf(rng), 'T' if technical else 'L', council,
                       str(rng.randrange(1000, 99999)) if technical else None, 'MG' if technical else None,
                       cbo if technical else '141205'])
        if technical:
            self.technicians.setdefault(council, []).append(code)
        else:
            self.legal.append(code)

    def links(self):
        rng = self.rng
        for code, codes, is_person in self.estabs:
            chosen = set()
            for c in codes:
                council = COUNCILS.get(c)
                if council and council[0] in self.technicians and rng.random() < 0.85:
                    chosen.add(rng.choice(self.technicians[council[0]]))
            if not is_person and self.legal and rng.random() < 0.5:
                chosen.add(rng.choice(self.legal))
            for r in sorted(chosen):
                self.w.insert('ZQ_ESTAB_RESPONSAVEL', ['CD_ESTABELECIMENTO', 'CD_RESPONSAVEL'], [code, r])

    def visit(self, unit, number, estab, agent, date, hour, agenda):
        rng = self.rng
        shared = rng.random() < 0.25
        self.w.insert('ZQ_VISITAS', ['CD_UNIDADE', 'CD_VISITA', 'CD_ESTABELECIMENTO', 'CD_AGENTE', 'CD_ORIGEM_VISITA',
                                     'CD_AGENDA', 'DT_VISITA', 'HR_VISITA', 'RELATO', 'CONSIDERACOES', 'FLG_CONCLUSAO',
                                     'FLG_RISCO', 'PRAZO_ADEQUACAO', 'FLG_COMPARTILHADA'],
                      [unit, number, estab, agent, rng.randrange(1, len(ORIGENS) + 1), agenda, date, hour,
                       rng.choice(RELATOS), rng.choice(CONSIDERACOES), rng.choice((1, 1, 1, 2, 2, 3, 4, 5)),
                       rng.choice((1, 2, 3, 3)), rng.choice((None, 15, 30, 60, 90)), 'S' if shared else 'N'])
        for f in sorted(rng.sample(range(1, len(FINALIDADES) + 1), rng.choice((1, 1, 2)))):
            self.w.insert('ZQ_VISITA_FINALIDADE', ['CD_UNIDADE', 'CD_VISITA', 'CD_FINALIDADE'], [unit, number, f])
        for p in sorted(rng.sample(range(1, len(PROVIDENCIAS) + 1), rng.choice((0, 1, 1, 2)))):
            self.w.insert('ZQ_VISITA_PROVIDENCIA', ['CD_UNIDADE', 'CD_VISITA', 'CD_PROVIDENCIA'], [unit, number, p])
        if shared:
            for a in sorted(set(rng.sample(AGENTS, 2)) - {agent}):
                self.w.insert('ZQ_VISITAS_PROF', ['CD_UNIDADE', 'CD_VISITA', 'CD_AGENTE'], [unit, number, a])

    def production(self, unit, number, date, estab, agent, visit, procedure=None):
        rng = self.rng
        self.w.insert('ZQ_PRODUCAO', ['CD_UNIDADE', 'NPRODUCAO', 'DATA', 'CD_ESTABELECIMENTO', 'CD_PROCEDIMENTO', 'QTD',
                                      'VALOR', 'CD_AGENTE', 'CD_VISITA', 'CD_CARATER_ATEND'],
                      [unit, number, date, estab, procedure or rng.choice((1, 1, 1, 2, 3, 4, 5, 6, 7, 8)),
                       rng.choice((1, 1, 1, 1, 2, 3)), None, agent, visit, '01'])


def code_tables(w):
    w.comment('Administrative spheres and legal natures (read only)')
    for code, name in ESFERAS:
        w.insert('ZQ_TBESEA', ['EF_CODIGO', 'EF_DESCRI'], [code, name])
    for code, name in NATUREZAS:
        w.insert('ZQ_TBESNJ', ['NJ_CODIGO', 'NJ_DESCRI'], [code, name])
    w.comment('Measures, visit origins and purposes')
    for i, name in enumerate(PROVIDENCIAS, 1):
        w.insert('ZQ_TBPROV', ['PV_CODIGO', 'PV_DESCRI'], [i, name])
    for i, name in enumerate(ORIGENS, 1):
        w.insert('ZQ_TBVIOR', ['OR_CODIGO', 'OR_DESCRI'], [i, name])
    for i, name in enumerate(FINALIDADES, 1):
        w.insert('ZQ_TBVIFI', ['FI_CODIGO', 'FI_DESCRI'], [i, name])
    w.comment('CNAE groups, subgroups and activities (requirement 0 exempt, 1 licence, 2 registration; complexity 0..3)')
    for code, name in GRUPOS:
        w.insert('ZQ_TBCNGR', ['GR_CODIGO', 'GR_DESCRI'], [code, name])
    for code, name in SUBGRUPOS:
        w.insert('ZQ_TBCNSG', ['SG_CODIGO', 'SG_DESCRI'], [code, name])
    for i, (code, name, group, sub, lic, comp) in enumerate(CNAES, 1):
        w.insert('ZQ_TBCNAE', ['CN_CODIGO', 'CN_DESCRI', 'GR_CODIGO', 'SG_CODIGO', 'TT_CODIGO', 'CN_LICFSN',
                               'CN_COMPLE', 'CN_ORIENT'],
                 [code, name, group, sub, i, lic, comp, GUIDANCE.get(code)])
    w.comment('Inspection procedures (the last one inactive)')
    for i, (name, espec, proced, serv, cls, ativo) in enumerate(PROCEDIMENTOS, 1):
        w.insert('ZQ_TBPROC', ['PR_CODIGO', 'PR_DESCRI', 'CD_ESPEC', 'CD_PROCED', 'CD_SERVICO', 'CD_CLASS', 'FLG_ATIVO'],
                 [i, name, espec, proced, serv, cls, ativo])


def demo(w, args):
    rng = random.Random(args.seed)
    ins = Inspection(w, rng, True)
    code_tables(w)

    w.comment('Technicians (with their council) and legal representatives')
    n = 0
    for council, count in (('CRF', 6), ('CRM', 4), ('CRO', 3), ('CRMV', 2), ('CREFITO', 1), ('COREN', 1),
                           ('CRN', 3), ('CRQ', 1), ('CRBIO', 1), (None, 12)):
        cbo = next((v[1] for v in COUNCILS.values() if v[0] == council), None)
        for _ in range(count):
            n += 1
            ins.responsible(n, council, cbo)

    w.comment('Establishments and their activities')
    # 1: the supermarket that owns the two demo documents (written below)
    ins.establishment(1, True, 'SUPERMERCADO BOM PREÇO', 'BOM PREÇO COMÉRCIO DE ALIMENTOS LTDA',
                      ['4711-3/02', '4722-9/01', '4721-1/02'], STREETS[0], NUMERO='312', FLG_ATIVO='S',
                      DT_CADASTRO='2016-04-11', EMAIL='bompreco@lavrasnet.com.br', CD_NATUREZA_JURIDICA=2062)
    # 2: a bookshop, exempt (no activity needs a licence or a registration)
    ins.establishment(2, True, 'LIVRARIA CULTURA LAVRENSE', 'CULTURA LAVRENSE LIVROS LTDA - ME', ['4761-0/01'],
                      STREETS[6], FLG_ATIVO='S')
    # 3: a municipal day-care centre (public sphere)
    ins.establishment(3, True, 'CRECHE MUNICIPAL PEQUENO PRÍNCIPE', 'PREFEITURA MUNICIPAL DE LAVRAS',
                      ['8511-2/00', '5620-1/01'], STREETS[8], CD_ESFERA_ADMINISTRATIVA=3, CD_NATUREZA_JURIDICA=1031,
                      FLG_ATIVO='S')
    # 4: a hotel with a pool that hosts a restaurant (5)
    host = ins.establishment(4, True, 'HOTEL PRINCESA DO SUL', 'PRINCESA DO SUL HOTELARIA LTDA', ['5510-8/01'], STREETS[4],
                      FLG_POSSUI_PISCINA='S', FLG_ATIVO='S')
    ins.establishment(5, True, 'RESTAURANTE DO HOTEL', 'SABORES DO SUL RESTAURANTE LTDA', ['5611-2/01'], STREETS[4],
                      FLG_ALBERGANTE_ALBERGADO='O', CNPJ_ALBERGANTE=host, FLG_ATIVO='S')
    # 6: a branch of a drugstore chain
    ins.establishment(6, True, 'DROGARIA SANTA LUZIA - FILIAL CENTRO', 'DROGARIA SANTA LUZIA LTDA', ['4771-7/01', '4772-5/00'],
                      STREETS[2], FLG_MATRIZ_FILIAL='F', CNPJ_MATRIZ='17.325.164/0001-05', FLG_POSSUI_CONTROLE='S',
                      FLG_ATIVO='S')
    # 7: a person without any activity yet (flags empty, exempt)
    ins.establishment(7, False, 'ROSÂNGELA APARECIDA VILELA', 'ROSÂNGELA APARECIDA VILELA', [], STREETS[9], FLG_ATIVO='S')
    for code in range(8, args.establishments + 1):
        ins.random_establishment(code)
    # establishment 1 typed again without accents, left for the merge
    ins.establishment(args.establishments + 1, True, 'SUPERMERCADO BOM PRECO', 'BOM PRECO COMERCIO DE ALIMENTOS LTDA',
                      ['4711-3/02'], STREETS[0], NUMERO='312')

    w.comment('Technicians of the establishments')
    ins.links()

    w.comment('Two documents of establishment 1, their files in ANEXOS of the photo database under the same keys')
    w.insert('DOCUMENTO_ANEXO', ['ID_ANEXO', 'DT_ANEXOU', 'ID_TIPO_ANEXO', 'NUMERO', 'PAGINA', 'VALOR', 'OBSERVACAO',
                                 'FLAG_DIGITAL', 'CD_UNIDADE', 'CD_ESTABELECIMENTO'],
             [1, '2024-03-12', 4, None, 1, None, 'Fachada do estabelecimento; vistoria de rotina', 'I', 2, 1])
    w.insert('DOCUMENTO_ANEXO', ['ID_ANEXO', 'DT_ANEXOU', 'ID_TIPO_ANEXO', 'NUMERO', 'PAGINA', 'VALOR', 'OBSERVACAO',
                                 'FLAG_DIGITAL', 'CD_UNIDADE', 'CD_ESTABELECIMENTO'],
             [2, '2024-03-15', 1, '0457/2024', 1, Raw('185.40'), 'Alvará sanitário renovado; validade de um ano', 'P', 2, 1])

    w.comment('Schedule of the surveillance unit around the day the database is made')
    estab_codes = [e[0] for e in ins.estabs[:args.establishments]]
    agenda = []
    for n in range(1, args.schedule + 1):
        day = rng.randrange(-20, 25)
        done = day < 0 and rng.random() < 0.7
        estab = rng.choice(estab_codes) if rng.random() < 0.95 else None
        agent = rng.choice(AGENTS)
        hour = '%02d:%s:00' % (rng.randrange(8, 17), rng.choice(('00', '30')))
        w.insert('ZQ_AGENDA_VISITA', ['CD_AGENDA', 'CD_UNIDADE', 'CD_ESTABELECIMENTO', 'CD_AGENTE', 'CD_ORIGEM_VISITA',
                                      'DT_VISITA', 'HR_VISITA', 'RELATO', 'FLAG_OK'],
                 [n, 2, estab, agent, rng.randrange(1, len(ORIGENS) + 1), Raw('CURRENT_DATE %+d' % day), hour,
                  rng.choice((None, 'Denúncia recebida por telefone.', 'Renovação de alvará solicitada.',
                              'Retorno para verificar a notificação.')), 'S' if done else 'N'])
        for f in sorted(rng.sample(range(1, len(FINALIDADES) + 1), rng.choice((1, 1, 2)))):
            w.insert('ZQ_AGENDA_FINALIDADE', ['CD_AGENDA', 'CD_FINALIDADE'], [n, f])
        if done and estab:
            agenda.append((n, estab, agent, day, hour))

    w.comment('Visits with their purposes, measures, further agents and production')
    numbers = {}
    nprod = 0
    plans = [(2, a[1], a[2], a[3], a[4], a[0]) for a in agenda]
    while len(plans) < args.visits:
        plans.append((rng.choice(VISIT_UNITS), rng.choice(estab_codes), rng.choice(AGENTS), -rng.randrange(1, 200),
                      '%02d:%02d:00' % (rng.randrange(8, 17), rng.randrange(60)), None))
    for unit, estab, agent, day, hour, ag in plans:
        numbers[unit] = numbers.get(unit, 0) + 1
        date = Raw('CURRENT_DATE %+d' % day)
        ins.visit(unit, numbers[unit], estab, agent, date, hour, ag)
        for _ in range(rng.choice((1, 1, 2))):
            nprod += 1
            ins.production(unit, nprod, date, estab, agent, numbers[unit])
    w.comment('Production typed by hand (no visit)')
    for _ in range(args.production):
        nprod += 1
        ins.production(rng.choice(VISIT_UNITS), nprod, Raw('CURRENT_DATE %+d' % -rng.randrange(0, 200)),
                       rng.choice(estab_codes), rng.choice(AGENTS), None)

    w.comment('Requests of another module that point to establishments')
    for n in range(1, 4):
        w.insert('ZQ_SOLICITACOES', ['CD_SOLICITACAO', 'CD_ESTABELECIMENTO'], [n, rng.choice(estab_codes)])

    w.comment('Counters that cannot seed themselves (two-column keys): production and visits per unit')
    w.insert('PK', ['TABELA', 'ID'], ['ZQ_PRODUCAO', nprod])
    for unit, last in sorted(numbers.items()):
        w.insert('PK', ['TABELA', 'ID'], ['VIS-%07d' % unit, last])


# First keys of the large set; the demo stays below them.
FIRST_ESTAB = 100001
FIRST_RESP = 10001
FIRST_AGENDA = 100001
FIRST_VISIT = 100001
FIRST_PROD = 1000001
FIRST_MEASURE = 1001

# Where a measure of the large set was taken: with the demo measures, the
# descriptions of a registry grown over years (a place word lists ~1/30 of them).
LUGARES = ['COZINHA', 'DEPÓSITO', 'ÁREA DE MANIPULAÇÃO', 'SANITÁRIOS', 'VESTIÁRIO', 'CÂMARA FRIA', 'BALCÃO',
           'SALÃO', 'RECEPÇÃO', 'FARMÁCIA', 'LABORATÓRIO', 'CONSULTÓRIO', 'SALA DE ESTERILIZAÇÃO', 'AÇOUGUE',
           'PADARIA', 'HORTIFRÚTI', 'ESTOQUE', 'LAVANDERIA', 'CAIXA D\'ÁGUA', 'ÁREA EXTERNA', 'REFEITÓRIO',
           'SALA DE VACINA', 'EXPURGO', 'ALMOXARIFADO', 'DOCA', 'GELADEIRAS', 'VITRINE', 'COPA', 'PISCINA',
           'CASA DE MÁQUINAS']


def large(w, args):
    rng = random.Random(args.seed)
    ins = Inspection(w, rng, False)
    w.comment('Technicians and legal representatives')
    councils = sorted({v for v in COUNCILS.values()})
    for i in range(args.responsibles):
        council = rng.choice(councils) if rng.random() < 0.6 else (None, None)
        ins.responsible(FIRST_RESP + i, council[0], council[1])
    w.comment('Establishments and their activities')
    for i in range(args.establishments):
        ins.random_establishment(FIRST_ESTAB + i)
    w.comment('Technicians of the establishments')
    ins.links()
    estab_codes = [e[0] for e in ins.estabs]

    def day():
        return '%04d-%02d-%02d' % (rng.randrange(2019, 2026), rng.randrange(1, 13), rng.randrange(1, 29))

    w.comment('Schedule')
    for i in range(args.schedule):
        n = FIRST_AGENDA + i
        w.insert('ZQ_AGENDA_VISITA', ['CD_AGENDA', 'CD_UNIDADE', 'CD_ESTABELECIMENTO', 'CD_AGENTE', 'CD_ORIGEM_VISITA',
                                      'DT_VISITA', 'HR_VISITA', 'FLAG_OK'],
                 [n, rng.choice(VISIT_UNITS), rng.choice(estab_codes), rng.choice(AGENTS),
                  rng.randrange(1, len(ORIGENS) + 1), day(), '%02d:00:00' % rng.randrange(8, 17), rng.choice('SN')])
        w.insert('ZQ_AGENDA_FINALIDADE', ['CD_AGENDA', 'CD_FINALIDADE'], [n, rng.randrange(1, len(FINALIDADES) + 1)])
    w.comment('Visits')
    visits = []
    numbers = {}
    for i in range(args.visits):
        unit = rng.choice(VISIT_UNITS)
        numbers[unit] = numbers.get(unit, FIRST_VISIT - 1) + 1
        v = (unit, numbers[unit], rng.choice(estab_codes), rng.choice(AGENTS), day())
        ins.visit(v[0], v[1], v[2], v[3], v[4], '%02d:%02d:00' % (rng.randrange(8, 17), rng.randrange(60)), None)
        visits.append(v)
    w.comment('Production (about one row in three from a visit)')
    for i in range(args.production):
        if visits and rng.random() < 0.33:
            unit, number, estab, agent, date = rng.choice(visits)
            ins.production(unit, FIRST_PROD + i, date, estab, agent, number)
        else:
            ins.production(rng.choice(VISIT_UNITS), FIRST_PROD + i, day(), rng.choice(estab_codes),
                           rng.choice(AGENTS), None)

    if args.measures:
        w.comment('Measures of a registry grown over the years')
        bases = [p for p in PROVIDENCIAS if p == p.upper()]
        for i in range(args.measures):
            w.insert('ZQ_TBPROV', ['PV_CODIGO', 'PV_DESCRI'],
                     [FIRST_MEASURE + i, '%s - %s %d' % (rng.choice(bases), rng.choice(LUGARES), i + 1)])

    # Counters in use must pass the new keys; the two-column ones are set outright.
    w.comment('Move counters past the new keys')
    for table, column in (('ZQ_ESTABELECIMENTO', 'CD_ESTABELECIMENTO'), ('ZQ_RESPONSAVEIS', 'CD_RESPONSAVEL'),
                          ('ZQ_AGENDA_VISITA', 'CD_AGENDA'), ('ZQ_TBPROV', 'PV_CODIGO')):
        w.raw("UPDATE PK SET ID = (SELECT MAX(%s) FROM %s) WHERE TABELA = '%s' AND ID < (SELECT MAX(%s) FROM %s);"
              % (column, table, table, column, table))
    names = ['ZQ_PRODUCAO'] + ['VIS-%07d' % u for u in sorted(numbers)]
    for name in names:
        w.raw("DELETE FROM PK WHERE TABELA = '%s';" % name)
    w.raw("INSERT INTO PK (TABELA, ID) SELECT 'ZQ_PRODUCAO', MAX(NPRODUCAO) FROM ZQ_PRODUCAO;")
    for u in sorted(numbers):
        w.raw("INSERT INTO PK (TABELA, ID) SELECT 'VIS-%07d', MAX(CD_VISITA) FROM ZQ_VISITAS WHERE CD_UNIDADE = %d;"
              % (u, u))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--demo', action='store_true', help='write the demo set kept in db/demo_main_inspection.sql')
    ap.add_argument('--seed', type=int, default=1, help='random seed (default 1)')
    ap.add_argument('--establishments', type=int, help='establishments (demo 300, large 30000)')
    ap.add_argument('--responsibles', type=int, default=3000, help='technicians and representatives (large set)')
    ap.add_argument('--schedule', type=int, help='schedule entries (demo 60, large 20000)')
    ap.add_argument('--visits', type=int, help='visits (demo 40, large 50000)')
    ap.add_argument('--production', type=int, help='production rows typed by hand in the demo (100); '
                                                   'all production rows of the large set (300000)')
    ap.add_argument('--measures', type=int, default=0, help='measures added to ZQ_TBPROV (large set; default 0)')
    args = ap.parse_args()
    defaults = ((300, 60, 40, 100) if args.demo else (30000, 20000, 50000, 300000))
    for name, value in zip(('establishments', 'schedule', 'visits', 'production'), defaults):
        if getattr(args, name) is None:
            setattr(args, name, value)
    if min(args.establishments, args.schedule, args.visits, args.production, args.responsibles, args.measures) < 0:
        ap.error('sizes must not be negative')
    if args.demo and args.establishments < 8:
        ap.error('the demo set has at least 8 establishments')

    out = open(sys.stdout.fileno(), 'w', encoding='utf-8', newline='\n', closefd=False)
    w = Writer(out)
    if args.demo:
        out.write('/*\n  Demo data of the inspection tables, made by\n'
                  '    python3 db/generate_inspection.py --demo > db/demo_main_inspection.sql\n'
                  '  (edit the generator, not this file). Establishment 1 owns the two demo\n'
                  '  documents of demo_main.sql. Dates of the schedule, visits and production\n'
                  '  are relative to the day the database is made (CURRENT_DATE - n).\n'
                  '  Derived establishment flags agree with the activities.\n*/\n')
        demo(w, args)
    else:
        out.write('/* Inspection data for benchmarks: generate_inspection.py --seed %d --establishments %d '
                  '--responsibles %d --schedule %d --visits %d --production %d --measures %d */\n'
                  % (args.seed, args.establishments, args.responsibles, args.schedule, args.visits, args.production,
                     args.measures))
        large(w, args)
    out.write('\n/* %d rows */\n' % w.rows)
    out.flush()
    print('%d rows written' % w.rows, file=sys.stderr)


if __name__ == '__main__':
    main()
