#!/usr/bin/python3
# Makes config_blocks.txt: configuration-byte chains of channel description
# records, enciphered by the openssl command (AES-128-CBC, no padding) under
# the test configuration key 30 31 ... 3f. The chaining value of a chain is the
# little-endian words record type 8, channel id, record counter and 23.
#
# Each line: name channel counter plain-hex cipher-hex
import struct
import subprocess

KEY = bytes(range(0x30, 0x40)).hex()


def block(first, fill, tail):
    # Byte 0 carries n in its high four bits; bytes 12-15 the big-endian word
    # whose low n bits say whether another block follows.
    return bytes([first]) + bytes([fill]) * 11 + struct.pack('>I', tail)


def encipher(channel, counter, plain):
    iv = struct.pack('<IIII', 8, channel, counter, 23).hex()
    out = subprocess.run(['openssl', 'enc', '-aes-128-cbc', '-nopad', '-K', KEY, '-iv', iv],
                         input=plain, stdout=subprocess.PIPE, check=True)
    return out.stdout


CASES = [
    # n = 0: one block whatever its tail holds.
    ('single', 3, 5, block(0x05, 0x11, 0xFFFFFFFF)),
    # n = 4: the first tail has low bits set, the second only bits above them.
    ('two', 3, 6, block(0x47, 0x22, 0x00000003) + block(0x99, 0x23, 0xFFFFFFF0)),
    # n = 13 counts as 32: any tail bit chains on.
    ('three', 7, 9, block(0xD1, 0x33, 0x80000000) + block(0x00, 0x34, 0x00000001)
     + block(0x00, 0x35, 0x00000000)),
    # The same n = 32 chain under another counter, equal in its first two
    # blocks to 'three', different in the last.
    ('threeB', 7, 10, block(0xD1, 0x33, 0x80000000) + block(0x00, 0x34, 0x00000001)
     + block(0x00, 0x36, 0x00000000)),
    # A chain asking for a block more than it has (cut to two blocks below).
    ('open', 3, 11, block(0xF0, 0x44, 0x00000100) + block(0x00, 0x45, 0x00000001)),
]

with open('config_blocks.txt', 'w') as f:
    for name, channel, counter, plain in CASES:
        cipher = encipher(channel, counter, plain)
        f.write('%s %d %d %s %s\n' % (name, channel, counter, plain.hex(), cipher.hex()))
