#!/usr/bin/python3
"""Writes config_items.txt: recorded configuration items as hex, one per
line ("name hex"), their CRC-32 computed with zlib as the reference."""
import struct
import zlib


def item(kind, payload, crc=True, length=None, bad_crc=False):
    """An item: type, length, CRC-32 of bytes 0-3 and 8.. (when bit 15 is set)."""
    n = 8 + len(payload) if length is None else length
    head = struct.pack('<HH', kind, n)
    c = zlib.crc32(head + payload) & 0xFFFFFFFF if crc else 0
    if bad_crc:
        c ^= 1
    return head + struct.pack('<I', c) + payload


def pad(b, n):
    return b + bytes(n - len(b))


def identity(version, serial, year, company, **kw):
    p = struct.pack('<II', version, serial) + bytes([year, 0, 0, 0, company])
    return item(0x800A, pad(p, 24), **kw)


def gain_table(channel, entries, count=None, first=0, bit3=True):
    count = len(entries) if count is None else count
    p = bytes([first, channel]) + struct.pack('<H', count) + bytes([0, 0, 0x08 if bit3 else 0, 0])
    p = pad(p, 12)
    for g, offset, mult in entries:
        p += pad(bytes([g, 0, 0, 0]) + struct.pack('<ff', offset, mult), 16)
    return item(0x800D, p)


def scale(channel, elements, k=None):
    k = len(elements) if k is None else k
    p = bytes([0, channel]) + struct.pack('<H', k)[:1] + bytes([0])
    return item(0x8010, p + b''.join(elements))


def scale_element(value, lead=False, trail=False):
    f = 2 | (1 if lead else 0) | (4 if trail else 0)
    e = bytes([2, 8 | f, 0, 0])
    if lead:
        e += bytes(4)
    e += struct.pack('<f', value)
    if trail:
        e += bytes(4)
    return e + bytes(4)


def trigger(number, name):
    return item(0x801B, bytes([number]) + name)


def kind(k):
    return item(0x801C, pad(bytes([k]), 24))


def factor(f):
    return item(0x801D, pad(struct.pack('<f', f), 24))


items = {
    'identity': identity(7, 1234, 20, 2),
    'identity_bad_crc': identity(7, 1234, 20, 2, bad_crc=True),
    'identity_no_crc': item(0x000A, pad(bytes(4), 24), crc=False),
    'gain_ch3': gain_table(3, [(0, 1.5, 0.25), (1, -2.0, 0.5), (5, 9.0, 9.0)]),
    'gain_ch3_count_cut': gain_table(3, [(1, 3.0, 0.75)], count=40),
    'gain_ch2': gain_table(2, [(0, 1.5, 0.25)]),
    'gain_ch3_not_first': gain_table(3, [(0, 1.5, 0.25)], first=1),
    'gain_ch3_no_bit3': gain_table(3, [(0, 1.5, 0.25)], bit3=False),
    'scale_ch3': scale(3, [bytes([7, 7, 7, 7]), scale_element(2.0, lead=True, trail=True)]),
    'scale_ch3_cut': scale(3, [scale_element(4.0)])[:-6],
    'trigger_2_pedal': trigger(2, b'Pedal\0'),
    'trigger_2_empty': trigger(2, b'\0\0\0'),
    'trigger_none': trigger(255, b'Other\0'),
    'trigger_unterminated': trigger(0, b'Door'),
    'kind_1': kind(1),
    'kind_7': kind(7),
    'factor_half': factor(0.5),
    'short_kind': item(0x801C, bytes(4)),
    'unknown': item(0x8123, bytes(6)),
}
# The cut scale item must still say its own length.
b = bytearray(items['scale_ch3_cut'])
struct.pack_into('<H', b, 2, len(b))
b[4:8] = struct.pack('<I', zlib.crc32(bytes(b[0:4]) + bytes(b[8:])) & 0xFFFFFFFF)
items['scale_ch3_cut'] = bytes(b)

with open('config_items.txt', 'w') as out:
    for name, data in items.items():
        out.write(f'{name} {data.hex()}\n')
