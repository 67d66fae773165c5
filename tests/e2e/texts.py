"""What the program shows, as the end-to-end tests expect to see it: its
texts (exactly, with their diacritics), the accessible roles of its
controls, and the geometry of its windows in the form's own pixels.

One copy for every end-to-end script and the package's own test."""

import os
import re


def project_version():
    """The version the top-level CMakeLists.txt gives the project, which the
    program shows: its project(NAME VERSION x.y ...) command."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")
    with open(path, encoding="utf-8") as cmake:
        found = re.search(r"^\s*project\s*\(\s*[\w-]+\s+VERSION\s+([0-9.]+)", cmake.read(),
                          re.M | re.I)
    if not found:
        raise RuntimeError(f"{os.path.normpath(path)} has no project(NAME VERSION x.y) command")
    return found[1]


VERSION = project_version()
NAME = "KavloTRIMESK"
TITLE = f"{NAME} {VERSION}"
NUMBER = "číslo "  # the title's words before the amount split
TITLE_PREFIX = f"{TITLE} - {NUMBER}"
REJECTION = "Zadané číslo musí byť v rozsahu 0 až 1 000 000 000!"
FIELD = "Suma v Sk (Slovenských korunách)"
FIELD_TYPED_AT_MOST = 10  # characters the field takes from the keyboard
BUTTON = "ROZDELIŤ SUMU"
ABOUT = "About"
ABOUT_LINES = (NAME, f"verzia {VERSION}", "© 2026 Autori programu KavloTRIMESK")
ABOUT_OK = "O.K."
BOX_OK = "OK"
EXIT_ITEM = "Skončiť"
DESCRIPTIONS = [
    "Päťtisíckorunáčky:", "Tisíckorunáčky:", "Päťstokorunáčky:", "Dvestokorunáčky:",
    "Stokorunáčky:", "Päťdesiatkorunáčky:", "Dvadsaťkorunáčky:", "Desaťkorunáčky:",
    "Päťkorunáčky:", "Dvojkorunáčky:", "Korunáčky:",
]
APP_ID = "org.example.KavloTrimesk"  # the desktop entry's id

# Accessible roles, by the names of pyatspi's constants. The constants are
# matched, never the role's printed name, which at-spi renames between
# releases ('push button' became 'button'); a constant that a release
# renamed is found by its other name.
PUSH_BUTTON = ("ROLE_PUSH_BUTTON", "ROLE_BUTTON")
LABEL = ("ROLE_LABEL",)
MENU_ITEM = ("ROLE_MENU_ITEM",)
MENU_BAR = ("ROLE_MENU_BAR",)
FIELD_ROLES = ("ROLE_TEXT", "ROLE_ENTRY", "ROLE_SPIN_BUTTON")

# The main window's client area lies below the menu bar.
CLIENT_SIZE = (443, 252)
MAIN_PLACE = (202, 125)
FIELD_RECT = (32 + 220, 16 + 4, 145, 22)        # inside the black panel
BUTTON_RECT = (264 + 2, 208 + 2, 136, 24)       # inside its panel
ABOUT_SIZE = (248, 144)
ABOUT_OK_RECT = (168 + 2, 110 + 2, 63, 22)
# An empty spot of the main window's client area, left of the button's
# panel: a click there gives the window the keyboard and nothing else.
FOCUS_SPOT = (10, 230)

ZERO = (0,) * 11
# 7389 = 5000 + 2×1000 + 200 + 100 + 50 + 20 + 10 + 5 + 2×2
C7389 = (1, 2, 0, 1, 1, 1, 1, 1, 1, 2, 0)
C42 = (0, 0, 0, 0, 0, 0, 2, 0, 0, 1, 0)
C388 = (0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1)


def centre(rect, dx=0):
    x, y, w, h = rect
    return x + w // 2 + dx, y + h // 2
