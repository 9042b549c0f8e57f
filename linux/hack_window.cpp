// Drawing into an X window of another program: XScreenSaver's, or one named
// with -window-id. SDL can wrap such a window, but then hears of neither its
// resizes nor its destruction (its X error handler ends the program with 1),
// so this part is plain Xlib: StructureNotify on the window (which any
// client may select, unlike the button events its owner holds), the
// window's own visual, and MIT-SHM images where the server shares memory.
// A window of any true-colour visual is drawn: the back buffer's bytes go
// straight in where its pixels are 32-bit blue, green, red, pad, and through
// SDL's conversion otherwise, the one the SDL window's surface gets on such a
// display.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include "base/fault_injection.h"
#include "base/platform.h"
#include "canvas/canvas.h"
#include "linux/front_end.h"
#include "linux/scale.h"

static Display* display;
static Window target;
static GC gc;
static Visual* visual;
static int depth;
static Uint32 pixelFormat;  // the window's pixels as SDL names them
static Uint32 sourceFormat; // the back buffer's, as converted into those
static int useShm;
static XImage* image;
static XShmSegmentInfo shm;
static int windowGone;  // the window went away under us
static int shmFailed;   // the server refused the shared segment
static int shmOpcode;   // MIT-SHM's major request code

static int OnXError(Display* d, XErrorEvent* e) {
    if (d != display) return 0;  // SDL's connection: not ours to judge
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && e->resourceid == target) {
        windowGone = 1;
    } else if (shmOpcode && e->request_code == shmOpcode) {
        shmFailed = 1;  // a remote server, or shared memory refused
    }
    return 0;
}

static const char* VisualClassName(int c) {
    switch (c) {
    case StaticGray: return "StaticGray";
    case GrayScale: return "GrayScale";
    case StaticColor: return "StaticColor";
    case PseudoColor: return "PseudoColor";
    case DirectColor: return "DirectColor";
    default: return "unknown";
    }
}

// The window's pixel format from its visual and the server's pixmap format
// for its depth; 0 (and a message) for a visual that is no true colour or
// whose pixels SDL cannot write.
static int PixelFormatOf(const XWindowAttributes& a, char* error, size_t errorSize) {
    const Visual* v = a.visual;
    if (v->c_class != TrueColor) {
        snprintf(error, errorSize, "window 0x%lx is not true colour (a %s visual of depth %d): cannot draw into it",
                 (unsigned long)target, VisualClassName(v->c_class), a.depth);
        return 0;
    }
    int bits = 0, n = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &n);
    for (int i = 0; i < n; i++)
        if (formats[i].depth == a.depth) bits = formats[i].bits_per_pixel;
    if (formats) XFree(formats);
    const Uint32 colour = (Uint32)(v->red_mask | v->green_mask | v->blue_mask);
    const Uint32 all = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    // Bits of the depth beyond the colour masks are alpha (depth 32 under a
    // compositor): written opaque, since the bands' alpha bytes are 0 and no
    // opacity. Pad bits above the depth are the server's to ignore.
    const Uint32 alpha = a.depth == bits ? all & ~colour : 0;
    pixelFormat = bits ? SDL_MasksToPixelFormatEnum(bits, (Uint32)v->red_mask, (Uint32)v->green_mask,
                                                    (Uint32)v->blue_mask, alpha)
                       : (Uint32)SDL_PIXELFORMAT_UNKNOWN;
    if (pixelFormat == SDL_PIXELFORMAT_UNKNOWN && bits == 32 && !alpha)  // 10 bits a colour: SDL knows it with alpha
        pixelFormat = SDL_MasksToPixelFormatEnum(bits, (Uint32)v->red_mask, (Uint32)v->green_mask,
                                                 (Uint32)v->blue_mask, all & ~colour);
    if (pixelFormat == SDL_PIXELFORMAT_UNKNOWN) {
        snprintf(error, errorSize,
                 "window 0x%lx has true-colour pixels of depth %d that cannot be written (%d bits, masks %lx %lx %lx)",
                 (unsigned long)target, a.depth, bits, v->red_mask, v->green_mask, v->blue_mask);
        return 0;
    }
    sourceFormat = alpha ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    return 1;
}

int X11Open(unsigned long window, char* error, size_t errorSize) {
    display = XOpenDisplay(nullptr);
    if (!display) {
        snprintf(error, errorSize, "cannot open the display %s", getenv("DISPLAY") ? getenv("DISPLAY") : "(DISPLAY is not set)");
        return 1;
    }
    XSetErrorHandler(OnXError);
    target = window ? (Window)window : DefaultRootWindow(display);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, target, &a) || windowGone) {
        snprintf(error, errorSize, "0x%lx is not a window on this display", (unsigned long)target);
        return 2;
    }
    if (!PixelFormatOf(a, error, errorSize)) return 2;
    XSelectInput(display, target, StructureNotifyMask | ExposureMask);
    XSync(display, False);
    if (windowGone) {
        snprintf(error, errorSize, "0x%lx is not a window on this display", (unsigned long)target);
        return 2;
    }
    visual = a.visual;
    depth = a.depth;
    gc = XCreateGC(display, target, 0, nullptr);
    int event = 0, firstError = 0;
    useShm = XQueryExtension(display, "MIT-SHM", &shmOpcode, &event, &firstError) && XShmQueryExtension(display) &&
             ImageByteOrder(display) == LSBFirst;
    frontEnd.width = a.width < MAX_CANVAS_SIDE ? a.width : MAX_CANVAS_SIDE;
    frontEnd.height = a.height < MAX_CANVAS_SIDE ? a.height : MAX_CANVAS_SIDE;
    return 0;
}

