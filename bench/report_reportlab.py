"""The benchmark listing made with ReportLab, for bench/report_bench.

Same page and content as the engine's listing layout: municipality header
with coat of arms, title, column titles between dotted rules, 1,000 rows,
footer with "Emitido em" and "Página N de M", summary "Quantidade:". Fonts
are the same Liberation TTFs, embedded. Prints the median CPU seconds of its
renders (interpreter start-up and imports excluded).

usage: report_reportlab.py ROWS REPETITIONS COAT_OF_ARMS.png OUT.pdf
"""
import statistics
import sys
import time

from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONTS = "/usr/share/fonts/truetype/liberation2/"
pdfmetrics.registerFont(TTFont("Sans", FONTS + "LiberationSans-Regular.ttf"))
pdfmetrics.registerFont(TTFont("Sans-Bold", FONTS + "LiberationSans-Bold.ttf"))

PAGE_W, PAGE_H = 215.9 * mm, 279.4 * mm
MARGIN = 6.35 * mm
WIDTH = PAGE_W - 2 * MARGIN
HEADER_H, DETAIL_H, FOOTER_H, SUMMARY_H = 39 * mm, 4.5 * mm, 8 * mm, 8 * mm


def rows(n):
    return [(str(i), "INTERDIÇÃO PARCIAL DO ESTABELECIMENTO Nº %d" % i, "%02d/%02d/2026" % (i % 28 + 1, i % 12 + 1))
            for i in range(1, n + 1)]


def render(data, brasao, out):
    body = PAGE_H - 2 * MARGIN - HEADER_H - FOOTER_H
    per_page = int(body // DETAIL_H)
    pages = (len(data) + per_page - 1) // per_page
    if len(data) - (pages - 1) * per_page > (body - SUMMARY_H) // DETAIL_H:
        pages += 1  # the summary goes to a page of its own
    c = canvas.Canvas(out, pagesize=(PAGE_W, PAGE_H))
    c.setTitle("Impressão")
    cols = [(0, "Código"), (27 * mm, "Descrição"), (150 * mm, "Data")]

    def y(top):  # top-left millimetres to ReportLab's bottom-left points
        return PAGE_H - top

    def header():
        c.drawImage(brasao, MARGIN, y(MARGIN + 20 * mm), 20 * mm, 20 * mm, preserveAspectRatio=True)
        left = MARGIN + 24 * mm
        c.setFont("Sans-Bold", 16)
        c.drawString(left, y(MARGIN + 5.5 * mm), "PREFEITURA MUNICIPAL DE SÃO JOSÉ DO ITAÚNA")
        c.setFont("Sans-Bold", 8)
        c.drawString(left, y(MARGIN + 11 * mm), "RUA DA CONCEIÇÃO, 145 - CENTRO")
        c.drawString(left, y(MARGIN + 15 * mm), "SÃO JOSÉ DO ITAÚNA")
        c.drawString(left + 81 * mm, y(MARGIN + 15 * mm), "MG")
        c.drawString(left, y(MARGIN + 19 * mm), "CEP: 35.680-000")
        c.setFont("Sans-Bold", 11)
        c.drawCentredString(MARGIN + WIDTH / 2, y(MARGIN + 28.5 * mm), "Relação de Providências")
        c.setDash(0.5, 2)
        c.line(MARGIN, y(MARGIN + 31 * mm), MARGIN + WIDTH, y(MARGIN + 31 * mm))
        c.setFont("Sans-Bold", 8)
        for x, title in cols:
            c.drawString(MARGIN + x, y(MARGIN + 36 * mm), title)
        c.line(MARGIN, y(MARGIN + 38 * mm), MARGIN + WIDTH, y(MARGIN + 38 * mm))
        c.setDash()

    def footer(page, emitted):
        top = PAGE_H - MARGIN - FOOTER_H
        c.line(MARGIN, y(top + 1 * mm), MARGIN + WIDTH, y(top + 1 * mm))
        c.setFont("Sans", 7)
        c.drawString(MARGIN, y(top + 5 * mm), "Tolvarinda - Vigilância Sanitária")
        c.drawCentredString(MARGIN + WIDTH * 0.575, y(top + 5 * mm), "Emitido em " + emitted)
        c.drawRightString(MARGIN + WIDTH, y(top + 5 * mm), "Página %d de %d" % (page, pages))

    emitted = time.strftime("%d/%m/%Y %H:%M:%S")
    page = 1
    header()
    pos = MARGIN + HEADER_H
    limit = PAGE_H - MARGIN - FOOTER_H
    for code, descri, date in data:
        if pos + DETAIL_H > limit:
            footer(page, emitted)
            c.showPage()
            page += 1
            header()
            pos = MARGIN + HEADER_H
        c.setFont("Sans", 8)
        for (x, _), text in zip(cols, (code, descri, date)):
            c.drawString(MARGIN + x, y(pos + 3.5 * mm), text)
        pos += DETAIL_H
    if pos + SUMMARY_H > limit:
        footer(page, emitted)
        c.showPage()
        page += 1
        header()
        pos = MARGIN + HEADER_H
    c.setDash(0.5, 2)
    c.line(MARGIN, y(pos + 1 * mm), MARGIN + WIDTH, y(pos + 1 * mm))
    c.setDash()
    c.setFont("Sans-Bold", 8)
    c.drawString(MARGIN, y(pos + 6 * mm), "Quantidade:")
    c.drawString(MARGIN + 23 * mm, y(pos + 6 * mm), str(len(data)))
    footer(page, emitted)
    c.showPage()
    c.save()


def main():
    n, reps, brasao, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    data = rows(n)
    render(data, brasao, out)  # warm-up: font parsing and image loading caches
    times = []
    for _ in range(reps):
        start = time.thread_time()
        render(data, brasao, out)
        times.append(time.thread_time() - start)
    print("%.6f" % statistics.median(times))


if __name__ == "__main__":
    main()
