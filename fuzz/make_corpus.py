#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into fuzz/corpus/<harness>/.

input_parser: one byte saying how the bytes arrive (low 3 bits: how many chunk
  sizes follow; bit 3: take the bytes again after each mouse report), the
  chunk sizes, then the terminal's bytes.
screen_form: the two stored screen images and two small hand-made ones.
screen_import: byte 0 picks the dialect, then one small file in each.
program: [NAME.FRM: 4188 bytes][Quirno.Cfg: 690 bytes][terminal bytes]; byte
  0xFF in the terminal bytes is a pause.
export: [the form: 4188 bytes][the configuration: 690 bytes].
Run from anywhere; the outputs are checked in.
"""
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.dirname(HERE)

ESC = b'\x1b'
CSI = ESC + b'['
F10 = CSI + b'21~'
UP, DOWN, RIGHT, LEFT = CSI + b'A', CSI + b'B', CSI + b'C', CSI + b'D'
ENTER, TAB = b'\r', b'\t'
PAUSE = b'\xff'
ESCAPE = ESC + PAUSE  # Escape alone: nothing follows it before the timeout


def sgr_click(row, col, button=0):
    return CSI + b'<%d;%d;%dM' % (button, col, row) + CSI + b'<%d;%d;%dm' % (button, col, row)


def write(harness, name, data):
    d = os.path.join(HERE, 'corpus', harness)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


# --- input_parser
def burst(data, sizes=(), mouse_again=False):
    return bytes([len(sizes) | (8 if mouse_again else 0)] + list(sizes)) + data


write('input_parser', 'f10', burst(F10))
write('input_parser', 'arrows', burst(UP + DOWN + RIGHT + LEFT + ESC + b'OA' + ESC + b'OB' +
                                      CSI + b'1;5C' + CSI + b'1;2D' + CSI + b'a', sizes=(0, 2)))
write('input_parser', 'alt_letters', burst(ESC + b'f' + ESC + b'e' + ESC + b'x' + ESC + b'1' + ESC + b'\r',
                                           sizes=(0,)))
write('input_parser', 'function_keys', burst(ESC + b'OP' + ESC + b'OQ' + CSI + b'15~' + CSI + b'24~' +
                                             CSI + b'[A' + CSI + b'[E' + CSI + b'11~' + CSI + b'1;2P' +
                                             CSI + b'21;5~', sizes=(3, 1, 6)))
write('input_parser', 'editing_keys', burst(CSI + b'H' + CSI + b'F' + CSI + b'2~' + CSI + b'3~' + CSI + b'5~' +
                                            CSI + b'6~' + CSI + b'1~' + CSI + b'4~' + CSI + b'Z' + CSI + b'3^'))
write('input_parser', 'mouse_sgr', burst(sgr_click(5, 10) + sgr_click(12, 40, 2) + CSI + b'<32;11;5M' +
                                         CSI + b'<64;1;1M' + CSI + b'<0;200;300M', sizes=(4, 9), mouse_again=True))
write('input_parser', 'mouse_x10', burst(CSI + b'M' + bytes([32, 42, 37]) + CSI + b'M' + bytes([35, 42, 37]) +
                                         b'a', mouse_again=True))
write('input_parser', 'text_utf8', burst('Hello, Wörld ═╗ ß½ '.encode() + b'\r\t\x7f\x01\x1a', sizes=(1, 0)))
write('input_parser', 'keypad', burst(ESC + b'Op' + ESC + b'Oq' + ESC + b'OM' + ESC + b'Ok' + ESC + b'O5P'))
write('input_parser', 'replies', burst(CSI + b'12;40R' + CSI + b'?1;2c' + CSI + b'200~pasted' + CSI + b'201~' +
                                       CSI + b'1;2$y', sizes=(5,)))
write('input_parser', 'escapes', burst(ESC + ESC + ESC + b'\x80' + ESC + ESC + b'[A' + ESC))

# --- screen_form
def c_array(name):
    text = open(os.path.join(SRC, 'domain', 'screen_images.cpp')).read()
    body = re.search(r'%s = \{\{(.*?)\}\};' % name, text, re.S).group(1)
    return bytes(int(v) for v in re.findall(r'\d+', body))


def stream(method, body):
    return bytes([method]) + struct.pack('<H', len(body)) + bytes(body)


write('screen_form', 'header_footer', c_array('HeaderFooterForm'))
write('screen_form', 'bbs_data', c_array('BbsDataForm'))
table = [0x07, 0x1f, 0x4e, 0x70] + [0x30] * 16
write('screen_form', 'attribute_table', bytes([3, 5, 2, 2, 1] + table) + stream(0, b'ABCD') + stream(0, [1, 2, 3, 1]))
write('screen_form', 'escape_pair', bytes([1, 1, 4, 1, 0]) + stream(2, [0xfe, 0x01, 0x61, 0xfe, 0x01, 3, 0x62]) +
      stream(1, [0x87, 4]))

# --- program
def offsets():
    text = open(os.path.join(SRC, 'domain', 'bulletin_form.h')).read()
    return {m.group(1): int(m.group(2)) for m in re.finditer(r'k(\w+) = (\d+)', text)}


def default_config():
    """ProgramConfig::Defaults(), read from its source."""
    text = open(os.path.join(SRC, 'domain', 'program_config.h')).read()
    off = offsets()
    cfg = bytearray(690)
    body = text[text.index('ProgramConfig::Defaults()'):]
    for name, value in re.findall(r'style\.Set(\w+)\((\d+)\);', body):
        cfg[off[name]:off[name] + 2] = struct.pack('<h', int(value))
    for name, value in re.findall(r'style\.Set(HeaderText|FooterText)\("([^"]*)"\);', body):
        width = off[name + 'Width']
        cfg[off[name]:off[name] + width] = value.encode('cp437').ljust(width, b' ')
    for _, offset, width, value in re.findall(r'\{"(\w+)", (\d+), (\d+), "([^"]*)"\}', text):
        cfg[int(offset):int(offset) + int(width)] = value.encode('cp437').ljust(int(width), b' ')
    return bytes(cfg)


welcome = open(os.path.join(SRC, 'tests', 'fixtures', 'welcome.frm'), 'rb').read()
assert len(welcome) == 4188
cfg = default_config()


def with_path(form, path):
    f = bytearray(form)
    f[4088:4088 + 50] = path.ljust(50, b' ')
    return bytes(f)


OPEN = b'o' + ENTER  # File > Open File, the first entry of the picker; the menu then opens on Edit
write('program', 'open_edit_save', welcome + cfg + OPEN + b'b' + b'Hello there' + ENTER + b'Second' + UP +
      CSI + b'F' + b'!' + F10 + LEFT + b'q')
write('program', 'open_write', with_path(welcome, b'.') + cfg + OPEN + b'w' + PAUSE + b'v' + ENTER + ENTER +
      LEFT + b'q')
write('program', 'header_footer', welcome + cfg + OPEN + b'h' + b'Title' + DOWN + b'12' + TAB + b'3' + DOWN +
      DOWN + b'x' + F10)
write('program', 'file_info_rename', welcome + cfg + OPEN + b'f' + b'OTHER' + ENTER + b'.' + ENTER + b'About it' +
      F10 + PAUSE + b'y' + LEFT + b'q')
write('program', 'create_delete', bytes(4188) + bytes(690) + b'c' + b'NEWS' + ENTER + b'.' + ENTER + b'News' + F10 +
      PAUSE + b'd' + DOWN + ENTER + b'y' + PAUSE + b'q')
write('program', 'configure', welcome + cfg + b'b' + DOWN + DOWN + b'My BBS' + F10 + b'h' + b'Top' + F10 + b'q')
write('program', 'mouse', welcome + cfg + sgr_click(4, 3) + sgr_click(7, 5) + PAUSE + sgr_click(6, 10) +
      sgr_click(4, 9) + sgr_click(6, 10) + PAUSE + sgr_click(10, 40, 2) + CSI + b'<2;1;1M' + ESCAPE)

# --- export: [4188 bytes: the form][690 bytes: the configuration]
def designed(form, body=None, flags=None, **ints):
    f = bytearray(form)
    off = offsets()
    for name, value in ints.items():
        f[off[name]:off[name] + 2] = struct.pack('<h', value)
    if body is not None:
        f[off['LineCount']:off['LineCount'] + 2] = struct.pack('<h', len(body))
        for i, line in enumerate(body):
            at = off['BodyLines'] + 78 * i
            f[at:at + 78] = line.ljust(78, b' ')
    if flags is not None:
        f[off['ScreenFlags']:off['ScreenFlags'] + 2] = struct.pack('<h', flags)
    return bytes(f)


write('export', 'welcome', welcome + cfg)
write('export', 'code_26', designed(welcome, flags=3, BoxType=26, HeaderFillChar=26, FooterFillChar=282) + cfg)
write('export', 'controls_in_body', designed(welcome, [bytes(range(1, 32)) + b'\x7f\xff', b'`[2J \xa3[0m |12 @X1F'],
                                             flags=7, BoxType=7) + cfg)
write('export', 'full_rows', designed(welcome, [b'@USER@' + b'b' * 68, b'', b'@1E@' + b'c' * 60 + b'@SYSOP@',
                                                b'@9F@blinks@F0@  @07@', b'@NOPAUSE@ twice @NOPAUSE@'],
                                      flags=0) + cfg)
write('export', 'zero_form', bytes(4188) + bytes(690))

# --- screen_import: byte 0 picks the dialect (0 ANSI, 1 PCBoard, 2 pipe, 3 Synchronet, 4 Avatar, 5 ASCII)
SAUCE = (b'\x1aSAUCE00' + b'Seed'.ljust(35) + b'Ana'.ljust(20) + b'Group'.ljust(20) + b'20261225' +
         bytes(4) + b'\x01\x01' + struct.pack('<HHHH', 80, 3, 0, 0) + b'\x00\x01' + bytes(22))
write('screen_import', 'ansi_art', b'\x00' + CSI + b'0m' + CSI + b'2J' + CSI + b'1;1H' + CSI + b'1;37;44m SALE ' +
      CSI + b'0m\r\n' + CSI + b'5C' + CSI + b'33mhalf price' + CSI + b's' + CSI + b'3A' + CSI + b'u' + CSI + b'K\r\n' +
      b'x' * 80 + b'\r\n' + CSI + b'9999;9999H' + CSI + b'9999A' + CSI + b'5;41mX' + ESC + b']52;c;AA\x07' + SAUCE)
write('screen_import', 'pcboard', b'\x01@X1FHello@X07 @USER@ @OPTEXT@ @X00@X4E saved@XFF @MORE@\r\n@CLS@')
write('screen_import', 'pipe', b'\x02|14Hi|07 |UN |PI |XY |15|17 blue|23\r\n|CL|PA')
write('screen_import', 'synchronet', b'\x03\x01H\x01YHi\x01N @ALIAS@ \x014\x01Wz\x01Q\x01L\x01P\x01\xff\x01[x\x01]')
write('screen_import', 'avatar', b'\x04\x0c\x16\x01\x1eHi\x19-\xff\r\n\x16\x01\x00x\x16\x08\x02\x03Z\x16\x07\x16\x03\x1a\x16\x05')
write('screen_import', 'ascii', b'\x05\x0c' + b'\xc9' + b'\xcd' * 77 + b'\xbb\r\n\tTab\x08\x07bell\r\n')


# --- known faults: inputs that break a harness on today's code (fuzz/known/README.md says which)
def known(harness, name, data):
    d = os.path.join(HERE, 'known', harness)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


known('input_parser', 'csi_over_long', burst(CSI + b'1' * 100 + b'A'))
known('input_parser', 'dcs_reply', burst(ESC + b'P1$r0m' + ESC + b'\\'))
known('input_parser', 'osc_reply_bel', burst(ESC + b']11;rgb:ffff/ffff/ffff\x07'))
known('input_parser', 'apc_reply', burst(ESC + b'_Gi=1;OK' + ESC + b'\\'))
known('input_parser', 'csi_8bit', burst(b'\x9b1;5A'))
known('input_parser', 'csi_c1_in_utf8', burst(b'\xc2\x9b1;5A'))
known('input_parser', 'csi_parameter_after_intermediate', burst(CSI + b'1$2y'))
known('input_parser', 'csi_private_marker_after_parameter', burst(CSI + b'1;2>c'))
known('input_parser', 'linux_fkey_swallows_esc', burst(CSI + b'[' + CSI + b'A'))