static void FreeImage() {
    if (!image) return;
    if (shm.shmaddr) {
        XShmDetach(display, &shm);
        XSync(display, False);
        shmdt(shm.shmaddr);
        shm.shmaddr = nullptr;
        image->data = nullptr;
    }
    XDestroyImage(image);  // frees a malloc'ed data block too
    image = nullptr;
}

void X11Close() {
    if (!display) return;
    FreeImage();
    if (gc) XFreeGC(display, gc);
    XCloseDisplay(display);
    display = nullptr, gc = nullptr;
}

static XImage* SharedImage(int width, int height) {
    XImage* im = XShmCreateImage(display, visual, (unsigned)depth, ZPixmap, nullptr, &shm, (unsigned)width,
                                 (unsigned)height);
    if (!im) return nullptr;
    shm.shmid = shmget(IPC_PRIVATE, (size_t)im->bytes_per_line * (size_t)height, IPC_CREAT | 0600);
    void* at = shm.shmid < 0 ? (void*)-1 : shmat(shm.shmid, nullptr, 0);
    if (at == (void*)-1) {
        if (shm.shmid >= 0) shmctl(shm.shmid, IPC_RMID, nullptr);
        XDestroyImage(im);
        return nullptr;
    }
    shm.shmaddr = im->data = (char*)at;
    shm.readOnly = False;
    shmFailed = 0;
    XShmAttach(display, &shm);
    XSync(display, False);
    shmctl(shm.shmid, IPC_RMID, nullptr);  // goes when both sides detach
    if (shmFailed) {
        shmdt(shm.shmaddr);
        shm.shmaddr = nullptr;
        im->data = nullptr;
        XDestroyImage(im);
        return nullptr;
    }
    return im;
}

// An image of the window's size in the window's pixel format.
int X11CreateImage(int width, int height) {
    FreeImage();
    if (AllocationRefused((unsigned)((size_t)width * (size_t)height * 4), 0)) return 0;
    if (useShm) {
        image = SharedImage(width, height);
        if (!image) useShm = 0;
    }
    if (!image) {
        char* data = (char*)malloc((size_t)width * (size_t)height * 4);
        if (!data) return 0;
        image = XCreateImage(display, visual, (unsigned)depth, ZPixmap, 0, data, (unsigned)width,
                             (unsigned)height, 32, 0);
        if (!image) {
            free(data);
            return 0;
        }
        image->byte_order = LSBFirst;  // Xlib swaps for a server of the other order
    }
    if (image->bits_per_pixel != (int)SDL_BITSPERPIXEL(pixelFormat) &&
        image->bits_per_pixel != 8 * (int)SDL_BYTESPERPIXEL(pixelFormat)) {
        FreeImage();
        return 0;
    }
    return 1;
}

void X11Present(const uint8_t* pixels, int x, int width, const int32_t* rows, int count) {
    if (!image || !pixels || windowGone) return;
    const int scale = frontEnd.scale;
    int left, right;
    if (!WindowColumns(x, width, frontEnd.offsetX, scale, image->width, &left, &right)) return;
    if (right > MAX_SHOWN_WIDTH) right = MAX_SHOWN_WIDTH;
    const int same = pixelFormat == SDL_PIXELFORMAT_RGB888;
    for (int i = 0; i < count; i++) {
        int y = rows[2 * i] * scale, height = rows[2 * i + 1] * scale;
        if (!ClipBand(y, height, image->height)) continue;
        ShowBand((uint8_t*)image->data, image->bytes_per_line, y, height, pixels, left, right, scale, same,
                 sourceFormat, pixelFormat);
        if (useShm)
            XShmPutImage(display, target, gc, image, left, y, left, y, (unsigned)(right - left), (unsigned)height, False);
        else
            XPutImage(display, target, gc, image, left, y, left, y, (unsigned)(right - left), (unsigned)height);
    }
    // The shared image must not change before the server has read it.
    XSync(display, False);
}

PumpResult X11Pump() {
    PumpResult result = PUMP_GO_ON;
    while (!windowGone && XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == DestroyNotify && e.xdestroywindow.window == target) {
            windowGone = 1;
        } else if (e.type == ConfigureNotify && e.xconfigure.window == target) {
            // Past the canvas's largest side the window's rest stays as it is.
            const int w = e.xconfigure.width < MAX_CANVAS_SIDE ? e.xconfigure.width : MAX_CANVAS_SIDE;
            const int h = e.xconfigure.height < MAX_CANVAS_SIDE ? e.xconfigure.height : MAX_CANVAS_SIDE;
            if (w != frontEnd.width || h != frontEnd.height) {
                frontEnd.width = w, frontEnd.height = h;
                result = PUMP_RESIZE;
            }
        } else if (e.type == Expose && e.xexpose.count == 0 && image && result != PUMP_RESIZE) {
            if (useShm)
                XShmPutImage(display, target, gc, image, 0, 0, 0, 0, (unsigned)image->width, (unsigned)image->height, False);
            else
                XPutImage(display, target, gc, image, 0, 0, 0, 0, (unsigned)image->width, (unsigned)image->height);
        }
    }
    return windowGone ? PUMP_STOP : result;
}
