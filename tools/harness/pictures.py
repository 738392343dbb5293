"""Pictures read from the X server, and the colours they must be made of."""
import os

# The 16 colours of the default palette as the window must show them (8-bit
# values), written down here independently of the platform's own table.
PALETTE = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]
INDEX_OF = {rgb: i for i, rgb in enumerate(PALETTE)}
BLACK = 0


class Picture:
    """An RGB picture: width x height pixels, rows of (r, g, b) bytes."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def at(self, x, y):
        o = 3 * (y * self.width + x)
        return tuple(self.rgb[o:o + 3])

    def index(self, x, y):
        """Palette index shown at (x, y), -1 for a colour outside the palette."""
        return INDEX_OF.get(self.at(x, y), -1)

    def row(self, y):
        o = 3 * y * self.width
        r = self.rgb[o:o + 3 * self.width]
        return [INDEX_OF.get((r[i], r[i + 1], r[i + 2]), -1) for i in range(0, len(r), 3)]

    def indexes(self):
        r = self.rgb
        return [INDEX_OF.get((r[i], r[i + 1], r[i + 2]), -1) for i in range(0, len(r), 3)]

    def save(self, folder, name):
        """Writes the picture as a PPM next to a test's logs; returns its path."""
        path = os.path.join(folder, name + ".ppm")
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + self.rgb)
        return path


def rgb_of(indexes):
    """The RGB bytes of a picture given as palette indexes."""
    return b"".join(bytes(PALETTE[i]) for i in indexes)


def differences(expected_rgb, pic, region=None, limit=5):
    """Pixels where the picture differs: (count, first few (x, y, want, got)),
    inside region (x1, y1, x2, y2, corners inclusive) or the whole picture."""
    x1, y1, x2, y2 = region or (0, 0, pic.width - 1, pic.height - 1)
    count, first = 0, []
    for y in range(y1, y2 + 1):
        o = 3 * (y * pic.width + x1)
        n = 3 * (x2 - x1 + 1)
        if expected_rgb[o:o + n] == pic.rgb[o:o + n]:
            continue
        for x in range(x1, x2 + 1):
            p = 3 * (y * pic.width + x)
            if expected_rgb[p:p + 3] != pic.rgb[p:p + 3]:
                count += 1
                if len(first) < limit:
                    first.append((x, y, tuple(expected_rgb[p:p + 3]), tuple(pic.rgb[p:p + 3])))
    return count, first


def scaled_2x(rgb, width, height, screen_width, screen_height):
    """A width x height picture shown full screen: every pixel a 2 x 2 block,
    centred between black bars (above and below, or left and right)."""
    side = 3 * ((screen_width - 2 * width) // 2)
    bar = bytes(3 * screen_width * ((screen_height - 2 * height) // 2))
    rows = []
    for y in range(height):
        src = rgb[3 * width * y:3 * width * (y + 1)]
        doubled = bytes(side) + b"".join(src[i:i + 3] * 2 for i in range(0, len(src), 3)) + \
            bytes(side)
        rows.append(doubled * 2)
    return bar + b"".join(rows) + bar


def placed(rgb, width, height, screen_width, screen_height):
    """A width x height picture shown full screen on a screen of that many
    device pixels: at the largest whole scale k that fits, every pixel a
    k x k block, centred, black around it."""
    k = max(1, min(screen_width // width, screen_height // height))
    x, y = (screen_width - width * k) // 2, (screen_height - height * k) // 2
    rows = []
    for gy in range(height):
        line = b"".join(rgb[3 * (gy * width + gx):3 * (gy * width + gx) + 3] * k
                        for gx in range(width))
        rows.append((bytes(3 * x) + line + bytes(3 * (screen_width - x - width * k))) * k)
    return bytes(3 * screen_width * y) + b"".join(rows) + \
        bytes(3 * screen_width * (screen_height - y - height * k))
