#!/usr/bin/python3
"""Draws the pictures the report templates name, in the program's own style:
the brand colour and white bold DejaVu Sans of the windows' footer logos.

    /usr/bin/python3 resources/pictures/make_pictures.py [FOLDER]

writes them into FOLDER (default: beside this script), where they are kept
in the repository; the build copies them beside the programs. Sizes are in
screen pixels (96 per inch): the templates print a picture at its pixel
size times its zoom, so each is drawn for the zoom its templates give it.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONTS = "/usr/share/fonts/truetype/dejavu/"
# The own brand's colour of the footer logos (TColor 0x00804000).
BRAND = (0x00, 0x40, 0x80)
WHITE = (0xFF, 0xFF, 0xFF)
RULE = (0xA8, 0xBE, 0xD4)


def font(bold, pixels):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(FONTS + name, pixels)


def centred(draw, box, text, face):
    """Draws text centred in box (left, top, right, bottom) in white."""
    left, top, right, bottom = draw.textbbox((0, 0), text, font=face)
    x = box[0] + (box[2] - box[0] - (right - left)) // 2 - left
    y = box[1] + (box[3] - box[1] - (bottom - top)) // 2 - top
    draw.text((x, y), text, font=face, fill=WHITE)


def logo(width, height, lines):
    """A footer logo at print size: the brand's box, its text in white.
    lines: (text, bold, share of the height) from top to bottom."""
    image = Image.new("RGB", (width, height), BRAND)
    draw = ImageDraw.Draw(image)
    top = 0
    for text, bold, share in lines:
        rows = round(height * share)
        pixels = round(rows * 0.62)
        # A long word keeps a margin to the box's sides.
        while draw.textlength(text, font=font(bold, pixels)) > width * 0.8:
            pixels -= 1
        centred(draw, (0, top, width, top + rows), text, font(bold, pixels))
        top += rows
    return image


def balancing_background(width, height):
    """The frame behind a balancing report page: a rule under the title,
    rules between the page's sections and a rule above the footer.
    Everything a report prints on it stands on white: the printer draws
    each text on a white box of its own, which would show on a tint.
    One pixel is 0.2646 mm on the page (zoom 100); the picture's top-left
    corner lies at 25 mm, 10 mm."""
    mm = 96 / 25.4

    def y(page_mm):
        return round((page_mm - 10) * mm)

    image = Image.new("RGB", (width, height), WHITE)
    draw = ImageDraw.Draw(image)
    # The rule under the title (printed at 13 mm).
    draw.rectangle((0, y(26), width - 1, y(26) + 3), fill=BRAND)
    # Rules above the measured object, the initial and the balanced state.
    for section in (86, 126, 196):
        draw.rectangle((8, y(section), width - 9, y(section) + 1), fill=RULE)
    # The rule above the system, program and sensor lines.
    draw.rectangle((0, y(266) - 2, width - 1, y(266)), fill=BRAND)
    # The frame.
    draw.rectangle((0, 0, width - 1, height - 1), outline=BRAND, width=3)
    return image


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    pictures = {
        # Zoom 9 % at the page's bottom right: 21.9 x 7.1 mm.
        "Pexaro_Logo.PNG": logo(920, 300, [("Pexaro", True, 1.0)]),
        # Zoom 15 % between the provider's and the customer's address:
        # 28.6 x 14.3 mm; the company the example brand stands for.
        "Company_Logo.PNG": logo(720, 360, [("BEISPIEL", True, 0.6), ("Messtechnik", False, 0.4)]),
        # Zoom 15 % at the top right of the multichannel meter's report.
        "Service_Logo.PNG": logo(720, 360, [("BEISPIEL", True, 0.6), ("Service", False, 0.4)]),
        # Zoom 100 % from 25 mm, 10 mm: 179.9 x 277.0 mm, to 287 mm.
        "Background_Equon_Report.png": balancing_background(680, 1047),
    }
    for name, image in pictures.items():
        image.save(os.path.join(folder, name), "PNG", optimize=True)


if __name__ == "__main__":
    main()
