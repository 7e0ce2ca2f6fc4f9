"""Prints what a reader we did not write finds in a saved workbook.

Usage: read_workbook.py xlsx|xls PATH

The .xlsx file is read with openpyxl, the .xls file with xlrd. Each fact is one
line: a kind, then tab-separated key=value fields whose values are hex-encoded
UTF-8, so texts with tabs, line breaks or any characters pass unchanged. Both
readers report in the same terms, so one test can check both formats.
"""

import io
import sys

H_ALIGN = ["general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed"]
V_ALIGN = ["top", "center", "bottom", "justify", "distributed"]
UNDERLINE = {0: "none", 1: "single", 2: "double", 0x21: "singleAccounting", 0x22: "doubleAccounting"}


def emit(kind, **fields):
    parts = [kind] + ["%s=%s" % (k, str(v).encode("utf-8").hex()) for k, v in fields.items()]
    print("\t".join(parts))


def flag(value):
    return 1 if value else 0


def read_xlsx(path):
    import openpyxl

    book = openpyxl.load_workbook(path)
    for ws in book.worksheets:
        emit("sheet", name=ws.title)
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and not c.has_style:
                    continue
                if c.value is None:
                    kind, value = "empty", ""
                elif isinstance(c.value, bool):
                    kind, value = "bool", flag(c.value)
                elif isinstance(c.value, (int, float)):
                    kind, value = "number", repr(float(c.value))
                elif isinstance(c.value, str):
                    kind, value = "text", c.value
                else:
                    kind, value = "date", c.value.isoformat()
                f, a = c.font, c.alignment
                color = "auto"
                if f.color is not None and f.color.type == "rgb" and f.color.rgb:
                    color = f.color.rgb[-6:]
                emit("cell", sheet=ws.title, ref=c.coordinate, type=kind, value=value,
                     format=c.number_format, font=f.name, size=float(f.sz), bold=flag(f.b),
                     italic=flag(f.i), underline=f.u or "none", strike=flag(f.strike), color=color,
                     halign=a.horizontal or "general", valign=a.vertical or "bottom",
                     indent=int(a.indent or 0), wrap=flag(a.wrap_text), shrink=flag(a.shrink_to_fit))
        for dim in ws.column_dimensions.values():
            if not dim.customWidth and not dim.hidden:
                continue
            for col in range(dim.min, dim.max + 1):
                emit("width", sheet=ws.title, col=col - 1, width=dim.width, hidden=flag(dim.hidden))
        for index, dim in ws.row_dimensions.items():
            if dim.customHeight or dim.hidden:
                emit("height", sheet=ws.title, row=index - 1, height=dim.ht, hidden=flag(dim.hidden))


def read_xls(path):
    import xlrd

    log = io.StringIO()
    book = xlrd.open_workbook(path, formatting_info=True, logfile=log)
    emit("biff", version=book.biff_version, codepage=book.codepage)
    for sheet in book.sheets():
        emit("sheet", name=sheet.name)
        for r in range(sheet.nrows):
            for col in range(sheet.ncols):
                c = sheet.cell(r, col)
                if c.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                if c.ctype == xlrd.XL_CELL_BLANK:
                    kind, value = "empty", ""
                elif c.ctype == xlrd.XL_CELL_BOOLEAN:
                    kind, value = "bool", flag(c.value)
                elif c.ctype == xlrd.XL_CELL_NUMBER:
                    kind, value = "number", repr(float(c.value))
                elif c.ctype == xlrd.XL_CELL_DATE:
                    kind, value = "date", xlrd.xldate.xldate_as_datetime(c.value, book.datemode).isoformat()
                else:
                    kind, value = "text", c.value
                xf = book.xf_list[c.xf_index]
                f = book.font_list[xf.font_index]
                rgb = book.colour_map.get(f.colour_index)
                color = "auto" if f.colour_index == 0x7FFF or rgb is None else "%02X%02X%02X" % rgb
                a = xf.alignment
                emit("cell", sheet=sheet.name, ref=xlrd.cellname(r, col), type=kind, value=value,
                     format=book.format_map[xf.format_key].format_str, font=f.name, size=f.height / 20.0,
                     bold=flag(f.weight >= 700), italic=flag(f.italic), underline=UNDERLINE[f.underline_type],
                     strike=flag(f.struck_out), color=color, halign=H_ALIGN[a.hor_align],
                     valign=V_ALIGN[a.vert_align], indent=a.indent_level, wrap=flag(a.text_wrapped),
                     shrink=flag(a.shrink_to_fit))
        for col, info in sorted(sheet.colinfo_map.items()):
            emit("width", sheet=sheet.name, col=col, width=info.width / 256.0, hidden=flag(info.hidden))
        for r, info in sorted(sheet.rowinfo_map.items()):
            if info.height_mismatch or info.hidden:
                emit("height", sheet=sheet.name, row=r, height=info.height / 20.0, hidden=flag(info.hidden))
    for line in log.getvalue().splitlines():
        if line.strip():
            emit("warning", text=line)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "xlsx":
        read_xlsx(path)
    else:
        read_xls(path)


if __name__ == "__main__":
    main()
