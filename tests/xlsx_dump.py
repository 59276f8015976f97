#!/usr/bin/env python3
"""Prints an XLSX workbook as JSON, read with openpyxl, for the tests to compare.

Usage: xlsx_dump.py FILE

For every sheet: its name; its cells (those with a value or a format) by address with the value
(dates as ISO text), openpyxl's data type, the number format, bold, the text rotation and
wrapping, the horizontal alignment and whether the cell is framed; the merged ranges; the frozen
cell; the column widths; the heights of the rows given one; the page set-up (orientation, paper,
fit to width, margins in inches); the rows repeated on every printed page; the footer's parts as
printed.
"""
import datetime
import json
import sys

import openpyxl


def cell_value(cell):
    value = cell.value
    if isinstance(value, (datetime.datetime, datetime.date)):
        return value.isoformat()
    return value


def printed(part):
    """A header or footer part as printed: "&&" stands for one "&"."""
    return part.replace("&&", "&") if part is not None else None


def dump(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for ws in book.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is None and not cell.has_style:
                    continue
                border = cell.border
                cells[cell.coordinate] = {
                    "value": cell_value(cell),
                    "type": cell.data_type,
                    "format": cell.number_format,
                    "bold": bool(cell.font.b),
                    "rotation": cell.alignment.textRotation or 0,
                    "wrap": bool(cell.alignment.wrap_text),
                    "align": cell.alignment.horizontal,
                    "framed": all(side is not None and side.style == "thin"
                                  for side in (border.left, border.right, border.top,
                                               border.bottom)),
                }
        heights = {str(number): dimension.height
                   for number, dimension in ws.row_dimensions.items()
                   if dimension.customHeight}
        widths = {}
        for letter, dimension in ws.column_dimensions.items():
            if dimension.width:
                widths[letter] = dimension.width
        setup = ws.page_setup
        margins = ws.page_margins
        footer = ws.oddFooter
        sheets.append({
            "name": ws.title,
            "maxRow": ws.max_row,
            "maxColumn": ws.max_column,
            "cells": cells,
            "merged": sorted(str(r) for r in ws.merged_cells.ranges),
            "freeze": ws.freeze_panes,
            "widths": widths,
            "heights": heights,
            "orientation": setup.orientation,
            "paperSize": int(setup.paperSize) if setup.paperSize is not None else None,
            "fitToPage": bool(ws.sheet_properties.pageSetUpPr.fitToPage)
            if ws.sheet_properties.pageSetUpPr is not None else False,
            "fitToWidth": setup.fitToWidth,
            "fitToHeight": setup.fitToHeight,
            "margins": [margins.left, margins.right, margins.top, margins.bottom],
            "printTitleRows": ws.print_title_rows,
            "footer": [printed(footer.left.text), printed(footer.center.text),
                       printed(footer.right.text)],
        })
    return {"sheets": sheets}


if __name__ == "__main__":
    json.dump(dump(sys.argv[1]), sys.stdout, ensure_ascii=False)
