#!/usr/bin/python3
"""Builds resources/fonts/Velkaro.ttf, the GUI's icon font, from the open
Fork Awesome icon font (SIL Open Font License 1.1, Debian package
fonts-fork-awesome): the glyphs the GUI draws are copied and moved to the
private-use code points the GUI XML and the widgets name. Run it again after
changing the table; the result is committed so that the build does not need
Python.

usage: make-icon-font.py [source.ttf] [output.ttf]
"""
import sys

from fontTools.subset import Options, Subsetter
from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/fork-awesome/forkawesome-webfont.ttf"
OUTPUT = "resources/fonts/Velkaro.ttf"
FAMILY = "Velkaro Icons"

# GUI code point -> source code point (what the glyph shows).
GLYPHS = {
    0xE900: 0xF005,  # featured: star
    0xE905: 0xF00D,  # close: cross
    0xE908: 0xF0D7,  # drop-down arrow: caret down
    0xE90E: 0xF0C9,  # menu: bars
    0xE90F: 0xF013,  # settings: cog
    0xE914: 0xF0C7,  # save: floppy disk
    0xE97D: 0xF002,  # search: magnifier
    0xE982: 0xF07C,  # open: folder
    0xE9F5: 0xF074,  # random
    0xE9FE: 0xF040,  # rename: pencil
    0xEA0A: 0xF1F8,  # delete: bin
    0xEA12: 0xF019,  # import: download
    0xEA1A: 0xF093,  # export: upload
    0xEA1B: 0xF053,  # previous: chevron left
    0xEA1C: 0xF054,  # next: chevron right
    0xEA3C: 0xF08A,  # favourite outline: heart outline
    0xEA3D: 0xF004,  # favourite: heart
    0xEA4A: 0xF061,  # arrow right
}


def main() -> int:
    source = sys.argv[1] if len(sys.argv) > 1 else SOURCE
    output = sys.argv[2] if len(sys.argv) > 2 else OUTPUT
    font = TTFont(source)
    cmap = font.getBestCmap()
    names = {dst: cmap[src] for dst, src in GLYPHS.items()}

    options = Options()
    options.glyph_names = True
    options.name_IDs = ["*"]
    options.notdef_outline = True
    subsetter = Subsetter(options=options)
    subsetter.populate(unicodes=sorted(set(GLYPHS.values())))
    subsetter.subset(font)

    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap = dict(names)

    name_table = font["name"]
    for record in list(name_table.names):
        if record.nameID in (1, 4, 16):
            name_table.setName(FAMILY, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            name_table.setName(FAMILY.replace(" ", ""), 6, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 3:
            name_table.setName(FAMILY + " Regular", 3, record.platformID, record.platEncID, record.langID)
    font.save(output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
