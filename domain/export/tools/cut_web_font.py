"""Build step of scripts/make-fonts: cuts GNU Unifont's OpenType font to the
code points listed in UNICODES_TXT, as WOFF2, with fontTools' subsetter.
    python3 cut_web_font.py UNIFONT_OTF UNICODES_TXT OUTPUT_WOFF2
"""
import logging
import sys

import fontTools
from fontTools import subset

font, unicodes, output = sys.argv[1:]
# Unifont's 'created' and 'modified' dates lie before 1970; fontTools warns
# and keeps them as they are. The subsetter sets up its logging when it
# starts, so the warning is silenced right after that.
configure = fontTools.configLogger


def quiet_configure(**options):
    configure(**options)
    logging.getLogger("fontTools.ttLib.tables._h_e_a_d").setLevel(logging.ERROR)


fontTools.configLogger = quiet_configure
# Unifont sets Unicode range bits newer than bookworm's fontTools knows: they
# are kept as they are.
sys.exit(subset.main([font, "--unicodes-file=" + unicodes, "--flavor=woff2", "--no-prune-unicode-ranges",
                      "--output-file=" + output]))
