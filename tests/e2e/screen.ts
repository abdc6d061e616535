// What the test display shows, read from the X server itself: WebDriver's
// screenshot goes through the web view and stalls while a WebGL map draws,
// and no screenshot tool is installed. libX11's XGetImage is called through
// python3's ctypes and the pixels come back as a binary PPM.
import { execFileSync } from "node:child_process";

import type { Display } from "./harness";
import { readPpm, type Raster } from "./images";

const GRAB = `
import ctypes, sys
x, y, w, h = (int(v) for v in sys.argv[1:5])
xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xlib.XDestroyImage.argtypes = [ctypes.c_void_p]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
ZPIXMAP, ALL_PLANES = 2, 0xFFFFFFFF
image = xlib.XGetImage(display, xlib.XDefaultRootWindow(display), x, y, w, h, ALL_PLANES, ZPIXMAP)
if not image:
    sys.exit("XGetImage failed")
out = bytearray()
for row in range(h):
    for col in range(w):
        p = xlib.XGetPixel(image, col, row)
        out += bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255))
xlib.XDestroyImage(image)
xlib.XCloseDisplay(display)
sys.stdout.buffer.write(b"P6\\n%d %d\\n255\\n" % (w, h) + bytes(out))
`;

/** The box of the screen at (x, y), `width` × `height` pixels, as drawn now (24-bit TrueColor). */
export function grabScreen(display: Display, box: { x: number; y: number; width: number; height: number }): Raster {
  const args = [box.x, box.y, box.width, box.height].map((v) => String(Math.round(v)));
  const ppm = execFileSync("python3", ["-c", GRAB, ...args], {
    env: { ...process.env, DISPLAY: display.name },
    maxBuffer: 64 * 1024 * 1024,
  });
  return readPpm(ppm);
}
