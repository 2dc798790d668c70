"""The colours every character game draws with, so that all of them share one finish."""

INK = "#5A3350"        # warm plum outline of the characters
INK_SOFT = "#8A5A70"
SKIN = "#FFDCC4"
SKIN_SHADE = "#F7BFA0"
SKIN_LINE = "#B06A5A"
BLUSH = "#FF8FA8"
TOOL_INK = "#3D4A73"
