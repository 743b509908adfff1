#!/usr/bin/python3
"""Prints an ini-style file as Python's configparser reads it.

One line per section ("[name]") and per key ("key=value") in file order,
keys as written. configparser runs strict: a section or key given twice,
or a line that is neither, makes it fail, and the script prints "ERROR"
with the reason instead.
"""
import configparser
import sys


def main(path):
    parser = configparser.ConfigParser(strict=True, interpolation=None, delimiters=("=",),
                                       comment_prefixes=(), empty_lines_in_values=False)
    parser.optionxform = str
    try:
        with open(path, encoding="cp1252", newline="") as f:
            parser.read_file(f)
    except (configparser.Error, UnicodeDecodeError) as e:
        print("ERROR " + type(e).__name__)
        return
    for section in parser.sections():
        print("[" + section + "]")
        for key, value in parser.items(section):
            print(key + "=" + value)


if __name__ == "__main__":
    main(sys.argv[1])
